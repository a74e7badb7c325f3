/*
 * Collects the display values first and then appends one line of text per figure. An "actual" or
 * "DPR-scaled" number is the logical value times the device pixel ratio, rounded. The ratio,
 * logical DPI and factors come through DisplayMetrics and so follow forced values, while the
 * physical DPI and the resolution come from the screen itself.
 */
#include "libraries/support_widgets/gui_metrics_report.h"

#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/gui_scaling.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Writes the fewest digits that read back as the same number, so 1.5 appears as 1.5 and not as
// 1.50000.
QString shortest(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString getGuiMetricsReport() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Kept unclamped so that the report shows the ratio as the display gives it; only the copy used
  // for the OpenGL multiplier is raised to 1.
  const double r0 = DisplayMetrics::devicePixelRatio();
  // A width of 1280 at ratio 1.5 prints as 1920.
  const auto actual = [r0](double value) { return QString::number(roundHalfUp(value * r0)); };
  const double physical_x = screen != nullptr ? screen->physicalDotsPerInchX() : 0.0;
  const double physical_y = screen != nullptr ? screen->physicalDotsPerInchY() : 0.0;
  const double logical_x = DisplayMetrics::logicalDpi();
  const double logical_y = DisplayMetrics::primaryLogicalDpiY();
  // A default QSize is -1 by -1, so a missing screen shows up in the report as a resolution of
  // -1x-1.
  const QSize resolution = screen != nullptr ? screen->size() : QSize();
  const double logical = std::max(logical_x, 96.0);
  const double ratio = std::max(r0, 1.0);
  const QFont font = QApplication::font();
  const QStyle* style = QApplication::style();
  const auto metric = [&](QStyle::PixelMetric m) {
    return actual(style != nullptr ? style->pixelMetric(m) : 0);
  };
  // A temporary combo box, never shown, tells the icon size that combo boxes really use; creating
  // it needs a running QApplication.
  const QSize combo_icon = QComboBox().iconSize();

  QString report;
  report += QStringLiteral("\nDevice pixel ratio (DPR): %1.").arg(shortest(r0));
  report +=
      QStringLiteral("\nPrimary screen reported physical DPI: %1x%2 (actual: %3x%4).")
          .arg(shortest(physical_x), shortest(physical_y), actual(physical_x), actual(physical_y));
  report +=
      QStringLiteral("\nPrimary screen reported logical DPI: %1x%2 (actual: %3x%4).")
          .arg(shortest(logical_x), shortest(logical_y), actual(logical_x), actual(logical_y));
  report += QStringLiteral("\nPrimary screen reported resolution: %1x%2 (actual: %3x%4).")
                .arg(QString::number(resolution.width()), QString::number(resolution.height()),
                     actual(resolution.width()), actual(resolution.height()));
  // The four multipliers round differently. At 120 DPI and ratio 1 they are 1.25 for widgets, 1
  // for the widget integer, 1 for OpenGL (1.25 rounded) and 1.5 for image files (2.5 half steps
  // rounded up to 3).
  report +=
      QStringLiteral(
          "\nDPI multipliers: %1 (widget), %2 (widget-integer), %3 (OpenGL), "
          "%4 (image file).")
          .arg(shortest(getDpiFactor()), QString::number(dpiScaled(1)),
               QString::number(roundHalfUp(logical * ratio / 96.0)), shortest(getDpiScaleFactor()));
  // A font that was sized in pixels has no point size, and Qt then reports -1.
  report += QStringLiteral("\nApplication font size: %1 pt.").arg(shortest(font.pointSizeF()));
  // Independent of the display: 9 pt gives 9 * 96 / 72 = 12 px.
  report += QStringLiteral("\nFont pixel size @ logical 96 DPI: %1 px.")
                .arg(fontWithPixelSize(font).pixelSize());
  report += QStringLiteral("\nPushButton icon size (DPR-scaled): %1.")
                .arg(metric(QStyle::PM_ButtonIconSize));
  report +=
      QStringLiteral("\nSmall icon size (DPR-scaled): %1.").arg(metric(QStyle::PM_SmallIconSize));
  report +=
      QStringLiteral("\nLarge icon size (DPR-scaled): %1.").arg(metric(QStyle::PM_LargeIconSize));
  report += QStringLiteral("\nToolBar icon size (DPR-scaled): %1.")
                .arg(metric(QStyle::PM_ToolBarIconSize));
  report += QStringLiteral("\nIconView icon size (DPR-scaled): %1.")
                .arg(metric(QStyle::PM_IconViewIconSize));
  report += QStringLiteral("\nListView icon size (DPR-scaled): %1.")
                .arg(metric(QStyle::PM_ListViewIconSize));
  report +=
      QStringLiteral("\nTabBar icon size (DPR-scaled): %1.").arg(metric(QStyle::PM_TabBarIconSize));
  report += QStringLiteral("\nComboBox icon size (DPR-scaled): %1x%2.")
                .arg(actual(combo_icon.width()), actual(combo_icon.height()));
  return report;
}
