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
#include <cblas.h>
#include <lapacke.h>

#include "libraries/math/dense_kernels.h"

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace Utilities {
namespace Detail {

// The source that reports of the numeric utilities name, whatever file of
// the folder raised them.
constexpr char kUtilitiesSource[] = "core/utilities";

// "<label>: Function parameter #<n> has an illegal value." for the status of
// a LAPACKE_*_work call, in LAPACK's numbering of the parameters.
inline QString illegalParameterText(const char* label, int lapackeInfo) {
  const int info = DenseKernels::lapackParameterNumber(lapackeInfo);
  return QCoreApplication::translate("Core::Utilities",
                                     "%1: Function parameter #%2 has an illegal value.")
      .arg(QCoreApplication::translate("Core::Utilities", label))
      .arg(-info);
}

// The thread rule of the dense kernels (libraries/math/dense_kernels.h).
using SerialLapackScope = DenseKernels::SerialBlasScope;

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core

// The assertion and throw macros of libraries/support/errors.h with the
// source of the numeric utilities instead of the compiler's file path.
#define UTILITIES_HARD_ASSERT(cond)                                                               \
  do {                                                                                            \
    if (!(cond))                                                                                  \
      ::hardAssertFailed(#cond, __PRETTY_FUNCTION__, ::Core::Utilities::Detail::kUtilitiesSource, \
                         __LINE__);                                                               \
  } while (false)
#define UTILITIES_THROW_LOGIC_ERROR(message)                                                     \
  ::throwLogicError((message), __PRETTY_FUNCTION__, ::Core::Utilities::Detail::kUtilitiesSource, \
                    __LINE__)
#define UTILITIES_THROW_RUNTIME_ERROR(message)                                                     \
  ::throwRuntimeError((message), __PRETTY_FUNCTION__, ::Core::Utilities::Detail::kUtilitiesSource, \
                      __LINE__)
