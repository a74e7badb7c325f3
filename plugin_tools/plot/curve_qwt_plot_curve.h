#pragma once
// The curve type of every PlotWidget.

#include <QString>
#include <QVector>

#include <optional>

#include <qwt_plot_curve.h>

// What a curve's data export writes in place of its samples, for a curve whose drawing
// coordinates are not its data (a Smith chart draws a reflection at 430 times its value): its
// x values, under the x axis title as every curve's, then further columns under their own
// headers.
struct CurveExportColumns {
  QVector<double> x;
  QVector<QString> headers;  // one per column of `values`
  QVector<QVector<double>> values;
};

class CurveQwtPlotCurve : public QwtPlotCurve {
 public:
  // Segments per piece of a line drawn on a paint engine other than the raster one.
  static constexpr int kLinePieceSegments = 2;

  explicit CurveQwtPlotCurve(const QString& title);
  ~CurveQwtPlotCurve() override;

  void setExportColumns(CurveExportColumns columns) { export_columns_ = std::move(columns); }
  // Empty for a curve whose samples are its data.
  const std::optional<CurveExportColumns>& exportColumns() const { return export_columns_; }

 protected:
  // A plain line of many points goes to a paint engine that records it (the SVG of a report's
  // plot picture, a PDF) in pieces of kLinePieceSegments segments, as Qwt already splits it on
  // the screen's raster engine: the raster engine that later paints the record strokes one
  // line in a time that grows with the square of its points, minutes for a report of
  // noise-like curves. The pieces meet at a point, as Qwt's do: a join that falls between two
  // pieces is left out, a bevel under a pixel wide at a report's scale.
  void drawLines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                 const QRectF& canvas_rect, int from, int to) const override;

 private:
  std::optional<CurveExportColumns> export_columns_;
};
