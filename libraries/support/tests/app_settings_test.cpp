/*
 * Tests the process-wide settings store against real files in a temporary folder: use before
 * initialisation, fallback to the default configuration, listing, removal and access from two
 * threads. The store is created once and outlives each case, so declaration order matters, and
 * later cases see earlier keys. Log lines are checked through the base fixture's log_.
 */
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

// The store is process-wide and cannot be dropped, so the one folder and init() are shared
// by every case of this program.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

class AppSettingsTest : public orim_test::LogCaptureTest {
 protected:
  void TearDown() override {
    LogCaptureTest::TearDown();
    // Also runs after a case that leaves early, so a fatal mask can't leak into the next one.
    debugFatalMask = 0;
  }
  // Points the user scope into the test folder, writes a default configuration file under
  // "./Calvorin Test/settings_test.ini" and initialises the store once.
  static void initStore() {
    static bool done = false;
    if (done)
      return;
    // Set before the checks, so a failed setup is not repeated by the next case.
    done = true;
    ASSERT_TRUE(folder().isValid());
    QCoreApplication::setOrganizationName("Calvorin Test");
    QCoreApplication::setApplicationName("settings_test");
    QDir root(folder().path());
    ASSERT_TRUE(root.mkpath("user") && root.mkpath("system/Calvorin Test"));
    // Must come before init(): QSettings applies a new path only to objects created afterwards.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.filePath("user"));
    QFile defaults(root.filePath("system/Calvorin Test/settings_test.ini"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // %2F decodes to a slash, so section and key join to solver/pcr/user_max_good.
    defaults.write("[solver]\npcr%2Fuser_max_good=42\n");
    defaults.close();
    ASSERT_TRUE(QDir::setCurrent(root.filePath("system")));
    ASSERT_TRUE(AppSettings::init());
  }
};

// Must stay the first case: it needs the store not yet created.
TEST_F(AppSettingsTest, UseBeforeInitIsFatal) {
  // With this mask the fatal message arrives as an exception; with 0 the same call returns an
  // invalid value.
  debugFatalMask = 16;
  try {
    AppSettings::getValue("a");
    FAIL() << "no fatal error";
  } catch (const DebugFatalException& e) {
    EXPECT_STREQ(e.what(), "AppSettings::getValue(): You must call settings_init() first.");
  }
  debugFatalMask = 0;
  EXPECT_FALSE(AppSettings::getValue("a").isValid());
  EXPECT_FALSE(AppSettings::valueExists("a"));
  EXPECT_TRUE(AppSettings::getKeys("").isEmpty());
  EXPECT_EQ(AppSettings::getIntValue("a", 7), 7);
  AppSettings::setValue("a", 1);
  EXPECT_NE(log_.str().find("AppSettings::setValue(): You must call settings_init() first."),
            std::string::npos);
}

TEST_F(AppSettingsTest, StoresReadsAndFallsBackToTheDefaultConfiguration) {
  initStore();
  EXPECT_FALSE(AppSettings::init());
  EXPECT_NE(log_.str().find("AppSettings::init(): Settings already loaded."), std::string::npos);
  const QString file = AppSettings::getUserSettingsFile();
  EXPECT_TRUE(file.startsWith(folder().path() + "/user/")) << file.toStdString();

  // Emptied so that the check below proves that a value from the default configuration is found
  // without a warning.
  log_.str("");
  EXPECT_EQ(AppSettings::getValue("solver/pcr/user_max_good").toInt(), 42);
  EXPECT_TRUE(AppSettings::valueExists("solver/pcr/user_max_good"));
  EXPECT_EQ(log_.str(), "");

  AppSettings::setValue("tool/edit/text", "abc");
  AppSettings::setValue("tool/edit/count", 5);
  AppSettings::setValue("tool/sub/x", 1);
  // The fallback 9 stands for an absent key only: "abc" is present but not a number, so it gives
  // 0.
  EXPECT_EQ(AppSettings::getIntValue("tool/edit/text", 9), 0);
  EXPECT_EQ(AppSettings::getIntValue("tool/edit/count", 9), 5);
  EXPECT_EQ(AppSettings::getIntValue("tool/none", 9), 9);

  const QStringList all = AppSettings::getKeys("");
  EXPECT_TRUE(all.contains("tool/edit/text"));
  EXPECT_TRUE(all.contains("solver/pcr/user_max_good"));
  // Keys come back relative to the group and sorted: count precedes text although it was stored
  // later.
  EXPECT_EQ(AppSettings::getKeys("tool/edit"), (QStringList{"count", "text"}));

  log_.str("");
  EXPECT_FALSE(AppSettings::getValue("tool/none").isValid());
  EXPECT_NE(log_.str().find(
                "AppSettings::getValue(): key \"tool/none\" is not present in default config."),
            std::string::npos);

  // Removing a group takes its children along but leaves the sibling group tool/sub.
  AppSettings::remove("tool/edit");
  EXPECT_FALSE(AppSettings::valueExists("tool/edit/text"));
  EXPECT_TRUE(AppSettings::valueExists("tool/sub/x"));
  AppSettings::sync();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray text = written.readAll();
  EXPECT_TRUE(text.contains("x=1"));
  EXPECT_FALSE(text.contains("abc"));
}

TEST_F(AppSettingsTest, TwoThreadsShareTheStore) {
  initStore();
  auto work = [](const QString& prefix) {
    for (int i = 0; i < 300; ++i) {
      AppSettings::setValue(prefix + QString::number(i), i);
      // Reads a key this thread has already written, e.g. 2 when i is 5, while the other thread
      // keeps writing.
      AppSettings::getIntValue(prefix + QString::number(i / 2), -1);
      AppSettings::getKeys("threads");
    }
  };
  std::thread a(work, QString("threads/a"));
  std::thread b(work, QString("threads/b"));
  a.join();
  b.join();
  // Two prefixes with 300 numbers each make 600 distinct keys; a lost write would lower the count.
  EXPECT_EQ(AppSettings::getKeys("threads").size(), 600);
  EXPECT_EQ(AppSettings::getIntValue("threads/b299", -1), 299);
}

}  // namespace
