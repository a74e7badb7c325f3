#include "libraries/sparameters/passivity.h"

#include "libraries/math/dense_kernels.h"
#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/single_ended_reim_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const char kSvdFailed[] = "Cannot calculate singular value decomposition.";
const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool allFinite(size_t count, const pelzo_complex* values) {
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i].real()) || !std::isfinite(values[i].imag()))
      return false;
  return true;
}

// Buffers of one singular-value decomposition without vectors, reused over
// the points of a matrix.
struct SingularValueWork {
  explicit SingularValueWork(int n) : n(n), nn(size_t(n) * n), svd(n), s(n) {}
  int n;
  size_t nn;
  DenseKernels::SingularValues svd;
  std::vector<double> s;
};

// Largest singular value (untruncated) into *sigma; returns the ZGESVD status.
// Non-finite values give NaN and status 0: they are data, not a failure.
int largestSingularValue(const pelzo_complex* values, SingularValueWork& w, double* sigma) {
  if (w.n <= 0) {
    *sigma = 0.0;
    return 0;
  }
  if (!allFinite(w.nn, values)) {
    *sigma = kNaN;
    return 0;
  }
  // The row-major data read column-major is the transpose, which has the
  // same singular values.
  const int info = w.svd.values(values, w.s.data());
  *sigma = info == 0 ? w.s[0] : kNaN;
  return info;
}

double truncateToNano(double value) {
  return std::trunc(value * 1e9) / 1e9;
}

// The n x n values of point p of a single-ended real/imaginary matrix.
void pointValues(const PelzoParameterMatrix& m, pelzo_uint64 p, pelzo_complex* out) {
  const size_t nn = size_t(m.getNumPorts()) * size_t(m.getNumPorts());
  const std::vector<double>& re = m.getFirstValues();
  const std::vector<double>& im = m.getSecondValues();
  const size_t offset = nn * p;
  PELZO_HARD_ASSERT(offset + nn <= re.size() && offset + nn <= im.size());
  for (size_t i = 0; i < nn; ++i) out[i] = pelzo_complex(re[offset + i], im[offset + i]);
}

}  // namespace

double SPMath::norm2(int n, const pelzo_complex* values) {
  SingularValueWork work(n);
  double sigma = 0.0;
  if (largestSingularValue(values, work, &sigma) != 0) {
    pelzoComputationFailure(kSvdFailed, "SPMath::norm2", kPelzoAlgoSource, __LINE__);
    return kNaN;
  }
  return truncateToNano(sigma);
}

void pelzoPassivityCheck(const PelzoParameterMatrix* matrix, double threshold, pelzo_int32* passive,
                         double* sigma_max, pelzo_int32* num_intervals, pelzo_int32* error_code) {
  const char* function = "pelzoPassivityCheck";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure("Error performing passivity check: No matrix given.", function,
                         kPelzoAlgoSource, __LINE__);
    return;
  }
  try {
    PELZO_HARD_ASSERT(passive != nullptr && sigma_max != nullptr && num_intervals != nullptr);
    PelzoParameterMatrix storage;
    const PelzoParameterMatrix& m = singleEndedReIm(*matrix, storage);
    const int n = std::max(m.getNumPorts(), 0);
    const pelzo_uint64 points = m.getNumFreqs();
    // Points are independent: one decomposition per point on all threads
    // (LAPACK runs single-threaded inside the region, so nothing nests). The
    // values go to a buffer of our own, so that after a failure sigma_max
    // holds the points before it only, as a point-by-point walk leaves it.
    struct Scratch {
      explicit Scratch(int n) : work(n), values(size_t(n) * n) {}
      SingularValueWork work;
      std::vector<pelzo_complex> values;
    };
    // Points past the stored values fail their size check below, after the
    // points before them, as they would one by one.
    const size_t nn = size_t(n) * n;
    const pelzo_uint64 stored =
        nn == 0 ? points : std::min(m.getFirstValues().size(), m.getSecondValues().size()) / nn;
    const pelzo_uint64 reachable = std::min(points, stored);
    std::vector<double> sigmas(reachable);
    const long long failed = SParametersParallel::firstFailure(
        static_cast<long long>(reachable), reachable * nn >= 4096, 16, [n]() { return Scratch(n); },
        [&](long long p, Scratch& s) {
          pointValues(m, pelzo_uint64(p), s.values.data());
          double sigma = 0.0;
          if (largestSingularValue(s.values.data(), s.work, &sigma) != 0)
            return false;
          sigmas[size_t(p)] = truncateToNano(sigma);
          return true;
        });
    std::copy(sigmas.begin(), failed < 0 ? sigmas.end() : sigmas.begin() + failed, sigma_max);
    if (failed >= 0) {
      pelzoComputationFailure(kSvdFailed, "SPMath::norm2", kPelzoAlgoSource, __LINE__);
      if (error_code != nullptr)
        *error_code = 1;
      return;
    }
    if (reachable < points) {
      std::vector<pelzo_complex> values(nn);
      pointValues(m, reachable, values.data());
    }
    *passive = 1;
    *num_intervals = 0;
    bool open = false;
    for (pelzo_uint64 p = 0; p < points; ++p) {
      if (isPassivityViolation(sigma_max[p], threshold)) {
        *passive = 0;
        open = true;
      } else if (open) {
        ++*num_intervals;
        open = false;
      }
    }
    if (open)
      ++*num_intervals;
    if (error_code != nullptr)
      *error_code = 0;
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, )
}

void collectViolationIntervals(double threshold, pelzo_uint64 num_points, const double* sigma_max,
                               const double* frequencies, double* starts, double* stops,
                               pelzo_int32* error_code) {
  const auto missing = [error_code]() {
    if (error_code != nullptr)
      *error_code = -1;
  };
  if (num_points > 0 && (sigma_max == nullptr || frequencies == nullptr))
    return missing();
  pelzo_uint64 count = 0;
  bool open = false;
  for (pelzo_uint64 p = 0; p < num_points; ++p) {
    if (isPassivityViolation(sigma_max[p], threshold)) {
      if (!open) {
        if (starts == nullptr || stops == nullptr)
          return missing();
        starts[count] = frequencies[p];
      }
      open = true;
    } else if (open) {
      stops[count++] = frequencies[p];
      open = false;
    }
  }
  if (open)
    stops[count] = frequencies[num_points - 1];
  if (error_code != nullptr)
    *error_code = 0;
}

int svdClipSingularValues(int n, pelzo_complex* values, bool* clipped) {
  if (clipped != nullptr)
    *clipped = false;
  if (n <= 0)
    return 0;
  const size_t nn = size_t(n) * n;
  if (!allFinite(nn, values))
    return -1;
  // Column-major view of the row-major data: B = A^T = U S V^H. Clipping
  // commutes with the transpose, so U S' V^H read row-major is the clipped A.
  std::vector<pelzo_complex> u(nn), vt(nn);
  std::vector<double> s(n);
  const int info = DenseKernels::SingularValues(n).decompose(values, s.data(), u.data(), vt.data());
  if (info != 0)
    return info;
  bool any = false;
  for (double& sk : s)
    if (sk > 1.0) {
      sk = 1.0;
      any = true;
    }
  if (clipped != nullptr)
    *clipped = any;
  if (!any)
    return 0;
  // U * diag(s): column k of U (contiguous in column-major) scaled by s_k.
  for (int k = 0; k < n; ++k)
    for (int r = 0; r < n; ++r) u[size_t(k) * n + r] *= s[k];
  // Column-major U·VT read row-major is VT·U of the arrays read row-major.
  DenseKernels::complexProduct(n, n, n, vt.data(), u.data(), values);
  return 0;
}

void pelzoPassivityEnforceByFrequencySVD(PelzoParameterMatrix* matrix, pelzo_uint64 frequency_index,
                                         pelzo_int32* error_code) {
  const char* function = "pelzoPassivityEnforceByFrequencySVD";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure("Error performing enforcement: No matrix given.", function,
                         kPelzoAlgoSource, __LINE__);
    return;
  }
  try {
    matrix->convertToSingleEnded();
    const int n = std::max(matrix->getNumPorts(), 0);
    const size_t nn = size_t(n) * n;
    std::vector<double> re(nn), im(nn);
    if (!pelzoParameterMatrixGetFrequencyValues(matrix, frequency_index, re.data(), im.data()))
      return;
    std::vector<pelzo_complex> values(nn);
    for (size_t i = 0; i < nn; ++i) values[i] = pelzo_complex(re[i], im[i]);
    bool clipped = false;
    if (svdClipSingularValues(n, values.data(), &clipped) != 0) {
      // Factors of a failed decomposition are not a matrix to write back.
      pelzoComputationFailure(kSvdFailed, function, kPelzoAlgoSource, __LINE__);
      if (error_code != nullptr)
        *error_code = 1;
      return;
    }
    if (clipped) {
      matrix->convertDataFormat(FormatReIm);
      for (size_t i = 0; i < nn; ++i) {
        re[i] = values[i].real();
        im[i] = values[i].imag();
      }
      pelzoParameterMatrixSetFrequencyValues(matrix, frequency_index, re.data(), im.data());
    }
    if (error_code != nullptr)
      *error_code = 0;
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, )
}
