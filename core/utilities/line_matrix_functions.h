#pragma once
// Complex-matrix toolkit of transmission lines and the 2n-port S-parameters
// of a uniform n-conductor line section from its per-unit-length matrices.
//
// A matrix is a vector of n rows of n complex values. The element-wise
// routines and the product write into an output that already has n rows of
// n values and may be one of the inputs.

#include <QVector>

#include <complex>

namespace Core {
namespace Utilities {

using ComplexRow = QVector<std::complex<double>>;
using ComplexMatrix = QVector<ComplexRow>;

// out = M^-1 by LU (ZGETRF + ZGETRI); returns the status of the inversion,
// 0 on success. Nothing is reported.
int complexMatrixInverse(const ComplexMatrix& M, int n, ComplexMatrix& out);
void complexMatrixMultiply(const ComplexMatrix& P, const ComplexMatrix& Q, int n,
                           ComplexMatrix& out);
void complexMatrixAdd(const ComplexMatrix& P, const ComplexMatrix& Q, int n, ComplexMatrix& out);
void complexMatrixScale(const ComplexMatrix& P, double x, int n, ComplexMatrix& out);
void complexMatrixSubtract(const ComplexMatrix& P, const ComplexMatrix& Q, int n,
                           ComplexMatrix& out);
// The matrix 1-norm: the largest column sum of magnitudes.
double complexMatrixNormEstimate(const ComplexMatrix& M, int n);

// coshOut = cosh(l*sqrt(A)) and sinhcOut = sinh(l*sqrt(A)) / (l*sqrt(A)),
// as power series of X = l^2 * A scaled by 4^-s down to a norm of about 0.01
// and brought back by s double-angle steps. Both outputs are sized here.
void calcCoshSinhcMatrices(ComplexMatrix& coshOut, ComplexMatrix& sinhcOut, const ComplexMatrix& A,
                           int n, double l);

// S-parameters (2n x 2n, sized here) at frequency f (hertz) of a line of
// length l: LR packs L + j*R, CG packs C + j*G per unit length, Z0 is the
// reference impedance of every port. Ports 1..n are the near ends, n+1..2n
// the far ends. The section is taken as reciprocal, as every line of
// symmetric per-unit-length matrices is: S12 is the transpose of S21. Z or Y
// may be singular (a dielectric without loss at 0 Hz gives Y = 0); a singular
// chain-matrix sum gives undefined values, and nothing is checked.
void calcRlgcSParams(ComplexMatrix& out, double f, int n, const ComplexMatrix& LR,
                     const ComplexMatrix& CG, double l, double Z0);

}  // namespace Utilities
}  // namespace Core
