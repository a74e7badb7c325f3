#pragma once
// An entry that shows only in the legend, with its title; it draws nothing on the canvas.

#include <qwt_plot_item.h>

class LegendTextPlotItem : public QwtPlotItem {
 public:
  static constexpr int kRtti = 1003;

  explicit LegendTextPlotItem(const QString& title = QString());
  ~LegendTextPlotItem() override;

  int rtti() const override { return kRtti; }
  void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
            const QRectF& canvas_rect) const override;
};
