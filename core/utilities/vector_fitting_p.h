#pragma once
// One pass of relaxed vector fitting. Private to core/utilities.

#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {

// Fits the Nc responses f (row per element: f[n·Ns + k] at s[k]) with N
// common poles, starting from poles. The relocated poles go to newPoles
// (which may be the same vector as poles), real poles first, each group by
// ascending magnitude; residues get Nc·N values (row per element) and
// constantTerms Nc values (zeros unless fitConstantTerm). A first sample at
// s = 0 may change the first two starting poles in the caller's vector.
void vectfit3(const ComplexVector& f, const ComplexVector& s, ComplexVector& poles,
              ComplexVector& newPoles, ComplexVector& residues, QVector<double>& constantTerms,
              int N, int Ns, int Nc, bool fitConstantTerm);

// Residues of the Nc responses f (layout as above) for fixed poles and no
// constant term, by least squares: residues gets Nc·N values.
void fitResidues(const ComplexVector& f, const ComplexVector& s, const ComplexVector& poles, int N,
                 int Ns, int Nc, ComplexVector& residues);

}  // namespace Utilities
}  // namespace Core
