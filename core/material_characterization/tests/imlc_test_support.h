#pragma once
// What the IMLCRun tests share: a private settings store, a temporary folder with a deck in
// it, the fake's mode and its call log.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace imlc_test {

// Creates the settings store once per process, in a temporary folder, with no defaults.
void initSettings();

// One call of the fake as its log records it.
struct FakeCall {
  QString cwd;
  QStringList args;
  qint64 pid = 0;
};
// The calls logged in `folder`, oldest first.
QList<FakeCall> fakeCalls(const QString& folder);

// A test with the fake configured by its bare name, a working folder and no mode set; every
// key it sets is removed afterwards.
class ImlcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString path(const QString& name) const { return folder_.path() + "/" + name; }
  // Writes bytes to a file below the folder, with the folders it needs.
  void write(const QString& name, const QByteArray& bytes) const;
  static void setMode(const char* mode);

  QTemporaryDir folder_;
};

}  // namespace imlc_test
