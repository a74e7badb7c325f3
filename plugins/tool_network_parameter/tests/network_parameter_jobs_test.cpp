// The Network Parameters job against the built orim as solver, on networks
// whose results have closed forms: matched lossless lines, ideal thrus and
// numbered matrices whose every value tells where it came from.
#include "plugins/tool_network_parameter/network_parameter_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_socket_worker.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/renormalized_scattering_form.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>

#include <QRegularExpression>

namespace {

using cd = std::complex<double>;
using orim_test::JobResult;

// Reference impedance in the closed Z, Y and ABCD forms below; they hold only for S matrices
// referred to this same 50 ohm.
const double kZ0 = 50.0;
const cd kJ(0.0, 1.0);

// 10 MHz to 10 GHz in steps of 10 MHz.
std::vector<double> lineGrid() {
  // Start, step and count: point k, from 0, lies at (k + 1) * 10 MHz, so k = 999 is 10 GHz and 0
  // Hz is not on the grid.
  return orim_test::linearFreqs(1e7, 1e7, 1000);
}

// Wraps a matrix as a job input. The name is more than a label: the job quotes it in its progress
// messages and extraction builds the names of its blocks from it.
PortNetworkPtr network(const PelzoParameterMatrix& matrix, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setName(name);
  return pn;
}

// A matched lossless 50 ohm line of delay tau: S21 = S12 = exp(-j 2 pi f tau).
PortNetworkPtr line(double tau, const QString& name,
                    const std::vector<double>& freqs = lineGrid()) {
  return network(orim_test::makeMatrix(2, freqs,
                                       [tau](int r, int c, double f) {
                                         // Magnitude one makes the line lossless and the zero
                                         // diagonal makes it matched. With tau = 100 ps the phase
                                         // at 1 GHz is -2 pi * 0.1, or -36 degrees, and at 10 GHz
                                         // one full turn.
                                         return r != c ? std::polar(1.0, -2 * M_PI * f * tau)
                                                       : cd(0.0);
                                       }),
                 name);
}

// Full transmission and no reflection at any frequency. I - S is then [[1, -1], [-1, 1]] with
// determinant 0, which is why this network has S but no Z parameters.
PortNetworkPtr thru(const QString& name) {
  return network(orim_test::makeMatrix(2, lineGrid(),
                                       [](int r, int c, double) { return cd(r != c ? 1.0 : 0.0); }),
                 name);
}

// Rows and columns count from 0 here, while the port numbers handed to the jobs count from 1: S21
// is element(pn, 1, 0, k).
cd element(const PortNetworkPtr& pn, int row, int col, size_t point) {
  return pn->getMatrix().getComplex(row, col, point);
}

// The error scales with the size of the expected value, which must not be zero. That suits Z and
// Y, whose elements span a wide range along the frequency axis.
double relativeError(cd value, cd expected) {
  return std::abs(value - expected) / std::abs(expected);
}

// The largest difference of any element at any point.
double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  // Sizes are checked with EXPECT because ASSERT needs a function that returns void. A mismatch
  // therefore fails the test but the comparison goes on, and the loops stop at the smaller size so
  // that no index leaves either matrix.
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getNumFreqs(), b.getNumFreqs());
  double worst = 0.0;
  const int n = std::min(a.getNumPorts(), b.getNumPorts());
  for (size_t k = 0; k < std::min(a.getNumFreqs(), b.getNumFreqs()); ++k)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, k) - b.getComplex(r, c, k)));
  // The measure is absolute, not relative. Matrices with no common element give 0, so in that case
  // only the size checks above can fail the test.
  return worst;
}

// Adds a tap on the traffic to the solver. Tests that look at what a job sends start with
// startRecordingSolver() and read the chunks back by id; the others use plain startSolver() and
// look at results, output lines and the log.
class NetworkParameterJobTest : public orim_test::SolverSessionTest {
 protected:
  // Starts the solver and records every data chunk and script the workbench
  // sends from then on.
  bool startRecordingSolver() {
    // The tap is connected once the solver is up, so nothing sent before startSolver() returns is
    // in the record.
    if (!startSolver())
      return false;
    // The direct connection runs the lambda inside the emit, so chunks are recorded in sending
    // order, before the send goes on. With server_ as context object the connection ends when
    // server_ is destroyed.
    QObject::connect(
        server_.get(), &LocalSocketController::workerSendParcel, server_.get(),
        [this](const QByteArray& data, bool with_size) {
          // A parcel flagged with_size has 8 leading bytes that createFromData() must not see;
          // feed() cuts the same 8 bytes from the parcel it builds.
          const LocalMessagePtr msg = LocalMessage::createFromData(with_size ? data.mid(8) : data);
          // Only data chunks are kept. Other messages, and parcels that do not parse, pass by
          // without a trace.
          if (msg && msg->getType() == LocalMessage::DataChunk)
            sent_.append(msg.staticCast<DataChunkMessage>());
        },
        Qt::DirectConnection);
    return true;
  }

  // Ids in the order of sending, so a comparison with a list checks the order and the gaps in the
  // numbering as well as the set.
  QList<int> sentIds() const {
    QList<int> ids;
    for (const auto& chunk : sent_) ids.append(chunk->getDataId());
    return ids;
  }

  template <class T>
  T sentValue(int id) const {
    // Starts from T's default, which is what an id that was not sent returns. Since the loop does
    // not stop at a match, an id sent more than once gives its latest value.
    T value{};
    for (const auto& chunk : sent_)
      if (chunk->getDataId() == id)
        DataChunkMessage::getData(*chunk, value);
    return value;
  }

  // Runs one started job to its end.
  static void finish(JobResult& finished, bool started) {
    // A failed ASSERT leaves only this helper, not the calling test. all_ok() speaks for the job
    // as a whole: it holds even when the solver refused an input and its slot stayed null, so
    // callers also look at result_pns.
    ASSERT_TRUE(started);
    ASSERT_TRUE(finished.wait());
    EXPECT_TRUE(finished.all_ok());
  }

  // Counts what a script's catch branch reports through Out.error. A line beginning "Solver error:
  // ", as an exception outside such a branch gives, is not counted.
  int errorLines() const {
    int count = 0;
    for (const QString& line : outputs_) count += line.startsWith("Error: ") ? 1 : 0;
    return count;
  }

  // Hands a chunk to the job as if the solver had sent it.
  template <class T>
  static void feed(NetworkParameterJob& job, const T& value, int id) {
    // The value makes the full round trip through the wire format, minus the 8 leading bytes, so
    // the job gets a message parsed like a real one.
    const LocalMessagePtr received =
        LocalMessage::createFromData(DataChunkMessage::create(value, id)->toParcel().mid(8));
    ASSERT_TRUE(received);
    // Called by name through the meta-object and directly, so the job has handled the chunk when
    // feed() returns, before the event loop can deliver anything further from the solver.
    QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                              Q_ARG(LocalMessagePtr, received));
  }

  // Grows through the whole test. Jobs number their chunks from 1 again, so a test that reads the
  // chunks of several jobs clears this between them.
  QList<QSharedPointer<DataChunkMessage>> sent_;
};

// Pins the script text byte for byte, down to the missing semicolons of the input lines. The ids
// in it are a contract with the chunks the job sends: a change of numbering on one side alone
// would make the script read the wrong value. No solver is needed for this.
TEST_F(NetworkParameterJobTest, EachScriptIsHeaderInputLinesAndBody) {
  struct Case {
    NetworkParameterJob::Operation operation;
    // Reads the settings chunks and declares the arrays that the input lines fill.
    const char* header;
    // The lines for two inputs, the count passed to script() below.
    const char* lines;
    // The id given to sendDataPortNetwork is the slot in result_pns: i for one result per input,
    // i*2+j for the two blocks of an extraction, 0 for a single joint result. Where the body has a
    // try per input, one failure leaves the rest running.
    const char* body;
  };
  // Settings take the ids from 1, then an input takes two, network and message: 3/4 and 5/6 for
  // ReorderPorts. Cascade and Combine have no message per input, so theirs take one each, 2 and 3
  // for Cascade. ConvertParameterType starts its inputs at 4 and leaves 3 unused.
  const Case cases[] = {
      {NetworkParameterJob::ConvertParameterType,
       "var parameter_type = getDataString(1);\nvar success_msg = getDataString(2);\nvar input_pns "
       "= [];\nvar input_msgs = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(4)\ninput_msgs[input_msgs.length] = "
       "getDataString(5)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(6)\ninput_msgs[input_msgs.length] = getDataString(7)\n",
       "for (var i = 0; i < input_pns.length; ++i) {\n\ttry "
       "{\n\t\tOut.info(input_msgs[i]);\n\t\t// This will throw and will not send the result block "
       "on "
       "error\n\t\tinput_pns[i].convertParameterType(parameter_type);\n\t\tOut.info(success_msg);"
       "\n\t\tsendDataPortNetwork(input_pns[i], i);\n\t}\n\tcatch(ex) "
       "{\n\t\tOut.error(ex);\n\t}\n}\nstatus = true;\n"},
      {NetworkParameterJob::ConvertPortDefinitions,
       "var source_port_order = getDataInt32Array(1);\nvar mappings = getDataVariant(2);\nvar "
       "success_msg = getDataString(3);\nvar input_pns = [];\nvar input_msgs = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(4)\ninput_msgs[input_msgs.length] = "
       "getDataString(5)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(6)\ninput_msgs[input_msgs.length] = getDataString(7)\n",
       "for (var i = 0; i < input_pns.length; ++i) {\n\ttry "
       "{\n\t\tOut.info(input_msgs[i]);\n\t\t// This will throw and will not send the result block "
       "on error\n\t\tif (source_port_order.length != 0) "
       "{\n\t\t\tinput_pns[i].reducePorts(source_port_order);\n\t\t}\n\t\tinput_pns[i]."
       "convertPortDefinitionType(mappings);\n\t\tOut.info(success_msg);\n\t\tsendDataPortNetwork("
       "input_pns[i], i);\n\t}\n\tcatch(ex) {\n\t\tOut.error(ex);\n\t}\n}\nstatus = true;\n"},
      {NetworkParameterJob::ReorderPorts,
       "var source_port_order = getDataInt32Array(1);\nvar success_msg = getDataString(2);\nvar "
       "input_pns = [];\nvar input_msgs = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(3)\ninput_msgs[input_msgs.length] = "
       "getDataString(4)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(5)\ninput_msgs[input_msgs.length] = getDataString(6)\n",
       "for (var i = 0; i < input_pns.length; ++i) {\n\ttry "
       "{\n\t\tOut.info(input_msgs[i]);\n\t\tinput_pns[i].reorderPorts(source_port_order);"
       "\n\t\tOut.info(success_msg);\n\t\tsendDataPortNetwork(input_pns[i], i);\n\t}\n\tcatch(ex) "
       "{\n\t\tOut.error(ex);\n\t}\n}\nstatus = true;\n"},
      {NetworkParameterJob::Interpolate,
       "var start_freq = getDataDouble(1);\nvar stop_freq = getDataDouble(2);\nvar num_freqs = "
       "getDataInt32(3);\nvar scale = getDataString(4);\nvar success_msg = getDataString(5);\nvar "
       "input_pns = [];\nvar input_msgs = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(6)\ninput_msgs[input_msgs.length] = "
       "getDataString(7)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(8)\ninput_msgs[input_msgs.length] = getDataString(9)\n",
       "for (var i = 0; i < input_pns.length; ++i) {\n\ttry "
       "{\n\t\tOut.info(input_msgs[i]);\n\t\tinput_pns[i].interpolateMatrix(start_freq, stop_freq, "
       "num_freqs, scale);\n\t\tOut.info(success_msg);\n\t\tsendDataPortNetwork(input_pns[i], "
       "i);\n\t}\n\tcatch(ex) {\n\t\tOut.error(ex);\n\t}\n}\nstatus = true;\n"},
      {NetworkParameterJob::Cascade, "var success_msg = getDataString(1);\nvar input_pns = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(2)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(3)\n",
       "var cascaded_pn = "
       "Common.cascadePortNetworks(input_pns);\nOut.info(success_msg);\nsendDataPortNetwork("
       "cascaded_pn, 0);\nstatus = true;\n"},
      {NetworkParameterJob::ExtractSubmatrices,
       "var odd_even = getDataBool(1);\nvar success_msg = getDataString(2);\nvar input_pns = "
       "[];\nvar input_msgs = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(3)\ninput_msgs[input_msgs.length] = "
       "getDataString(4)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(5)\ninput_msgs[input_msgs.length] = getDataString(6)\n",
       "for (var i = 0; i < input_pns.length; ++i) {\n\ttry "
       "{\n\t\tOut.info(input_msgs[i]);\n\t\tvar extracted_pns = "
       "Common.extractSubmatrices(input_pns[i], odd_even);\n\t\tOut.info(success_msg);\n\t\tfor "
       "(var j = 0; j < 2; ++j) {\n\t\t\tsendDataPortNetwork(extracted_pns[j], "
       "i*2+j);\n\t\t}\n\t}\n\tcatch(ex) {\n\t\tOut.error(ex);\n\t}\n}\nstatus = true;\n"},
      {NetworkParameterJob::Combine,
       "var use_user_freqs = getDataBool(1);\nvar freq_sweeper = getDataVariant(2);\nvar "
       "success_msg = getDataString(3);\nvar input_pns = [];\n",
       "input_pns[input_pns.length] = getDataPortNetwork(4)\ninput_pns[input_pns.length] = "
       "getDataPortNetwork(5)\n",
       "var combined_pn = Common.combineMatrices(input_pns, use_user_freqs, "
       "freq_sweeper);\nOut.info(success_msg);\nsendDataPortNetwork(combined_pn, 0);\nstatus = "
       "true;\n"},
  };
  for (const Case& c : cases) {
    // The operation number is added to a failure because the loop runs through all cases under one
    // test name.
    EXPECT_EQ(NetworkParameterJob::script(c.operation, 2),
              QString::fromLatin1(c.header) + c.lines + c.body)
        << "operation " << c.operation;
  }
}

// Covers the refusals that come before a session is opened: no solver, then a solver but an empty
// input list. In each case the execute call itself returns false, so no finish may be signalled
// later.
TEST_F(NetworkParameterJobTest, NothingStartsWithoutInputsOrSolver) {
  NetworkParameterJob job;
  JobResult finished(job);
  // Must come before startSolver(), since the inputs are valid here and only the missing
  // connection can be the cause.
  EXPECT_FALSE(job.executeCascade({line(1e-10, "a"), line(1e-10, "b")}));
  EXPECT_TRUE(user_messages_.join('|').contains("Not connected to a solver."));
  ASSERT_TRUE(startSolver());
  EXPECT_FALSE(job.executeConvertParameterType({}, 2));
  EXPECT_FALSE(job.executeCombine({}, std::nullopt));
  EXPECT_FALSE(comm()->hasActiveSession());
  // Gives a finish signal that was wrongly queued time to arrive; without the wait the count of 0
  // would prove nothing.
  spinFor(100);
  EXPECT_EQ(finished.count(), 0);
}

TEST_F(NetworkParameterJobTest, LinesConvertToTheirClosedForms) {
  ASSERT_TRUE(startRecordingSolver());
  // Three different delays, so a result that lands in another input's slot does not match its
  // expected values.
  const double taus[] = {100e-12, 170e-12, 230e-12};
  // theta = 2 pi f tau; each case gives (X11, X21) of the matched line.
  struct Case {
    const char* name;
    // The code the job takes, as opposed to the library's enum in the next field, which the result
    // must report: here 2 is Z, 1 is Y and 6 is ABCD.
    int parameter_type;
    ParameterType stored;
    std::function<std::pair<cd, cd>(double)> expected;
  };
  const Case cases[] = {
      {"Z", 2, ParameterZ,
       [](double t) { return std::make_pair(-kJ * kZ0 / std::tan(t), -kJ * kZ0 / std::sin(t)); }},
      {"Y", 1, ParameterY,
       [](double t) {
         return std::make_pair(-kJ / (kZ0 * std::tan(t)), kJ / (kZ0 * std::sin(t)));
       }},
      {"ABCD", 6, ParameterABCD,
       [](double t) { return std::make_pair(cd(std::cos(t)), kJ * kZ0 * std::sin(t)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ids start again at 1 for each target type, so chunks of the previous round must not
    // answer for this one.
    sent_.clear();
    NetworkParameterJob job;
    JobResult finished(job);
    finish(finished,
           job.executeConvertParameterType(
               {line(taus[0], "a"), line(taus[1], "b"), line(taus[2], "c")}, c.parameter_type));
    ASSERT_EQ(job.result_pns.size(), 3);
    if (c.parameter_type == 2) {
      // 1 is the target type, 2 the success message, then 4/5, 6/7 and 8/9 are network and message
      // of the three inputs. Id 3 is skipped, as in the script. The type travels as the text "Z",
      // not as the code 2.
      EXPECT_EQ(sentIds(), QList<int>({1, 2, 4, 5, 6, 7, 8, 9}));
      EXPECT_EQ(sentValue<QString>(1), "Z");
      EXPECT_EQ(sentValue<QString>(5), "Converting parameter type for \"a\"...");
    }
    for (int i = 0; i < 3; ++i) {
      const PortNetworkPtr result = job.result_pns[i];
      ASSERT_TRUE(result) << i;
      EXPECT_EQ(result->getMatrix().getParameterType(), c.stored);
      const std::vector<double>& f = result->getMatrix().getFreq();
      ASSERT_EQ(f.size(), lineGrid().size());
      int compared = 0;
      for (size_t k = 0; k < f.size(); ++k) {
        const double theta = 2 * M_PI * lineGrid()[k] * taus[i];
        // Z and Y have sin(theta) or tan(theta) in the denominator, so points near a multiple of
        // pi are left out. The band is about 0.1 rad on either side; for the 100 ps line, which
        // makes one turn over the grid, that is about 64 of 1000 points.
        if (std::abs(std::sin(theta)) <= 0.1)
          continue;
        const auto [x11, x21] = c.expected(theta);
        // B is the second entry of the ABCD row; the others compare X21.
        const cd second =
            c.parameter_type == 6 ? element(result, 0, 1, k) : element(result, 1, 0, k);
        // ASSERT ends the test at the first bad point instead of printing a failure for each of up
        // to a thousand.
        ASSERT_LT(relativeError(element(result, 0, 0, k), x11), 1e-9) << i << " " << k;
        ASSERT_LT(relativeError(second, x21), 1e-9) << i << " " << k;
        if (c.parameter_type == 6) {
          // The lower left element of ABCD, C = j sin(theta) / Z0, is an admittance and has no
          // counterpart in the pair above, so it gets a check of its own.
          ASSERT_LT(relativeError(element(result, 1, 0, k), kJ * std::sin(theta) / kZ0), 1e-9);
        }
        ++compared;
      }
      // Makes sure that the skipping above has not emptied the comparison.
      EXPECT_GT(compared, 500);
    }
  }
  EXPECT_EQ(errorLines(), 0) << outputs_.join('|').toStdString();
}

// Two jobs in a row, the second fed with the results of the first. Codes 5 and 0 stand for T and
// S.
TEST_F(NetworkParameterJobTest, SToTAndBackGivesTheInput) {
  ASSERT_TRUE(startSolver());
  // A mismatched line as well, so that T carries more than the through path.
  const PortNetworkPtr mismatched =
      network(orim_test::makeMatrix(2, lineGrid(),
                                    [](int r, int c, double f) {
                                      // S11 is 0.1 - 0.05j and S22 is 0.1 - 0.1j. The two
                                      // reflections differ, so an exchange of the ports on the way
                                      // through T would show.
                                      return r != c ? std::polar(0.9, -2 * M_PI * f * 1.3e-10)
                                                    : cd(0.1, -0.05 * (r + 1));
                                    }),
              "m");
  const QVector<PortNetworkPtr> inputs = {line(1e-10, "a"), mismatched};
  NetworkParameterJob to_t;
  JobResult t_finished(to_t);
  // Clones go into the job because the originals are the reference for the comparison at the end.
  finish(t_finished, to_t.executeConvertParameterType({inputs[0]->clone(), inputs[1]->clone()}, 5));
  // The results are dereferenced next and passed on as inputs, so both must exist before the test
  // continues.
  ASSERT_TRUE(to_t.result_pns[0] && to_t.result_pns[1]);
  EXPECT_EQ(to_t.result_pns[1]->getMatrix().getParameterType(), ParameterT);
  NetworkParameterJob to_s;
  JobResult s_finished(to_s);
  finish(s_finished, to_s.executeConvertParameterType(to_t.result_pns, 0));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(to_s.result_pns[i]);
    EXPECT_EQ(to_s.result_pns[i]->getMatrix().getParameterType(), ParameterS);
    EXPECT_LT(maxDifference(to_s.result_pns[i]->getMatrix(), inputs[i]->getMatrix()), 1e-12);
  }
}

// The refusal of one input must stay with that input: its slot is null, its neighbours keep their
// own slots 0 and 2, and the job still counts as finished well. The output shows one error and two
// successes.
TEST_F(NetworkParameterJobTest, AThruHasNoZAndTheOthersGoOn) {
  ASSERT_TRUE(startSolver());
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished,
         job.executeConvertParameterType({line(1e-10, "a"), thru("thru"), line(2e-10, "c")}, 2));
  ASSERT_EQ(job.result_pns.size(), 3);
  EXPECT_TRUE(job.result_pns[0]);
  EXPECT_FALSE(job.result_pns[1]);
  EXPECT_TRUE(job.result_pns[2]);
  EXPECT_EQ(errorLines(), 1) << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.join('|').contains("The matrix has no Z-parameters"));
  EXPECT_EQ(outputs_.join('|').count("Conversion succeeded."), 2);
}

// The mixed-mode matrix of pairs (1, 2) and (3, 4) in the order D1, D2, C1,
// C2: M S M^T with plain loops.
PelzoParameterMatrix::PortDefinitionMappings pairMappings() {
  const CdsType types[] = {CdsDifferential, CdsDifferential, CdsCommon, CdsCommon};
  const pelzo_uint64 numbers[] = {0, 1, 0, 1};
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  // One entry per matrix element, 16 for a 4-port, in row order: position, the two mode types, the
  // two mode numbers from 0. Entry 9 is row 2, column 1, the common mode of pair 0 against the
  // differential mode of pair 1.
  for (pelzo_uint64 r = 0; r < 4; ++r)
    for (pelzo_uint64 c = 0; c < 4; ++c)
      mappings.push_back({r, c, types[r], types[c], numbers[r], numbers[c]});
  return mappings;
}

cd modalElement(const PortNetworkPtr& pn, int i, int j, size_t k) {
  // With 1/sqrt(2) the rows of M have length one and are orthogonal, so M's inverse is its
  // transpose and M S M^T is the full transformation.
  const double h = 1.0 / std::sqrt(2.0);
  // Rows of M: D1 = (e1 - e2)/sqrt2, D2 = (e3 - e4)/sqrt2, C1 = (e1 + e2)/sqrt2, ...
  const double m[4][4] = {{h, -h, 0, 0}, {0, 0, h, -h}, {h, h, 0, 0}, {0, 0, h, h}};
  // For i = j = 0 this sums to (S11 - S12 - S21 + S22) / 2. The result serves as a reference that
  // does not go through the library's own conversion.
  cd sum = 0.0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) sum += m[i][a] * element(pn, a, b, k) * m[j][b];
  return sum;
}

// Goes to mixed mode, back again, and then tries a mapping list of the wrong length. The input is
// cloned for the jobs because it is the reference for both directions.
TEST_F(NetworkParameterJobTest, HybridModeOfTwoPairsAndBack) {
  ASSERT_TRUE(startRecordingSolver());
  const PortNetworkPtr input = network(orim_test::randomPassive(4, 50, 7), "pair.s4p");
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished,
         job.executeConvertPortDefinitions({input->clone()}, {1, 2, 3, 4}, pairMappings()));
  // The mappings travel as their registered variant type.
  EXPECT_EQ(QByteArray(sentValue<QVariant>(2).typeName()),
            "PelzoParameterMatrix::PortDefinitionMappings");
  // The port order is sent as given, counted from 1; the script applies it with reducePorts before
  // it converts.
  EXPECT_EQ(sentValue<QList<qint32>>(1), QList<qint32>({1, 2, 3, 4}));
  // value(0) gives a null pointer when the list is empty, so the ASSERT that follows covers both a
  // missing slot and a refused input.
  const PortNetworkPtr hybrid = job.result_pns.value(0);
  ASSERT_TRUE(hybrid) << outputs_.join('|').toStdString();
  EXPECT_EQ(hybrid->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(hybrid->getMatrix().getPortDefinitionMappings(), pairMappings());
  double worst = 0.0;
  for (size_t k = 0; k < 50; ++k)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        worst = std::max(worst, std::abs(element(hybrid, i, j, k) - modalElement(input, i, j, k)));
  EXPECT_LT(worst, 1e-12);

  NetworkParameterJob back;
  JobResult back_finished(back);
  // An empty mapping list asks for single-ended ports again, and an empty order makes the script
  // skip reducePorts, so the ports stay where they are.
  finish(back_finished, back.executeConvertPortDefinitions({hybrid}, {}, {}));
  ASSERT_TRUE(back.result_pns.value(0));
  EXPECT_EQ(back.result_pns[0]->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_LT(maxDifference(back.result_pns[0]->getMatrix(), input->getMatrix()), 1e-12);

  // Nine mappings for a 4-port.
  PelzoParameterMatrix::PortDefinitionMappings short_list = pairMappings();
  // A 4-port needs 16 entries. With 9 the conversion throws in the solver; the script catches
  // that, so finish() still sees a job that ended well while the slot stays empty.
  short_list.resize(9);
  NetworkParameterJob wrong;
  JobResult wrong_finished(wrong);
  finish(wrong_finished, wrong.executeConvertPortDefinitions({input->clone()}, {}, short_list));
  EXPECT_FALSE(wrong.result_pns.value(0));
  EXPECT_TRUE(
      outputs_.join('|').contains("Invalid port mapping given for port definition conversion."));
}

// Entry i of the order names the old port that becomes port i + 1. The values are only moved, not
// computed, so they are compared for equality without a tolerance.
TEST_F(NetworkParameterJobTest, ReorderingPermutesTheElements) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr input = network(orim_test::numberedMatrix(3, 4), "three");
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished, job.executeReorderPorts({input->clone()}, {3, 2, 1}));
  const PortNetworkPtr result = job.result_pns.value(0);
  ASSERT_TRUE(result);
  // The same order counted from 0. The new element (0, 1) must be the old (2, 1).
  const int p[] = {2, 1, 0};
  for (size_t k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(element(result, i, j, k), element(input, p[i], p[j], k));
  EXPECT_TRUE(outputs_.join('|').contains("Port reordering succeeded."));
}

// The numbers after the inputs are start, stop, number of points, unit code and scale code. Unit 3
// turns 1 and 20 into 1e9 and 2e10 Hz, and scale 1 is sent as "log".
TEST_F(NetworkParameterJobTest, InterpolationOntoALogarithmicGrid) {
  ASSERT_TRUE(startRecordingSolver());
  const double tau = 1e-10;
  // The input reaches past the 20 GHz stop, so the whole target range lies inside the data.
  const std::vector<double> grid = orim_test::linearFreqs(1e7, 1e7, 2100);  // to 21 GHz
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished,
         job.executeInterpolate({line(tau, "a", grid), line(tau, "b", grid)}, 1, 20, 101, 3, 1));
  EXPECT_EQ(sentValue<double>(1), 1e9);
  EXPECT_EQ(sentValue<double>(2), 2e10);
  EXPECT_EQ(sentValue<qint32>(3), 101);
  EXPECT_EQ(sentValue<QString>(4), "log");
  for (int i = 0; i < 2; ++i) {
    const PortNetworkPtr result = job.result_pns.value(i);
    ASSERT_TRUE(result) << i;
    const std::vector<double> f = result->getMatrix().getFreqValues(FrequencyHz);
    ASSERT_EQ(f.size(), 101u);
    for (size_t k = 0; k < f.size(); ++k) {
      // A logarithmic grid has a constant ratio between points: k = 0 gives 1 GHz, k = 50 gives
      // sqrt(20) = 4.47 GHz and k = 100 gives 20 GHz.
      const double expected = 1e9 * std::pow(20.0, double(k) / 100.0);
      ASSERT_LT(std::abs(f[k] - expected) / expected, 1e-12) << k;
      const cd s21 = std::polar(1.0, -2 * M_PI * expected * tau);
      // Here the bound covers interpolation, not just rounding. The phase turns 0.0063 rad per 10
      // MHz step, and a straight chord over such a step strays about 5e-6 from the circle, well
      // within 1e-4.
      ASSERT_LT(std::abs(element(result, 1, 0, k) - s21), 1e-4) << k;
    }
  }

  // A scale the page never offers: every input fails in the solver.
  sent_.clear();
  NetworkParameterJob bad_scale;
  JobResult bad_finished(bad_scale);
  finish(bad_finished,
         bad_scale.executeInterpolate({line(tau, "a"), line(tau, "b")}, 1, 2, 11, 3, 2));
  // The unknown code becomes an empty text and an assertion line in the log, but the job is sent
  // all the same. The refusal then comes from the solver, once for each of the two inputs.
  EXPECT_EQ(sentValue<QString>(4), "");
  EXPECT_TRUE(logText().contains("ASSERTION FAILED: 0 at")) << logText().toStdString();
  EXPECT_FALSE(bad_scale.result_pns[0]);
  EXPECT_FALSE(bad_scale.result_pns[1]);
  EXPECT_EQ(outputs_.join('|').count("Invalid scale given."), 2);

  // A unit the page never offers sends 0 Hz for both ends.
  sent_.clear();
  NetworkParameterJob bad_unit;
  JobResult unit_finished(bad_unit);
  // Unit code 4 with the valid scale 0, so that only the unit can be the cause of the failure.
  finish(unit_finished, bad_unit.executeInterpolate({line(tau, "a")}, 1, 2, 11, 4, 0));
  EXPECT_EQ(sentValue<double>(1), 0.0);
  EXPECT_EQ(sentValue<double>(2), 0.0);
  EXPECT_FALSE(bad_unit.result_pns[0]);
}

// Matched lines do not reflect, so their S21 values simply multiply and the phases add: 100 ps and
// 170 ps must equal one line of 270 ps. Only the matrices are compared, not the names.
TEST_F(NetworkParameterJobTest, CascadedLinesAddTheirDelays) {
  ASSERT_TRUE(startSolver());
  const double tau1 = 100e-12, tau2 = 170e-12;
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished, job.executeCascade({line(tau1, "a"), line(tau2, "b")}));
  ASSERT_EQ(job.result_pns.size(), 1);
  ASSERT_TRUE(job.result_pns[0]) << outputs_.join('|').toStdString();
  EXPECT_LT(maxDifference(job.result_pns[0]->getMatrix(), line(tau1 + tau2, "ab")->getMatrix()),
            1e-9);

  NetworkParameterJob single;
  JobResult single_finished(single);
  // The cascade script has no try of its own, so the exception leaves the script and is printed as
  // "Solver error:" rather than "Error:". The job still reports a regular end, with its one slot
  // null.
  finish(single_finished, single.executeCascade({line(tau1, "a")}));
  ASSERT_EQ(single.result_pns.size(), 1);
  EXPECT_FALSE(single.result_pns[0]);
  EXPECT_TRUE(outputs_.join('|').contains(
      QRegularExpression("Solver error: .*At least two matrices must be given for cascading.")))
      << outputs_.join('|').toStdString();
}

// An input gives two consecutive slots, so two inputs fill four. The values are copied out of the
// larger matrix, which is why equality is asked for.
TEST_F(NetworkParameterJobTest, ExtractionGivesTheTwoPortBlocks) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr first = network(orim_test::numberedMatrix(4, 3), "first.s4p");
  const PortNetworkPtr second = network(orim_test::randomPassive(4, 3, 11), "second");
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished,
         job.executeExtractSubmatrices({first, second}, NetworkParameterJob::ExtractOddEven));
  ASSERT_EQ(job.result_pns.size(), 4);
  const PortNetworkPtr inputs[] = {first, second};
  // The ending .s4p is dropped from the name before the port numbers, counted from 1, are added; a
  // name without an ending is used whole.
  const QString names[] = {"first_p1_p2", "first_p3_p4", "second_p1_p2", "second_p3_p4"};
  for (int slot = 0; slot < 4; ++slot) {
    const PortNetworkPtr block = job.result_pns[slot];
    ASSERT_TRUE(block) << slot;
    EXPECT_EQ(block->getName(), names[slot]);
    ASSERT_EQ(block->getNumPorts(), 2);
    // Slots 0 and 2 hold ports 1 and 2 of their input, slots 1 and 3 hold ports 3 and 4. For slot
    // 3, element (0, 1) must be element (2, 3) of the second input.
    const int offset = 2 * (slot % 2);
    for (size_t k = 0; k < 3; ++k)
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          EXPECT_EQ(element(block, r, c, k), element(inputs[slot / 2], offset + r, offset + c, k));
  }
}

// The first job keeps the inputs' own frequencies, the second asks for a sweep of its own.
TEST_F(NetworkParameterJobTest, CombinationIsBlockDiagonal) {
  ASSERT_TRUE(startRecordingSolver());
  const PortNetworkPtr a = line(100e-12, "a");
  const PortNetworkPtr b = line(170e-12, "b");
  NetworkParameterJob job;
  JobResult finished(job);
  finish(finished, job.executeCombine({a, b}, std::nullopt));
  // Without a sweep the flag is false, yet a default sweeper is sent under id 2 all the same,
  // because the script reads that id in both cases.
  EXPECT_EQ(sentValue<bool>(1), false);
  EXPECT_EQ(sentValue<QVariant>(2).value<FrequencySweeper>(), FrequencySweeper());
  EXPECT_EQ(QByteArray(sentValue<QVariant>(2).typeName()), "FrequencySweeper");
  const PortNetworkPtr combined = job.result_pns.value(0);
  ASSERT_TRUE(combined) << outputs_.join('|').toStdString();
  ASSERT_EQ(combined->getNumPorts(), 4);
  ASSERT_EQ(combined->getMatrix().getNumFreqs(), lineGrid().size());
  // Samples every 37th point to save time: 28 points, from 0 up to the last one, 999.
  for (size_t k = 0; k < lineGrid().size(); k += 37)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        const PortNetworkPtr& part = r < 2 ? a : b;
        // Row and column in the same half lie in a's or b's block, with indices modulo 2: (2, 3)
        // is element (0, 1) of b. Anything else couples the two networks and must be zero.
        const cd expected = (r < 2) == (c < 2) ? element(part, r % 2, c % 2, k) : cd(0.0);
        ASSERT_LT(std::abs(element(combined, r, c, k) - expected), 1e-15) << r << c << " " << k;
      }

  // From 100 to 10000 in steps of 100, in MHz under unit code 2: (10000 - 100) / 100 + 1 = 100
  // points, so point k is expected at 100 * (k + 1) MHz.
  FrequencySweeper sweep;
  sweep.sweep_type_ = 0;
  sweep.start_ = 100;
  sweep.stop_ = 10000;
  sweep.step_ = 100;
  sweep.freq_unit_ = 2;
  NetworkParameterJob custom;
  JobResult custom_finished(custom);
  finish(custom_finished, custom.executeCombine({a, b}, sweep));
  const PortNetworkPtr resampled = custom.result_pns.value(0);
  ASSERT_TRUE(resampled) << outputs_.join('|').toStdString();
  const std::vector<double> f = resampled->getMatrix().getFreqValues(FrequencyMHz);
  ASSERT_EQ(f.size(), 100u);
  for (size_t k = 0; k < f.size(); ++k) EXPECT_NEAR(f[k], 100.0 * (k + 1), 1e-9);
}

// One example network stored as S at 50 ohm, as Z, Y, T, ABCD and as S at 75 ohm.
struct StoredForm {
  // Also goes into the expected refusal text of the port definition test, so "T" and "ABCD" must
  // be spelled as the solver prints them.
  const char* name;
  ParameterType type;
  // Ohms of the S form from which the stored type is made.
  double reference;
};
// The order counts: the cascade test takes the T form as kForms[3].
const StoredForm kForms[] = {{"S 50", ParameterS, 50.0},    {"Z", ParameterZ, 50.0},
                             {"Y", ParameterY, 50.0},       {"T", ParameterT, 50.0},
                             {"ABCD", ParameterABCD, 50.0}, {"S 75", ParameterS, 75.0}};

// Reads a file of the source tree's examples directory. A load error fails the test but the
// network is returned anyway, so what follows may fail too.
PortNetworkPtr example(const char* file) {
  PortNetworkPtr pn(new Core::PortNetwork());
  const QString error = pn->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") +
                                                     QLatin1String(file));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return pn;
}

// First brings the network to S at the wanted reference, then to the wanted type, working on a
// matrix of its own so that the input stays as it was. The name is kept.
PortNetworkPtr storedAs(const PortNetworkPtr& pn, const StoredForm& form) {
  PelzoParameterMatrix m = scatteringFormAt(pn->getMatrix(), form.reference);
  m.convertParameterType(form.type);
  return network(m, pn->getName());
}

// Only the result is converted; the expected network must already be in S at 50 ohm.
double offAsS50(const PortNetworkPtr& result, const PortNetworkPtr& expected) {
  return maxDifference(scatteringFormAt(result->getMatrix(), 50.0), expected->getMatrix());
}

// The jobs run the chain and extraction readers on the S form of every stored type: the
// same network gives the same result as the S file at 50 ohm. An extraction at 75 ohm is
// that of the 75 ohm network (the other ports in 75 ohm).
TEST_F(NetworkParameterJobTest, CascadeExtractionAndCombinationOfEveryStoredForm) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr line = example("mc_line.s2p");
  const PortNetworkPtr pair = example("coupled_pair.s4p");
  // A fresh job per call. The returned pointer keeps the network alive after the job is gone; it
  // is null when the solver refused.
  auto cascade = [](const QVector<PortNetworkPtr>& inputs) {
    NetworkParameterJob job;
    JobResult finished(job);
    finish(finished, job.executeCascade(inputs));
    return job.result_pns.value(0);
  };
  auto extract = [](const PortNetworkPtr& input) {
    NetworkParameterJob job;
    JobResult finished(job);
    finish(finished, job.executeExtractSubmatrices({input}, NetworkParameterJob::ExtractOddEven));
    return job.result_pns;
  };
  // The reference for all forms: the chain and the halves computed from the example files as
  // loaded.
  const PortNetworkPtr s_cascade = cascade({line, line, line});
  ASSERT_TRUE(s_cascade) << outputs_.join('|').toStdString();
  const QVector<PortNetworkPtr> s_halves = extract(pair);
  for (const StoredForm& form : kForms) {
    SCOPED_TRACE(form.name);
    const PortNetworkPtr x = storedAs(line, form);
    const PortNetworkPtr chain = cascade({x, x, x});
    ASSERT_TRUE(chain) << outputs_.join('|').toStdString();
    EXPECT_EQ(chain->getMatrix().getParameterType(), form.type);
    EXPECT_LT(offAsS50(chain, s_cascade), 1e-6);
    // Mixes a stored form with plain S neighbours in one chain; this is tried only where the form
    // shares their 50 ohm reference.
    if (form.reference == 50.0) {
      const PortNetworkPtr middle = cascade({line, x, line});
      ASSERT_TRUE(middle);
      EXPECT_LT(offAsS50(middle, s_cascade), 1e-6);
    }

    const QVector<PortNetworkPtr> halves = extract(storedAs(pair, form));
    ASSERT_EQ(halves.size(), 2);
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(halves[k]) << outputs_.join('|').toStdString();
      EXPECT_EQ(halves[k]->getMatrix().getParameterType(), form.type);
      // Both sides are compared as S at the form's own reference. The forms at 50 ohm are held
      // against the halves of the file; for 75 ohm the expected halves come from an extraction of
      // the S network at 75 ohm, since the other ports are then terminated differently.
      const PelzoParameterMatrix expected = scatteringFormAt(
          form.reference == 50.0
              ? s_halves[k]->getMatrix()
              : extract(storedAs(pair, {"S", ParameterS, form.reference}))[k]->getMatrix(),
          form.reference);
      EXPECT_LT(maxDifference(scatteringFormAt(halves[k]->getMatrix(), form.reference), expected),
                1e-6);
    }
  }
  // An S chain at 50 ohm gives what the library's cascade gives, value for value.
  const std::vector<const PelzoParameterMatrix*> chain{&line->getMatrix(), &line->getMatrix(),
                                                       &line->getMatrix()};
  // The smart pointer takes over the matrix the library returns. The input array holds plain
  // pointers into line, which must outlive the call.
  const PelzoParameterMatrixPtr library(pelzoCascadeParameterMatrixSequence(chain.data(), 3));
  EXPECT_EQ(s_cascade->getMatrix().getFirstValues(), library->getFirstValues());
  EXPECT_EQ(s_cascade->getMatrix().getSecondValues(), library->getSecondValues());

  // A combination into T has no transmission between its parts: refused in words.
  NetworkParameterJob combine;
  JobResult combined(combine);
  // The combined matrix has zeros between its parts, and the T form needs a transmission to divide
  // by, so no T matrix of the whole exists.
  ASSERT_TRUE(combine.executeCombine({storedAs(line, kForms[3]), line}, std::nullopt));
  ASSERT_TRUE(combined.wait());
  EXPECT_FALSE(combine.result_pns.value(0));
  EXPECT_TRUE(outputs_.join('|').contains("Matrices cannot be combined into T parameters"))
      << outputs_.join('|').toStdString();
}

// Port order and port definitions of a network stored as Z, Y, T or ABCD are those of its S
// form, in the stored type: the two halves of a T or ABCD matrix do not move with the ports.
// A balanced pair has no mixed-mode T or ABCD matrix (its differential modes do not reach its
// common ones): refused in words.
TEST_F(NetworkParameterJobTest, PortOrderAndDefinitionsOfEveryStoredForm) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr pair = example("coupled_pair.s4p");
  // A random network couples the differential and the common modes, so its mixed-mode T and ABCD
  // matrices exist, unlike those of the balanced pair.
  const PortNetworkPtr unbalanced = network(orim_test::randomPassive(4, 50, 7), "pair.s4p");
  auto reorder = [](const PortNetworkPtr& input) {
    NetworkParameterJob job;
    JobResult finished(job);
    // Exchanges ports 2 and 3, which for T and ABCD mixes the two sides of the matrix; moving rows
    // and columns of the stored values would not be enough.
    finish(finished, job.executeReorderPorts({input}, {1, 3, 2, 4}));
    return job.result_pns.value(0);
  };
  auto definitions = [](const PortNetworkPtr& input, const QVector<qint32>& order,
                        const PelzoParameterMatrix::PortDefinitionMappings& mappings) {
    NetworkParameterJob job;
    JobResult finished(job);
    finish(finished, job.executeConvertPortDefinitions({input}, order, mappings));
    return job.result_pns.value(0);
  };
  const PortNetworkPtr s_reordered = reorder(pair);
  const PortNetworkPtr s_modes = definitions(unbalanced, {1, 2, 3, 4}, pairMappings());
  ASSERT_TRUE(s_reordered && s_modes) << outputs_.join('|').toStdString();
  for (const StoredForm& form : kForms) {
    // Leaves Z, Y, T and ABCD at 50 ohm; the S results computed above are what they are measured
    // against.
    if (form.reference != 50.0 || form.type == ParameterS)
      continue;
    SCOPED_TRACE(form.name);
    const PortNetworkPtr reordered = reorder(storedAs(pair, form));
    ASSERT_TRUE(reordered) << outputs_.join('|').toStdString();
    EXPECT_EQ(reordered->getMatrix().getParameterType(), form.type);
    // The odd/even T and ABCD forms of the pair invert its small coupling: storing alone
    // costs them about 1e-12.
    EXPECT_LT(offAsS50(reordered, s_reordered), 1e-10);

    const PortNetworkPtr modes =
        definitions(storedAs(unbalanced, form), {1, 2, 3, 4}, pairMappings());
    ASSERT_TRUE(modes) << outputs_.join('|').toStdString();
    EXPECT_EQ(modes->getMatrix().getParameterType(), form.type);
    EXPECT_EQ(modes->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
    EXPECT_LT(offAsS50(modes, s_modes), 1e-12);
    // Empty order and mappings undo the mode conversion while the stored type stays; the result is
    // compared with the network from before both steps.
    const PortNetworkPtr back = definitions(modes, {}, {});
    ASSERT_TRUE(back) << outputs_.join('|').toStdString();
    EXPECT_LT(offAsS50(back, unbalanced), 1e-12);

    // Refusals printed for an earlier form must not satisfy the text check below.
    outputs_.clear();
    // This order places ports 1 and 3 in the first pair and 2 and 4 in the second before the
    // mappings are applied.
    const PortNetworkPtr balanced = definitions(storedAs(pair, form), {1, 3, 2, 4}, pairMappings());
    if (form.type == ParameterT || form.type == ParameterABCD) {
      EXPECT_FALSE(balanced);
      EXPECT_TRUE(outputs_.join('|').contains(QStringLiteral("The network has no %1-parameters in "
                                                             "mixed mode at 0.05 GHz")
                                                  .arg(form.name)))
          << outputs_.join('|').toStdString();
    } else {
      ASSERT_TRUE(balanced) << outputs_.join('|').toStdString();
    }
  }
}

// Slips made-up results into a running job, which a real solver run would hardly produce on
// demand.
TEST_F(NetworkParameterJobTest, FedResults) {
  ASSERT_TRUE(startSolver());
  {
    // A result under an id past the slots is logged and dropped.
    NetworkParameterJob job;
    JobResult finished(job);
    ASSERT_TRUE(
        job.executeConvertParameterType({line(1e-10, "a"), line(1e-10, "b"), line(1e-10, "c")}, 2));
    // Three inputs give slots 0 to 2, so id 5 fits none. It is fed before the event loop runs
    // again, while the job still waits for its real results, and those must all arrive afterwards.
    feed(job, PortNetworkPtr(new Core::PortNetwork()), 5);
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    ASSERT_EQ(job.result_pns.size(), 3);
    for (const PortNetworkPtr& result : job.result_pns) EXPECT_TRUE(result);
    EXPECT_TRUE(logText().contains(
        "ASSERTION FAILED: m->getDataId() >= 0 && m->getDataId() < result_pns.size()"))
        << logText().toStdString();
  }
  spinFor(200);
  {
    // A chunk that holds no network ends the job with failure.
    NetworkParameterJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.executeCascade({line(1e-10, "a"), line(1e-10, "b")}));
    // Id 0 is a valid slot, so here only the content is wrong. finish() cannot be used, since it
    // expects a job that ended well.
    feed(job, qint32(7), 0);
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_FALSE(finished.all_ok());
    EXPECT_FALSE(job.result_pns[0]);
  }
}

}  // namespace
