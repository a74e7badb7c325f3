#include "testing/log_capture.h"

namespace orim_test {

LogCapture::LogCapture(int destination)
    : destination_(destination), previous_stream_(target()), previous_map_(DebugDestinationMap) {
  target() = &stream_;
  setDebugLevelDestinations(31, destination_);
}

LogCapture::~LogCapture() {
  target() = previous_stream_;
  DebugDestinationMap = previous_map_;
}

std::ostream*& LogCapture::target() const {
  return destination_ == DebugDestination::Secondary ? debugSecondaryStream : debugPrimaryStream;
}

void LogCaptureTest::SetUp() {
  debugOutputEnabled = true;
  debugFatalMask = 0;
  debugPrimaryStream = &log_;
  DebugDestinationMap.clear();
  setDebugLevelDestinations(31, DebugDestination::Primary);
}

void LogCaptureTest::TearDown() {
  debugPrimaryStream = nullptr;
  DebugDestinationMap.clear();
}

}  // namespace orim_test
