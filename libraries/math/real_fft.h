#pragma once
// Real one-dimensional FFTs with plans cached per length; safe to call from
// several threads at once.

#include <complex>
#include <cstdint>

// Forward transform of n real samples into n/2+1 values, unscaled. False when
// the length cannot be planned or memory runs out.
bool realFftForward(const double* in, std::complex<double>* out, std::uint64_t n);

// Backward transform of n/2+1 values into n real samples, scaled by 1/n.
bool realFftBackward(const std::complex<double>* in, double* out, std::uint64_t n);
