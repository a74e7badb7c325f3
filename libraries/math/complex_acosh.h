#pragma once
// The complex inverse hyperbolic cosine with a non-negative real part, the branch the line
// constant extractions need: from cosh(gamma l) of a passive line it gives gamma l with
// attenuation >= 0.

#include <complex>

// w = sqrt(z^2 - 1) (principal root; scaled for |z| near the overflow limit), negated when
// Re z * Re w < 0; then log(z + w), negated as a whole when its real part is negative. Never
// fails: non-finite input gives non-finite output.
std::complex<double> complexAcosh(const std::complex<double>& z);
