/*
 * Translates the exception being handled into a script error by rethrowing it and sorting it by
 * type.
 */
#include "solver/public/script_call_guard.h"

#include "platform/error_report.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <new>

namespace ScriptCall {

void raiseScriptErrorFromCurrentException(QScriptContext* context) {
  try {
    // With no exception being handled, this would end the program through std::terminate.
    throw;
  } catch (const std::bad_alloc&) {
    // Must precede the std::exception handler, which would also match.
    throwScriptError(context, QCoreApplication::translate("ScriptCall", "Out of memory."));
  } catch (const std::exception& error) {
    throwScriptError(context, QString::fromStdString(getExceptionMessages(error)));
  } catch (...) {
    throwScriptError(context, QCoreApplication::translate("ScriptCall", "Unknown error."));
  }
}

}  // namespace ScriptCall
