#pragma once
// A vector field: one line per vector, from its start point to its end point.

#include <QLineF>
#include <QPen>
#include <QVector>

#include <qwt_plot_item.h>

class FieldPlotItem : public QwtPlotItem {
 public:
  static constexpr int kRtti = 1002;

  explicit FieldPlotItem(const QString& title = QString());
  ~FieldPlotItem() override;

  int rtti() const override { return kRtti; }
  QRectF boundingRect() const override;
  void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
            const QRectF& canvas_rect) const override;

  QVector<QLineF> lines_;
  QPen pen_;
};
