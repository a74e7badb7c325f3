// The EulFext namespace and its two script types inside a script engine, the models from the
// fake IMLCRun.
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "plugins/script_eul_fext/plugin_script_eul_fext.h"
#include "plugins/script_eul_fext/script_eul_fext_result.h"
#include "plugins/script_eul_fext/script_eul_fext_settings.h"
#include "solver/public/script_port_network.h"
#include "testing/fake_imlcrun/eul_fext_structures.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/log_capture.h"
#include "testing/script_engine/script_plugin_test.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QTemporaryDir>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;

// Holds a script engine with the EUL FEXT plugin in it and gives every test the script globals
// tmp, s (settings) and r (result). The helpers below hand C++ the record behind a script object,
// so a test can change a value on one side and check it on the other. Calls in one test share s
// and r, so their order matters.
class ScriptEulFextTest : public orim_test::ScriptPluginTest<PluginScriptEulFext> {
 protected:
  void SetUp() override {
    orim_test::ScriptPluginTest<PluginScriptEulFext>::SetUp();
    // A fatal assertion in the base SetUp ends just that function, not this one. Without this
    // check the eval below would go on with an engine that may not have been made.
    if (HasFatalFailure())
      return;
    orim_test::useFakeImlcrun();
    ASSERT_TRUE(dir_.isValid());
    // The work folder is named here but not created. Tests of refused calls rely on that: if the
    // path still does not exist afterwards, the call stopped before it wrote anything.
    tmp_ = dir_.path() + "/work";
    // The path is pasted into a single-quoted script string, so it must hold no quote or
    // backslash. QTemporaryDir gives its path with forward slashes, which keeps this working on
    // Windows too.
    eval(QStringLiteral("var tmp = '%1'; var s = new EulFextSettings(); "
                        "var r = new EulFextResult();")
             .arg(tmp_));
  }
  // Tests below change these two application settings, which outlive the fixture object. They are
  // put back here because TearDown also runs after a failed assertion, so the next test starts
  // with IMLCRun switched on and no stored value for the folder removal.
  void TearDown() override {
    AppSettings::remove(ImlcSettings::kRemoveTmpDir);
    AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  }

  // Evaluates the expression and returns the wrapper's own shared pointer, not a copy of the
  // record: a write through it is what the script reads next. The result is null when the
  // expression gives no settings object, because the cast then yields a null pointer, and also
  // when the wrapper was emptied by clear().
  QSharedPointer<EulFextSettings> settings(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptEulFextSettings*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : nullptr;
  }
  QSharedPointer<EulFextResult> result(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptEulFextResult*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : nullptr;
  }
  // A script null, which the model functions return when no model can be made, comes out as a null
  // pointer here, so callers assert on the pointer before they use the matrix.
  PortNetworkPtr network(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptPortNetwork*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : PortNetworkPtr();
  }
  // Puts a network built in C++ under a global name, for inputs that no example file offers, such
  // as one with a single frequency point.
  void setNetwork(const char* name, const PortNetworkPtr& pn) {
    engine_->globalObject().setProperty(name, ScriptPortNetwork::toScriptValue(engine_.get(), pn));
  }

  // Deletes its folder with everything in it when the fixture is destroyed, so files a test leaves
  // in the work folder need no cleanup of their own.
  QTemporaryDir dir_;
  QString tmp_;
};

TEST_F(ScriptEulFextTest, PluginIdentityAndGlobals) {
  EXPECT_EQ(plugin_.getName(), "EUL FEXT Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  // typeof gives 'undefined' for a function missing from the namespace instead of raising an
  // error, so each absent name is reported on its own and the loop goes on.
  for (const char* global :
       {"EulFextSettings", "getDataEulFextSettings", "sendDataEulFextSettings", "EulFextResult",
        "getDataEulFextResult", "sendDataEulFextResult", "EulFext.deembed", "EulFext.calculateDkDf",
        "EulFext.calculateRoughnessLevel", "EulFext.calculateSmoothMatrix",
        "EulFext.calculateRoughMatrix", "EulFext.removeTemporaryDirectory"})
    EXPECT_TRUE(eval(QStringLiteral("typeof %1 == 'function'").arg(global)).toBool()) << global;
  // A script sees only the namespace's own functions.
  EXPECT_EQ(eval("typeof EulFext.deleteLater").toString(), "undefined");
  // A new result has no level yet.
  EXPECT_EQ(eval("r.getRoughnessLevel()").toNumber(), 0);
  EXPECT_FALSE(result("r")->roughnessLevel_);
  // Compares the whole record with one made in C++, which shows that the script constructor puts
  // in no values of its own.
  EXPECT_EQ(*settings("s"), EulFextSettings());
}

// Every pair of methods on its field: the setter stores the number in the unit of its name, the
// getter converts whatever unit the record holds.
TEST_F(ScriptEulFextTest, SettingsInTheUnitsOfTheirNames) {
  // Points at the same record as the script's s for the whole test. The test plants values here in
  // units that the script methods cannot store, then reads them through the getters.
  const QSharedPointer<EulFextSettings> record = settings("s");
  ASSERT_TRUE(record);
  // One row for each get/set pair on a length: the method name without its prefix, the field it
  // must reach and the unit it must store. A row with the wrong field fails, since the value is
  // checked in the record itself. The times and the conductivity have other types and are checked
  // after the loop.
  struct Length {
    const char* name;
    LengthValue EulFextSettings::*field;
    LengthUnit unit;
  };
  const Length lengths[] = {
      {"ThruDutLengthIn", &EulFextSettings::thruDutLength_, LengthIn},
      {"ThruTraceLongWidthMil", &EulFextSettings::thruTraceLongWidth_, LengthMil},
      {"ThruTraceShortWidthMil", &EulFextSettings::thruTraceShortWidth_, LengthMil},
      {"ThruTraceSpacingMil", &EulFextSettings::thruTraceSpacing_, LengthMil},
      {"EulTraceLongWidthMil", &EulFextSettings::eulTraceLongWidth_, LengthMil},
      {"EulTraceShortWidthMil", &EulFextSettings::eulTraceShortWidth_, LengthMil},
      {"EulTraceSpacingMil", &EulFextSettings::eulTraceSpacing_, LengthMil},
      {"EulPairToPairSpacingMil", &EulFextSettings::eulPpSpacing_, LengthMil},
      {"PrepregHeightMil", &EulFextSettings::prepregHeight_, LengthMil},
      {"CoreHeightMil", &EulFextSettings::coreHeight_, LengthMil},
      {"TraceThicknessMil", &EulFextSettings::traceThickness_, LengthMil},
      {"EulLengthIn", &EulFextSettings::eulLength_, LengthIn},
  };
  for (const Length& c : lengths) {
    (*record).*c.field = LengthValue{3, LengthMm};
    // The field holds 3 mm at this point. A setter that wrote just the number would leave 5 mm
    // behind and fail the unit check, so both parts must be replaced.
    eval(QStringLiteral("s.set%1(5);").arg(c.name));
    EXPECT_EQ(((*record).*c.field).value, 5) << c.name;
    EXPECT_EQ(((*record).*c.field).unit, c.unit) << c.name;
    EXPECT_EQ(eval(QStringLiteral("s.get%1()").arg(c.name)).toNumber(), 5) << c.name;
    // 25.4 mm through the factor table, and a unit outside it.
    (*record).*c.field = LengthValue{25.4, LengthMm};
    // 25.4 mm is one inch, but the table's rounded factor makes it 1.0000000066 in, or
    // 1000.0000066 mil. The tolerance of 1e-9 is tighter than that rounding, so a getter using the
    // exact factor would fail here: the test pins the table's own numbers.
    EXPECT_NEAR(eval(QStringLiteral("s.get%1()").arg(c.name)).toNumber(),
                c.unit == LengthIn ? 1.0000000066 : 1000.0000066, 1e-9)
        << c.name;
    (*record).*c.field = LengthValue{25.4, LengthUnit(7)};
    // The stored number is still 25.4, so a getter that passed it on unconverted would be caught.
    // Zero is the answer for a unit that has no factor.
    EXPECT_EQ(eval(QStringLiteral("s.get%1()").arg(c.name)).toNumber(), 0) << c.name;
  }

  // Each time is planted in the other unit than its getter's: 0.035 ns must read as 35 ps, and
  // 1500 ps as 1.5 ns. The small tolerance allows for floating-point rounding in the conversion.
  record->eulRiseTime_ = TimeValue{0.035, TimeNs};
  EXPECT_NEAR(eval("s.getEulRiseTimePs()").toNumber(), 35, 1e-12);
  record->eulWindowWidth_ = TimeValue{1500, TimePs};
  EXPECT_NEAR(eval("s.getEulWindowWidthNs()").toNumber(), 1.5, 1e-12);
  record->eulRiseTime_ = TimeValue{35, TimeUnit(6)};
  EXPECT_EQ(eval("s.getEulRiseTimePs()").toNumber(), 0);
  // The rise time still carries the unknown unit 6 and the window width still carries ps from the
  // lines above. The unit checks that follow therefore show that the setters overwrite the unit
  // along with the number.
  eval("s.setEulRiseTimePs(28); s.setEulWindowWidthNs(3); s.setCopperConductivitySm(5.8e7);");
  EXPECT_EQ(record->eulRiseTime_.value, 28);
  EXPECT_EQ(record->eulRiseTime_.unit, TimePs);
  EXPECT_EQ(record->eulWindowWidth_.value, 3);
  EXPECT_EQ(record->eulWindowWidth_.unit, TimeNs);
  EXPECT_EQ(record->copperConductivity_, 5.8e7);
  EXPECT_EQ(eval("s.getCopperConductivitySm()").toNumber(), 5.8e7);

  // The booleans, the sources (true: DUT) and the port orders (true: odd/even).
  eval(
      "s.setThruIsDifferential(false); s.setEulIsDifferential(false);"
      "s.setThruCalculationSourceIsDut(false); s.setEulCalculationSourceIsDut(false);"
      "s.setThruPortOrderIsOddEven(false); s.setEulPortOrderIsOddEven(false);");
  // The fields are read directly before the getters are tried. A setter and getter that both
  // turned the boolean round would agree with each other, and only the record would show it.
  EXPECT_FALSE(record->thruIsDifferential_);
  EXPECT_FALSE(record->eulIsDifferential_);
  EXPECT_EQ(record->thruCalcSource_, Core::CalculationSource::DutAndFixtures);
  EXPECT_EQ(record->eulCalcSource_, Core::CalculationSource::DutAndFixtures);
  EXPECT_EQ(record->thruPortOrder_, Core::PortNetwork::PortOrderSequential);
  EXPECT_EQ(record->eulPortOrder_, Core::PortNetwork::PortOrderSequential);
  EXPECT_EQ(eval("[s.getThruIsDifferential(), s.getEulIsDifferential(),"
                 " s.getThruCalculationSourceIsDut(), s.getEulCalculationSourceIsDut(),"
                 " s.getThruPortOrderIsOddEven(), s.getEulPortOrderIsOddEven()].join()")
                .toString(),
            "false,false,false,false,false,false");
  // One source and one port order go back to true, on different structures, while their
  // counterparts stay false. A setter or getter that worked on the other structure's field would
  // give false here.
  eval("s.setEulCalculationSourceIsDut(true); s.setThruPortOrderIsOddEven(true);");
  EXPECT_EQ(record->eulCalcSource_, Core::CalculationSource::Dut);
  EXPECT_EQ(record->thruPortOrder_, Core::PortNetwork::PortOrderOddEven);
  EXPECT_TRUE(eval("s.getEulCalculationSourceIsDut() && s.getThruPortOrderIsOddEven()").toBool());
}

// The settings file both ways: a source set by script is saved under its name, a saved port
// order reads back through the script; a missing file leaves the record alone.
TEST_F(ScriptEulFextTest, SettingsFiles) {
  const QString file = dir_.filePath("eul.xml");
  eval("s.setThruCalculationSourceIsDut(false); s.setEulPortOrderIsOddEven(false);");
  ASSERT_EQ(settings("s")->saveToXmlFile(file), "");
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  // The quotes are part of the text searched for, so the whole word has to stand in the file as a
  // value and not as a piece of a longer one.
  EXPECT_TRUE(text.contains("\"dutAndFixtures\"")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"sequential\"")) << text.toStdString();

  // A new object does the loading, so whatever makes it equal to s must have come from the file.
  eval(QStringLiteral("var t = new EulFextSettings(); t.loadFromXmlFile('%1');").arg(file));
  EXPECT_EQ(*settings("t"), *settings("s"));
  EXPECT_FALSE(eval("t.getEulPortOrderIsOddEven()").toBool());
  EXPECT_FALSE(eval("t.getThruCalculationSourceIsDut()").toBool());

  const QString missing = dir_.filePath("none.xml");
  // A marker set after the successful load. Reading 7 again after the failed load shows that the
  // field was neither reset nor reloaded.
  eval("t.setCoreHeightMil(7);");
  EXPECT_EQ(errorOf(QStringLiteral("t.loadFromXmlFile('%1')").arg(missing)),
            QStringLiteral("loadFromXmlFile: Error loading file \"%1\": The specified file "
                           "doesn't exist.")
                .arg(missing));
  EXPECT_EQ(eval("t.getCoreHeightMil()").toNumber(), 7);
}

// The whole script errors of the failed checks, and of the type globals.
TEST_F(ScriptEulFextTest, ChecksAndTheirScriptErrors) {
  // The clone is emptied so that pn itself stays usable as the valid 2-port in the rows below. The
  // objects e and er still exist as script objects but hold no record, which is a different case
  // from passing null.
  eval(QStringLiteral("var pn = loadBlockFromFile('%1/examples/sfd_total.s2p');"
                      "var empty = pn.clone(); empty.clear();"
                      "var e = new EulFextSettings(); e.clear(); var er = new EulFextResult();"
                      "er.clear();")
           .arg(ORIM_SOURCE_DIR));
  PortNetworkPtr one_point(new Core::PortNetwork());
  one_point->setMatrix(orim_test::numberedMatrix(2, 1), true);
  // The name matters because the expected messages quote it, both as the network being calculated
  // and as the one that is too short.
  one_point->setName("one");
  setNetwork("one", one_point);
  // The rows run in order in one engine, so none may change s, r or pn: the row on the
  // differential THRU needs s with its default settings. Rows with two bad arguments also fix the
  // order of the checks. For example, deembed(null, pn, e) complains about the third argument, so
  // the settings are looked at before the networks.
  const struct {
    const char* script;
    QString error;  // the whole script error, white space simplified
  } cases[] = {
      {"EulFext.deembed(pn, pn, null)",
       "deembed: Error performing de-embedding. deembed expects an EulFextSettings object as its "
       "third argument."},
      {"EulFext.deembed(null, pn, e)",
       "deembed: Error performing de-embedding. deembed expects an EulFextSettings object as its "
       "third argument."},
      {"EulFext.deembed(null, pn, s)",
       "deembed: Error performing de-embedding. deembed expects a network as its first "
       "argument."},
      {"EulFext.deembed(pn, empty, s)",
       "deembed: Error performing de-embedding. deembed expects a network as its second "
       "argument."},
      {"EulFext.calculateDkDf(null, pn, s, tmp)",
       "calculateDkDf: Error calculating material characterization for \"\". calculateDkDf "
       "expects a network as its first argument."},
      {"EulFext.calculateDkDf(one, pn, s, tmp)",
       "calculateDkDf: Error calculating material characterization for \"one\". calculateDkDf "
       "expects a network as its first argument; the network \"one\" has a single point; at "
       "least two are needed."},
      {"EulFext.calculateDkDf(pn, one, s, tmp)",
       "calculateDkDf: Error calculating material characterization for \"sfd_total.s2p\". "
       "calculateDkDf expects a network as its second argument; the network \"one\" has a single "
       "point; at least two are needed."},
      {"EulFext.calculateDkDf(pn, pn, e, tmp)",
       "calculateDkDf: Error calculating material characterization for \"sfd_total.s2p\". "
       "calculateDkDf expects an EulFextSettings object as its third argument."},
      // Settings of no structure are refused in words before anything runs.
      {"var z = new EulFextSettings(); z.setEulRiseTimePs(0);"
       "EulFext.calculateDkDf(pn, pn, z, tmp)",
       "calculateDkDf: Error calculating material characterization for \"sfd_total.s2p\". "
       "The EUL rise time must be greater than zero."},
      {"var h = new EulFextSettings(); h.setPrepregHeightMil(Infinity);"
       "EulFext.calculateSmoothMatrix(h, r, tmp)",
       "calculateSmoothMatrix: Error calculating smooth matrix. The prepreg height must be a "
       "finite number."},
      {"EulFext.calculateDkDf(empty, pn, s, tmp)",
       "calculateDkDf: Error calculating material characterization for \"\". calculateDkDf "
       "expects a network as its first argument."},
      // The settings mark the THRU differential in odd/even order (the default); a 2-port is
      // no pair.
      {"EulFext.calculateDkDf(pn, pn, s, tmp)",
       "calculateDkDf: Error calculating material characterization for \"sfd_total.s2p\". A "
       "differential THRU needs 4 ports; this one has 2. Load a 4-port THRU, or mark the THRU "
       "single-ended or its port order sequential."},
      {"EulFext.calculateRoughnessLevel(null, pn, pn, s, r)",
       "calculateRoughnessLevel: Error calculating roughness level for \"\". "
       "calculateRoughnessLevel expects a network as its first argument."},
      {"EulFext.calculateRoughnessLevel(pn, pn, pn, s, er)",
       "calculateRoughnessLevel: Error calculating roughness level for \"sfd_total.s2p\". "
       "calculateRoughnessLevel expects an EulFextResult object as its fifth argument."},
      {"EulFext.calculateRoughnessLevel(pn, pn, null, s, r)",
       "calculateRoughnessLevel: Error calculating roughness level for \"sfd_total.s2p\". "
       "calculateRoughnessLevel expects a network as its third argument."},
      {"EulFext.calculateSmoothMatrix(null, r, tmp)",
       "calculateSmoothMatrix: Error calculating smooth matrix. calculateSmoothMatrix expects "
       "an EulFextSettings object as its first argument."},
      {"EulFext.calculateRoughMatrix(s, er, tmp)",
       "calculateRoughMatrix: Error calculating rough matrix. calculateRoughMatrix expects an "
       "EulFextResult object as its second argument."},
      {"e.getCoreHeightMil()", "getCoreHeightMil: Condition data_ failed."},
      {"e.setThruPortOrderIsOddEven(true)", "setThruPortOrderIsOddEven: Condition data_ failed."},
      {"e.loadFromXmlFile('x.xml')", "loadFromXmlFile: Condition data_ failed."},
      {"er.getDkCoreAt1GHz()", "getDkCoreAt1GHz: Condition data_ failed."},
      {"er.getRoughnessLevel()", "getRoughnessLevel: Condition data_ failed."},
      {"EulFextSettings()", "The specified object can be called with \"new\" only."},
      {"EulFextResult()", "The specified object can be called with \"new\" only."},
      {"getDataEulFextSettings(99)", "No such data ID: 99"},
      {"getDataEulFextResult(99)", "No such data ID: 99"},
      {"getDataEulFextResult(1, 2)", "Invalid number of arguments, exactly 1 arguments required."},
      {"sendDataEulFextSettings(r, 2)", "Argument 1 is not an EulFextSettings object."},
      {"sendDataEulFextResult(er, 2)",
       "Condition failed. Argument 1 is an EulFextResult object that holds nothing, as after "
       "clear()."},
  };
  // simplified() turns line breaks and runs of spaces into single spaces, so the expected texts
  // are written on one line whatever the layout of the real message.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.script).simplified(), c.error) << c.script;
  // Nothing reached the folder.
  EXPECT_FALSE(QFile::exists(tmp_));
}

// The THRU's models from the fake: the result object keeps both W-element tables, the rough deck
// takes the result's level, and the folder is left with neither kind's files.
TEST_F(ScriptEulFextTest, SmoothAndRoughModelsFromTheOutsideSolver) {
  eval("var smooth = EulFext.calculateSmoothMatrix(s, r, tmp);");
  const PortNetworkPtr smooth = network("smooth");
  ASSERT_TRUE(smooth);
  EXPECT_EQ(smooth->getMatrix().getNumPorts(), 4);
  EXPECT_EQ(result("r")->smoothTabData_, QByteArray(fake_imlcrun::kTabText));
  // A smooth run fills just its own table. If both were written at once, the check on the rough
  // table further down would prove nothing.
  EXPECT_TRUE(result("r")->roughTabData_.isEmpty());
  // The level is written straight into the record that r holds, so calculateRoughMatrix picks it
  // up without any script setter being called.
  result("r")->roughnessLevel_ = 10.0;
  eval("var rough = EulFext.calculateRoughMatrix(s, r, tmp);");
  ASSERT_TRUE(network("rough"));
  // One value at a high frequency index is enough to show that the rough model is not the smooth
  // one returned again. The index must stay below the number of points in the models.
  EXPECT_NE(network("rough")->getMatrix().getRe(1, 0, 6000), smooth->getMatrix().getRe(1, 0, 6000));
  EXPECT_EQ(result("r")->roughTabData_, QByteArray(fake_imlcrun::kTabText));
  // Comparing the full list, instead of looking for certain names, also catches a leftover file
  // whose name nobody expected.
  EXPECT_EQ(QDir(tmp_).entryList(QDir::Files),
            QStringList({QString::fromLatin1(fake_imlcrun::kCallLog)}));
  // A single-ended THRU gives a 2-port.
  eval("s.setThruIsDifferential(false); var single = EulFext.calculateSmoothMatrix(s, r, tmp);");
  ASSERT_TRUE(network("single"));
  EXPECT_EQ(network("single")->getMatrix().getNumPorts(), 2);
}

// With the built-in solver chosen the Dk search cannot run and the models are null, with a
// warning; nothing is written.
TEST_F(ScriptEulFextTest, BuiltInSolverHasNoEulFextModels) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, false);
  // The example THRU has 2 ports. Left marked as differential, it would be refused for its port
  // count first, and the message about the built-in solver would not be reached.
  eval(QStringLiteral("var thru = loadBlockFromFile('%1/examples/eul_thru.s2p');"
                      "var eul = loadBlockFromFile('%1/examples/eul_fext.s4p');"
                      "s.setThruIsDifferential(false);")
           .arg(ORIM_SOURCE_DIR));
  const QString error = errorOf("EulFext.calculateDkDf(thru, eul, s, tmp)");
  EXPECT_TRUE(error.startsWith(
      "calculateDkDf: Error calculating material characterization for \"eul_thru.s2p\"."))
      << error.toStdString();
  EXPECT_TRUE(error.contains("Built-in solver mode not implemented.")) << error.toStdString();
  QStringList messages;
  // Both functions return null here without raising a script error, so the logged warning is what
  // tells the user why. The strict comparison also rejects undefined, and the rough call runs only
  // if the smooth one gave null.
  messages = orim_test::collectMessages([&] {
    EXPECT_TRUE(eval("EulFext.calculateSmoothMatrix(s, r, tmp) === null && "
                     "EulFext.calculateRoughMatrix(s, r, tmp) === null")
                    .toBool());
  });
  EXPECT_TRUE(messages.contains("No smooth matrix calculated: EUL FEXT models need IMLCRun."))
      << messages.join('|').toStdString();
  EXPECT_FALSE(QFile::exists(tmp_));
}

TEST_F(ScriptEulFextTest, RemovingTheTemporaryFolder) {
  // SetUp does not create the folder, and here no model run does it either, so the test has to
  // make it before it can put files in.
  ASSERT_TRUE(QDir().mkpath(tmp_));
  const auto touch = [&](const QString& name) {
    QFile file(tmp_ + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  // The first three names belong to the smooth and rough models and must go. The last two stand
  // for files of other origin: dk.imp shares an extension with a model file, so removal by
  // extension alone would be noticed.
  for (const char* name : {"smooth.imp", "smooth_imlc.tab", "rough_imlc.s4p", "dk.imp", "notes"})
    touch(name);
  const QStringList all = QDir(tmp_).entryList(QDir::Files);

  // Switched off: one message per pattern, nothing deleted.
  AppSettings::setValue(ImlcSettings::kRemoveTmpDir, false);
  const QStringList messages =
      orim_test::collectMessages([&] { eval("EulFext.removeTemporaryDirectory(tmp);"); });
  // The message shows the path with the platform's own separators, so the expected text has to be
  // converted in the same way or the comparison fails on Windows.
  const QString kept =
      QStringLiteral("Not removing temporary directory \"%1\" according to settings.")
          .arg(QDir::toNativeSeparators(tmp_));
  // The whole list is compared, so the call must log these two messages and no others.
  EXPECT_EQ(messages, QStringList({kept, kept}));
  EXPECT_EQ(QDir(tmp_).entryList(QDir::Files), all);

  // Switched on: the smooth and rough files go, the others and so the folder stay.
  AppSettings::setValue(ImlcSettings::kRemoveTmpDir, true);
  eval("EulFext.removeTemporaryDirectory(tmp);");
  // The folder survives because it is not empty. entryList sorts by name unless told otherwise,
  // which makes the order of the expected list reliable.
  EXPECT_EQ(QDir(tmp_).entryList(QDir::Files), QStringList({"dk.imp", "notes"}));
  // With the two foreign files gone, rough.imp is the last file in the folder. Removing it leaves
  // the folder empty, and then the folder itself has to go.
  QFile::remove(tmp_ + "/dk.imp");
  QFile::remove(tmp_ + "/notes");
  touch("rough.imp");
  eval("EulFext.removeTemporaryDirectory(tmp);");
  // QFile::exists is true for a folder as well as a file, so this checks the folder itself and not
  // just its contents.
  EXPECT_FALSE(QFile::exists(tmp_));
}

}  // namespace
