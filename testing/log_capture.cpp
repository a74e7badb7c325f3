/*
 * Redirects the process-wide log state for the life of an object or a test. LogCapture puts back
 * the stream and destinations it found, while the two fixtures reset them to empty, so a capture
 * can sit inside other log set-up but a fixture cannot.
 */
#include "testing/log_capture.h"

#include <QDir>
#include <QObject>

namespace orim_test {

// target() already reads destination_ here, so destination_ must stay declared before
// previous_stream_.
LogCapture::LogCapture(int destination)
    : destination_(destination), previous_stream_(target()), previous_map_(DebugDestinationMap) {
  target() = &stream_;
  setDebugLevelDestinations(31, destination_);
}

LogCapture::~LogCapture() {
  target() = previous_stream_;
  DebugDestinationMap = previous_map_;
}

// Returns the global pointer itself by reference, so that the constructor and destructor can
// assign through it. Any destination but Secondary means the primary stream.
std::ostream*& LogCapture::target() const {
  return destination_ == DebugDestination::Secondary ? debugSecondaryStream : debugPrimaryStream;
}

MessageLog::MessageLog() {
  connection_ = QObject::connect(&MessageOutputRegisterer::instance(),
                                 &MessageOutputRegisterer::messageReceived,
                                 [this](MessageLevel::Type level, QString text) {
                                   lines << text;
                                   levels << level;
                                 });
}

MessageLog::~MessageLog() {
  // The connected lambda holds this object's address, so it must be gone before the lists are.
  QObject::disconnect(connection_);
}

QStringList collectMessages(const std::function<void()>& run) {
  MessageLog log;
  run();
  return log.lines;
}

void LogCaptureTest::SetUp() {
  debugOutputEnabled = true;
  debugFatalMask = 0;
  debugPrimaryStream = &log_;
  DebugDestinationMap.clear();
  setDebugLevelDestinations(31, DebugDestination::Primary);
}

void LogCaptureTest::TearDown() {
  // log_ dies with the test, so the global pointer must not outlive it.
  debugPrimaryStream = nullptr;
  DebugDestinationMap.clear();
}

void LogSetUpTest::SetUp() {
  saved_cwd_ = QDir::currentPath();
  ASSERT_TRUE(dir_.isValid());
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

void LogSetUpTest::TearDown() {
  // Leaves the temporary folder before dir_ removes it.
  QDir::setCurrent(saved_cwd_);
  DebugDestinationMap.clear();
  debugLevelLogFiles.clear();
  debugPrimaryStream = nullptr;
  debugProgramName.clear();
  debugFatalMask = 0;
}

}  // namespace orim_test
