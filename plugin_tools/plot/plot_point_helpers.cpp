/*
 * Tolerant comparison of coordinates, built up from single values to points and rectangles, and a
 * representative point for a polygon.
 */
#include "plugin_tools/plot/plot_point_helpers.h"

#include <algorithm>
#include <cmath>

#include <QPolygonF>

bool fuzzyCompareValues(double a, double b) {
  const double difference = std::abs(a - b);
  // Values near 1000 may differ by 1e-9; opposite signs never match. With a zero involved no
  // relative scale exists, so 1e-12 itself is the limit.
  if (a != 0.0 && b != 0.0)
    return difference * 1e12 <= std::min(std::abs(a), std::abs(b));
  return difference <= 1e-12;
}

bool fuzzyComparePoints(const QPointF& a, const QPointF& b) {
  return fuzzyCompareValues(a.x(), b.x()) && fuzzyCompareValues(a.y(), b.y());
}

bool fuzzyCompareRects(const QRectF& a, const QRectF& b) {
  return fuzzyCompareValues(a.x(), b.x()) && fuzzyCompareValues(a.y(), b.y()) &&
         fuzzyCompareValues(a.width(), b.width()) && fuzzyCompareValues(a.height(), b.height());
}

QPointF getPolygonCenter(const QVector<QPointF>& polygon) {
  if (polygon.size() == 3) {
    return QPointF((polygon[0].x() + polygon[1].x() + polygon[2].x()) / 3.0,
                   (polygon[0].y() + polygon[1].y() + polygon[2].y()) / 3.0);
  }
  const QRectF bounds = QPolygonF(polygon).boundingRect();
  return QPointF(bounds.left() + bounds.width() * 0.5, bounds.top() + bounds.height() * 0.5);
}
