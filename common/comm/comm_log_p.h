#pragma once
// Log helpers of the message channel: every line starts with the method
// prefix of the function that writes it ("Class::method(): ").

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QString>

#define COMM_LOG(level, text)                                                        \
  ::debug_send_to_stream((level), QString::fromUtf8(PELZO_FUNCTION_PREFIX) + (text), \
                         DebugDestination::Default)
#define COMM_LOG_DUMP(text) COMM_LOG(DebugLevel::Dump, text)
#define COMM_LOG_INFO(text) COMM_LOG(DebugLevel::Info, text)
#define COMM_LOG_WARN(text) COMM_LOG(DebugLevel::Warn, text)
#define COMM_LOG_ERROR(text) COMM_LOG(DebugLevel::Error, text)

// A line without the method prefix.
#define COMM_LOG_PLAIN(level, text) \
  ::debug_send_to_stream((level), QString(text), DebugDestination::Default)
