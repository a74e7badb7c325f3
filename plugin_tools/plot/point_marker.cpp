/*
 * Builds a labelled star on a marker that the plot creates, and returns that marker so the caller
 * can adjust it further.
 */
#include "plugin_tools/plot/point_marker.h"

#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QBrush>
#include <QPen>
#include <QPointF>
#include <QString>

#include <qwt_symbol.h>
#include <qwt_text.h>

MarkerPlotItem* addPointMarker(PlotWidget& plot, const QString& text, const QPointF& point,
                               int y_axis, const QString& outline_color) {
  MarkerPlotItem* marker = plot.addMarker(y_axis);
  marker->setLineStyle(QwtPlotMarker::NoLine);
  QwtText label(text);
  label.setFont(plot.getWidget()->font());
  label.setBackgroundBrush(QBrush(colorFromRgbaString(QStringLiteral("#FFFFFFB0"))));
  marker->setLabel(label);
  marker->setLabelAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // The symbol size is scaled for the screen's DPI here, since QwtSymbol takes plain pixels.
  const int size = dpiScaled(plot.getSettings()->getCurveDefaultSymbolSize());
  // The marker takes ownership of the symbol, so each marker needs a new one. Star1 consists of
  // lines, so the pen alone gives its colour.
  marker->setSymbol(new QwtSymbol(QwtSymbol::Star1, Qt::NoBrush,
                                  QPen(colorFromRgbaString(outline_color)), QSize(size, size)));
  marker->setValue(point);
  return marker;
}
