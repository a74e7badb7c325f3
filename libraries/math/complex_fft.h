#pragma once
// Complex-to-complex FFT of any length with cached plans, for correlations and
// convolutions of complex responses.

#include <complex>
#include <cstdint>

// out[k] = sum_i in[i] * exp(sign * 2 pi j * i * k / n), unscaled; sign is -1
// (forward) or +1 (backward). in and out may be the same array. False when
// the length cannot be planned or memory runs out. Safe to call from
// several threads at once.
bool complexFft(std::uint64_t n, const std::complex<double>* in, std::complex<double>* out,
                int sign);

// The smallest length >= n whose only prime factors are 2, 3 and 5 (FFTW is
// fast on them).
std::uint64_t fastFftLength(std::uint64_t n);

// X_k = sum_{j<n} in[j] * exp(-2 pi j * alpha * j * k) for k < m, for any real
// alpha (Bluestein's chirp transform: two FFTs of a fast length >= n + m - 1
// instead of n*m terms). out needs m values and must not alias in. False
// when the transform fails.
bool chirpTransform(std::uint64_t n, const std::complex<double>* in, std::uint64_t m, double alpha,
                    std::complex<double>* out);
