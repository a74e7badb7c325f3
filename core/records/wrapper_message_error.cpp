/*
 * Throws the wrapper through std::throw_with_nested, which stores the exception being handled
 * inside the new one.
 */
#include "core/records/wrapper_message_error.h"

#include "libraries/support/errors.h"

#include <exception>

void throwWrapperMessageError(const QString& message, const std::string& function,
                              const std::string& file, int line) {
  std::throw_with_nested(EWrapperMessageError(message, function, file, line));
}
