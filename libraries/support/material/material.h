#pragma once
// The material of one region of a transmission-line cross-section: kind (perfect conductor,
// metal or dielectric), name, colour text, permittivity and permeability values and the
// conductivity. The field solvers ask it for its electrical parameters at the frequency they
// solve; the cross-sections read its conductivity and permeability to size the skin-depth
// layers.

#include "libraries/support/material/material_parameter_value.h"

#include <QtGlobal>

#include <string>

// The values of a material at one frequency, as the solvers' region tables carry them.
struct PelzoMaterialParameters {
  double conductivity = 0.0;          // S/m
  double relativePermittivity = 0.0;  // epsilon_r
  double lossTangent = 0.0;           // tan delta of the permittivity
  double relativePermeability = 0.0;  // mu_r
  double magneticLossTangent = 0.0;   // tan delta of the permeability
};

class PelzoMaterial {
 public:
  enum Type : qint32 { Pec = 0, Metal = 1, Dielectric = 2 };

  // Perfect conductor: {1e20, 1, 0, 1, 0}. Metal: the conductivity and the permeability's
  // constant value and loss tangent whatever its kind. Dielectric: both values evaluated at the
  // frequency; throws ERuntimeError "The parameters of material "<name>" cannot be evaluated at
  // <f> Hz." when either yields no value or a relative value that is not positive and finite
  // (a solve with such a region would be singular). Another type fails a hard assertion.
  PelzoMaterialParameters getParameters(double frequency_hz) const;

  // Skin depth in metres at `frequency_hz`: sqrt(2 / (sigma omega mu0 mu_r)) with mu_r the
  // permeability's constant value; 6.6e-7 m for a perfect conductor.
  double getSkinDepth(double frequency_hz) const;

  // A negative conductivity becomes 0, then both values are clamped; true when anything changed.
  bool fixInvalidValues();

  // With this material's identifiedByName set, equal names suffice; otherwise names, types,
  // colours, permeabilities and conductivities, and for a dielectric the permittivities.
  bool operator==(const PelzoMaterial& other) const;
  bool operator!=(const PelzoMaterial& other) const { return !(*this == other); }

  // Bytes of the binary form (version 3, 64-bit counts).
  qint64 getEncodedSize() const;

  std::string name;  // UTF-8
  qint32 type = Dielectric;
  std::string color;  // "#rrggbb" or "#rrggbbaa"
  bool identifiedByName = false;
  PelzoMaterialParameterValue epsilon;
  PelzoMaterialParameterValue mu;
  double sigma = 0.0;        // S/m
  bool fromLibrary = false;  // refers to a library material by its name only
};

// "pec", "metal", "dielectric" ("dielectric" for an unknown code).
QString materialTypeName(qint32 type);
