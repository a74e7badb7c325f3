#pragma once
// The one place where the widget library reads the display: the logical DPI and device pixel
// ratio of a paint device (the primary screen's when none is given) and the application icon
// sizes. Forms are designed at 96 DPI; every scaling, icon and image function derives its
// factors from these values, so a test can force a display (the offscreen platform reports
// fixed values) with ScopedDisplayMetrics.

#include <QSet>

class QPaintDevice;

namespace DisplayMetrics {

// The logical horizontal DPI of the device, or of the primary screen without one.
double logicalDpi(const QPaintDevice* device = nullptr);
// The primary screen's logical vertical DPI (the forced DPI when one is forced).
double primaryLogicalDpiY();
// The unclamped device pixel ratio of the device, or of the primary screen without one.
double devicePixelRatio(const QPaintDevice* device = nullptr);
// The style's icon sizes times each screen's pixel ratio (see getApplicationIconSizes).
QSet<int> applicationIconSizes();

// Bumped whenever a forced value changes; the icon functions rebuild their size tables then.
int generation();

}  // namespace DisplayMetrics

// Forces display values for its lifetime: a value of 0 or an empty set leaves that value to
// the real display. A nested scope replaces all three and its end restores the outer ones.
class ScopedDisplayMetrics {
 public:
  explicit ScopedDisplayMetrics(double logical_dpi, double pixel_ratio = 0.0,
                                const QSet<int>& icon_sizes = {});
  ~ScopedDisplayMetrics();
  ScopedDisplayMetrics(const ScopedDisplayMetrics&) = delete;
  ScopedDisplayMetrics& operator=(const ScopedDisplayMetrics&) = delete;

 private:
  double previous_dpi_;
  double previous_ratio_;
  QSet<int> previous_sizes_;
};
