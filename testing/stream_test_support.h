#pragma once
// Helpers of the record and port-network stream tests: write into a byte array, read back, and
// capture the log lines.

#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cstring>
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

// A test that captures the log lines on the primary stream while it runs.
class LogCapture : public ::testing::Test {
 protected:
  bool logged(const std::string& text) const { return log_.contains(text); }

  orim_test::LogCapture log_;
};
