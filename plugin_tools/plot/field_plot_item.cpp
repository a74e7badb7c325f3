/*
 * Draws a set of line segments, mapped to canvas coordinates at each paint, and reports the
 * rectangle around them.
 */
#include "plugin_tools/plot/field_plot_item.h"

#include <QPainter>

#include <qwt_scale_map.h>

FieldPlotItem::FieldPlotItem(const QString& title) : QwtPlotItem(QwtText(title)) {}

FieldPlotItem::~FieldPlotItem() = default;

QRectF FieldPlotItem::boundingRect() const {
  QRectF bounds;
  for (const QLineF& line : lines_) {
    // A line from (3, 5) to (1, 2) gives a width of -2 and a height of -3; normalized, the box
    // starts at (1, 2) with positive sizes.
    const QRectF box = QRectF(line.p1(), line.p2()).normalized();
    bounds = bounds.isNull() ? box : bounds.united(box);
  }
  return bounds.isNull() ? QwtPlotItem::boundingRect() : bounds;
}

void FieldPlotItem::draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                         const QRectF&) const {
  painter->setPen(pen_);
  for (const QLineF& line : lines_) {
    painter->drawLine(QPointF(x_map.transform(line.x1()), y_map.transform(line.y1())),
                      QPointF(x_map.transform(line.x2()), y_map.transform(line.y2())));
  }
}
