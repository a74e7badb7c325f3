#pragma once
// Comparing plot coordinates with a tolerance relative to their size (absolute near zero).

#include <QPointF>
#include <QRectF>
#include <QVector>

// Two non-zero values are equal when |a - b| * 1e12 <= min(|a|, |b|), otherwise when
// |a - b| <= 1e-12.
bool fuzzyCompareValues(double a, double b);
// Both coordinates equal by fuzzyCompareValues.
bool fuzzyComparePoints(const QPointF& a, const QPointF& b);
// The four coordinates equal by fuzzyCompareValues.
bool fuzzyCompareRects(const QRectF& a, const QRectF& b);

// The point that stands for a mesh polygon: the centroid of a triangle, else the centre of the
// bounding rectangle ((0, 0) for an empty polygon).
QPointF getPolygonCenter(const QVector<QPointF>& polygon);
