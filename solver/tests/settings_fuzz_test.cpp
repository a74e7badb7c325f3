// Well-formed settings records with extreme field values, seeded, through the
// real solver: every case must end with a result or a clear error, within
// seconds and without the solver growing without bound. Absurd but
// well-formed values are what decoding checks never see.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_common.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/tests/cat_test_networks.h"
#include "core/eye_analysis/eye_analysis_records.h"
#include "core/gating/gating_meta_types.h"
#include "core/gating/gating_settings.h"
#include "core/pcr/pcr.h"
#include "core/pcr/pcr_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

using orim_test::JobResult;

// Sends its data (a settings record under id 1, networks from id 2) and
// runs a script that reads them; only the end marker's status is kept.
class FuzzJob : public SolverJob {
 public:
  using Sender = std::function<void(LocalMessageComm&)>;
  bool start(const Sender& send, const QString& script) {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    send(*comm);
    return comm->sendScript(script);
  }
  static QString oneNetwork(const char* getter, const char* calculation) {
    // The result is not sent back: decoding results is the chunk fuzz's part.
    return perNetworkScript(getter, calculation, "(function() {})", 1);
  }

  bool status = false;

 protected:
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto chunk = msg.staticCast<DataChunkMessage>();
    if (chunk->getDataId() == -1) {
      DataChunkMessage::getData(*chunk, status);
      stopListening();
    }
  }
};

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kReals[] = {0.0,  -0.0,  -1.0, 1e-300, -1e-300, 1e300, -1e300, kNan,
                         kInf, -kInf, 1e9,  1e-12,  1e15,    2e-9,  0.5,    2147483647.0};
const qint32 kIntegers[] = {
    0, -1, 1, 2, 3, 4, 7, 1000, 32767, 65536, 1 << 24, 2147483647, -2147483647 - 1};

struct Random {
  std::mt19937 engine{52};
  double real() { return kReals[std::uniform_int_distribution<size_t>(0, 15)(engine)]; }
  qint32 integer() { return kIntegers[std::uniform_int_distribution<size_t>(0, 12)(engine)]; }
  bool coin() { return std::uniform_int_distribution<int>(0, 1)(engine) == 1; }
  template <class T>
  const T& pick(const std::vector<T>& list) {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(engine)];
  }
};

template <class Record>
using Mutation = std::function<void(Record&, Random&)>;

// Applies one to three of the mutations to a default record.
template <class Record>
Record mutated(Random& random, const std::vector<Mutation<Record>>& mutations,
               Record record = Record()) {
  const int count = 1 + std::uniform_int_distribution<int>(0, 2)(random.engine);
  for (int i = 0; i < count; ++i) random.pick(mutations)(record, random);
  return record;
}

qint64 peakResidentBytes(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

PortNetworkPtr line(int ports, int points, double step_hz = 1e8) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(step_hz, step_hz, points),
                                           [](int r, int c, double f) {
                                             return r == c ? std::complex<double>(0.05)
                                                           : std::polar(0.9, -2 * M_PI * f * 2e-10);
                                           }),
                     true);
  network->setName("line.s2p");
  return network;
}

class SettingsFuzzTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    Core::registerPcrMetaTypes();
    Core::registerTdrTdtMetaTypes();
    Core::registerCatMetaTypes();
    registerGatingMetaTypes();
    ASSERT_TRUE(startSolver());
    boundSolverMemory();
  }

  // What a case may take at most: a runaway allocation fails in the solver
  // instead of taking the machine.
  void boundSolverMemory() {
    const rlimit limit{kAddressSpace, kAddressSpace};
    ASSERT_EQ(prlimit(pid_t(solverPid()), RLIMIT_AS, &limit, nullptr), 0);
  }

  // Runs one case; a failure names it with its record's values.
  template <class Record>
  void runCase(const std::string& name, const Record& record, const QString& script,
               const PortNetworkPtr& network) {
    runCase(
        name,
        [&](LocalMessageComm& comm) {
          comm.sendDataAuto(record, 1);
          comm.sendDataAuto(network, 2);
        },
        script);
  }

  void runCase(const std::string& name, const FuzzJob::Sender& send, const QString& script) {
    SCOPED_TRACE(name);
    const int outputs_before = outputs_.size();
    FuzzJob job;
    JobResult finished(job);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(job.start(send, script));
    const bool ended = finished.wait(kCaseMilliseconds);
    const qint64 took = clock.elapsed();
    const QString said = outputs_.mid(outputs_before).join('|');
    if (!ended) {
      ADD_FAILURE() << "no end within " << kCaseMilliseconds << " ms; " << said.toStdString();
      // The next case needs the session of this one ended and a new solver.
      const qint64 stuck = solverPid();
      killSolver();
      ASSERT_TRUE(finished.wait());
      ASSERT_TRUE(waitUntil([&] { return solverPid() != 0 && solverPid() != stuck; }));
      ASSERT_TRUE(waitConnected());
      boundSolverMemory();
      return;
    }
    EXPECT_TRUE(finished.all_ok()) << "the solver died: " << said.toStdString();
    EXPECT_LT(took, kCaseMilliseconds);
    if (!job.status) {
      // A refusal in the system's words, not an internal check or an
      // exhausted allocation.
      EXPECT_TRUE(said.contains("Solver error: ")) << said.toStdString();
      EXPECT_FALSE(said.contains("bad_alloc") || said.contains("Condition ")) << said.toStdString();
    }
    EXPECT_LT(peakResidentBytes(solverPid()), kPeakResident) << said.toStdString();
    if (!finished.all_ok()) {
      ASSERT_TRUE(waitConnected());
      boundSolverMemory();
    }
  }

  static constexpr rlim_t kAddressSpace = rlim_t(8) << 30;
  static constexpr qint64 kPeakResident = qint64(3) << 30;
  // The longest case takes about 4 s on the generic BLAS kernels of an idle machine; a whole
  // parallel test run on a loaded host stretches that more than tenfold. Long enough for that,
  // short enough to catch a case that never ends.
  static constexpr int kCaseMilliseconds = 120000;
  static constexpr int kCases = 30;
  Random random_;
};

TEST_F(SettingsFuzzTest, PcrSettings) {
  const std::vector<Mutation<Core::PcrSettings>> mutations = {
      [](Core::PcrSettings& s, Random& r) { s.rise_time_ = r.real(); },
      [](Core::PcrSettings& s, Random& r) { s.data_rate_.value = r.real(); },
      [](Core::PcrSettings& s, Random& r) { s.data_rate_.unit = DataRateUnit(r.integer()); },
      [](Core::PcrSettings& s, Random& r) { s.samples_per_ui_ = r.integer(); },
      [](Core::PcrSettings& s, Random& r) { s.pulse_shape_ = Core::PcrPulseShape(r.integer()); },
      [](Core::PcrSettings& s, Random& r) {
        s.extrapolation_method_ = Core::PcrExtrapolationMethod(r.integer());
      },
  };
  const QString script = FuzzJob::oneNetwork(
      "getDataPcrSettings",
      "(function(pn, settings) { Pcr.calculateAll(pn, settings, new PcrCheckInfo()); })");
  for (int i = 0; i < kCases; ++i) {
    const Core::PcrSettings s = mutated(random_, mutations);
    runCase("PCR rise " + std::to_string(s.rise_time_) + " rate " +
                std::to_string(s.data_rate_.value) + " unit " + std::to_string(s.data_rate_.unit) +
                " samples " + std::to_string(s.samples_per_ui_) + " shape " +
                std::to_string(s.pulse_shape_) + " method " +
                std::to_string(s.extrapolation_method_),
            s, script, line(2, 50));
  }
}

TEST_F(SettingsFuzzTest, TdrTdtSettings) {
  using S = Core::TdrTdtSettings;
  const std::vector<Mutation<S>> mutations = {
      [](S& s, Random& r) { s.rise_time_.value = r.real(); },
      [](S& s, Random& r) { s.period_.value = r.real(); },
      [](S& s, Random& r) { s.time_step_.value = r.real(); },
      [](S& s, Random& r) { s.time_step_.unit = TimeUnit(r.integer()); },
      [](S& s, Random& r) { s.amplitude_.value = r.real(); },
      [](S& s, Random& r) { s.amplitude_.unit = r.integer(); },
      [](S& s, Random& r) { s.source1_delay_.value = r.real(); },
      [](S& s, Random& r) { s.source2_delay_.value = r.real(); },
      [](S& s, Random& r) { s.ideal_tx_line_length_.value = r.real(); },
      [](S& s, Random& r) { s.simulation_type_ = r.integer(); },
      [](S& s, Random& r) { s.source1_channel_ = r.integer(); },
      [](S& s, Random& r) { s.source2_channel_ = r.integer(); },
      [](S& s, Random& r) { s.channel_ports_[1 + int(r.coin())] = r.integer(); },
      [](S& s, Random& r) {
        s.tdt_enabled_channels_ = {r.integer(), r.integer()};
      },
      // The fitting path is refused in words whatever its options; the pass limit stays at a
      // few passes all the same, should a fit ever run.
      [](S& s, Random& r) {
        s.use_fitting_ = true;
        s.fitting_options_.aux_int_ = 1 + int(r.coin());
        s.fitting_options_.num_poles_ = r.integer();
      },
      [](S& s, Random& r) {
        s.use_fitting_ = true;
        s.fitting_options_.aux_int_ = int(r.coin()) - 1;
        s.fitting_options_.poles_step_ = r.integer();
        s.fitting_options_.max_error_ = r.real();
      },
  };
  // A fit runs over the band extended to the time step: at 100 MHz steps and a 2 ps time
  // step that is 2500 points, and a fit of a thousand poles on them took over a minute on the
  // generic kernels of a loaded host. The fits get a band of 1 GHz steps (about 250 points at
  // 2 ps), which shows the bound of the pole count as well: a hundred poles fit, a thousand
  // are refused.
  S base;
  base.setChannelPorts({{1, 1}, {2, 2}, {3, 0}, {4, 0}});
  const QString script = FuzzJob::oneNetwork("getDataTdrTdtSettings", "TdrTdt.calculateTdrTdt");
  for (int i = 0; i < kCases; ++i) {
    const S s = mutated(random_, mutations, base);
    runCase("TDR/TDT case " + std::to_string(i) + " rise " + std::to_string(s.rise_time_.value) +
                " period " + std::to_string(s.period_.value) + " step " +
                std::to_string(s.time_step_.value) + " unit " + std::to_string(s.time_step_.unit) +
                " amplitude " + std::to_string(s.amplitude_.value) + " poles " +
                std::to_string(s.fitting_options_.num_poles_),
            s, script, s.use_fitting_ ? line(2, 30, 1e9) : line(2, 100));
  }
}

TEST_F(SettingsFuzzTest, EyeSettings) {
  using S = Core::EyeAnalysisSettings;
  const std::vector<Mutation<S>> mutations = {
      [](S& s, Random& r) { s.rise_fall_time_.value = r.real(); },
      [](S& s, Random& r) { s.rise_fall_time_.unit = TimeUnit(r.integer()); },
      [](S& s, Random& r) { s.data_rate_.value = r.real(); },
      [](S& s, Random& r) { s.data_rate_.unit = DataRateUnit(r.integer()); },
      [](S& s, Random& r) { s.bits_ = r.integer(); },
  };
  const QString script = FuzzJob::oneNetwork("getDataVariant", "Analysis.calculateEye");
  for (int i = 0; i < kCases; ++i) {
    const S s = mutated(random_, mutations);
    runCase("eye rise " + std::to_string(s.rise_fall_time_.value) + " unit " +
                std::to_string(s.rise_fall_time_.unit) + " rate " +
                std::to_string(s.data_rate_.value) + " unit " + std::to_string(s.data_rate_.unit) +
                " bits " + std::to_string(s.bits_),
            QVariant::fromValue(s), script, line(2, 100));
  }
}

TEST_F(SettingsFuzzTest, GatingSettings) {
  using S = Core::GatingSettings;
  const auto gate = [](S& s) -> Core::GatingSingleGate& {
    if (s.gates_.isEmpty())
      s.gates_.append(Core::GatingSingleGate());
    return s.gates_.last();
  };
  const std::vector<Mutation<S>> mutations = {
      [](S& s, Random& r) { s.rise_time_.value = r.real(); },
      [](S& s, Random& r) { s.rise_time_.unit = TimeUnit(r.integer()); },
      [](S& s, Random& r) { s.delay_.value = r.real(); },
      [](S& s, Random& r) { s.port_order_ = r.integer(); },
      [](S& s, Random& r) { s.diff_mode_ = r.coin(); },
      [gate](S& s, Random& r) { gate(s).start_ = r.real(); },
      [gate](S& s, Random& r) { gate(s).stop_ = r.real(); },
      [gate](S& s, Random& r) { gate(s).window_function_ = GatingWindowFunction(r.integer()); },
      [gate](S& s, Random& r) {
        gate(s).all_affected_ = false;
        gate(s).affected_components_ = {PortIndexPair(r.integer(), r.integer())};
      },
  };
  const QString script = QStringLiteral(
      "var settings = getDataGatingSettings(1);\n"
      "var pn = getDataPortNetwork(2);\n"
      "var time_pn = Gating.calculateTimeParameters(pn, settings);\n"
      "Gating.calculateSParameters(pn, time_pn, settings);\n"
      "status = true;\n");
  for (int i = 0; i < kCases; ++i) {
    const S s = mutated(random_, mutations);
    runCase("gating case " + std::to_string(i) + " rise " + std::to_string(s.rise_time_.value) +
                " unit " + std::to_string(s.rise_time_.unit) + " delay " +
                std::to_string(s.delay_.value),
            s, script, line(2, 100));
  }
}

TEST_F(SettingsFuzzTest, ComSettings) {
  // The integer, count and sweep parameters with texts of extreme values.
  const std::vector<std::pair<const char*, std::vector<const char*>>> parameters = {
      {"L", {"0", "1000", "2147483647", "-5", "16"}},
      {"M", {"0", "2147483647", "257", "-1"}},
      {"N_b", {"10000", "1e300", "nan", "-0"}},
      {"f_b", {"1e-300", "1e300", "inf", "0.001"}},
      {"f_r", {"0", "1e300", "-1"}},
      {"g_DC", {"[0:1e-300:1]", "[-1e300:1e299:1e300]", "[0:1:9999]"}},
      {"c(-1)", {"[0:0.0001:0.9999]", "[-1e300:1:1e300]"}},
      {"z_p select", {"[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]", "[2147483647]"}},
      {"Port Order", {"[1 2 3]", "[4 4 4 4]", "[2147483647 1 2 3]"}},
      {"b_max(1)", {"1e300", "nan"}},
      {"sigma_RJ", {"1e300", "-1"}},
  };
  Core::CatPortNetworkSystem system;
  system.thru_pn = cat_test::comFileNetwork(orim_test::linearFreqs(20e6, 20e6, 1000),
                                            cat_test::lossyLine(0.05), "thru");
  const QString script = QStringLiteral(
      "var settings = getDataCatComSettings(1);\n"
      "var system = getDataCatPortNetworkSystem(2);\n"
      "Cat.calculateComResult(system, settings);\n"
      "status = true;\n");
  // The largest values the bounds let through must still end in time (the sweeps give 9 996
  // equalizer settings).
  const std::vector<std::vector<std::pair<const char*, const char*>>> largest = {
      {{"L", "16"}, {"M", "256"}},
      {{"z_p select", "[1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1]"},
       {"z_p (TX)", "[12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12]"},
       {"z_p (NEXT)", "[12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12]"},
       {"z_p (FEXT)", "[12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12]"},
       {"z_p (RX)", "[12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12]"}},
      {{"g_DC", "[0:1:832]"}},
  };
  for (const auto& values : largest) {
    Core::CatComSettings s;
    std::string name = "COM at its bounds:";
    for (const auto& value : values) {
      s.setParameterValueString(value.first, value.second);
      name += std::string(" ") + value.first + " = " + value.second;
    }
    runCase(
        name,
        [&](LocalMessageComm& comm) {
          comm.sendDataAuto(s, 1);
          comm.sendDataAuto(system, 2);
        },
        script);
  }
  for (int i = 0; i < kCases; ++i) {
    Core::CatComSettings s;
    std::string name = "COM";
    const int count = 1 + std::uniform_int_distribution<int>(0, 1)(random_.engine);
    for (int k = 0; k < count; ++k) {
      const auto& parameter = random_.pick(parameters);
      const char* value = random_.pick(parameter.second);
      s.setParameterValueString(parameter.first, value);
      name += std::string(" ") + parameter.first + " = " + value;
    }
    runCase(
        name,
        [&](LocalMessageComm& comm) {
          comm.sendDataAuto(s, 1);
          comm.sendDataAuto(system, 2);
        },
        script);
  }
}

}  // namespace
