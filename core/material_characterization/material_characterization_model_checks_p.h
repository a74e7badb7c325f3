#pragma once
// The check both model builders (the built-in cross-section and the EUL FEXT structures) make
// on the settings a model is built from, before any geometry or deck is made of them.

#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>

namespace Core {
namespace MaterialModelChecks {

// A quantity of a model that must be a positive finite number, refused in words otherwise
// ("The <what> must be a finite number.", "The <what> must be greater than zero.").
inline void requirePositive(double value, const QString& what) {
  if (std::isinf(value))
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate("Core::MaterialModels", "The %1 must be a finite number.")
            .arg(what));
  if (!(value > 0.0))
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate("Core::MaterialModels", "The %1 must be greater than zero.")
            .arg(what));
}

}  // namespace MaterialModelChecks
}  // namespace Core
