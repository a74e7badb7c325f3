/*
 * Converts one complex number between real/imaginary form and four polar forms, which differ in
 * magnitude scale (linear or dB) and angle unit. Real/imaginary is handled apart because it needs
 * trigonometry, while polar to polar rescales each component on its own. The magnitude-only
 * conversion repeats the same branches and helpers, so a change to one has to be made in the
 * other.
 */
#include "libraries/sparameters/complex_representation.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 180.0 / kPi;

// Relies on the enum codes being contiguous from ComplexReIm to ComplexDbRadians.
bool validCode(int code) {
  return code >= ComplexReIm && code <= ComplexDbRadians;
}
bool isDb(int code) {
  return code == ComplexDbDegrees || code == ComplexDbRadians;
}
bool isDegrees(int code) {
  return code == ComplexMagnDegrees || code == ComplexDbDegrees;
}

// The floor keeps a zero magnitude from becoming minus infinity.
double magnitudeToDb(double magnitude) {
  return std::fabs(magnitude) < 1e-20 ? -200.0 : 20.0 * std::log10(magnitude);
}

double dbToMagnitude(double db) {
  return db <= -200.0 ? 0.0 : std::pow(10.0, db / 20.0);
}

}  // namespace

void convertComplexRepresentation(int from, double x, double y, int to, double& first,
                                  double& second) {
  if (!validCode(from) || !validCode(to))
    return;
  // Equal codes bypass the dB limits, so -250 dB stays -250.
  if (from == to) {
    first = x;
    second = y;
    return;
  }
  // For example, 20 dB at 90 degrees gives magnitude 10 and so about (0, 10).
  if (to == ComplexReIm) {
    const double magnitude = isDb(from) ? dbToMagnitude(x) : x;
    const double radians = isDegrees(from) ? y / kDegreesPerRadian : y;
    first = magnitude * std::cos(radians);
    second = magnitude * std::sin(radians);
    return;
  }
  double magnitude_or_db;
  double angle;
  // The angle lies within -180 to 180 degrees; (0, 2) gives magnitude 2 at 90 degrees.
  if (from == ComplexReIm) {
    const double magnitude = std::hypot(x, y);
    const double radians = std::atan2(y, x);
    magnitude_or_db = isDb(to) ? magnitudeToDb(magnitude) : magnitude;
    angle = isDegrees(to) ? radians * kDegreesPerRadian : radians;
  } else {
    // Between the polar forms only the magnitude scale and the angle unit change.
    if (isDb(from) == isDb(to))
      magnitude_or_db = x;
    else
      magnitude_or_db = isDb(to) ? magnitudeToDb(x) : dbToMagnitude(x);
    // Angles are scaled but not wrapped, so 270 degrees becomes about 4.71 radians.
    if (isDegrees(from) == isDegrees(to))
      angle = y;
    else
      angle = isDegrees(to) ? y * kDegreesPerRadian : y / kDegreesPerRadian;
  }
  first = magnitude_or_db;
  second = angle;
}

double convertComplexMagnitude(int from, double x, double y, int to) {
  // Tested before the equal-code shortcut, so real/imaginary to real/imaginary yields NaN, not x.
  if (!validCode(from) || !validCode(to) || to == ComplexReIm)
    return std::numeric_limits<double>::quiet_NaN();
  if (from == to)
    return x;
  if (from == ComplexReIm) {
    const double magnitude = std::hypot(x, y);
    return isDb(to) ? magnitudeToDb(magnitude) : magnitude;
  }
  if (isDb(from) == isDb(to))
    return x;
  return isDb(to) ? magnitudeToDb(x) : dbToMagnitude(x);
}

QString getParameterTypeName(int parameter_type) {
  switch (parameter_type) {
    case 0:
      return QStringLiteral("S");
    case 1:
      return QStringLiteral("Y");
    case 2:
      return QStringLiteral("Z");
    case 3:
      return QStringLiteral("H");
    case 4:
      return QStringLiteral("G");
    case 5:
    case 7:
      return QStringLiteral("T");
    case 6:
      return QStringLiteral("ABCD");
    default:
      return QString();
  }
}
