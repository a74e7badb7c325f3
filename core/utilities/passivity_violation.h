#pragma once
// Where a pole/residue model of a P-port scattering matrix is not passive.
//
// Model layout: N poles shared by all elements (complex poles as adjacent
// conjugate pairs); residue of element (i, j) for pole k at (i·P + j)·N + k,
// which read as a P × (P·N) row-major matrix is the output matrix C of the
// expanded state-space form with P·N states; D is the P × P real constant
// term. Frequencies are angular, in rad/s; 1e16 as a band end stands for
// infinity.

#include <QPair>
#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {

using FrequencyBand = QPair<double, double>;
using FrequencyBandList = QVector<FrequencyBand>;

// result (P × P) = C·diag(1/(s − a_h))·B + D, where poles holds the n·P
// diagonal entries a_h of the state matrix, B is (n·P) × P, C is P × (n·P) and
// D is real P × P. result is resized.
void calcModelResponse(ComplexVector& result, std::complex<double> s, const ComplexVector& poles,
                       const ComplexVector& B, const ComplexVector& C, const QVector<double>& D,
                       int n, int P);

// Marker table of the N poles (0 real, 1 first of a pair, 2 second). A
// complex last pole that would start a pair gets 1 without partner and the
// warning "Last pole is complex without pair". markers is resized to N.
void classifyPoles(int N, const ComplexVector& poles, QVector<int>& markers);

// Bands where the largest singular value of S(jω) exceeds 1, found from the
// real negative eigenvalues of the half-size Hamiltonian test matrix and
// checked at one point between consecutive crossings. Returns their number.
int findViolationBands(int P, int N, const ComplexVector& poles, const ComplexVector& C,
                       const QVector<double>& D, FrequencyBandList& bands);

// Samples each of the first count bands at 21 points; extrema receives the
// worst ω of every band whose worst value exceeds 1, maxValue and maxOmega the
// worst value over all bands and where it occurs (0 and 0 without bands).
bool findViolationExtrema(int P, int N, int count, const FrequencyBandList& bands,
                          const ComplexVector& poles, const ComplexVector& C,
                          const QVector<double>& D, QVector<double>& extrema, double& maxValue,
                          double& maxOmega);

}  // namespace Utilities
}  // namespace Core
