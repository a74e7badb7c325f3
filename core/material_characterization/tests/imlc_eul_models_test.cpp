// The EUL FEXT model matrices through IMLCRun, against the fake.

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/tests/imlc_test_support.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;
using imlc_test::ImlcTest;

// Drives the EUL FEXT matrix functions with a hand-filled result and compares the messages or
// exception, the returned network and the files left behind. The fixture supplies the material
// values and the name of a working folder; the call under test, or the test itself, creates that
// folder. The calculate functions run IMLCRun, load its result and then remove the files of their
// own kind, while the run functions leave deck, result and table in place. Table text comes back
// through result_, which is therefore both input and output.
class EulFextModelTest : public ImlcTest {
 protected:
  void SetUp() override {
    ImlcTest::SetUp();
    result_.dkCoreAt1GHz_ = 3.8;
    result_.dkPrepregAt1GHz_ = 4.2;
    result_.dfAt1GHz_ = 0.01;
    // Only the name is set here. The folder must not exist yet, because
    // WithoutImlcrunNoModelIsMade takes its absence as proof that nothing was prepared. The
    // roughness level also stays unset: tests that want a rough run set it themselves, and
    // Failures needs it missing.
    info_.tmp_dir = path("orim-temp-0123456789abcdef");
  }

  // Sorted by name so that the expected lists can be written in a fixed order. A folder that does
  // not exist gives an empty list.
  QStringList filesLeft() const { return QDir(info_.tmp_dir).entryList(QDir::Files, QDir::Name); }
  QByteArray readDeck(const QString& name) const {
    QFile file(info_.tmp_dir + "/" + name);
    // The marker keeps an unreadable deck from passing for an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  EulFextSettings settings_;
  EulFextResult result_;
  ImlcRunInfo info_;
};

// The text of the exception f throws, "" when it throws none.
QString thrown(const std::function<void()>& f) {
  // Catches std::exception and what derives from it; any other type travels on to the test
  // framework. An exception with an empty text would look the same as none.
  try {
    f();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

TEST_F(EulFextModelTest, WithoutImlcrunNoModelIsMade) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, false);
  QStringList messages = orim_test::collectMessages([this] {
    // The exception is caught inside the lambda, so that collectMessages() returns normally and
    // the message sent before the throw can still be checked.
    EXPECT_EQ(
        thrown([this] { Core::eulFextCalculateMatrixForDk(settings_, result_, {}, info_, false); }),
        "Built-in solver mode not implemented. Choose \"IMLCRun executable\" and its path in "
        "the material preferences (Tool > Configure Current Tool).");
  });
  EXPECT_EQ(messages, QStringList({"Calculating matrix for dk..."}));

  // Smooth and rough differ from dk here: they do not throw but return no network and give the
  // reason as a message.
  for (const bool smooth : {true, false}) {
    messages = orim_test::collectMessages([&] {
      EXPECT_FALSE(
          Core::eulFextCalculateMatrixForSmoothRough(settings_, result_, {}, info_, smooth));
    });
    const QString kind = smooth ? "smooth" : "rough";
    EXPECT_EQ(messages,
              QStringList({"Calculating " + kind + " matrix...",
                           "No " + kind + " matrix calculated: EUL FEXT models need IMLCRun."}));
  }
  EXPECT_FALSE(QFileInfo::exists(info_.tmp_dir));
}

TEST_F(EulFextModelTest, DkRunLoadsOnlyItsOwnResultAndLeavesNoDkFiles) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  // A result of an earlier run (two points) and other dk files, in any letter case.
  ASSERT_EQ(makePrivateMaterialCharacterizationTempDir(info_.tmp_dir), QString());
  // The old result has 2 frequencies with 4 x 4 = 16 complex values each. If it were loaded in
  // place of the new one, the frequency count below would be 2 and not 6401.
  write("orim-temp-0123456789abcdef/dk_imlc.s4p", "# GHz S RI R 50\n1 " +
                                                      QByteArray("0.1 0 ").repeated(16) + "\n2 " +
                                                      QByteArray("0.1 0 ").repeated(16) + "\n");
  write("orim-temp-0123456789abcdef/DK_old.imp", "x");
  // Belongs to another kind, so the clean-up after the dk run must leave it.
  write("orim-temp-0123456789abcdef/smooth_imlc.s4p", "x");

  Core::PortNetworkPtr model;
  const QStringList messages = orim_test::collectMessages(
      [&] { model = Core::eulFextCalculateMatrixForDk(settings_, result_, {}, info_, false); });
  EXPECT_EQ(messages, QStringList({"Calculating matrix for dk...", "Matrix calculated for dk."}));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->getMatrix().getNumFreqs(), 6401u);
  EXPECT_EQ(model->getMatrix().getNumPorts(), 4);
  // DK_old.imp is gone although its case differs from the dk prefix. The fake's own call log does
  // not start with dk and stays.
  EXPECT_EQ(filesLeft(), QStringList({"fake_imlcrun_calls.log", "smooth_imlc.s4p"}));
  const QList<imlc_test::FakeCall> calls = imlc_test::fakeCalls(info_.tmp_dir);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].args, QStringList({"dk.imp", "-f", "dk_imlc.s4p"}));
}

// A single-ended THRU gives the common-mode 2-port; the EUL structure always the mixed-mode
// 4-port, which the FEXT comparison needs.
TEST_F(EulFextModelTest, DkModelsOfThruAndEulStructure) {
  // Both flags are off, so the 4 ports of the EUL case cannot come from a differential setting.
  settings_.thruIsDifferential_ = false;
  settings_.eulIsDifferential_ = false;
  const struct {
    bool eul_structure;
    int ports;
  } cases[] = {{false, 2}, {true, 4}};
  for (const auto& c : cases) {
    const Core::PortNetworkPtr model =
        Core::eulFextCalculateMatrixForDk(settings_, result_, true, info_, c.eul_structure);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->getMatrix().getNumPorts(), c.ports) << c.eul_structure;
  }
}

TEST_F(EulFextModelTest, SmoothAndRoughDecksCarryTheirSphereCounts) {
  // The rough run refuses to start without a level; the smooth run does not need one.
  result_.roughnessLevel_ = 1.0;
  ASSERT_TRUE(Core::eulFextRunImlcForSmoothRough(info_, settings_, result_, true));
  ASSERT_TRUE(Core::eulFextRunImlcForSmoothRough(info_, settings_, result_, false));
  const QByteArray smooth = readDeck("smooth.imp");
  const QByteArray rough = readDeck("rough.imp");
  // The smooth deck is the one filled with the fixed value -14.5, whatever level the result holds:
  // here that is 1.0, which only the rough deck follows.
  EXPECT_EQ(smooth, Core::fillEulFextImlcDeck(settings_, result_, -14.5).toUtf8());
  // The line breaks on both sides make this a match of the whole line; "numsph=50" alone would
  // also be found in "numsph=500".
  EXPECT_TRUE(smooth.contains("\nnumsph=0.059\n"));
  EXPECT_TRUE(rough.contains("\nnumsph=50\n"));
  // Deck, result and table stay for the caller.
  EXPECT_EQ(filesLeft(),
            QStringList({"fake_imlcrun_calls.log", "rough.imp", "rough_imlc.s4p", "rough_imlc.tab",
                         "smooth.imp", "smooth_imlc.s4p", "smooth_imlc.tab"}));
}

TEST_F(EulFextModelTest, SmoothRequestKeepsTheTableAndRemovesOnlySmoothFiles) {
  // The private folder has to come before write(): a folder made on the way with wider permissions
  // could be refused by the run.
  ASSERT_EQ(makePrivateMaterialCharacterizationTempDir(info_.tmp_dir), QString());
  write("orim-temp-0123456789abcdef/rough_imlc.s4p", "x");
  Core::PortNetworkPtr model;
  const QStringList messages = orim_test::collectMessages([&] {
    model = Core::eulFextCalculateMatrixForSmoothRough(settings_, result_, true, info_, true);
  });
  EXPECT_EQ(messages, QStringList({"Calculating smooth matrix...", "Smooth matrix calculated."}));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->getMatrix().getNumPorts(), 4);
  // The table file itself is removed with the other smooth files, so its text has to be read into
  // the result before the clean-up.
  EXPECT_EQ(result_.smoothTabData_, QByteArray(fake_imlcrun::kTabText));
  EXPECT_TRUE(result_.roughTabData_.isEmpty());
  EXPECT_EQ(filesLeft(), QStringList({"fake_imlcrun_calls.log", "rough_imlc.s4p"}));
}

TEST_F(EulFextModelTest, MissingTableIsLoggedAndLeavesTheFieldEmpty) {
  // Passes its arguments on to the fake and, if that succeeds, deletes the table. The bare file
  // name is enough because the script is started in the deck's folder.
  write("fake_without_table.sh",
        QByteArray("#!/bin/sh\n\"") + FAKE_IMLCRUN_BINARY + "\" \"$@\" && rm -f rough_imlc.tab\n");
  // Without the execute permission the script could not be started, and without the read
  // permission the shell could not read it.
  QFile::setPermissions(path("fake_without_table.sh"), QFile::ReadOwner | QFile::ExeOwner);
  AppSettings::setValue(ImlcSettings::kBinary, path("fake_without_table.sh"));
  result_.roughnessLevel_ = 0.5;
  // Text from an earlier run, to show that a missing table clears the field and does not leave
  // stale data beside the new matrix.
  result_.roughTabData_ = "old table";
  orim_test::LogCapture log;
  debugOutputEnabled = true;
  setDebugLevelDestinations(DebugLevel::Dump | DebugLevel::Info | DebugLevel::Warn, 0);
  const Core::PortNetworkPtr model =
      Core::eulFextCalculateMatrixForSmoothRough(settings_, result_, true, info_, false);
  // A missing table costs only the table: the matrix is still returned.
  EXPECT_TRUE(model);
  EXPECT_TRUE(result_.roughTabData_.isEmpty());
  EXPECT_TRUE(log.contains("Cannot open file \"" +
                           (info_.tmp_dir + "/rough_imlc.tab").toStdString() + "\": "))
      << log.text();
}

TEST_F(EulFextModelTest, Failures) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  // A plain file where a parent folder is needed, so that creating "a_file/tmp" has to fail.
  write("a_file", "x");
  struct Case {
    const char* name;
    std::function<void()> call;
    QString message;
  };
  // The default run info names no folder, which is reported differently from a folder that cannot
  // be created.
  const auto no_folder = [] {
    ImlcRunInfo info;
    return info;
  };
  const QString blocked = path("a_file/tmp");
  const auto blocked_folder = [blocked] {
    ImlcRunInfo info;
    info.tmp_dir = blocked;
    return info;
  };
  const QString empty_folder =
      "IMLCRun needs a working folder for its input and result files; none was given.";
  const QString cannot_create = "Error running IMLC: Could not create temporary directory \"" +
                                blocked + "\", cannot continue.";
  const std::vector<Case> cases = {
      {"Dk, no folder",
       [&] { Core::eulFextCalculateMatrixForDk(settings_, result_, {}, no_folder(), true); },
       empty_folder},
      {"smooth, no folder",
       [&] {
         Core::eulFextCalculateMatrixForSmoothRough(settings_, result_, {}, no_folder(), true);
       },
       empty_folder},
      {"Dk, folder cannot be made",
       [&] { Core::eulFextRunImlcForDk(blocked_folder(), settings_, result_, false); },
       cannot_create},
      {"smooth, folder cannot be made",
       [&] { Core::eulFextRunImlcForSmoothRough(blocked_folder(), settings_, result_, true); },
       cannot_create},
      {"rough without a level",
       [&] { Core::eulFextRunImlcForSmoothRough(info_, settings_, result_, false); },
       "The result holds no roughness level; calculate it before the rough matrix."},
      {"IMLCRun missing",
       [&] {
         // Nothing in this test puts the setting back, so this case has to stay the last one.
         AppSettings::remove(ImlcSettings::kBinary);
         Core::eulFextRunImlcForDk(info_, settings_, result_, false);
       },
       "IMLCRun binary not specified."},
  };
  for (const Case& c : cases) {
    // Compares the whole text. A call that does not throw yields "" and fails here as well.
    EXPECT_EQ(thrown(c.call), c.message) << c.name;
  }
  // The missing level is noticed before a deck is written.
  EXPECT_FALSE(QFileInfo::exists(info_.tmp_dir + "/rough.imp"));
}

}  // namespace
