#pragma once
// The one way script objects and namespaces turn C++ failures into script
// errors. A call with a wrap message rethrows any failure nested inside an
// EWrapperMessageError carrying that message; then every exception becomes a
// script error "<called function>: <all collected messages>" and the call
// hands back a neutral value that the script never sees.

#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "solver/public/script_functions.h"

#include <QSharedPointer>

#include <cstddef>
#include <type_traits>
#include <utility>

class QScriptContext;

namespace ScriptCall {

// Raises the script error of the exception being handled; call it only from
// inside a catch block.
void raiseScriptErrorFromCurrentException(QScriptContext* context);

// Runs `body`; `wrap` (a callable giving the message, or nullptr) is asked
// only when something failed, so it may read state the body left behind.
template <class R, class Body, class Wrap>
R guardedCall(QScriptContext* context, const char* function, Wrap&& wrap, Body&& body,
              R fallback = R()) {
  try {
    try {
      return body();
    } catch (...) {
      if constexpr (!std::is_same_v<std::decay_t<Wrap>, std::nullptr_t>)
        throwWrapperMessageError(wrap(), function, __FILE__, __LINE__);
      throw;
    }
  } catch (...) {
    raiseScriptErrorFromCurrentException(context);
  }
  return fallback;
}

// Runs `body` with no wrap message; on failure raises the script error and
// returns `fallback`.
template <class R, class Body>
R guardedCall(QScriptContext* context, Body&& body, R fallback = R()) {
  return guardedCall<R>(context, nullptr, nullptr, std::forward<Body>(body), std::move(fallback));
}

template <class Body, class Wrap>
void guardedVoidCall(QScriptContext* context, const char* function, Wrap&& wrap, Body&& body) {
  guardedCall<bool>(
      context, function, std::forward<Wrap>(wrap),
      [&body]() {
        body();
        return true;
      },
      false);
}

template <class Body>
void guardedVoidCall(QScriptContext* context, Body&& body) {
  guardedVoidCall(context, nullptr, nullptr, std::forward<Body>(body));
}

// Runs `body` on the record a script wrapper holds, with no wrap message: a
// wrapper emptied by clear() fails with "Condition data_ failed.".
template <class R, class Record, class Body>
R guardedRecordCall(QScriptContext* context, const char* function,
                    const QSharedPointer<Record>& data_, Body&& body, R fallback = R()) {
  return guardedCall<R>(
      context, function, nullptr,
      [&]() -> R {
        PELZO_HARD_ASSERT(data_);
        return body(*data_);
      },
      std::move(fallback));
}

}  // namespace ScriptCall
