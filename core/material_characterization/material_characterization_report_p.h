#pragma once
// How the material characterization steps word and raise their failures: the text through the
// translation call, reported through the error library, then thrown as ERuntimeError, both
// with the step's name and the source unit of the algorithms (or the unit given).

#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace MaterialReport {

inline QString tr(const char* text) {
  return QCoreApplication::translate("Core::MaterialCharacterization", text);
}

constexpr char kAlgoSource[] = "core/material_characterization/material_characterization_algo";

// The same with another source unit named in the report.
[[noreturn]] inline void failIn(const QString& message, const char* function, const char* source,
                                int line) {
  reportErrorQString(message, function, source, line);
  throw ERuntimeError(message, function, source, line);
}

[[noreturn]] inline void fail(const QString& message, const char* function, int line) {
  failIn(message, function, kAlgoSource, line);
}

}  // namespace MaterialReport
}  // namespace Core
