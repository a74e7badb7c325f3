#pragma once
// Running the built orim from a test. A target whose tests include this header is set up with
// orim_test_runs_orim(<target>) (testing/CMakeLists.txt), which builds orim before the tests.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace orim_test {

// A test that runs orim in a temporary working folder. The user's runtime and configuration
// folders point into a second temporary folder, so that no run reads or changes the real ones
// and Qt has no missing runtime folder to warn about on standard error.
class OrimProcessTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A path below the working folder.
  QString path(const QString& name) const;
  // Writes a file below the working folder, with the folders it needs.
  void write(const QString& name, const QByteArray& contents) const;
  // The contents of a file below the working folder, or "<missing>".
  QByteArray readFile(const QString& name) const;
  bool exists(const QString& name) const;

  // Exit code of orim with the arguments, -1 when it did not exit normally. `extra` is added to
  // the environment; a run that is not headless has no display at all. Whatever orim wrote on
  // its own pipes lands in pipe_output_.
  int run(const QStringList& arguments, const QProcessEnvironment& extra = {},
          bool headless = true);
  // Starts a headless orim with the arguments and returns at once (under the limits below).
  std::unique_ptr<QProcess> start(const QStringList& arguments,
                                  const QProcessEnvironment& extra = {});
  // The environment every run gets, with `extra` added.
  QProcessEnvironment environment(const QProcessEnvironment& extra, bool headless) const;

  // How long run() waits for orim to end.
  int run_timeout_ms_ = 60000;
  QTemporaryDir folder_;
  QTemporaryDir runtime_folder_;
  QByteArray pipe_output_;
  // When not 0, orim starts with no file able to grow past this many bytes:
  // its saves meet a disk that is full.
  qint64 file_size_limit_ = 0;
  // When not 0, orim starts with this address-space limit (ulimit -v).
  qint64 address_space_limit_ = 0;
  // When not 0, orim starts with this data limit (ulimit -d).
  qint64 data_limit_ = 0;
};

}  // namespace orim_test
