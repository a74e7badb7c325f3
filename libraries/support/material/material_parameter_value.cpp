/*
 * Evaluates a relative permittivity or permeability and its loss tangent at a frequency, under one
 * of four models. getValues picks the model by kind, computing constants and Debye poles itself
 * and passing tables and the wideband model to their own methods; a false return leaves the
 * outputs untouched. Clamping and equality branch on the same kind, and frequencies are compared
 * after conversion to a common unit. The kind names are mapped to codes and back at the end.
 */
#include "libraries/support/material/material_parameter_value.h"

#include "libraries/support/errors.h"

#include <QString>

#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

double frequencyValueIn(const FrequencyValue& value, qint32 unit) {
  return value.valueIn(static_cast<FrequencyUnit>(unit));
}

double frequencyValueInHz(const FrequencyValue& value) {
  return frequencyValueIn(value, FrequencyHz);
}

bool frequencyValuesEqual(const FrequencyValue& a, const FrequencyValue& b) {
  // The lower code is the finer unit. Converting towards it multiplies by powers of 1000 instead
  // of dividing, which keeps whole numbers exact.
  const qint32 finer = std::min(a.unit, b.unit);
  return frequencyValueIn(a, finer) == frequencyValueIn(b, finer);
}

bool PelzoMaterialParameterValue::getValues(double frequency_hz, double /*conductivity*/,
                                            double& out_value, double& out_loss) const {
  const double omega = 2.0 * kPi * frequency_hz;
  switch (kind) {
    case Constant:
      out_value = value;
      out_loss = tanDelta;
      return true;
    case Debye: {
      double real = infValue;
      double imaginary = 0.0;
      for (const PelzoMaterialDebyeEntry& pole : debyeEntries) {
        // Each pole's step is measured from infValue, not from the pole before it. With infValue
        // 2, one pole of static value 4 and wt = 1, real is 2 + 1 = 3, imaginary is 1 and the loss
        // 1/3. Without poles the result is infValue with loss 0.
        const double delta = pole.staticValue - infValue;
        const double wt = omega * pole.relaxationTime;
        const double denominator = 1.0 + wt * wt;
        real += delta / denominator;
        imaginary += delta * wt / denominator;
      }
      out_value = real;
      out_loss = imaginary / real;
      return true;
    }
    case Tabulated:
      return getValuesByTabulated(frequency_hz, out_value, out_loss);
    case Djordjevich:
      return getValuesByWideband(frequency_hz, out_value, out_loss);
    default:
      PELZO_HARD_ASSERT(0);
      return false;
  }
}

bool PelzoMaterialParameterValue::getValuesByTabulated(double frequency_hz, double& out_value,
                                                       double& out_loss) const {
  if (interpolation == 1)
    PELZO_HARD_ASSERT(0);
  // Only linear interpolation yields a value; other codes and an empty table return false.
  if (interpolation != 0 || tabulatedEntries.empty())
    return false;
  const size_t n = tabulatedEntries.size();
  if (n == 1) {
    // One point holds at every frequency: there is nothing to interpolate between.
    const PelzoMaterialTabulatedEntry& only = tabulatedEntries.front();
    if (only.realPart == 0.0)
      return false;
    out_value = only.realPart;
    out_loss = only.imaginaryPart / only.realPart;
    return true;
  }
  const qint32 unit = tabulatedEntries.front().frequency.unit;
  // The first entry's unit serves for the whole search, so entries written in different units
  // still compare correctly.
  const double f = frequencyValueIn(FrequencyValue{frequency_hz, FrequencyHz}, unit);
  auto at = [&](size_t i) { return frequencyValueIn(tabulatedEntries[i].frequency, unit); };
  double f_lo = 0.0;
  double f_hi = 0.0;
  size_t lo = 0;
  size_t hi = 0;
  // The scan runs on, so the last of several brackets (repeated frequencies) wins.
  for (size_t i = 0; i + 1 < n; ++i) {
    // Expects ascending frequencies. On an inner point both neighbouring brackets match; the later
    // one wins with weight 0, which gives that point's own value.
    if (at(i) <= f && f <= at(i + 1)) {
      lo = i;
      hi = i + 1;
      f_lo = at(i);
      f_hi = at(i + 1);
    }
  }
  // Outside the table the end value is held: lo and hi name the same entry, so the weight has no
  // effect. With 4.0 at 1 GHz and 3.8 at 2 GHz, 0.5 GHz gives w = -0.5 but still 4.0. The two
  // frequencies are set only to get past the zero-width check.
  if (f < at(0)) {
    f_lo = at(0);
    f_hi = at(1);
    lo = hi = 0;
  } else if (f > at(n - 1)) {
    f_lo = at(n - 2);
    f_hi = at(n - 1);
    lo = hi = n - 1;
  }
  // Guards the division below. It catches a repeated frequency as the chosen bracket and also a
  // NaN frequency, for which no branch matched and both limits are still 0.
  if (f_lo == f_hi)
    return false;
  // Between 1 GHz (4.0) and 2 GHz (3.8), 1.25 GHz gives w = 0.25 and a real part of 3.95.
  const double w = (f - f_lo) / (f_hi - f_lo);
  const PelzoMaterialTabulatedEntry& a = tabulatedEntries[lo];
  const PelzoMaterialTabulatedEntry& b = tabulatedEntries[hi];
  const double real = a.realPart + w * (b.realPart - a.realPart);
  if (real == 0.0)
    return false;
  out_value = real;
  // The imaginary part is interpolated and then divided by the interpolated real part;
  // interpolating the loss tangents themselves would give a different curve.
  out_loss = (a.imaginaryPart + w * (b.imaginaryPart - a.imaginaryPart)) / real;
  return true;
}

bool PelzoMaterialParameterValue::getValuesByWideband(double frequency_hz, double& out_value,
                                                      double& out_loss) const {
  const double omega = 2.0 * kPi * frequency_hz;
  const double omega1 = 2.0 * kPi * frequencyValueInHz(djordjevichLowerFreq);
  const double omega2 = 2.0 * kPi * frequencyValueInHz(djordjevichUpperFreq);
  if (djordjevichType == SingleFrequency) {
    const double omega_r = 2.0 * kPi * frequencyValueInHz(djordjevichFreq);
    // Scaled so that at the reference frequency the imaginary part is Dk * Df. With Dk 4, Df 0.01,
    // an upper limit of 10 GHz and a reference of 1 GHz, k is 0.04 / atan(10), about 0.0272.
    const double k = djordjevichDk * djordjevichDf / std::atan2(omega2, omega_r);
    // The constant term neglects omega1 while the frequency term keeps it, as the model is
    // commonly stated; at fr the value is Dk only while omega1 is small against omega_r.
    const double real =
        djordjevichDk - k * std::log(std::sqrt(omega_r * omega_r + omega2 * omega2) / omega_r) +
        (k / 2.0) * std::log((omega * omega + omega2 * omega2) / (omega1 * omega1 + omega * omega));
    out_value = real;
    out_loss = k * std::atan2(omega2, omega) / real;
    return true;
  }
  if (djordjevichType == Analytical) {
    const std::complex<double> jw(0.0, omega);
    // At omega 0 the two logarithms cancel and the result is the static value; far above omega2
    // the second one tends to 0 and leaves the infinite-frequency value.
    const std::complex<double> eps =
        djordjevichValueInf + (djordjevichValueStatic - djordjevichValueInf) /
                                  std::log(omega2 / omega1) *
                                  std::log((omega2 + jw) / (omega1 + jw));
    out_value = eps.real();
    // The imaginary part is negative when the static value exceeds the infinite one, so the
    // magnitude gives a positive loss tangent.
    out_loss = std::abs(eps.imag() / eps.real());
    return true;
  }
  return false;
}

bool PelzoMaterialParameterValue::fixInvalidValues() {
  bool changed = false;
  auto clamp = [&changed](auto& field, bool invalid, auto replacement) {
    if (invalid) {
      field = replacement;
      changed = true;
    }
  };
  // Tables and the wideband model have no branch here: they stay as they are and report no change.
  if (kind == Constant) {
    clamp(value, value <= 0.0, 1.0);
    clamp(tanDelta, tanDelta < 0.0, 0.0);
  } else if (kind == Debye) {
    clamp(infValue, infValue <= 0.0, 1.0);
    // Must precede the resize: a count of -1 cast to size_t would ask for an enormous list.
    clamp(poleCount, poleCount < 1, qint32(1));
    if (debyeEntries.size() != size_t(poleCount)) {
      debyeEntries.resize(size_t(poleCount));
      changed = true;
    }
    for (PelzoMaterialDebyeEntry& pole : debyeEntries)
      clamp(pole.relaxationTime, pole.relaxationTime < 0.0, 0.0);
  }
  return changed;
}

bool PelzoMaterialParameterValue::operator==(const PelzoMaterialParameterValue& other) const {
  if (kind != other.kind)
    return false;
  switch (kind) {
    case Constant:
      return value == other.value && tanDelta == other.tanDelta;
    case Debye: {
      if (poleCount != other.poleCount || infValue != other.infValue ||
          debyeEntries.size() != other.debyeEntries.size()) {
        return false;
      }
      for (size_t i = 0; i < debyeEntries.size(); ++i) {
        if (debyeEntries[i].staticValue != other.debyeEntries[i].staticValue ||
            debyeEntries[i].relaxationTime != other.debyeEntries[i].relaxationTime) {
          return false;
        }
      }
      return true;
    }
    case Tabulated: {
      if (tabulatedEntries.size() != other.tabulatedEntries.size())
        return false;
      for (size_t i = 0; i < tabulatedEntries.size(); ++i) {
        const PelzoMaterialTabulatedEntry& a = tabulatedEntries[i];
        const PelzoMaterialTabulatedEntry& b = other.tabulatedEntries[i];
        // Compared by value, so tables that differ only in their frequency units can be equal.
        if (!frequencyValuesEqual(a.frequency, b.frequency) || a.realPart != b.realPart ||
            a.imaginaryPart != b.imaginaryPart) {
          return false;
        }
      }
      return true;
    }
    case Djordjevich:
      if (djordjevichType != other.djordjevichType)
        return false;
      if (djordjevichType == SingleFrequency) {
        // Compares just the fields this form evaluates; the static and infinite values belong to
        // the analytical form.
        return frequencyValuesEqual(djordjevichLowerFreq, other.djordjevichLowerFreq) &&
               frequencyValuesEqual(djordjevichUpperFreq, other.djordjevichUpperFreq) &&
               frequencyValuesEqual(djordjevichFreq, other.djordjevichFreq) &&
               djordjevichDk == other.djordjevichDk && djordjevichDf == other.djordjevichDf;
      }
      if (djordjevichType == Analytical) {
        return frequencyValuesEqual(djordjevichLowerFreq, other.djordjevichLowerFreq) &&
               frequencyValuesEqual(djordjevichUpperFreq, other.djordjevichUpperFreq) &&
               djordjevichValueInf == other.djordjevichValueInf &&
               djordjevichValueStatic == other.djordjevichValueStatic;
      }
      PELZO_HARD_ASSERT(0);
      return false;
    default:
      PELZO_HARD_ASSERT(0);
      return false;
  }
}

namespace {
// The position in this array is the Kind code, so the order must follow the enum, and a new kind
// also needs the limit 4 raised in both functions below.
const char* const kKindNames[] = {"constant", "debye", "tabulated", "djordjevich"};
}

int parseMaterialValueKind(const QString& text) {
  for (int kind = 0; kind < 4; ++kind) {
    if (text == QLatin1String(kKindNames[kind]))
      return kind;
  }
  return 0;
}

QString materialValueKindName(int kind) {
  return QLatin1String(kKindNames[kind >= 0 && kind < 4 ? kind : 0]);
}
