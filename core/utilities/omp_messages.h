#pragma once
// The closing step of the program's parallel loops: messages that worker
// threads could not show (user-visible output comes only from OpenMP thread
// 0) and an exception captured inside the loop leave the loop here.

#include <QStringList>

#include <exception>

namespace Core {
namespace Utilities {

// Called right after a parallel loop on the thread that ran it: sorts the
// messages by text, emits each as an info message (only on OpenMP thread 0),
// empties the list and then rethrows the captured exception, if any.
void ompFlushMessagesAndRethrow(QStringList& messages, const std::exception_ptr& captured);

}  // namespace Utilities
}  // namespace Core
