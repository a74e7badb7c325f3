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

#include <omp.h>

#include <QCoreApplication>
#include <QString>

namespace Core {
namespace Utilities {
namespace Detail {

// The source that reports of the numeric utilities name, whatever file of
// the folder raised them.
constexpr char kUtilitiesSource[] = "core/utilities";

// "<label>: Function parameter #<n> has an illegal value." for the status of
// a LAPACKE_*_work call. LAPACKE counts its leading layout argument, so its
// parameter numbers are one above LAPACK's; the text uses LAPACK's numbering.
inline QString illegalParameterText(const char* label, int lapackeInfo) {
  const int info = lapackeInfo < 0 ? lapackeInfo + 1 : lapackeInfo;
  return QCoreApplication::translate("Core::Utilities",
                                     "%1: Function parameter #%2 has an illegal value.")
      .arg(QCoreApplication::translate("Core::Utilities", label))
      .arg(-info);
}

// Runs the OpenBLAS calls of the calling thread single-threaded while it
// lives. OpenBLAS follows the caller's OpenMP thread count, and threading the
// many small panel operations of mid-sized factorisations costs far more in
// fork/join than it gains (dramatically so on a busy machine). Scopes nest;
// savedThreads() is the count in force before the outermost one, for the
// caller's own parallel loops.
class SerialLapackScope {
 public:
  SerialLapackScope() : saved_(omp_get_max_threads()) {
    if (outerThreads() == 0)
      outerThreads() = saved_;
    else
      nested_ = true;
    omp_set_num_threads(1);
  }
  ~SerialLapackScope() {
    omp_set_num_threads(saved_);
    if (!nested_)
      outerThreads() = 0;
  }
  SerialLapackScope(const SerialLapackScope&) = delete;
  SerialLapackScope& operator=(const SerialLapackScope&) = delete;
  int savedThreads() const { return outerThreads(); }

 private:
  static int& outerThreads() {
    static thread_local int threads = 0;
    return threads;
  }
  int saved_;
  bool nested_ = false;
};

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
