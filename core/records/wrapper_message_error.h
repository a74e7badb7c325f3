#pragma once
// Wraps the exception being handled in an EWrapperMessageError with a message
// that says what the caller was doing, so that getExceptionMessages() of the
// outer error reads "what failed: why".

#include <QString>

#include <string>

// Raises EWrapperMessageError(message, function, file, line) nested around the
// exception currently being handled. Call only inside a catch block.
[[noreturn]] void throwWrapperMessageError(const QString& message, const std::string& function,
                                           const std::string& file, int line);
