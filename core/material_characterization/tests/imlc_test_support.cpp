/*
 * Gives each test a known starting state and reads back what the fake recorded. The settings store
 * and the environment variable are shared by the whole process, so SetUp and TearDown both reset
 * the mode, and TearDown removes the keys. A test's files and the call log are reached through a
 * folder path instead.
 */
#include "core/material_characterization/tests/imlc_test_support.h"

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace imlc_test {

void initSettings() {
  // Static, so the folder outlives every test and is deleted only at process exit.
  static QTemporaryDir folder;
  static bool done = false;
  if (done)
    return;
  done = true;
  ASSERT_TRUE(folder.isValid());
  QCoreApplication::setOrganizationName("Calvorin Test");
  QCoreApplication::setApplicationName("imlc_tests");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  // Default configuration files are looked up in the current folder.
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  ASSERT_TRUE(AppSettings::init());
  QDir::setCurrent(saved);
}

QList<FakeCall> fakeCalls(const QString& folder) {
  QFile log(folder + "/fake_imlcrun_calls.log");
  QList<FakeCall> calls;
  if (!log.open(QIODevice::ReadOnly))
    return calls;
  FakeCall call;
  // A record is its key lines closed by "--": "arg=-v" then "--" yields one call with args {"-v"}.
  // Lines after the last "--" are dropped, and a missing log gives an empty list.
  for (const QByteArray& line : log.readAll().split('\n')) {
    if (line.startsWith("cwd="))
      call.cwd = QFile::decodeName(line.mid(4));
    else if (line.startsWith("arg="))
      call.args << QString::fromUtf8(line.mid(4));
    else if (line.startsWith("pid="))
      call.pid = line.mid(4).toLongLong();
    else if (line == "--")
      calls << std::exchange(call, FakeCall());
  }
  return calls;
}

void ImlcTest::SetUp() {
  initSettings();
  ASSERT_TRUE(folder_.isValid());
  AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral("fake_imlcrun"));
  setMode(nullptr);
}

void ImlcTest::TearDown() {
  AppSettings::remove(ImlcSettings::kBinary);
  AppSettings::remove(ImlcSettings::kRemoveTmpDir);
  AppSettings::remove(ImlcSettings::kUseImlcrun);
  setMode(nullptr);
}

void ImlcTest::write(const QString& name, const QByteArray& bytes) const {
  // QFile::open creates no parent folders.
  QDir().mkpath(QFileInfo(path(name)).path());
  QFile file(path(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void ImlcTest::setMode(const char* mode) {
  if (mode == nullptr)
    qunsetenv("FAKE_IMLCRUN_MODE");
  else
    qputenv("FAKE_IMLCRUN_MODE", mode);
}

}  // namespace imlc_test
