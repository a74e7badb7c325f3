#include "libraries/sparameters/port_operation_form_p.h"

#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <exception>
#include <string>
#include <vector>

namespace SParametersPortForm {

namespace {

// A T or ABCD form that gives back its S values only to more than this (relative to their
// size) does not hold the network: a singular or nearly singular block between the halves has
// lost what stood beside it. Ordinary conversions give them back to about 1e-15.
constexpr double kExactness = 1e-9;

// Whether `again`, `s` taken to the matrix's type and back to S, gives back `s` at point p.
bool holdsPoint(const PelzoParameterMatrix& s, const PelzoParameterMatrix& again, size_t p) {
  const size_t n = size_t(std::max(s.getNumPorts(), 0));
  const size_t base = n * n * p;
  double size = 1.0;
  double worst = 0.0;
  for (size_t i = 0; i < n * n; ++i) {
    const std::complex<double> a = s.getComplex(base + i);
    const std::complex<double> b = again.getComplex(base + i);
    size = std::max(size, std::abs(a));
    const double difference = std::abs(a - b);
    // A NaN counts as not held.
    if (!(difference <= worst))
      worst = std::isnan(difference) ? INFINITY : difference;
  }
  return worst <= kExactness * size;
}

// `s` converted to `type` and back to S, or false when either conversion fails.
bool roundTrip(const PelzoParameterMatrix& s, ParameterType type, PelzoParameterMatrix& back,
               PelzoParameterMatrix& again) {
  try {
    back = s;
    back.convertParameterType(type);
    again = scatteringForm(back);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The single point p of `s`.
PelzoParameterMatrix pointOf(const PelzoParameterMatrix& s, size_t p) {
  const size_t block = size_t(s.getNumPorts()) * size_t(s.getNumPorts());
  PelzoParameterMatrix one = s;
  one.convertDataFormat(FormatReIm);
  const std::vector<double>& first = one.getFirstValues();
  const std::vector<double>& second = one.getSecondValues();
  std::vector<double> re(first.begin() + long(block * p), first.begin() + long(block * (p + 1)));
  std::vector<double> im(second.begin() + long(block * p), second.begin() + long(block * (p + 1)));
  one.setDataVectors(std::move(re), std::move(im));
  one.setFreq({s.getFreq()[p]}, s.getFreqUnit());
  return one;
}

// The first point of `s` that `type` cannot hold.
size_t firstPointNotHeld(const PelzoParameterMatrix& s, ParameterType type) {
  for (size_t p = 0; p < s.getNumFreqs(); ++p) {
    const PelzoParameterMatrix one = pointOf(s, p);
    PelzoParameterMatrix back;
    PelzoParameterMatrix again;
    if (!roundTrip(one, type, back, again) || !holdsPoint(one, again, 0))
      return p;
  }
  return 0;
}

}  // namespace

bool valuesFollowPorts(ParameterType type) {
  return type == ParameterS || type == ParameterY || type == ParameterZ || type == ParameterTime;
}

bool blocksKeepTheirForm(ParameterType type) {
  return type == ParameterS || type == ParameterTime;
}

PelzoParameterMatrix throughScatteringForm(
    const PelzoParameterMatrix& matrix, const PortOperation& what,
    const std::function<PelzoParameterMatrix(PelzoParameterMatrix)>& operation) {
  const ParameterType type = matrix.getParameterType();
  const std::string name = getParameterTypeName(type).toStdString();
  if (type == ParameterH || type == ParameterG) {
    PELZO_THROW_RUNTIME_ERROR(name + "-parameters " + what.refused +
                              ": they relate the quantities of the first half of the ports to "
                              "those of the second, so their values do not move with the ports, "
                              "and they have no S form here to do it on.");
  }
  const bool two_sided = type == ParameterT || type == ParameterABCD;
  const PelzoParameterMatrix result = operation(scatteringForm(matrix));
  if (two_sided && result.getNumPorts() % 2 != 0) {
    PELZO_THROW_RUNTIME_ERROR("The network has no " + name + "-parameters " + what.result +
                              ": they relate the first half of the ports to the second, and it "
                              "has " +
                              std::to_string(result.getNumPorts()) +
                              " ports. Convert it to S-parameters first.");
  }
  PelzoParameterMatrix back;
  PelzoParameterMatrix again;
  bool held = roundTrip(result, type, back, again);
  for (size_t p = 0; held && p < result.getNumFreqs(); ++p) held = holdsPoint(result, again, p);
  if (held)
    return back;
  const size_t point = firstPointNotHeld(result, type);
  const double ghz = result.getNumFreqs() > 0 ? result.getFreq(point, 3) : 0.0;
  const std::string cause =
      two_sided ? name + "-parameters relate the first half of the ports to the second" +
                      (what.halves != nullptr ? std::string(" (") + what.halves + ")" : "") +
                      ", and there its transmission between these halves is singular or nearly "
                      "so"
                : std::string("there its S-parameters have no ") + name +
                      " form, or too nearly none to hold it (as " +
                      (type == ParameterZ ? "a thru" : "a short") + " has none)";
  PELZO_THROW_RUNTIME_ERROR("The network has no " + name + "-parameters " + what.result + " at " +
                            numberToRoundTripString(ghz).toStdString() + " GHz: " + cause +
                            ". Convert it to S-parameters first.");
}

}  // namespace SParametersPortForm
