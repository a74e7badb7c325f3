/*
 * Draws long plain curves as a run of short polylines on paint engines other than raster, and
 * leaves the other cases to Qwt. The points are mapped, weeded and clipped once for the whole
 * range, then cut into pieces that share their end points.
 */
#include "plugin_tools/plot/curve_qwt_plot_curve.h"

#include <QPaintEngine>
#include <QPainter>

#include <qwt_clipper.h>
#include <qwt_painter.h>
#include <qwt_point_mapper.h>

#include <algorithm>

CurveQwtPlotCurve::CurveQwtPlotCurve(const QString& title) : QwtPlotCurve(title) {}

CurveQwtPlotCurve::~CurveQwtPlotCurve() = default;

void CurveQwtPlotCurve::drawLines(QPainter* painter, const QwtScaleMap& x_map,
                                  const QwtScaleMap& y_map, const QRectF& canvas_rect, int from,
                                  int to) const {
  const QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
  const bool fitted = testCurveAttribute(Fitted) && curveFitter() != nullptr;
  const bool filled = brush().style() != Qt::NoBrush && brush().color().alpha() > 0;
  // The raster engine gets Qwt's own pieces; fitted and filled curves keep Qwt's drawing.
  if (engine == nullptr || engine->type() == QPaintEngine::Raster || fitted || filled ||
      to - from <= kLinePieceSegments) {
    QwtPlotCurve::drawLines(painter, x_map, y_map, canvas_rect, from, to);
    return;
  }
  // The points as Qwt maps and clips them for one line.
  QwtPointMapper mapper;
  mapper.setFlag(QwtPointMapper::RoundPoints, QwtPainter::roundingAlignment(painter));
  mapper.setFlag(QwtPointMapper::WeedOutPoints, testPaintAttribute(FilterPoints));
  mapper.setBoundingRect(canvas_rect);
  QPolygonF line = mapper.toPolygonF(x_map, y_map, data(), from, to);
  if (testPaintAttribute(ClipPolygons)) {
    // The clip rectangle grows by the pen width, at least 1, so that the cut ends and edges lie
    // outside the visible canvas.
    const qreal width = std::max<qreal>(1.0, painter->pen().widthF());
    line =
        QwtClipper::clipPolygonF(canvas_rect.adjusted(-width, -width, width, width), line, false);
  }
  // Each piece has one point more than its segments and the next starts on its last point, which
  // leaves no gap. For 2 * kLinePieceSegments + 1 points the loop draws two full pieces and stops,
  // as a single remaining point makes no line.
  for (int start = 0; start + 1 < line.size(); start += kLinePieceSegments) {
    const int count = std::min(kLinePieceSegments + 1, int(line.size()) - start);
    QwtPainter::drawPolyline(painter, line.constData() + start, count);
  }
}
