#include "plugins/common_deltal/delta_l_plot_image.h"

#include "libraries/support/errors.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

void deltaLRequireWidgetApplication() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    PELZO_THROW_LOGIC_ERROR(QCoreApplication::translate(
        "DeltaL",
        "This function needs the widget application: run the solver without -g (with "
        "a display or QT_QPA_PLATFORM=offscreen)."));
}

bool deltaLSavePlotImage(PlotWidget& plot, const QString& file, int width, int height, int dpi) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  const double mm_per_inch = 25.4;
  return plot.renderToFile(file,
                           QSizeF(static_cast<double>(width) / dpi * mm_per_inch,
                                  static_cast<double>(height) / dpi * mm_per_inch),
                           dpi);
}
