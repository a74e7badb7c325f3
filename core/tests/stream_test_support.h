#pragma once
// Helpers of the core stream tests: write into a byte array, read back, and
// capture the log lines of warning and error level.

#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"

#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

template <typename Write>
QByteArray writeToBytes(Write write) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    write(stream);
  }
  return bytes;
}

inline QByteArray int32Bytes(qint32 value) {
  return writeToBytes([value](SafeDataStream& s) { *s.stream_ << value; });
}

// Captures warning and error lines on the primary stream for one test.
class LogCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_stream_ = debugPrimaryStream;
    previous_map_ = DebugDestinationMap;
    debugPrimaryStream = &log_;
    DebugDestinationMap[DebugLevel::Warn] = DebugDestination::Primary;
    DebugDestinationMap[DebugLevel::Error] = DebugDestination::Primary;
  }
  void TearDown() override {
    debugPrimaryStream = previous_stream_;
    DebugDestinationMap = previous_map_;
  }
  std::string logText() const { return log_.str(); }
  bool logged(const std::string& text) const { return log_.str().find(text) != std::string::npos; }

  std::ostringstream log_;
  std::ostream* previous_stream_ = nullptr;
  std::map<int, int> previous_map_;
};
