// The Pcr namespace and its data types inside a script engine, with a solver
// stand-in that holds received chunks and records what is sent.
#include "common/comm/data_chunk.h"
#include "common/comm/data_chunk_core.h"
#include "common/comm/local_socket_worker.h"
#include "core/pcr/pcr.h"
#include "libraries/support/safe_data_stream.h"
#include "plugins/script_pcr/plugin_script_pcr.h"
#include "plugins/script_pcr/script_pcr_records.h"
#include "solver/public/script_port_network.h"
#include "solver/public/solver_interface.h"
#include "solver/script_base/script_base.h"
#include "testing/recording_controller.h"
#include "testing/report_capture.h"
#include "testing/script_engine/fake_solver.h"
#include "testing/script_engine/script_plugin_test.h"

#include <QDataStream>
#include <QHash>
#include <QRegularExpression>
#include <QScriptEngine>

#include <functional>

namespace {

using orim_test::chunkOf;
using orim_test::encodedRecord;
using orim_test::FakeSolver;

// The engine belongs to the base class, whose members are destroyed after solver_ and controller_,
// so the destructor has to reset it by hand. Scripts receive from solver_.received and their sends
// land in controller_.sent; the two are separate, and a test that wants a round trip copies the
// bytes across itself.
class ScriptPcrTest : public orim_test::ScriptPluginTest<PluginScriptPcr> {
 protected:
  // The engine goes before the solver stand-in its scripts talk to.
  ~ScriptPcrTest() override { engine_.reset(); }

  void SetUp() override {
    ScriptPluginTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so this has to stop here
    // before an engine that may not exist is used.
    if (HasFatalFailure())
      return;
    // The controller is attached before it emits connected, since a Qt signal reaches only the
    // receivers connected at that moment.
    solver_.comm->setSocketController(&controller_);
    emit controller_.connected();
    BeginSessionMessage begin(5);
    const QByteArray parcel = begin.toParcel();
    // Delivery takes the message without its size header, so the first 8 bytes are cut off when
    // the parcel carries one.
    controller_.deliver(begin.includesSizeHeader() ? parcel.mid(8) : parcel);
    solverApplicationInstance = &solver_;
    // Leaves the four-port network in the script global pn, which the tests' scripts use by that
    // name.
    eval("var pn = loadBlockFromFile('" ORIM_SOURCE_DIR "/examples/coupled_pair.s4p');");
  }
  void TearDown() override {
    // The fixture's members die after TearDown, so the global pointer is cleared while solver_
    // still exists.
    solverApplicationInstance = nullptr;
    // controller_ is declared after solver_ and is therefore destroyed first; detaching it keeps
    // solver_.comm from holding a pointer to a dead object.
    solver_.comm->setSocketController(nullptr);
  }
  // The value bytes of the last chunk sent under the id.
  QByteArray sent(int id) const {
    // Stays empty when nothing was sent under the id. The loop does not stop at a match, so a
    // later chunk with the same id overwrites an earlier one.
    QByteArray found;
    for (const QByteArray& payload : controller_.sent) {
      const LocalMessagePtr message = LocalMessage::createFromData(payload);
      // The type is compared before the cast because staticCast checks nothing at run time; a
      // message that could not be decoded is null and is skipped first.
      if (message && message->getType() == LocalMessage::DataChunk &&
          message.staticCast<DataChunkMessage>()->getDataId() == id)
        found = QByteArray(message.staticCast<DataChunkMessage>()->getValueData());
    }
    return found;
  }
  Core::PcrCheckInfoPtr checkOf(const QString& expression) {
    // The cast gives null when the expression yields something other than a PcrCheckInfo, and the
    // caller then gets a null record. Otherwise the returned shared pointer keeps the record alive
    // even after the script object takes another one.
    auto* wrapper = qscriptvalue_cast<ScriptPcrCheckInfo*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : Core::PcrCheckInfoPtr();
  }

  PluginScriptPcr& pcr_ = plugin_;
  FakeSolver solver_;
  orim_test::RecordingController controller_;
};

TEST_F(ScriptPcrTest, DataTypesTable) {
  EXPECT_EQ(pcr_.getName(), "PCR Functionality");
  EXPECT_EQ(pcr_.getKind(), "script");
  // Id 3 holds a PcrSettings record, so getDataPcrCheckInfo(3) below finds a chunk of the wrong
  // type, while id 7 is never filled and gives the "No such data ID" error.
  solver_.received.insert(
      3, chunkOf(3, "class Core::PcrSettings", encodedRecord(Core::PcrSettings())));
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"PcrSettings()", "The specified object can be called with \"new\" only."},
      {"PcrCheckInfo()", "The specified object can be called with \"new\" only."},
      {"getDataPcrCheckInfo()", "Invalid number of arguments, exactly 1 arguments required."},
      {"sendDataPcrCheckInfo(new PcrCheckInfo())",
       "Invalid number of arguments, exactly 2 arguments required."},
      {"getDataPcrSettings(7)", "No such data ID: 7"},
      {"getDataPcrCheckInfo(3)", "Error receiving a message with data ID 3."},
      {"var c = new PcrCheckInfo(); c.clear(); sendDataPcrCheckInfo(c, 4)",
       "Condition failed. Argument 1 is a PcrCheckInfo object that holds nothing, as after "
       "clear()."},
      {"sendDataPcrCheckInfo(5, 4)", "Argument 1 is not a PcrCheckInfo object."},
      {"sendDataPcrSettings(new PcrCausalityInfo(), 4)", "Argument 1 is not a PcrSettings object."},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.script).toStdString(), c.error) << c.script;

  // Settings go out with their defaults and come back the same.
  eval("sendDataPcrSettings(new PcrSettings(), 1);");
  // The bytes the script just sent under id 1 are put back as received data, so the next line
  // decodes exactly what was encoded.
  solver_.received.insert(1, chunkOf(1, "class Core::PcrSettings", sent(1)));
  auto* back = qscriptvalue_cast<ScriptPcrSettings*>(eval("getDataPcrSettings(1)"));
  ASSERT_TRUE(back && back->getData());
  EXPECT_EQ(back->getData()->rise_time_, 0.4);
  EXPECT_EQ(back->getData()->data_rate_.value, 20.0);
  EXPECT_EQ(back->getData()->data_rate_.unit, DataRateGbps);
  EXPECT_EQ(back->getData()->samples_per_ui_, 32);
  EXPECT_EQ(back->getData()->pulse_shape_, Core::PcrPulseGaussian);
  EXPECT_EQ(back->getData()->extrapolation_method_, Core::PcrExtrapolationConstant);
  // QString::arg replaces every %1 in the text, so one expression covers the getData function, the
  // sendData function and the constructor of a type.
  for (const char* type : {"PcrPassivityInfo", "PcrCausalityInfo", "PcrReciprocityInfo"})
    EXPECT_TRUE(eval(QString("typeof getData%1 == 'function' && typeof sendData%1 == 'function' && "
                             "new %1() != null")
                         .arg(type))
                    .toBool())
        << type;
}

TEST_F(ScriptPcrTest, CalculateAllFillsTheResultAndSendsIt) {
  eval(
      "var s = new PcrSettings(); var out = new PcrCheckInfo(); var first = out;"
      "Pcr.calculateAll(pn, s, out); var keep = out;");
  // The record is fetched before the second call because keep and out name the same script object;
  // read afterwards, both would give the new record.
  const Core::PcrCheckInfoPtr first = checkOf("keep");
  ASSERT_TRUE(first);
  // A four-port network has 4 x 4 = 16 matrix elements, each with its own entry.
  EXPECT_EQ(first->passivity_info_.component_infos_.size(), 16);
  EXPECT_EQ(first->passivity_info_.norms_.size(), 800);
  EXPECT_TRUE(first->causality_info_.model_pn_);
  // A second call replaces the record; the first stays valid for its holder.
  eval("Pcr.calculateAll(pn, s, out);");
  const Core::PcrCheckInfoPtr second = checkOf("out");
  // Compares the pointers, not the figures: the same input may well give equal values, but they
  // must sit in a new record.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->passivity_info_.component_infos_.size(), 16);

  eval("sendDataPcrCheckInfo(out, 9);");
  Core::PcrCheckInfo decoded;
  SafeDataStream stream(sent(9));
  decoded.unserialize(stream);
  ASSERT_EQ(stream.status(), QDataStream::Ok);
  // An exact comparison is right here, since the value is only written to the stream and read
  // back, not calculated again.
  EXPECT_EQ(decoded.getQualityEstimation(Core::PcrCheckCausality, 2, 0)->value,
            second->getQualityEstimation(Core::PcrCheckCausality, 2, 0)->value);
}

TEST_F(ScriptPcrTest, RefusalsEndInTheScriptErrorAndKeepTheResult) {
  orim_test::ReportCapture reports;
  // The method name and the general message open each refusal in this test; the reason for the
  // single case follows somewhere after them.
  const QString prefix = "calculateAll: Error calculating passivity / causality / reciprocity.";
  eval("var s = new PcrSettings(); var out = new PcrCheckInfo(); var before = out;");
  // Holds the empty object's record from before the failing calls, for the pointer comparison at
  // the end.
  const Core::PcrCheckInfoPtr kept = checkOf("out");
  struct Case {
    const char* script;
    const char* reason;
  };
  // Settings the workbench could send: a rate of 0, a rise time of a whole UI.
  Core::PcrSettings no_rate;
  no_rate.data_rate_.value = 0;
  Core::PcrSettings long_rise;
  // 1.0 is a rise time of exactly 100 % of a UI. The limit itself is refused, so this tests the
  // boundary, whereas the default of 0.4 passes.
  long_rise.rise_time_ = 1.0;
  // Scripts cannot see or set the fields of a PcrSettings object, so the unusual values have to
  // arrive as received chunks, which the cases fetch with getDataPcrSettings(1) and (2).
  solver_.received.insert(1, chunkOf(1, "class Core::PcrSettings", encodedRecord(no_rate)));
  solver_.received.insert(2, chunkOf(2, "class Core::PcrSettings", encodedRecord(long_rise)));
  // A one-port file with two frequency points, one short of the 3 the check needs.
  writeFile("two.s1p", "# GHz S RI R 50\n1 0.5 0\n2 0.4 0\n");
  eval(QString("var two = loadBlockFromFile('%1');").arg(path("two.s1p")));
  const Case cases[] = {
      {"Pcr.calculateAll(null, s, out)", "calculateAll expects a network as its first argument."},
      {"Pcr.calculateAll(s, s, out)", "calculateAll expects a network as its first argument."},
      {"Pcr.calculateAll(new PortNetwork(), s, out)",
       "calculateAll expects a network as its first argument; the network holds no parameter "
       "data."},
      {"Pcr.calculateAll(pn, null, out)",
       "calculateAll expects a PcrSettings object as its second argument."},
      {"Pcr.calculateAll(pn, 5, out)",
       "calculateAll expects a PcrSettings object as its second argument."},
      {"Pcr.calculateAll(pn, s, null)",
       "calculateAll expects a PcrCheckInfo object as its third argument."},
      {"Pcr.calculateAll(two, s, out)", "The PCR check needs at least 3 frequency points."},
      {"Pcr.calculateAll(pn, getDataPcrSettings(1), out)", "Invalid PCR settings: "},
      {"Pcr.calculateAll(pn, getDataPcrSettings(2), out)",
       "The rise time must be below 100 % of a UI."},
  };
  // All cases share the one result object out, so a single case that replaced its record would
  // show in the comparison after the loop.
  for (const Case& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    // Text of a failed internal condition must not reach the script, even when the expected reason
    // is also in the message.
    EXPECT_FALSE(error.contains("Condition ")) << error.toStdString();
  }
  // The same pointer as before means that none of the refused calls got as far as storing a
  // record.
  EXPECT_EQ(checkOf("out"), kept);
}

// What a script reads of a failed call or of an object it prints is in its own terms: never an
// assertion, the engine's list of C++ candidates or a C++ class name.
TEST_F(ScriptPcrTest, AnswersAndPrintsInTheScriptsTerms) {
  // The conversion changes the network in place, so it is done on a clone and pn keeps its
  // frequency data for the other cases. As t already holds time-domain values, converting it again
  // is an error.
  eval("var t = pn.clone(); t.convertToTimeParameters();");
  // Both conversion cases end in this sentence; the second, called through Common, has one more
  // general message in front of it.
  const QString time_domain = QStringLiteral(
      "The network holds time-domain values already; convert it back to frequency parameters "
      "first.");
  struct Case {
    const char* script;
    QString answer;
  };
  // The cases run in order in one engine, so variables such as ports and calc stay defined as
  // globals for the later ones.
  const Case cases[] = {
      {"t.convertToTimeParameters()",
       "convertToTimeParameters: Error calculating Time-Parameters for \"coupled_pair.s4p\". " +
           time_domain},
      {"Common.calculateTimeParameters([t])",
       "calculateTimeParameters: Error calculating Time-Parameters. Error calculating "
       "Time-Parameters for \"coupled_pair.s4p\". " +
           time_domain},
      {"t.interpolateMatrix(1e9, 2e9, 11, 'lin')",
       "interpolateMatrix: Parameter matrix interpolation failed for matrix "
       "\"coupled_pair.s4p\". The network holds time-domain values; interpolation needs "
       "frequency parameters."},
      {"sendDataPortNetwork('x', 'x')", "Argument 1 is not a PortNetwork object."},
      {"sendDataPcrSettings(pn, 1)", "Argument 1 is not a PcrSettings object."},
      {"sendDataPcrCheckInfo(null, 1)", "Argument 1 is not a PcrCheckInfo object."},
      // The names the engine lists for an object are checked like the plain ones.
      {"Pcr['calculateAll(ScriptPortNetwork*,ScriptPcrSettings*,ScriptPcrCheckInfo*)'](pn)",
       "calculateAll: calculateAll expects a PcrSettings object as its second argument; it was "
       "called with 1 argument."},
      {"pn['getMatrixComponentReData(int,int)'](0)",
       "getMatrixComponentReData: getMatrixComponentReData expects a whole number as its second "
       "argument; it was called with 1 argument."},
      // A method taken from one object and called on another kind of value.
      {"pn.getMatrixComponentReData.call(new PcrSettings(), 0, 0)",
       "getMatrixComponentReData: getMatrixComponentReData is a member of PortNetwork objects; "
       "it was used on something else."},
      // Also one without arguments, and one called on its own.
      {"pn.getNumPorts.call(new PcrSettings())",
       "getNumPorts: getNumPorts is a member of PortNetwork objects; it was used on something "
       "else."},
      {"var ports = pn.getNumPorts; ports()",
       "getNumPorts: getNumPorts is a member of PortNetwork objects; it was used on something "
       "else."},
      // A namespace's method called as a plain function still belongs to the namespace.
      {"var calc = Pcr.calculateAll; calc(pn)",
       "calculateAll: calculateAll expects a PcrSettings object as its second argument; it was "
       "called with 1 argument."},
      {"Fs.readFileContents(pn)",
       "readFileContents: Cannot open file \"[object PortNetwork]\": No such file or directory"},
  };
  // Matches names such as ScriptPcrSettings or Core::PcrSettings but lets PcrSettings through. The
  // pattern is case-sensitive, so the ordinary word "script" in a message does not match.
  const QRegularExpression internal(QStringLiteral("Condition|candidates|Script[A-Z]|::"));
  for (const Case& c : cases) {
    const QString answer = errorOf(c.script);
    // The whole text has to match here, unlike the refusal test, which looks only for the prefix
    // and the reason.
    EXPECT_EQ(answer.toStdString(), c.answer.toStdString()) << c.script;
    EXPECT_FALSE(internal.match(answer).hasMatch()) << c.script;
  }
  // Each object prints as the kind the script made, whatever its class is called in C++.
  EXPECT_EQ(eval("'' + new PcrSettings()").toString(), "[object PcrSettings]");
  EXPECT_EQ(eval("String(pn)").toString(), "[object PortNetwork]");
  // One namespace is converted by String() and the other by joining it to a string, so both ways
  // of printing an object are covered.
  EXPECT_EQ(eval("String(Pcr) + ' ' + Fs").toString(), "[object Pcr] [object Fs]");
  // The prototype's members are not the object's own names.
  EXPECT_EQ(eval("var seen = []; for (var k in new PcrSettings()) if (k == 'toString' || "
                 "k == 'clear') seen.push(k); seen.length")
                .toInt32(),
            0);
}

}  // namespace
