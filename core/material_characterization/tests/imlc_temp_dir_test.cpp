// The private temporary folders of IMLCRun runs and their pattern removal.

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/tests/imlc_test_support.h"

#include "libraries/support/app_settings.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using imlc_test::ImlcTest;

// Follows the folders of IMLCRun runs from creation, or refusal, to removal by file name pattern.
// Creation reports through its return value, an empty string for success and otherwise the text
// that refusal() rebuilds, while modeOf() shows the permissions that result. The removal tests
// fill a folder, remove by pattern and compare what stays, and further tests cover the settings
// that control this.
mode_t modeOf(const QString& path) {
  struct stat info {};
  // lstat() reports on a symbolic link itself and not on its target. A failed call gives 0, which
  // cannot be mistaken for the 0700 or 0777 the tests expect.
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The path is repeated exactly as the caller gave it, a trailing slash included.
QString refusal(const QString& dir) {
  return QStringLiteral("Could not create temporary directory \"%1\", cannot continue.").arg(dir);
}

TEST_F(ImlcTest, PrivateFolderIsCreatedForTheUserAlone) {
  // The parents "a" and "b" do not exist yet and have to be created on the way.
  const QString dir = path("a/b/orim-temp-0123456789abcdef");
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(dir), QString());
  EXPECT_TRUE(QFileInfo(dir).isDir());
  EXPECT_EQ(modeOf(dir), mode_t(0700));
  // An existing private folder is taken as it is.
  write("a/b/orim-temp-0123456789abcdef/keep.txt", "x");
  // The second call, now with a trailing slash, has to succeed and leave the content alone.
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(dir + "/"), QString());
  EXPECT_TRUE(QFile::exists(dir + "/keep.txt"));
}

TEST_F(ImlcTest, FoldersOthersCouldUseAreRefused) {
  // A planted symbolic link to a folder, even a private one.
  ASSERT_TRUE(QDir().mkpath(path("target")));
  // The target alone has the permissions of a private folder, so a refusal can only be due to the
  // link.
  QFile::setPermissions(path("target"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::link(path("target"), path("link")));
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(path("link")), refusal(path("link")));
  // With a trailing slash the system resolves the link and reports on the target, so a check that
  // passed the path on unchanged would accept it.
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(path("link") + "/"),
            refusal(path("link") + "/"));

  // A folder open to everyone.
  ASSERT_TRUE(QDir().mkpath(path("open")));
  // Set with chmod() because the mode of a newly made folder depends on the process's umask.
  ASSERT_EQ(::chmod(QFile::encodeName(path("open")).constData(), 0777), 0);
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(path("open")), refusal(path("open")));
  // A refused folder is left as it was and not narrowed to 0700.
  EXPECT_EQ(modeOf(path("open")), mode_t(0777));

  // A file in the way, and no folder at all.
  write("file", "x");
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(path("file")), refusal(path("file")));
  EXPECT_EQ(makePrivateMaterialCharacterizationTempDir(QString()), refusal(QString()));
}

TEST_F(ImlcTest, RemovalDeletesOnlyMatchingFiles) {
  struct Case {
    const char* name;
    QStringList files;
    QString pattern;
    QStringList left;  // files that stay; the folder stays exactly when some do
  };
  // A null pattern selects the default, which takes smooth, dk and rough files in any letter case.
  // In the last case ".+" needs at least one character after "dk", so "dkx" goes and "dk" stays.
  const std::vector<Case> cases = {
      {"default pattern ignores case",
       {"Smooth.imp", "DK_imlc.s4p", "rough_imlc.tab", "input.imp"},
       QString(),
       {"input.imp"}},
      {"only matching files: the folder goes", {"smooth.imp", "smooth_imlc.s4p"}, QString(), {}},
      {"a kind pattern leaves the others",
       {"dk.imp", "dk_imlc.s4p", "smooth.imp"},
       "^dk.+",
       {"smooth.imp"}},
      {"the bare kind name does not match \"^dk.+\"", {"dk", "dkx"}, "^dk.+", {"dk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString dir = path("tmp");
    for (const QString& file : c.files) write("tmp/" + file, "x");
    removeMaterialCharacterizationTempDir(dir, c.pattern);
    // If the folder is gone the list is empty, which is just what the case without remaining files
    // expects.
    QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(QFileInfo(dir).isDir(), !c.left.isEmpty());
    // Clears what a case left, so that the next one starts without a folder.
    QDir(dir).removeRecursively();
  }
}

TEST_F(ImlcTest, RemovalKeepsEverythingWhenTheSettingsSaySo) {
  AppSettings::setValue(ImlcSettings::kRemoveTmpDir, false);
  write("tmp/smooth.imp", "x");
  QList<QPair<MessageLevel::Type, QString>> messages;
  // Connected by hand because the level is checked along with the text. The lambda holds a
  // reference to the local list, so the connection has to be cut before the list goes out of
  // scope.
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&messages](MessageLevel::Type level, QString text) {
        messages.append({level, text});
      });
  removeMaterialCharacterizationTempDir(path("tmp"), QString());
  QObject::disconnect(connection);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].first, MessageLevel::Important);
  EXPECT_EQ(messages[0].second,
            QStringLiteral("Not removing temporary directory \"%1\" according to settings.")
                .arg(path("tmp")));
  EXPECT_TRUE(QFile::exists(path("tmp/smooth.imp")));
}

TEST_F(ImlcTest, BooleanSettingsReadStoredTexts) {
  const char* key = ImlcSettings::kUseImlcrun;
  // With nothing stored yet, the caller's default decides.
  EXPECT_TRUE(materialCharacterizationBoolSetting(key, true));
  EXPECT_FALSE(materialCharacterizationBoolSetting(key, false));
  const std::pair<QVariant, bool> cases[] = {
      {true, true}, {false, false}, {"true", true}, {"TRUE", true}, {"false", false}, {"1", true},
      {"0", false}, {2, true},      {"yes", false}, {"abc", false}, {"", false},
  };
  for (const auto& [stored, expected] : cases) {
    AppSettings::setValue(key, stored);
    // The default passed is the opposite of the expected value, so falling back to it would fail.
    // For "yes" the default is true and the expected value false: an unknown text counts as false
    // and not as unset.
    EXPECT_EQ(materialCharacterizationBoolSetting(key, !expected), expected)
        << stored.toString().toStdString();
  }
}

TEST_F(ImlcTest, RemovalLeavesAMissingFolderAlone) {
  const QStringList messages = orim_test::collectMessages(
      [this] { removeMaterialCharacterizationTempDir(path("missing"), QString()); });
  // A missing folder is no error: nothing is reported, and the call does not create it.
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

}  // namespace
