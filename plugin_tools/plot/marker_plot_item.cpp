/*
 * Widens the marker's bounding rectangle by its margins, in plot coordinates, on all four sides.
 */
#include "plugin_tools/plot/marker_plot_item.h"

MarkerPlotItem::MarkerPlotItem(const QString& title) : QwtPlotMarker(title) {}

MarkerPlotItem::~MarkerPlotItem() = default;

QRectF MarkerPlotItem::boundingRect() const {
  return QwtPlotMarker::boundingRect().adjusted(-margin_x_, -margin_y_, margin_x_, margin_y_);
}
