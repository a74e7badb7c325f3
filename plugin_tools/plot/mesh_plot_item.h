#pragma once
// A mesh of polygons (for example the triangles of a cross-section) with selectable elements.
// It carries the five look values that the plot settings fill unless its creator set them.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPolygonF>
#include <QVector>

#include <qwt_plot_item.h>

struct MeshElement {
  QPolygonF polygon;
  quint64 id = 0;
  bool selected = false;
};

class MeshPlotItem : public QwtPlotItem {
 public:
  static constexpr int kRtti = 1001;

  // A look value and whether the item's creator set it (the plot settings then leave it).
  template <typename T>
  struct Look {
    T value;
    bool set_by_creator = false;
  };

  explicit MeshPlotItem(const QString& title = QString());
  ~MeshPlotItem() override;

  int rtti() const override { return kRtti; }
  QRectF boundingRect() const override;
  // Outlines every element; selected ones are filled and drawn with the selected pen.
  void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
            const QRectF& canvas_rect) const override;

  QVector<MeshElement> elements_;
  Look<QPen> line_pen_;
  Look<QBrush> selected_fill_;
  Look<QPen> selected_line_pen_;
  Look<QFont> id_font_;
  Look<QColor> id_text_color_;
  bool selectable_ = false;
};
