#pragma once
// The one way the script objects of this plugin turn C++ failures into script
// errors. A method with a wrap message rethrows any failure nested inside an
// EWrapperMessageError carrying that message; then every exception becomes a
// script error "<called function>: <all collected messages>" and the method
// hands back a neutral value that the script never sees.

#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QString>

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace ScriptCommon {

inline QString tr(const char* text) {
  return QCoreApplication::translate("ScriptCommon", text);
}

// Raises the script error of the exception being handled.
inline void raiseScriptErrorFromCurrentException(QScriptContext* context) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throwScriptError(context, tr("Out of memory."));
  } catch (const std::exception& error) {
    throwScriptError(context, QString::fromStdString(getExceptionMessages(error)));
  } catch (...) {
    throwScriptError(context, tr("Unknown error."));
  }
}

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

}  // namespace ScriptCommon
