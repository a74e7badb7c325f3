#pragma once
// One passivity enforcement step of a symmetric pole/residue model by
// perturbation of its residues (and of D when D itself is not passive).
// Model layout as in passivity_violation.h. Perturbation variables are, for
// every pole m and eigen index i, the change of eigenvalue i of the pole's
// real residue matrix (position m·P + i), followed, when D is perturbed, by
// the changes of D's eigenvalues (position N·P + i).

#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {

// V and W (both P × (N·P), block m in columns m·P .. m·P + P − 1): the
// eigenvectors (columns) of Re C_m (Im C_m for the second pole of a pair) and
// their inverse; orthonormal with W = Vᵀ for symmetric residue matrices.
void decomposeResidues(int N, int P, const QVector<int>& markers, const ComplexVector& C,
                       QVector<double>& V, QVector<double>& W);

// e (blocks values): 1/sqrt(Σ_k |φ_m(s_k)|²) per pole and 1/sqrt(Ns) for D;
// scale (P·blocks values): e of each variable's block. blocks = N + Dflag.
void calcPerturbationScaling(int N, int Ns, int P, int blocks, int Dflag,
                             const QVector<int>& markers, const ComplexVector& poles,
                             const ComplexVector& s, QVector<double>& e, QVector<double>& scale);

// The normal matrix H (P·(N + Dflag) square, scaled variables) of the change
// of the upper-triangle model response over the samples s, plus lightly
// weighted samples at the out-of-band pole frequencies.
void buildPerturbationSystem(double weight, int N, int P, int Ns, int Dflag,
                             const QVector<double>& V, const QVector<double>& VD,
                             const QVector<double>& WD, const ComplexVector& s,
                             const ComplexVector& poles, const QVector<double>& e,
                             const QVector<int>& markers, QVector<double>& H);

// First-order constraint rows (G, P·blocks values each, unscaled) and right-
// hand sides c that bring every singular value above 1 at the violation
// frequencies omegas (values jω), and of D when Dflag, to 0.999999. Rows are
// appended.
void buildPassivityConstraints(int N, int P, int blocks, int count, int Dflag,
                               const QVector<int>& markers, const QVector<double>& VD,
                               const QVector<double>& WD, const QVector<double>& V,
                               const ComplexVector& omegas, const ComplexVector& poles,
                               const ComplexVector& C, const QVector<double>& D, QVector<double>& c,
                               QVector<double>& G);

// y minimising yᵀ·H·y subject to G·y = c (n variables, m rows): H is factored
// once for all rows.
void solveConstrainedLeastSquares(int n, int m, const QVector<double>& H, const QVector<double>& G,
                                  const QVector<double>& c, QVector<double>& y);

// One enforcement step; Cout and Dout receive the corrected model.
void perturbResidues(double weight, int P, int N, int Ns, const ComplexVector& poles,
                     const ComplexVector& C, const QVector<double>& D, const ComplexVector& s,
                     const ComplexVector& omegas, int count, ComplexVector& Cout,
                     QVector<double>& Dout);

}  // namespace Utilities
}  // namespace Core
