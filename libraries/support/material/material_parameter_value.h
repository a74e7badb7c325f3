#pragma once
// One frequency-dependent relative material quantity (a permittivity or a permeability with its
// loss tangent) in one of four models: a constant, a sum of Debye poles, a table over frequency
// or the Djordjevic wideband model. Every field exists whatever the kind; only the fields of the
// current kind take part in evaluation and equality.

#include "libraries/support/units.h"

#include <QtGlobal>

#include <vector>

// One tabulated point: the frequency and the complex relative value; its loss tangent is
// imaginaryPart / realPart.
struct PelzoMaterialTabulatedEntry {
  FrequencyValue frequency;
  double realPart = 0.0;
  double imaginaryPart = 0.0;
};

// One Debye pole: the static value and the relaxation time in seconds.
struct PelzoMaterialComplexEntry {
  double staticValue = 1.0;
  double relaxationTime = 0.0;
};
using PelzoMaterialDebyeEntry = PelzoMaterialComplexEntry;

// Equal when both, in the finer of their two units, are equal doubles (1 GHz equals 1000 MHz).
bool frequencyValuesEqual(const FrequencyValue& a, const FrequencyValue& b);
// The value in hertz (0 for a unit code outside 0..3).
double frequencyValueInHz(const FrequencyValue& value);
// The value converted into `unit` by 1000^(from - to) (0 when either code is outside 0..3).
double frequencyValueIn(const FrequencyValue& value, qint32 unit);

class PelzoMaterialParameterValue {
 public:
  enum Kind : qint32 { Constant = 0, Debye = 1, Tabulated = 2, Djordjevich = 3 };
  enum WidebandForm : qint32 { SingleFrequency = 0, Analytical = 1 };

  // Evaluates the model at `frequency_hz` into `value` (relative value) and `loss` (loss
  // tangent). Returns false, writing nothing, when the model yields no value there (an empty
  // table, an interpolated real part of exactly 0, an unknown wideband form), so callers preset
  // both outputs. `conductivity` is the material's (0 for a permeability); no kind adds it to
  // the loss: the field solver adds sigma / (omega eps0) to the imaginary permittivity itself.
  // An unknown kind fails a hard assertion.
  bool getValues(double frequency_hz, double conductivity, double& value, double& loss) const;
  bool getValuesByTabulated(double frequency_hz, double& value, double& loss) const;
  bool getValuesByWideband(double frequency_hz, double& value, double& loss) const;

  // Clamps invalid fields in place (constant: value <= 0 to 1, loss < 0 to 0; Debye: infValue
  // <= 0 to 1, poleCount < 1 to 1, the pole list resized to poleCount with poles (1, 0),
  // negative relaxation times to 0); true when anything changed.
  bool fixInvalidValues();

  // Equality of the current kind's fields, doubles exactly; an unknown kind or wideband form
  // fails a hard assertion.
  bool operator==(const PelzoMaterialParameterValue& other) const;
  bool operator!=(const PelzoMaterialParameterValue& other) const { return !(*this == other); }

  qint32 kind = Constant;
  double value = 1.0;
  double tanDelta = 0.0;
  qint32 poleCount = 1;
  double infValue = 1.0;
  std::vector<PelzoMaterialDebyeEntry> debyeEntries;
  std::vector<PelzoMaterialTabulatedEntry> tabulatedEntries;
  qint32 interpolation = 0;  // 0 linear, the only storable interpolation
  qint32 djordjevichType = SingleFrequency;
  FrequencyValue djordjevichLowerFreq{10.0, FrequencyMHz};
  FrequencyValue djordjevichUpperFreq{10.0, FrequencyGHz};
  FrequencyValue djordjevichFreq{1.0, FrequencyGHz};
  double djordjevichDk = 4.0;
  double djordjevichDf = 0.01;
  double djordjevichValueInf = 1.0;
  double djordjevichValueStatic = 1.0;
};

// "constant" 0, "debye" 1, "tabulated" 2, "djordjevich" 3 (exact bytes); any other text 0.
int parseMaterialValueKind(const QString& text);
// The storable name of a kind code ("constant" for an unknown code).
QString materialValueKindName(int kind);
