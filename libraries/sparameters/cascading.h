#pragma once
// Chaining and un-chaining of two-sided S-parameter networks.
//
// A 2n-port has its ports 1..n on the left side and n+1..2n on the right;
// cascading A then B connects port n+k of A to port k of B. All inputs are
// taken as S-parameters with a common reference impedance and handled
// single-ended. Results are new matrices owned by the caller
// (deleteParameterMatrix): a single-ended copy of the first argument (the
// total for de-embedding) with new real/imaginary values.
//
// Plain functions in the frame of pelzo_sparameters_algo.h. Matrices with an
// odd port count, or whose port or point counts differ, are refused. A
// singular step at any frequency point (for example a fixture that does not
// transmit) is an error ("Cannot calculate inverse complex matrix."), never a
// result with non-finite values.

#include "libraries/sparameters/parameter_matrix.h"

#include <memory>

// A cascaded with B.
PelzoParameterMatrix* pelzoCascadeTwoParameterMatrices(const PelzoParameterMatrix* first,
                                                       const PelzoParameterMatrix* second);

// The list cascaded left to right; a copy for one matrix; null without a
// report for a count below 1.
PelzoParameterMatrix* pelzoCascadeParameterMatrixSequence(
    const PelzoParameterMatrix* const* matrices, pelzo_int32 count);

// D with total = fixture cascaded with D (the fixture on the device's left).
PelzoParameterMatrix* pelzoRightDeembedding(const PelzoParameterMatrix* total,
                                            const PelzoParameterMatrix* fixture);

// D with total = D cascaded with fixture (the fixture on the device's right).
PelzoParameterMatrix* pelzoLeftDeembedding(const PelzoParameterMatrix* total,
                                           const PelzoParameterMatrix* fixture);

// D with total = left, D, right cascaded.
PelzoParameterMatrix* pelzoCenterDeembedding(const PelzoParameterMatrix* total,
                                             const PelzoParameterMatrix* left,
                                             const PelzoParameterMatrix* right);

// D with total = fixtures[0..position-1], D, fixtures[position..count-1]
// cascaded (0 <= position <= count).
PelzoParameterMatrix* pelzoSequentialDeembedding(const PelzoParameterMatrix* total,
                                                 const PelzoParameterMatrix* const* fixtures,
                                                 pelzo_int32 count, pelzo_int32 position);

// The left and right de-embedding of one point, for callers that de-embed
// many variants of the same networks point by point (the error cases of a
// de-embedding with error bounds) and would otherwise copy whole matrices
// per variant. A point is given in the storage layout of a single-ended
// real/imaginary matrix: element (r, c) of a 2n-port at c + 2n r, real and
// imaginary parts apart. The values are those of pelzoLeftDeembedding and
// pelzoRightDeembedding at that point, to the last bit; the buffers are sized
// once, so a step allocates nothing. One object per thread.
class PelzoPointDeembedding {
 public:
  explicit PelzoPointDeembedding(pelzo_int32 ports);
  ~PelzoPointDeembedding();
  PelzoPointDeembedding(const PelzoPointDeembedding&) = delete;
  PelzoPointDeembedding& operator=(const PelzoPointDeembedding&) = delete;

  // D with total = fixture cascaded with D; false where the step is singular
  // (the device values are then undefined). The device may not alias the
  // inputs.
  bool right(const double* total_re, const double* total_im, const double* fixture_re,
             const double* fixture_im, double* device_re, double* device_im);

  // D with total = D cascaded with fixture, as above.
  bool left(const double* total_re, const double* total_im, const double* fixture_re,
            const double* fixture_im, double* device_re, double* device_im);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
