/*
 * Converts an S matrix into a chosen stored form, writes that as Touchstone text, and measures how
 * far two S matrices lie apart. The conversions work on a copy, so the caller's matrix keeps its
 * type and reference.
 */
#include "testing/network_stored_forms.h"

#include "libraries/sparameters/touchstone_writer.h"

#include <algorithm>
#include <complex>

namespace orim_test {

const char* storedFormName(StoredForm form) {
  switch (form) {
    case StoredForm::S:
      return "S";
    case StoredForm::Z:
      return "Z";
    case StoredForm::Y:
      return "Y";
    case StoredForm::T:
      return "T";
    case StoredForm::ABCD:
      return "ABCD";
    case StoredForm::S75:
      return "S at 75 ohm";
  }
  return "";
}

PelzoParameterMatrix renormalized(const PelzoParameterMatrix& s, double ohms) {
  PelzoParameterMatrix m = s;
  // The reference is changed while the matrix is in Z form, which does not depend on it, and S is
  // then computed anew. A one-port with S = 0 at 50 ohm is Z = 50, and at 75 ohm becomes (50 - 75)
  // / (50 + 75) = -0.2.
  m.convertParameterType(ParameterZ);
  m.setRefImpedance(ImpedanceValue(ohms, Ohm));
  m.convertParameterType(ParameterS);
  return m;
}

PelzoParameterMatrix storedAs(const PelzoParameterMatrix& s, StoredForm form) {
  PelzoParameterMatrix m = s;
  switch (form) {
    case StoredForm::S:
      break;
    case StoredForm::Z:
      m.convertParameterType(ParameterZ);
      break;
    case StoredForm::Y:
      m.convertParameterType(ParameterY);
      break;
    case StoredForm::T:
      m.convertParameterType(ParameterT);
      break;
    case StoredForm::ABCD:
      m.convertParameterType(ParameterABCD);
      break;
    case StoredForm::S75:
      // Starts again from s, as renormalized() makes its own copy and returns S.
      m = renormalized(s, 75.0);
      break;
  }
  return m;
}

QByteArray storedTouchstone(const PelzoParameterMatrix& s, StoredForm form) {
  return writeTouchstone(storedAs(s, form));
}

double largestSDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  double worst = 0.0;
  // The bounds come from a alone, so b must have at least as many points and ports. Without points
  // the result is 0.
  for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p)
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

}  // namespace orim_test
