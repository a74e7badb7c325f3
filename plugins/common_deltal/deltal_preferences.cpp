/*
 * Keeps the report frequencies as one semicolon-joined text in the application settings. Writing
 * sorts and formats the points; reading parses them back and falls back to the defaults when no
 * point is left.
 */
#include "plugins/common_deltal/deltal_preferences.h"

#include "libraries/support/app_settings.h"

#include <QStringList>

#include <algorithm>

const char kDeltaLFreqPointsKey[] = "deltal/freq_points_ghz";

std::vector<double> deltaLDefaultFreqPointsGhz() {
  return {4.0, 8.0, 12.89, 16.0, 28.0};
}

std::vector<double> deltaLReadFreqPointsGhz() {
  const QString key = QString::fromLatin1(kDeltaLFreqPointsKey);
  const QString text =
      AppSettings::valueExists(key) ? AppSettings::getValue(key).toString() : QString();
  std::vector<double> points;
  for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
    // A part that is not a number reads as 0 and is left out with the zeros.
    const double value = part.toDouble();
    if (value != 0.0)
      points.push_back(value);
  }
  // A stored "0;abc;" yields no point, so the defaults come back.
  return points.empty() ? deltaLDefaultFreqPointsGhz() : points;
}

void deltaLWriteFreqPointsGhz(std::vector<double> points_ghz) {
  std::sort(points_ghz.begin(), points_ghz.end());
  QStringList parts;
  // Two decimals round what is stored: 12.894 is read back as 12.89.
  for (const double value : points_ghz) parts << QString::number(value, 'f', 2);
  AppSettings::setValue(QString::fromLatin1(kDeltaLFreqPointsKey), parts.join(';'));
}
