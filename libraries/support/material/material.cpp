/*
 * Gives the electrical parameters of a material at one frequency, and its skin depth, equality,
 * clamping and encoded size. Metals and perfect conductors use fixed or stored numbers, while
 * dielectrics evaluate both parameter values at the frequency and throw if the result is unusable.
 */
#include "libraries/support/material/material.h"

#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMu0 = 1.2566370614359173e-6;

bool usable(double value) {
  return std::isfinite(value) && value > 0.0;
}

}  // namespace

PelzoMaterialParameters PelzoMaterial::getParameters(double frequency_hz) const {
  PelzoMaterialParameters out;
  switch (type) {
    case Pec:
      return {1e20, 1.0, 0.0, 1.0, 0.0};
    case Metal:
      return {sigma, 1.0, 0.0, mu.value, mu.tanDelta};
    case Dielectric: {
      out.conductivity = sigma;
      // Both outputs start at 0 and stay so when an evaluation returns false.
      const bool has_permittivity =
          epsilon.getValues(frequency_hz, sigma, out.relativePermittivity, out.lossTangent);
      const bool has_permeability =
          mu.getValues(frequency_hz, 0.0, out.relativePermeability, out.magneticLossTangent);
      if (!has_permittivity || !has_permeability || !usable(out.relativePermittivity) ||
          !usable(out.relativePermeability)) {
        PELZO_THROW_RUNTIME_ERROR(
            QCoreApplication::translate("PelzoMaterial",
                                        "The parameters of material \"%1\" cannot be evaluated "
                                        "at %2 Hz.")
                .arg(QString::fromStdString(name), numberToRoundTripString(frequency_hz)));
      }
      return out;
    }
    default:
      PELZO_HARD_ASSERT(0);
      return out;
  }
}

double PelzoMaterial::getSkinDepth(double frequency_hz) const {
  if (type == Pec)
    return 6.6e-7;
  // With sigma 5.8e7, mu 1 and 1 GHz this gives about 2.09e-6 m. The frequency must be above 0.
  return std::sqrt(2.0 / (sigma * 2.0 * kPi * frequency_hz * kMu0 * mu.value));
}

bool PelzoMaterial::fixInvalidValues() {
  bool changed = false;
  if (sigma < 0.0) {
    sigma = 0.0;
    changed = true;
  }
  // Both always run.
  const bool epsilon_changed = epsilon.fixInvalidValues();
  const bool mu_changed = mu.fixInvalidValues();
  // Joining the calls directly with || would skip the second clamp once something had changed.
  return changed || epsilon_changed || mu_changed;
}

bool PelzoMaterial::operator==(const PelzoMaterial& other) const {
  if (identifiedByName && name == other.name)
    return true;
  // Permittivity counts only for a dielectric, since getParameters ignores it for the other types.
  return name == other.name && type == other.type && color == other.color && mu == other.mu &&
         sigma == other.sigma && (type != Dielectric || epsilon == other.epsilon);
}

qint64 PelzoMaterial::getEncodedSize() const {
  // 34 bytes of the material's own fixed fields and 112 of each parameter value's.
  auto value_size = [](const PelzoMaterialParameterValue& value) {
    return qint64(8 + 20 * value.debyeEntries.size()) +
           qint64(8 + 32 * value.tabulatedEntries.size());
  };
  // Both lists count whatever the kind. Name "Cu", a 7-byte colour and one Debye pole in epsilon
  // give 258 + 2 + 7 + 36 + 16 = 319.
  return 258 + qint64(name.size()) + qint64(color.size()) + value_size(epsilon) + value_size(mu);
}

QString materialTypeName(qint32 type) {
  switch (type) {
    case PelzoMaterial::Pec:
      return QStringLiteral("pec");
    case PelzoMaterial::Metal:
      return QStringLiteral("metal");
    default:
      return QStringLiteral("dielectric");
  }
}
