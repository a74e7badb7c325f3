#pragma once
// The correction of one fixture half against the total structure: the half
// is built from a 2x-thru in the time domain, its outer reflection replaced
// by the total structure's reflection gated to the same delay, and its inner
// reflection rebuilt from the step responses of the fixture impedance as the
// 2x-thru and as the total structure show it.

#include "libraries/sparameters/parameter_matrix.h"

#include <memory>

namespace Core {

// The working buffers of smartFixtureCorrectrion. A caller that corrects
// several fixtures in turn keeps one, so that the buffers (some thirty
// sequences of the extended band, ten times the total's) are allocated by the
// first correction only and reused, as long as the grid stays the same size.
// One workspace per thread.
class FixtureCorrectionWorkspace {
 public:
  FixtureCorrectionWorkspace();
  ~FixtureCorrectionWorkspace();
  FixtureCorrectionWorkspace(const FixtureCorrectionWorkspace&) = delete;
  FixtureCorrectionWorkspace& operator=(const FixtureCorrectionWorkspace&) = delete;

  struct Buffers;
  Buffers& buffers() { return *buffers_; }

 private:
  std::unique_ptr<Buffers> buffers_;
};

// `total`'s S11 is the total structure's reflection at the fixture's outer
// port, and its frequency points become the result's; `two_x_thru` is the
// 2x-thru of the fixture. `result` receives the corrected half and
// `result_copy` a copy of it. Refused (reported and thrown as ERuntimeError,
// the results untouched) with fewer than 10 points in `total`, or when the
// 2x-thru gives no usable delay or impedance estimate.
void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference);

// The same on the caller's buffers.
void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference,
                             FixtureCorrectionWorkspace& workspace);

}  // namespace Core
