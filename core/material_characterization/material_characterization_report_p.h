#pragma once
// How the material characterization steps word and raise their failures: the text through the
// translation call, reported through the error library, then thrown as ERuntimeError, both
// with the step's name and the source unit of the algorithms.

#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace MaterialReport {

inline QString tr(const char* text) {
  return QCoreApplication::translate("Core::MaterialCharacterization", text);
}

[[noreturn]] inline void fail(const QString& message, const char* function, int line) {
  static const char kSource[] = "core/material_characterization/material_characterization_algo";
  reportErrorQString(message, function, kSource, line);
  throw ERuntimeError(message, function, kSource, line);
}

}  // namespace MaterialReport
}  // namespace Core
