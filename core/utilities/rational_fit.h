#pragma once
// Rational (pole/residue) fit of sampled G-port responses with optional
// passivity enforcement by residue perturbation, evaluated at the sample
// frequencies and at an optional second set of frequencies.

#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {

// f: Ns·Nc samples, frequency-major (element e at point l: f[l·Nc + e]);
// freq and extraFreq in hertz. The model H_e(s) = D_e + Σ_k C_{e,k}/(s − p_k)
// is fitted on the upper triangle of the G × G matrix (G = floor(sqrt(Nc)))
// and kept symmetric. fitted (Nc·Ns), fittedFreq (Ns) and extra (Nc·Nx) use
// the layout of f; outputs shorter than that are enlarged. poles (N),
// residues (Nc·N, element-major) and D (Nc) are written only when
// outputModel. With enforce and maxIterations > 0 the model is made passive
// by at most maxIterations perturbation steps, each reported as a message.
void enforceResiduePassivity(int Ns, const ComplexVector& f, int Nc, const QVector<double>& freq,
                             int N, ComplexVector& fitted, QVector<double>& fittedFreq,
                             ComplexVector& extra, const QVector<double>& extraFreq, int Nx,
                             double& rmsError, bool enforce, int maxIterations,
                             ComplexVector& poles, ComplexVector& residues, QVector<double>& D,
                             bool outputModel, bool fitConstantTerm);

}  // namespace Utilities
}  // namespace Core
