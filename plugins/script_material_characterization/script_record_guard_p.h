#pragma once
// The guard every method of the two record wrappers runs in: a wrapper whose record was
// cleared fails with "Condition data_ failed.", and any failure becomes the script error of the
// called method (ScriptCall::guardedCall) with `fallback` returned.

#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

#include <QSharedPointer>

#include <utility>

template <class R, class Record, class Body>
R guardedRecordCall(QScriptContext* context, const char* function,
                    const QSharedPointer<Record>& data_, Body&& body, R fallback = R()) {
  return ScriptCall::guardedCall<R>(
      context, function, nullptr,
      [&]() -> R {
        PELZO_HARD_ASSERT(data_);
        return body(*data_);
      },
      std::move(fallback));
}
