// The IMLCRun runner against the fake, really started.

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/tests/imlc_test_support.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"
#include "testing/fake_imlcrun/fake_imlcrun_model.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using imlc_test::ImlcTest;

// Runs materialCharacterizationRunImlcOnFile() on a sample deck with a really started process and
// checks the network, the exception or the log entries that come of it. The fixture puts the deck
// into work/, the fake writes its result file there, and the runner loads that file and converts
// it. Tests steer a run beforehand, through the fake's mode, the binary setting or another deck
// text, and then call run().
class ImlcRunnerTest : public ImlcTest {
 protected:
  void SetUp() override {
    ImlcTest::SetUp();
    write("work/smooth.imp", fake_imlcrun::sampleDeck());
  }

  // True asks for the mixed-mode 4-port, false for the common-mode 2-port. The result name is
  // relative and is taken in the deck's folder, work/.
  Core::PortNetworkPtr run(bool is_differential = true) {
    return Core::materialCharacterizationRunImlcOnFile(path("work/smooth.imp"), is_differential,
                                                       "smooth_imlc.s4p", nullptr);
  }
};

TEST_F(ImlcRunnerTest, StartsTheBareNameBesideTheExecutableInTheDecksFolder) {
  const Core::PortNetworkPtr network = run();
  const QList<imlc_test::FakeCall> calls = imlc_test::fakeCalls(path("work"));
  ASSERT_EQ(calls.size(), 1);
  // The runner is given the full path of the deck but passes on its bare name, which works because
  // the process is started in that folder.
  EXPECT_EQ(calls[0].args, QStringList({"smooth.imp", "-f", "smooth_imlc.s4p"}));
  EXPECT_EQ(calls[0].cwd, path("work"));

  ASSERT_TRUE(network);
  const PelzoParameterMatrix& matrix = network->getMatrix();
  EXPECT_EQ(matrix.getNumPorts(), 4);
  EXPECT_EQ(network->getNumPorts(), 4);
  ASSERT_EQ(matrix.getPortDefinitionType(), PortDefinitionHybrid);
  // Differential 1, differential 2, common 1, common 2.
  EXPECT_EQ(matrix.getPortDefinitionMappings(), orim_test::allPairsMixedModeMappings(4));
  EXPECT_EQ(matrix.getNumFreqs(), 401u);
}

// The fake's modes come back in place: differential the odd line, common the even line, no
// mode conversion; a pair 10000 mil apart has equal modes.
TEST_F(ImlcRunnerTest, MixedModeResultHoldsTheFakesModeLines) {
  // One closely coupled pair and one whose coupling has faded away. The deck is rewritten for each
  // gap and also parsed here, so that the expected lines come from the same numbers the fake
  // reads.
  for (const double gap : {10.0, 10000.0}) {
    SCOPED_TRACE(gap);
    const QByteArray text = fake_imlcrun::sampleDeck(401, gap);
    write("work/smooth.imp", text);
    fake_imlcrun::Deck deck;
    ASSERT_EQ(fake_imlcrun::parseDeck(text, deck), QString());
    const PelzoParameterMatrix m = run()->getMatrix();
    // Points near the start, in between and at the very end: with 401 points the last index is
    // 400.
    for (const pelzo_uint64 p : {pelzo_uint64(1), pelzo_uint64(137), pelzo_uint64(400)}) {
      const double f = m.getFreq(p, 0);
      // The reference line is built for f and 2f, but only its first point, index 0, is compared.
      const PelzoParameterMatrix odd =
          orim_test::makeRlgcLine(fake_imlcrun::modeLine(deck, true), {f, 2 * f});
      const PelzoParameterMatrix even =
          orim_test::makeRlgcLine(fake_imlcrun::modeLine(deck, false), {f, 2 * f});
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          // Ports 0 and 1 are the differential pair and 2 and 3 the common one, hence the offset
          // of 2. The two blocks off the diagonal are mode conversion and have to vanish.
          EXPECT_LT(std::abs(m.getComplex(r, c, p) - odd.getComplex(r, c, 0)), 1e-12);
          EXPECT_LT(std::abs(m.getComplex(r + 2, c + 2, p) - even.getComplex(r, c, 0)), 1e-12);
          EXPECT_LT(std::abs(m.getComplex(r, c + 2, p)), 1e-12);
          EXPECT_LT(std::abs(m.getComplex(r + 2, c, p)), 1e-12);
        }
      }
      const double dk_odd = fake_imlcrun::modeDk(deck, true);
      const double dk_even = fake_imlcrun::modeDk(deck, false);
      // At 10 mil the expected difference is 2 * 0.1 * 0.4346 * 0.4, about 0.0348. At 10000 mil
      // the factor e^(-10000/12) is too small for a double and becomes 0, so the two modes can be
      // compared as equal.
      if (gap > 1000.0)
        EXPECT_DOUBLE_EQ(dk_odd, dk_even);
      else  // c = 0.1 e^(-10/12) of the prepreg's excess 0.4 over the core
        EXPECT_NEAR(dk_odd - dk_even, 2 * 0.1 * std::exp(-10.0 / 12.0) * 0.4, 1e-12);
    }
  }
}

// The common-mode 2-port is the (3,3) (3,4) (4,3) (4,4) block of the mixed-mode result, in
// hertz at 50 ohm.
TEST_F(ImlcRunnerTest, SingleEndedLineGivesTheCommonModePair) {
  // Both runs write the same result file. The first network is already in memory when the second
  // run replaces the file.
  const Core::PortNetworkPtr mixed = run(true);
  const Core::PortNetworkPtr common = run(false);
  ASSERT_TRUE(mixed && common);
  const PelzoParameterMatrix& m = mixed->getMatrix();
  const PelzoParameterMatrix& c = common->getMatrix();
  ASSERT_EQ(c.getNumPorts(), 2);
  EXPECT_EQ(common->getNumPorts(), 2);
  EXPECT_EQ(c.getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(c.getFreqUnit(), 0);
  EXPECT_EQ(c.getRefImpedanceOhms(), 50.0);
  EXPECT_EQ(c.getFreq(), m.getFreqValues(0));
  for (pelzo_uint64 p : {pelzo_uint64(1), pelzo_uint64(200), pelzo_uint64(400)}) {
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 2; ++col) {
        // Compared exactly: the block has to be taken over from the mixed-mode matrix without any
        // rounding.
        EXPECT_EQ(c.getComplex(r, col, p), m.getComplex(r + 2, col + 2, p)) << p;
      }
    }
  }
}

// A 2-port result cannot be converted to mixed mode and comes back as it is.
TEST_F(ImlcRunnerTest, TwoPortResultStaysUnconverted) {
  // Touchstone lists a 2-port as S11, S21, S12, S22, each here as a real and imaginary part. The
  // check of element (1, 0) at index 1 below therefore reads S21 of the second line, 0.8.
  write("two.s2p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n2 0.2 0 0.8 0 0.8 0 0.2 0\n");
  // The arguments are the deck, "-f" and the result name, so "$3" is the file the runner will
  // load. The script starts in work/, hence the "../".
  write("copy_two_port.sh", "#!/bin/sh\ncp ../two.s2p \"$3\"\n");
  QFile::setPermissions(path("copy_two_port.sh"), QFile::ReadOwner | QFile::ExeOwner);
  AppSettings::setValue(ImlcSettings::kBinary, path("copy_two_port.sh"));
  const Core::PortNetworkPtr network = Core::materialCharacterizationRunImlcOnFile(
      path("work/smooth.imp"), true, "smooth_imlc.s2p", nullptr);
  ASSERT_TRUE(network);
  EXPECT_EQ(network->getMatrix().getNumPorts(), 2);
  EXPECT_EQ(network->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_DOUBLE_EQ(network->getMatrix().getRe(1, 0, 1), 0.8);
}

TEST_F(ImlcRunnerTest, ExitCodeIsNotJudged) {
  setMode("exit3");
  // The result file is there in spite of the code, so the run counts as successful and the code
  // shows up only in the log.
  orim_test::LogCapture log;
  EXPECT_EQ(run()->getMatrix().getNumPorts(), 4);
  EXPECT_TRUE(log.contains("IMLCRun exited with code 3."));
}

TEST_F(ImlcRunnerTest, Failures) {
  write("not_executable", "#!/bin/sh\n");
  struct Case {
    const char* name;
    std::function<void()> set_up;
    bool runtime;  // ERuntimeError, else ELogicError
    // Only the start is fixed, since what follows a colon is the reason given by the system or the
    // loader.
    QString message_start;
  };
  const std::vector<Case> cases = {
      {"no binary configured", [] { AppSettings::remove(ImlcSettings::kBinary); }, false,
       "IMLCRun binary not specified."},
      {"missing binary", [this] { AppSettings::setValue(ImlcSettings::kBinary, path("nope")); },
       true, "Cannot execute IMLCRun (\"" + path("nope") + "\"): "},
      {"binary not executable",
       [this] { AppSettings::setValue(ImlcSettings::kBinary, path("not_executable")); }, true,
       "Cannot execute IMLCRun (\"" + path("not_executable") + "\"): "},
      {"crash", [] { setMode("crash"); }, true, "IMLCRun exited prematurely: "},
      {"no result", [] { setMode("nofile"); }, false,
       "Error loading file \"" + path("work/smooth_imlc.s4p") + "\": "},
      {"no result, an old one left",
       [this] {
         // A result of an earlier run must not pass for the one this run failed to write, so the
         // error is the same as with no file at all.
         setMode("nofile");
         write("work/smooth_imlc.s4p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n");
       },
       false, "Error loading file \"" + path("work/smooth_imlc.s4p") + "\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases change the binary or the mode, so both are put back before each one is set up.
    AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral("fake_imlcrun"));
    setMode(nullptr);
    c.set_up();
    QElapsedTimer clock;
    clock.start();
    QString message;
    bool runtime = false;
    // If run() does not throw, the message stays empty and the check of its start fails.
    try {
      run();
    } catch (const ERuntimeError& error) {
      message = QString::fromStdString(error.what());
      runtime = true;
    } catch (const ELogicError& error) {
      message = QString::fromStdString(error.what());
    }
    EXPECT_TRUE(message.startsWith(c.message_start)) << message.toStdString();
    // A runtime error must add a reason after the fixed start. A logic error may consist of the
    // start alone: "IMLCRun binary not specified." has 29 characters, and 29 > 28 holds.
    EXPECT_GT(message.size(), c.message_start.size() - (c.runtime ? 0 : 1));
    EXPECT_EQ(runtime, c.runtime);
    // Nothing waits for the start time-out.
    EXPECT_LT(clock.elapsed(), 5000);
  }
}

TEST_F(ImlcRunnerTest, OutputBurstsAreLoggedAtDumpLevelOneEntryEach) {
  setMode("bursts");
  orim_test::LogCapture log;
  debugOutputEnabled = true;
  // Dump, the level at which the process output is expected, is the one not named here.
  setDebugLevelDestinations(DebugLevel::Info | DebugLevel::Warn | DebugLevel::Error, 0);
  run();
  const std::string text = log.text();
  size_t entries = 0;
  // Each entry has one header, so counting headers counts entries. The search goes on one
  // character after the last hit, which keeps a header from being counted twice.
  for (size_t at = text.find("IMLCRun process log:\n\n"); at != std::string::npos;
       at = text.find("IMLCRun process log:\n\n", at + 1))
    ++entries;
  // A lower bound, because how the output is split into reads depends on timing.
  EXPECT_GE(entries, 2u) << text;
  // The last burst has to be there too, so output that arrives just before the process ends is not
  // lost.
  EXPECT_NE(text.find(std::string(fake_imlcrun::kBurstLine) + " 3 of 3"), std::string::npos);
}

TEST_F(ImlcRunnerTest, SilentRunLogsNoOutput) {
  orim_test::LogCapture log;
  // Debug output is on, so a missing entry means that nothing was logged and not that logging was
  // off.
  debugOutputEnabled = true;
  run();
  EXPECT_FALSE(log.contains("IMLCRun process log:"));
}

}  // namespace
