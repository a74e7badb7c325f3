#pragma once
// How the TdrTdt script objects turn C++ failures into script errors: a
// failure is optionally wrapped in an EWrapperMessageError naming the
// operation, then raised as "<called function>: <all messages>".

#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QString>

#include <exception>
#include <new>

namespace ScriptTdrTdt {

inline QString tr(const char* text) {
  return QCoreApplication::translate("ScriptTdrTdt", text);
}

inline void raiseCurrentException(QScriptContext* context) {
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

// Runs `body`; on failure raises the script error and returns `fallback`.
template <class R, class Body>
R guarded(QScriptContext* context, Body&& body, R fallback = R()) {
  try {
    return body();
  } catch (...) {
    raiseCurrentException(context);
  }
  return fallback;
}

template <class Body>
void guardedVoid(QScriptContext* context, Body&& body) {
  guarded<bool>(context, [&] {
    body();
    return true;
  });
}

}  // namespace ScriptTdrTdt
