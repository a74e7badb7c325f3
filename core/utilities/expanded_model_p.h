#pragma once
// The expanded complex state-space form of a pole/residue model, evaluated
// at single frequencies. Private to core/utilities.

#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {
namespace Detail {

class ExpandedModel {
 public:
  ExpandedModel(int P, int N, const ComplexVector& poles, const ComplexVector& C,
                const QVector<double>& D);

  // Fills S (P × P) with the response at s.
  void response(std::complex<double> s, ComplexVector& S) const;
  // The largest singular value of S(jω); work is scratch space.
  double largestSingularValueAt(double omega, ComplexVector& work) const;

 private:
  int P_;
  int N_;
  ComplexVector poles_;  // P·N diagonal entries of the state matrix
  ComplexVector B_;      // (P·N) × P input matrix
  ComplexVector C_;
  QVector<double> D_;
};

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
