/*
 * Draws the polygons of a mesh in canvas coordinates, with pen and brush chosen by each element's
 * selected flag, and reports the rectangle around them. Elements are painted in list order, so a
 * later outline covers an earlier one on a shared edge.
 */
#include "plugin_tools/plot/mesh_plot_item.h"

#include <QPainter>

#include <qwt_scale_map.h>

MeshPlotItem::MeshPlotItem(const QString& title) : QwtPlotItem(QwtText(title)) {}

MeshPlotItem::~MeshPlotItem() = default;

QRectF MeshPlotItem::boundingRect() const {
  QRectF bounds;
  for (const MeshElement& element : elements_)
    bounds = bounds.isNull() ? element.polygon.boundingRect()
                             : bounds.united(element.polygon.boundingRect());
  return bounds.isNull() ? QwtPlotItem::boundingRect() : bounds;
}

void MeshPlotItem::draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                        const QRectF&) const {
  for (const MeshElement& element : elements_) {
    QPolygonF mapped;
    mapped.reserve(element.polygon.size());
    for (const QPointF& point : element.polygon)
      mapped.append(QPointF(x_map.transform(point.x()), y_map.transform(point.y())));
    painter->setPen(element.selected ? selected_line_pen_.value : line_pen_.value);
    // The empty brush is set explicitly, because the painter would otherwise keep the fill of a
    // selected element drawn before.
    painter->setBrush(element.selected ? selected_fill_.value : QBrush(Qt::NoBrush));
    painter->drawPolygon(mapped);
  }
}
