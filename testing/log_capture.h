#pragma once
// Capturing the process-wide log in tests. The log streams are not shared safely with worker
// threads, so both forms are for single-threaded cases.

#include "libraries/support/log.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace orim_test {

// Sends every level to a string, on the primary or the secondary stream, while it lives, and
// puts the stream and the destinations back afterwards.
class LogCapture {
 public:
  explicit LogCapture(int destination = DebugDestination::Primary);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const { return stream_.str(); }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  void clear() { stream_.str(std::string()); }

 private:
  std::ostream*& target() const;

  int destination_;
  std::ostringstream stream_;
  std::ostream* previous_stream_;
  std::map<int, int> previous_map_;
};

// Collects the user-visible messages (MessageOutputRegisterer) emitted while it lives.
struct MessageLog {
  MessageLog();
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  QStringList lines;
  QList<MessageLevel::Type> levels;  // of each line

 private:
  QMetaObject::Connection connection_;
};

// The user-visible messages emitted while `run` runs.
QStringList collectMessages(const std::function<void()>& run);

// A test whose every level goes to log_ on the primary stream, with output enabled and no
// level fatal; the destinations are left empty afterwards.
class LogCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::ostringstream log_;
};

// A test that sets the process-wide log up as a program does at its start. It runs in a
// temporary current folder, where the log files land, and leaves the log reset: no
// destinations, files, primary stream, program name or fatal levels.
class LogSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QTemporaryDir dir_;

 private:
  QString saved_cwd_;
};

}  // namespace orim_test
