// The words of the Dk/Df extractions' warnings and of the noise-edge refusal.
#include "core/material_characterization/material_characterization_warnings.h"

#include "core/material_characterization/material_characterization_report_p.h"

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using MaterialReport::tr;

// Whether an edge at `edge_ghz` serves a band up to `truncation_ghz`.
bool edgeReaches(double edge_ghz, double truncation_ghz) {
  return !(edge_ghz < truncation_ghz * (1.0 - 1e-9));
}

// The warning `text` for a Dk above the highest a laminate has, empty at or below it.
QString highDkWarning(double dk, const char* text) {
  if (!(dk > kHighestLaminateDk))
    return QString();
  return tr(text).arg(dk, 0, 'g', 6).arg(kHighestLaminateDk);
}

}  // namespace

QString materialCharacterizationHighDkWarning(double dk) {
  return highDkWarning(dk, QT_TRANSLATE_NOOP("Core::MaterialCharacterization",
                                             "The extracted Dk of %1 is above %2, which no "
                                             "circuit-board laminate has: check the DUT length "
                                             "and the port order of the DUT."));
}

QString eulFextHighDkWarning(double dk) {
  return highDkWarning(dk, QT_TRANSLATE_NOOP("Core::MaterialCharacterization",
                                             "The extracted Dk of %1 is above %2, which no "
                                             "circuit-board laminate has: check the THRU length "
                                             "and the port order of the THRU."));
}

QString materialCharacterizationDfAtSearchStartWarning() {
  return tr("The Df search did not move from its start value of %1: the line loses more than "
            "its copper and a Df of %1 explain (loss the model does not hold, such as reflections "
            "at the launches, or a laminate of a higher Df), so the extracted Df is not "
            "reliable.")
      .arg(kLossBalanceDfStart);
}

QString materialCharacterizationNoiseEdgeRefusal(double edge_hz, double truncation_ghz) {
  const double edge = edge_hz / 1e9;
  if (edgeReaches(edge, truncation_ghz))
    return QString();
  // Enough digits that the edge does not print as the truncation it lies below, nor rounded up
  // past itself into a truncation it would refuse.
  const auto printed = [edge, truncation_ghz](int digits) {
    const QString text = QString::number(edge, 'g', digits);
    return text != QString::number(truncation_ghz, 'g', std::max(digits, 6)) &&
           edgeReaches(edge, text.toDouble());
  };
  int digits = 4;
  while (digits < 17 && !printed(digits)) ++digits;
  // Tenths of a GHz below the edge (finer for an edge below the first tenth); one that the
  // rounding of edge × scale lifts above the edge steps down once.
  double scale = 10.0;
  while (std::floor(edge * scale) < 1.0 && scale < 1e6) scale *= 10.0;
  double served = std::floor(edge * scale) / scale;
  if (!edgeReaches(edge, served))
    served = (std::floor(edge * scale) - 1.0) / scale;
  return tr("The through path of the DUT sinks into the noise floor at %1 GHz, below the "
            "truncation frequency of %2 GHz, where its phase can no longer be followed. Set the "
            "truncation frequency to %3 GHz or lower.")
      .arg(edge, 0, 'g', digits)
      .arg(truncation_ghz, 0, 'g', std::max(digits, 6))
      .arg(served, 0, 'g', 15);
}

}  // namespace Core
