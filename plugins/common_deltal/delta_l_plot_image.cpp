/*
 * Checks that the widget application exists and saves plots as images by turning a pixel size into
 * the millimetres handed to the plot's renderer.
 */
#include "plugins/common_deltal/delta_l_plot_image.h"

#include "libraries/support/errors.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

void deltaLRequireWidgetApplication() {
  // The cast gives null both for a plain QCoreApplication and when no application exists, so
  // either case throws.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    PELZO_THROW_LOGIC_ERROR(QCoreApplication::translate(
        "DeltaL",
        "This function needs the widget application: run the solver without -g (with "
        "a display or QT_QPA_PLATFORM=offscreen)."));
}

bool deltaLSavePlotImage(PlotWidget& plot, const QString& file, int width, int height, int dpi,
                         QString* error) {
  // The folder is made before the size check, so it can exist even after a refused size.
  if (!file.isEmpty())
    QDir().mkpath(QFileInfo(file).absolutePath());
  if (width <= 0 || height <= 0 || dpi <= 0) {
    if (error != nullptr)
      *error = QCoreApplication::translate("DeltaL",
                                           "Cannot save the image to \"%1\": the image size %2 x "
                                           "%3 pixels at %4 dpi is not above zero.")
                   .arg(QDir::toNativeSeparators(file))
                   .arg(width)
                   .arg(height)
                   .arg(dpi);
    return false;
  }
  // 1080 pixels at 96 dpi are 11.25 inches or 285.75 mm; the cast to double below keeps the
  // division from cutting this to 11 inches.
  const double mm_per_inch = 25.4;
  return plot.renderToFile(file,
                           QSizeF(static_cast<double>(width) / dpi * mm_per_inch,
                                  static_cast<double>(height) / dpi * mm_per_inch),
                           dpi, error);
}

void deltaLSavePlotImageOrThrow(PlotWidget& plot, const QString& file, int width, int height,
                                int dpi) {
  QString error;
  if (!deltaLSavePlotImage(plot, file, width, height, dpi, &error))
    PELZO_THROW_RUNTIME_ERROR(error);
}
