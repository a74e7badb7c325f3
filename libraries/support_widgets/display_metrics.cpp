/*
 * Answers display queries from the first source that has a value: the forced one, the given
 * device, the primary screen, and last a fixed default. ScopedDisplayMetrics swaps the forced
 * values, which are shared by the whole program, and raises the generation at both ends. Each
 * scope restores what it found, so scopes must end in the reverse order of their creation.
 */
#include "libraries/support_widgets/display_metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Forced values; 0 or empty means "ask the display". GUI thread only, like every widget.
double forced_dpi = 0.0;
double forced_ratio = 0.0;
QSet<int> forced_sizes;
int metrics_generation = 0;

}  // namespace

namespace DisplayMetrics {

double logicalDpi(const QPaintDevice* device) {
  if (forced_dpi > 0.0)
    return forced_dpi;
  if (device != nullptr)
    return device->logicalDpiX();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The default of 96 makes the scaling factors neutral when there is no screen.
  return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}

double primaryLogicalDpiY() {
  if (forced_dpi > 0.0)
    return forced_dpi;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

double devicePixelRatio(const QPaintDevice* device) {
  if (forced_ratio > 0.0)
    return forced_ratio;
  if (device != nullptr)
    return device->devicePixelRatioF();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

QSet<int> applicationIconSizes() {
  if (!forced_sizes.isEmpty())
    return forced_sizes;
  QSet<int> sizes;
  const QStyle* style = QApplication::style();
  if (style == nullptr)
    return sizes;
  const QStyle::PixelMetric metrics[] = {
      QStyle::PM_ButtonIconSize,  QStyle::PM_SmallIconSize,    QStyle::PM_LargeIconSize,
      QStyle::PM_ToolBarIconSize, QStyle::PM_IconViewIconSize, QStyle::PM_ListViewIconSize,
      QStyle::PM_TabBarIconSize,
  };
  for (const QScreen* screen : QGuiApplication::screens()) {
    // A ratio below 1 counts as 1, so the sizes are never smaller than the style's own.
    const double ratio =
        std::max(forced_ratio > 0.0 ? forced_ratio : screen->devicePixelRatio(), 1.0);
    // A metric of 22 at ratio 1.25 is 27.5 and enters as 28. The set merges equal sizes from
    // different metrics and screens.
    for (QStyle::PixelMetric metric : metrics)
      sizes.insert(static_cast<int>(std::floor(style->pixelMetric(metric) * ratio + 0.5)));
  }
  return sizes;
}

int generation() {
  return metrics_generation;
}

}  // namespace DisplayMetrics

// The initializer list saves the old values before the body overwrites them.
ScopedDisplayMetrics::ScopedDisplayMetrics(double logical_dpi, double pixel_ratio,
                                           const QSet<int>& icon_sizes)
    : previous_dpi_(forced_dpi), previous_ratio_(forced_ratio), previous_sizes_(forced_sizes) {
  forced_dpi = logical_dpi;
  forced_ratio = pixel_ratio;
  forced_sizes = icon_sizes;
  ++metrics_generation;
}

ScopedDisplayMetrics::~ScopedDisplayMetrics() {
  forced_dpi = previous_dpi_;
  forced_ratio = previous_ratio_;
  forced_sizes = previous_sizes_;
  // Counting on, instead of going back to the earlier number, makes tables built inside the scope
  // look outdated afterwards.
  ++metrics_generation;
}
