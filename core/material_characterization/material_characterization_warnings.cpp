// The words of the Dk/Df extractions' warnings and of the noise-edge refusal.
#include "core/material_characterization/material_characterization_warnings.h"

#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/material_characterization_report_p.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using MaterialReport::tr;

// Whether an edge at `edge_ghz` serves a band up to `truncation_ghz`.
bool edgeReaches(double edge_ghz, double truncation_ghz) {
  // The negated comparison lets a NaN edge count as reaching. For a truncation of 20 GHz, an edge
  // of 19.999 falls short, while one a few units off in the last digits of a double passes.
  return !(edge_ghz < truncation_ghz * (1.0 - 1e-9));
}

// The warning `text` for a Dk above the highest a laminate has, empty at or below it.
QString highDkWarning(double dk, const char* text) {
  // Written as a negation so that a NaN Dk gives no warning either.
  if (!(dk > kHighestLaminateDk))
    return QString();
  return tr(text).arg(dk, 0, 'g', 6).arg(kHighestLaminateDk);
}

}  // namespace

QString materialCharacterizationHighDkWarning(double dk) {
  // QT_TRANSLATE_NOOP only marks the literal for the translation tools; the lookup happens later
  // in tr(), so the context named here must equal the one tr() uses.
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
  // One arg() call fills both %1 markers, since it replaces every occurrence of the
  // lowest-numbered marker.
  return tr("The Df search did not move from its start value of %1: the line loses more than "
            "its copper and a Df of %1 explain (loss the model does not hold, such as reflections "
            "at the launches, or a laminate of a higher Df), so the extracted Df is not "
            "reliable.")
      .arg(kLossBalanceDfStart);
}

namespace {

constexpr double kResolvedShare = 0.25;  // of the Df, the margin's Df that still resolves it

// This template and the three after it serve twice: to word a warning and to recognise it again in
// matchesTemplate, which splits at a percent sign and one digit. Keep the markers in that form and
// end each text in fixed words.
const char kMaterialLowDf[] = QT_TRANSLATE_NOOP(
    "Core::MaterialCharacterization",
    "The Df of %1 is below what a truncation frequency of %2 GHz resolves: the Df search keeps a "
    "margin of the measured loss that stands for a Df of %3 there, so the Df reads low by up to "
    "that much (a higher truncation frequency resolves a lower Df).");
const char kEulLowDf[] = QT_TRANSLATE_NOOP(
    "Core::MaterialCharacterization",
    "The Df of %1 is below what the THRU's band up to %2 GHz resolves: the Df search keeps a "
    "margin of the measured loss that stands for a Df of %3 there, so the Df reads low by up to "
    "that much (a band up to a higher frequency resolves a lower Df).");
const char kMaterialActive[] = QT_TRANSLATE_NOOP(
    "Core::MaterialCharacterization",
    "The through path of the DUT is not passive at %1 GHz: its |S21| lies %2 dB above 0 dB, more "
    "than a calibrated analyser's ripple, so the DUT gains where a line loses and the Df is not "
    "reliable: check the calibration and the normalisation of the measurement.");
const char kEulActive[] = QT_TRANSLATE_NOOP(
    "Core::MaterialCharacterization",
    "The through path of the THRU is not passive at %1 GHz: its |S21| lies %2 dB above 0 dB, more "
    "than a calibrated analyser's ripple, so the THRU gains where a line loses and the Df is not "
    "reliable: check the calibration and the normalisation of the measurement.");

QString lowDfWarning(double df, double dk, double edge_ghz, const char* text) {
  const double margin = lossBalanceMarginDf(dk, edge_ghz * 1e9);
  // A NaN margin fails the comparison, and an infinite one, as from a zero edge or Dk, is dropped
  // by the second test. A Df of 0 with a finite positive margin does warn.
  if (!(margin > kResolvedShare * df) || !std::isfinite(margin))
    return QString();
  return tr(text).arg(df, 0, 'g', 4).arg(edge_ghz, 0, 'g', 6).arg(margin, 0, 'g', 2);
}

QString activeWarning(double at_ghz, double gain_db, const char* text) {
  if (!(gain_db > kThroughRippleDb))
    return QString();
  return tr(text).arg(at_ghz, 0, 'g', 4).arg(gain_db, 0, 'f', 2);
}

// Whether `text` reads as `pattern` with its %n filled in.
bool matchesTemplate(const QString& text, const char* pattern) {
  // Splits the translated template, so a warning is recognised only while the language it was
  // worded in is still active.
  const QStringList pieces = tr(pattern).split(QRegularExpression(QStringLiteral("%\\d")));
  int at = 0;
  for (int i = 0; i < pieces.size(); ++i) {
    const int found = text.indexOf(pieces[i], at);
    // The fixed pieces must follow one another in order, the first at the very start; whatever
    // lies between them passes as a filled-in value.
    if (found < 0 || (i == 0 && found != 0))
      return false;
    at = found + pieces[i].size();
  }
  // Text left over after the last piece means a different message.
  return at == text.size();
}

}  // namespace

double lossBalanceMarginDf(double dk, double f_hz) {
  // For a Dk of 4 at 20 GHz this gives about 0.0007, so with kResolvedShare at a quarter, a Df
  // below roughly 0.0029 is warned about.
  return 0.3 * MaterialModel::kSpeedOfLight / (MaterialModel::kPi * f_hz * std::sqrt(dk));
}

QString materialCharacterizationLowDfWarning(double df, double dk, double edge_ghz) {
  return lowDfWarning(df, dk, edge_ghz, kMaterialLowDf);
}

QString eulFextLowDfWarning(double df, double dk, double edge_ghz) {
  return lowDfWarning(df, dk, edge_ghz, kEulLowDf);
}

QString materialCharacterizationActiveWarning(double at_ghz, double gain_db) {
  return activeWarning(at_ghz, gain_db, kMaterialActive);
}

QString eulFextActiveWarning(double at_ghz, double gain_db) {
  return activeWarning(at_ghz, gain_db, kEulActive);
}

bool materialCharacterizationWarningConcernsDf(const QString& warning) {
  // Plain equality is enough here because the only number in this warning is a constant.
  if (warning == materialCharacterizationDfAtSearchStartWarning())
    return true;
  // The high-Dk warnings are not in this list, so they return false. A new warning about the Df
  // has to be added here to be recognised.
  for (const char* pattern : {kMaterialLowDf, kEulLowDf, kMaterialActive, kEulActive})
    if (matchesTemplate(warning, pattern))
      return true;
  return false;
}

QString materialCharacterizationNoiseEdgeRefusal(double edge_hz, double truncation_ghz) {
  const double edge = edge_hz / 1e9;
  if (edgeReaches(edge, truncation_ghz))
    return QString();
  // Enough digits that the edge does not print as the truncation it lies below, nor rounded up
  // past itself into a truncation it would refuse.
  const auto printed = [edge, truncation_ghz](int digits) {
    const QString text = QString::number(edge, 'g', digits);
    // An edge of 17.126 prints as 17.13 with four digits, which lies above the edge and is
    // rejected; five digits give 17.126.
    return text != QString::number(truncation_ghz, 'g', std::max(digits, 6)) &&
           edgeReaches(edge, text.toDouble());
  };
  // Stops at 17 digits at the latest, enough to tell any two doubles apart.
  int digits = 4;
  while (digits < 17 && !printed(digits)) ++digits;
  // Tenths of a GHz below the edge (finer for an edge below the first tenth); one that the
  // rounding of edge × scale lifts above the edge steps down once.
  double scale = 10.0;
  while (std::floor(edge * scale) < 1.0 && scale < 1e6) scale *= 10.0;
  // An edge of 17.126 gives 171 / 10 = 17.1; one of 0.034 raises the scale to 100 and gives 0.03.
  double served = std::floor(edge * scale) / scale;
  if (!edgeReaches(edge, served))
    served = (std::floor(edge * scale) - 1.0) / scale;
  // The truncation is printed with at least six digits and the same count as a longer edge,
  // matching the comparison made in printed.
  return tr("The through path of the DUT sinks into the noise floor at %1 GHz, below the "
            "truncation frequency of %2 GHz, where its phase can no longer be followed. Set the "
            "truncation frequency to %3 GHz or lower.")
      .arg(edge, 0, 'g', digits)
      .arg(truncation_ghz, 0, 'g', std::max(digits, 6))
      .arg(served, 0, 'g', 15);
}

}  // namespace Core
