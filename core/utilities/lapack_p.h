#pragma once
// LAPACKE and CBLAS with std::complex<double> as the complex type, shared by
// the numeric utilities. Private to core/utilities.

#include <complex>

#ifndef lapack_complex_float
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif
#include <lapacke.h>
#include <cblas.h>

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace Utilities {
namespace Detail {

// "<label>: Function parameter #<n> has an illegal value." for the status of
// a LAPACKE_*_work call. LAPACKE counts its leading layout argument, so its
// parameter numbers are one above LAPACK's; the text uses LAPACK's numbering.
inline QString illegalParameterText(const char* label, int lapackeInfo) {
  const int info = lapackeInfo < 0 ? lapackeInfo + 1 : lapackeInfo;
  return QCoreApplication::translate("Core::Utilities", "%1: Function parameter #%2 has an illegal value.")
      .arg(QCoreApplication::translate("Core::Utilities", label))
      .arg(-info);
}

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
