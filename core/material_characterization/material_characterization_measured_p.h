#pragma once
// The measured networks as the methods read them. Every line model a measurement is compared
// with, and every formula of the loss and the phase, is written for S-parameters at 50 ohm; a
// file stored as Z, Y, T or ABCD, or as S at another reference, describes the same line and is
// renormalised exactly before any of its values is read. The entries convert each measured
// matrix once; the steps behind them read S at 50 ohm.

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_report_p.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QString>

namespace Core {
namespace MaterialMeasured {

// `matrix` itself when it already holds S at 50 ohm, so that its values stay as they are to the
// last bit and nothing is copied; otherwise `holder`, filled with its S form at 50 ohm. A matrix
// that has no such form is refused in words naming `what` and how it is stored, with the cause.
inline const PelzoParameterMatrix& asScatteringAt50(const PelzoParameterMatrix& matrix,
                                                    PelzoParameterMatrix& holder,
                                                    const QString& what, const char* function,
                                                    const char* source) {
  if (isScatteringAtReference(matrix, kMaterialModelReferenceOhms))
    return matrix;
  try {
    holder = scatteringAtReference(matrix, kMaterialModelReferenceOhms);
  } catch (const ERuntimeError& error) {
    MaterialReport::failIn(MaterialReport::tr("The %1 (%2) cannot be read as S-parameters at 50 "
                                              "ohm: %3")
                               .arg(what, storedFormText(matrix), QString::fromUtf8(error.what())),
                           function, source, __LINE__);
  }
  return holder;
}

}  // namespace MaterialMeasured
}  // namespace Core
