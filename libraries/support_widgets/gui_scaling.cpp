/*
 * Turns the display values into scale factors and applies them to sizes, fonts, widget trees and
 * image files. Widget sizes use getDpiFactor, which leaves out the device pixel ratio; image
 * variants use getDpiScaleFactor, which includes it. Nothing is cached, so each call follows the
 * display values of that moment.
 */
#include "libraries/support_widgets/gui_scaling.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/display_metrics.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxWidgetSize = 16777215;  // QWIDGETSIZE_MAX

// Zero stays zero, so an unset minimum remains unset. An unlimited maximum equals the cap and,
// with a factor of 1 or more, comes back to it. The comparison is done in double because a large
// product might not fit an int.
int scaledLimit(int value, double factor) {
  if (value == 0)
    return 0;
  const double scaled = std::floor(value * factor + 0.5);
  return scaled >= kMaxWidgetSize ? kMaxWidgetSize : static_cast<int>(scaled);
}

QPixmap loadVariant(const QString& path, double ratio) {
  QPixmap image(path);
  // Replaces a ratio Qt may have read from the file name: at 192 DPI and ratio 1 the "@2x" file is
  // chosen, yet the image must carry ratio 1.
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

int roundHalfUp(double x) {
  // Unlike std::round, this sends negative halves upwards too: -2.5 gives -2, not -3.
  return static_cast<int>(std::floor(x + 0.5));
}

double getDpiFactor(const QPaintDevice* device) {
  return std::max(DisplayMetrics::logicalDpi(device), 96.0) / 96.0;
}

double getDpiScaleFactor(const QPaintDevice* device) {
  const double ratio = std::max(DisplayMetrics::devicePixelRatio(device), 1.0);
  // Rounds in half steps: 120 DPI at ratio 1 gives 2.5, rounded to 3, so the factor is 1.5.
  return roundHalfUp(std::max(DisplayMetrics::logicalDpi(device), 96.0) * 2.0 * ratio / 96.0) / 2.0;
}

int dpiScaled(int value) {
  return std::max(roundHalfUp(value * getDpiFactor()), 1);
}

int dpiUnscaled(int value) {
  // Reverses dpiScaled up to rounding: at factor 1.5, 3 becomes 5 and 5 goes back to 3.
  return std::max(roundHalfUp(value / getDpiFactor()), 1);
}

QSize dpiScaledSize(const QSize& size, const QPaintDevice* device) {
  const double factor = getDpiFactor(device);
  return QSize(std::max(roundHalfUp(size.width() * factor), 1),
               std::max(roundHalfUp(size.height() * factor), 1));
}

QFont fontWithPixelSize(const QFont& font) {
  QFont result(font);
  // A font sized in pixels reports a point size of -1 and keeps its pixel size.
  if (font.pointSizeF() > 0.0)
    result.setPixelSize(roundHalfUp(font.pointSizeF() * 96.0 / 72.0));
  return result;
}

// Works on the current limits, so a repeated call scales again: a minimum of 100 at 1.5 becomes
// 150, then 225. Run it once per widget tree.
void scaleWidgetSizes(QWidget* widget, double factor) {
  if (widget == nullptr)
    return;
  widget->setMinimumWidth(scaledLimit(widget->minimumWidth(), factor));
  widget->setMinimumHeight(scaledLimit(widget->minimumHeight(), factor));
  widget->setMaximumWidth(scaledLimit(widget->maximumWidth(), factor));
  widget->setMaximumHeight(scaledLimit(widget->maximumHeight(), factor));
  for (QObject* child : widget->children()) {
    // The children also include layouts and other objects that are no widgets, which the cast must
    // not see.
    if (child->isWidgetType())
      scaleWidgetSizes(static_cast<QWidget*>(child), factor);
  }
}

void applyDpiScaling(QWidget* widget) {
  scaleWidgetSizes(widget, getDpiFactor(widget));
}

QString dprFileSuffix(double scale) {
  if (scale <= 1.0)
    return QString();
  // An odd number of half steps needs the decimal: 1.5 gives 3 and "@1.5x", while 2 gives 4 and
  // "@2x".
  if (roundHalfUp(2.0 * scale) % 2 == 1)
    return QStringLiteral("@%1x").arg(scale, 0, 'f', 1);
  return QStringLiteral("@%1x").arg(roundHalfUp(scale));
}

QPixmap getDpiSizedImage(const QString& folder, const QString& file_name) {
  const double scale = getDpiScaleFactor();
  const double ratio = std::max(DisplayMetrics::devicePixelRatio(), 1.0);
  const QFileInfo info(file_name);
  const auto variantPath = [&](double variant_scale) {
    return QStringLiteral("%1/%2%3.%4")
        .arg(folder, info.completeBaseName(), dprFileSuffix(variant_scale), info.suffix());
  };
  const QString exact = variantPath(scale);
  if (QFile::exists(exact))
    return loadVariant(exact, ratio);
  // Walks down in half steps: from scale 2 it tries 1.5 and then, at n = 2, the plain file. At
  // scale 1 the loop does not run, as the plain file was the exact one.
  for (int n = roundHalfUp(2.0 * scale - 1.0); n >= 2; --n) {
    const double variant_scale = n / 2.0;
    const QString path = variantPath(variant_scale);
    if (!QFile::exists(path))
      continue;
    const QPixmap image = loadVariant(path, ratio);
    // Scaling up a 24 pixel wide 1.5 variant to scale 2 gives 24 * 2 / 1.5 = 32 pixels.
    const double k = scale / variant_scale;
    QPixmap scaled = image.scaled(roundHalfUp(image.width() * k), roundHalfUp(image.height() * k),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
  }
  debug_send_to_stream(DebugLevel::Warn,
                       QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
                           QStringLiteral("No image found: \"%1/%2\".").arg(folder, file_name),
                       DebugDestination::Default);
  return QPixmap();
}
