/*
 * Ends a parallel loop: sorting makes the output independent of thread timing, and messages go out
 * before a captured exception leaves.
 */
#include "core/utilities/omp_messages.h"

#include "libraries/support/log.h"

namespace Core {
namespace Utilities {

void ompFlushMessagesAndRethrow(QStringList& messages, const std::exception_ptr& captured) {
  messages.sort();
  for (const QString& text : messages) emitMessageOutput(MessageLevel::Info, text);
  messages.clear();
  if (captured)
    std::rethrow_exception(captured);
}

}  // namespace Utilities
}  // namespace Core
