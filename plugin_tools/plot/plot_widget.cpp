// The plot widget's drawing: its frame, Qwt plot, zoomers and pickers, the items it
// holds, rendering them with the settings, zooming, and the helpers that fill curves.
// Its context menu and mouse interaction stand in plot_widget_interaction.cpp, its
// image, print and data exports in plot_widget_export.cpp.

#include "plugin_tools/plot/plot_widget.h"

#include "libraries/support/common_types.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/curve_qwt_scale_draw.h"
#include "plugin_tools/plot/field_plot_item.h"
#include "plugin_tools/plot/legend_text_plot_item.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_linear_scale_engine.h"
#include "plugin_tools/plot/plot_panner.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_zoomer.h"

#include <qwt_color_map.h>
#include <qwt_graphic.h>
#include <qwt_legend.h>
#include <qwt_matrix_raster_data.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_histogram.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_renderer.h>
#include <qwt_plot_rescaler.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_svgitem.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <unistd.h>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The left and right axes show the curves' values; the bottom and top ones their positions.
bool isValueAxis(int axis) {
  return axis == QwtPlot::yLeft || axis == QwtPlot::yRight;
}

// The symbol styles of right-axis curves, in turn (the plain triangle is left out).
const QwtSymbol::Style kSymbolStyles[] = {
    QwtSymbol::Ellipse,   QwtSymbol::Rect,      QwtSymbol::Diamond,   QwtSymbol::DTriangle,
    QwtSymbol::UTriangle, QwtSymbol::LTriangle, QwtSymbol::RTriangle, QwtSymbol::Cross,
    QwtSymbol::XCross,    QwtSymbol::Star1,
};

// Item kinds in the order of clearing and gathering.
const int kManagedRttis[] = {
    QwtPlotItem::Rtti_PlotCurve, QwtPlotItem::Rtti_PlotMarker,      MeshPlotItem::kRtti,
    FieldPlotItem::kRtti,        QwtPlotItem::Rtti_PlotSpectrogram, QwtPlotItem::Rtti_PlotHistogram,
    QwtPlotItem::Rtti_PlotSVG,   LegendTextPlotItem::kRtti};

// Each picker is a child of the canvas, which deletes it. It measures rectangles on the bottom and
// left axes, so what it reports is in the primary zoomer's coordinates. The modifiers are all that
// separates one drag from another here, so every picker, zoomer and panner on the canvas needs its
// own combination.
QwtPlotPicker* makeSelectionPicker(QWidget* canvas, const QColor& pen,
                                   Qt::KeyboardModifiers modifiers) {
  auto* picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, canvas);
  picker->setTrackerMode(QwtPicker::AlwaysOff);
  picker->setRubberBand(QwtPicker::RectRubberBand);
  picker->setStateMachine(new QwtPickerDragRectMachine());
  picker->setRubberBandPen(QPen(pen));
  picker->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton, modifiers);
  return picker;
}

// Both zoomers get the same patterns, so one gesture moves the two axis pairs together: Shift with
// the left button drags a zoom rectangle, Shift with the right button goes one step back, Home
// returns to the zoom base. The second pattern, which Qwt would use for a reset, is bound to no
// button, leaving the plain right click for the context menu.
void configureZoomer(QwtPlotZoomer* zoomer) {
  zoomer->setKeyPattern(QwtEventPattern::KeyHome, Qt::Key_Home, Qt::NoModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton, Qt::ShiftModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect2, Qt::NoButton, Qt::NoModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect3, Qt::RightButton, Qt::ShiftModifier);
}

}  // namespace

// The order matters: the settings object is made first with a pointer to this widget, but its
// defaults are set only at the end, when the plot, zoomers, pickers, grid and axis scales exist.
// The closing clear() needs the pickers and zoomers too and leaves them disabled until render
// finds items.
PlotWidget::PlotWidget(const QString& settings_prefix) : settings_prefix_(settings_prefix) {
  settings_ = QSharedPointer<PlotSettings>::create(this);
  // A null entry means that the axis has no colour bar; setAxisRanges changes the right axis's
  // entry.
  for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) color_maps_.insert(axis, nullptr);
  getDefaultColorList(curve_colors_, next_color_index_);
  for (QwtSymbol::Style style : kSymbolStyles)
    symbols_.push_back(QSharedPointer<QwtSymbol>::create(style));

  frame_ = new SizedFrame();
  frame_->setFrameShape(QFrame::Box);
  frame_->setFrameShadow(QFrame::Plain);
  frame_->setLineWidth(dpiScaled(1));
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(0, 0, 0, 0);

  plot_ = new CurveQwtPlot(this, frame_);
  layout->addWidget(plot_);
  plot_->setMinimumSize(1, 1);
  // Without auto replot, attaching or changing items does not redraw the plot. Changes show when
  // render or replotAfterZoom draws it, so many items can be added at the cost of one redraw.
  plot_->setAutoReplot(false);
  plot_->setContentsMargins(4, 4, 4, 4);
  if (auto* canvas = qobject_cast<QFrame*>(plot_->canvas()))
    canvas->setLineWidth(dpiScaled(1));
  connect(plot_, &QWidget::customContextMenuRequested, this,
          &PlotWidget::onPlotContextMenuRequested);

  primary_zoomer_ = new PlotZoomer(this, QwtPlot::xBottom, QwtPlot::yLeft);
  primary_zoomer_->setRubberBand(QwtPicker::RectRubberBand);
  primary_zoomer_->setRubberBandPen(
      QPen(QBrush(Qt::darkBlue), dpiScaled(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  primary_zoomer_->setTrackerMode(QwtPicker::AlwaysOn);
  primary_zoomer_->setTrackerPen(QPen(Qt::black));
  // The second zoomer follows the same gestures for the top and right axes, but draws neither
  // rubber band nor tracker, since the first one already shows them.
  secondary_zoomer_ = new PlotZoomer(this, QwtPlot::xTop, QwtPlot::yRight);
  secondary_zoomer_->setRubberBand(QwtPicker::NoRubberBand);
  secondary_zoomer_->setTrackerMode(QwtPicker::AlwaysOff);
  configureZoomer(primary_zoomer_);
  configureZoomer(secondary_zoomer_);
  // Panning takes the left button without a modifier, which the zoomers (Shift) and the selection
  // pickers (Ctrl, Ctrl+Shift) leave free.
  panner_ = new PlotPanner(this);
  panner_->setEnabled(true);
  panner_->setCursor(Qt::OpenHandCursor);
  panner_->setMouseButton(Qt::LeftButton, Qt::NoModifier);

  select_picker_ = makeSelectionPicker(plot_->canvas(), Qt::darkRed, Qt::ControlModifier);
  connect(select_picker_, qOverload<const QRectF&>(&QwtPlotPicker::selected), this,
          &PlotWidget::onRectangleSelect);
  unselect_picker_ =
      makeSelectionPicker(plot_->canvas(), Qt::cyan, Qt::ControlModifier | Qt::ShiftModifier);
  connect(unselect_picker_, qOverload<const QRectF&>(&QwtPlotPicker::selected), this,
          &PlotWidget::onRectangleUnselect);
  // Qwt's pickers give the canvas the wheel focus; in a page that scrolls, the wheel zooms
  // only a plot that the user has clicked.
  WheelFocusGuard::requireFocusForWheel(plot_);

  // The grid is created detached, and render attaches or detaches it. While it is detached this
  // object owns it.
  grid_ = new QwtPlotGrid();
  grid_->enableXMin(true);
  const QPen grid_pen(QBrush(Qt::lightGray), dpiScaled(1), Qt::DotLine, Qt::SquareCap,
                      Qt::BevelJoin);
  grid_->setMajorPen(grid_pen);
  grid_->setMinorPen(grid_pen);

  for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
    // The plot takes ownership of the engine and the scale draw and deletes the ones they replace.
    // The engine arguments must match those in setAxisLogScale, which builds the same engine when
    // an axis returns to linear.
    plot_->setAxisScaleEngine(axis, new PlotLinearScaleEngine(10, isValueAxis(axis)));
    plot_->setAxisScaleDraw(axis, new CurveQwtScaleDraw());
    plot_->axisScaleDraw(axis)->setPenWidth(dpiScaled(1));
  }
  filtered_plot_ = plot_.data();
  filtered_plot_->installEventFilter(this);

  settings_->initDefaults();
  clear();
}

PlotWidget::~PlotWidget() {
  // An attached grid is deleted by the plot along with its other items, so only a detached one is
  // deleted here; deleting both ways would free it twice. The frame takes the plot, canvas and
  // pickers with it, and frame_ reads null if a parent widget has already destroyed it.
  if (grid_ != nullptr && !grid_attached_)
    delete grid_;
  delete frame_;
  delete curve_properties_menu_;
  delete curve_visibility_menu_;
}

QPointer<SizedFrame> PlotWidget::getWidget() const {
  return frame_;
}

CurveQwtPlot* PlotWidget::getQwtPlot() const {
  return plot_;
}

bool PlotWidget::hasLegend() const {
  return legend_ != nullptr;
}

bool PlotWidget::hasPlotItems() const {
  return !curves_.empty() || !markers_.empty() || !mesh_items_.empty() || !field_items_.empty() ||
         !spectrograms_.empty() || !histograms_.empty() || !svg_items_.empty() ||
         !legend_texts_.empty();
}

// The lists hold plain pointers to items that detachItems deletes, so each list must be emptied
// together with its kind. The grid is not among the managed kinds and survives. The legend, the
// colour maps and the settings stay as they are.
void PlotWidget::clear() {
  for (int rtti : kManagedRttis) {
    plot_->detachItems(rtti, true);
    switch (rtti) {
      case QwtPlotItem::Rtti_PlotCurve:
        curves_.clear();
        break;
      case QwtPlotItem::Rtti_PlotMarker:
        markers_.clear();
        break;
      case MeshPlotItem::kRtti:
        mesh_items_.clear();
        break;
      case FieldPlotItem::kRtti:
        field_items_.clear();
        break;
      case QwtPlotItem::Rtti_PlotSpectrogram:
        spectrograms_.clear();
        break;
      case QwtPlotItem::Rtti_PlotHistogram:
        histograms_.clear();
        break;
      case QwtPlotItem::Rtti_PlotSVG:
        svg_items_.clear();
        break;
      // This branch serves the legend texts. A kind newly added to kManagedRttis needs a case of
      // its own, or its list would keep dangling pointers.
      default:
        legend_texts_.clear();
        break;
    }
  }
  next_color_index_ = 0;
  // An empty plot offers no selection or zoom; render switches these back on once there are items
  // to work with.
  select_picker_->setEnabled(false);
  unselect_picker_->setEnabled(false);
  primary_zoomer_->setEnabled(false);
  secondary_zoomer_->setEnabled(false);
}

// The settings are only stored beside the curve here; render applies them later. An attached curve
// belongs to the plot and lives until clear() or the plot's end, so the caller must not delete it.
CurveQwtPlotCurve* PlotWidget::addCurve(const QString& title, int y_axis,
                                        const QSharedPointer<PlotCurveSettings>& curve_settings,
                                        bool attach, bool automatic_color) {
  auto* curve = new CurveQwtPlotCurve(title);
  curve->setLegendIconSize(QSize(32, 16));
  curve->setAxes(QwtPlot::xBottom, y_axis);

  QColor color;
  // A caller that wants its own colour must give the settings that carry it; without them the
  // curve still gets a visible automatic colour.
  if (!automatic_color && PELZO_SOFT_ASSERT(curve_settings)) {
    color = QColor(curve_settings->curveColor());
  } else {
    // The index is used first and then advanced with wrap-around: three colours give 0, 1, 2, 0. A
    // curve coloured from its settings does not use up a place in the list.
    color = curve_colors_.value(next_color_index_);
    if (++next_color_index_ >= curve_colors_.size())
      next_color_index_ = 0;
  }
  curve->setPen(QPen(QBrush(color), dpiScaled(settings_->getCurveDefaultThickness()), Qt::SolidLine,
                     Qt::FlatCap, Qt::BevelJoin));
  curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
  curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);

  if (y_axis == QwtPlot::yRight) {
    // The style follows the number of curves already in the plot, on either axis, because the new
    // curve is appended only below. A right-axis curve added second finds one curve and gets the
    // rectangle; the eleventh curve starts again at the ellipse.
    const auto& pattern = symbols_[curves_.size() % symbols_.size()];
    // The curve takes ownership of its symbol, so it gets a new one that copies just the style;
    // handing over the shared pattern would have it deleted twice.
    auto* symbol = new QwtSymbol(pattern->style());
    symbol->setPen(color, 0, Qt::SolidLine);
    symbol->setBrush(Qt::NoBrush);
    const int size = dpiScaled(settings_->getCurveDefaultSymbolSize());
    symbol->setSize(size, size);
    curve->setSymbol(symbol);
  }
  if (attach)
    curve->attach(plot_);
  curves_.emplace_back(curve, curve_settings);
  return curve;
}

MarkerPlotItem* PlotWidget::addMarker(int y_axis) {
  auto* marker = new MarkerPlotItem();
  // With this attribute the marker's bounds count when the axes scale themselves, so a marker
  // beyond the curves still falls inside the view.
  marker->setItemAttribute(QwtPlotItem::AutoScale, true);
  marker->setAxes(QwtPlot::xBottom, y_axis);
  marker->attach(plot_);
  markers_.push_back(marker);
  return marker;
}

LegendTextPlotItem* PlotWidget::addLegendText(const QString& title) {
  auto* item = new LegendTextPlotItem();
  item->setItemAttribute(QwtPlotItem::Legend, true);
  item->setTitle(title);
  item->attach(plot_);
  legend_texts_.push_back(item);
  return item;
}

// From here on the plot owns the item and clear() deletes it, so the caller must not. The same
// holds for the mesh, field and spectrogram variants below.
void PlotWidget::addSvgItem(QwtPlotSvgItem* item) {
  item->attach(plot_);
  svg_items_.push_back(item);
}

void PlotWidget::addMeshItem(MeshPlotItem* item) {
  item->attach(plot_);
  mesh_items_.push_back(item);
}

void PlotWidget::addFieldItem(FieldPlotItem* item) {
  item->attach(plot_);
  field_items_.push_back(item);
}

void PlotWidget::addSpectrogram(QwtPlotSpectrogram* item) {
  item->attach(plot_);
  spectrograms_.push_back(item);
}

void PlotWidget::setAxisLogScale(int axis, bool logarithmic) {
  if (logarithmic)
    plot_->setAxisScaleEngine(axis, new QwtLogScaleEngine(10));
  else
    plot_->setAxisScaleEngine(axis, new PlotLinearScaleEngine(10, isValueAxis(axis)));
}

// Hiding a curve also hides its legend entry, if a legend is shown. The method does not replot,
// and the signal carries null when the item is not a QwtPlotCurve, so receivers must allow for
// that.
void PlotWidget::setCurveVisible(QwtPlotItem* curve, bool visible) {
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  curve->setVisible(visible);
  if (legend_) {
    for (QWidget* widget : legend_->legendWidgets(plot_->itemToInfo(curve)))
      widget->setVisible(visible);
  }
  emit curveVisibilityChanged(dynamic_cast<QwtPlotCurve*>(curve));
}

bool PlotWidget::getCurveVisible(QwtPlotItem* curve) const {
  if (!PELZO_SOFT_ASSERT(curve))
    return false;
  return curve->isVisible();
}

void PlotWidget::showLegend(bool show) {
  if ((legend_ != nullptr) == show)
    return;
  if (!show) {
    // The plot deletes the legend it held, which turns legend_ null by itself and makes
    // hasLegend() false.
    plot_->insertLegend(nullptr);
    return;
  }
  auto* legend = new QwtLegend();
  legend->setLineWidth(dpiScaled(1));
  legend->setDefaultItemMode(QwtLegendData::Clickable);
  plot_->insertLegend(legend, QwtPlot::BottomLegend, -1);
  legend_ = legend;
  connect(legend, &QwtLegend::clicked, this, &PlotWidget::onLegendItemClicked);
  // The new legend has entries for hidden items too, because setCurveVisible can adjust entries
  // only while a legend exists; this loop brings them into line.
  for (QwtPlotItem* item : plot_->itemList()) {
    for (QWidget* widget : legend->legendWidgets(plot_->itemToInfo(item)))
      widget->setVisible(item->isVisible());
  }
}

void PlotWidget::setEqualAspectRatio() {
  equal_aspect_ratio_ = true;
  auto* rescaler = new QwtPlotRescaler(plot_->canvas(), QwtPlot::xBottom, QwtPlotRescaler::Fitting);
  rescaler->setAspectRatio(1.0);
  rescaler->setExpandingDirection(QwtPlotRescaler::ExpandBoth);
  rescaler_ = rescaler;
}

QwtPlotRescaler* PlotWidget::getRescaler() const {
  return rescaler_;
}

int PlotWidget::getRescalerReferenceAxis() const {
  // Without a rescaler the answer is -1, which is no axis id.
  return rescaler_ ? rescaler_->referenceAxis() : -1;
}

PlotZoomer* PlotWidget::getPrimaryZoomer() const {
  return primary_zoomer_;
}

PlotZoomer* PlotWidget::getSecondaryZoomer() const {
  return secondary_zoomer_;
}

void PlotWidget::setAxisRanges(QwtColorMap* map, const QwtInterval& interval) {
  QwtScaleWidget* right = plot_->axisWidget(QwtPlot::yRight);
  if (map != nullptr) {
    // The scale widget owns the map and deletes the previous one when it gets another or null. The
    // entry in color_maps_ must therefore change in the same call, or getAxisColorMap would return
    // a deleted map.
    color_maps_[QwtPlot::yRight] = map;
    right->setColorBarEnabled(true);
    right->setColorMap(interval, map);
    plot_->setAxisScale(QwtPlot::yRight, interval.minValue(), interval.maxValue());
  } else {
    right->setColorBarEnabled(false);
    right->setColorMap(QwtInterval(), nullptr);
    color_maps_[QwtPlot::yRight] = nullptr;
  }
  const auto hasMap = [this](int axis) { return color_maps_.value(axis) != nullptr; };
  // An axis pair with a colour bar must not zoom, as its range belongs to the colours: a map on
  // the right axis leaves the primary zoomer on and turns the secondary one off. This overwrites
  // what setPrimaryZoomEnabled and setSecondaryZoomEnabled set earlier.
  primary_zoom_enabled_ = !hasMap(QwtPlot::xBottom) && !hasMap(QwtPlot::yLeft);
  secondary_zoom_enabled_ = !hasMap(QwtPlot::xTop) && !hasMap(QwtPlot::yRight);
  if (rescaler_) {
    // A ratio of 0 takes an axis out of the rescaling, so the colour bar keeps its range while the
    // other pair keeps equal units.
    const double primary = primary_zoom_enabled_ ? 1.0 : 0.0;
    const double secondary = secondary_zoom_enabled_ ? 1.0 : 0.0;
    rescaler_->setAspectRatio(QwtPlot::xBottom, primary);
    rescaler_->setAspectRatio(QwtPlot::yLeft, primary);
    rescaler_->setAspectRatio(QwtPlot::xTop, secondary);
    rescaler_->setAspectRatio(QwtPlot::yRight, secondary);
  }
  // Dragging the plot must not shift the colour bar's range either.
  panner_->setAxisEnabled(QwtPlot::yRight, map == nullptr);
  const bool any_map = hasMap(0) || hasMap(1) || hasMap(2) || hasMap(3);
  plot_->plotLayout()->setAlignCanvasToScales(any_map);
  const QFontMetrics metrics(plot_->axisWidget(QwtPlot::yLeft)->font());
  // Beside a colour bar the left axis reserves at least the width of "100.00", so the canvas does
  // not change its width as shorter labels come and go.
  plot_->axisScaleDraw(QwtPlot::yLeft)
      ->setMinimumExtent(any_map ? metrics.horizontalAdvance("100.00") : 0);
}

// A new item kind needs its list added here, in hasPlotItems and in clear(), or render will ignore
// it when it chooses the axes.
std::vector<QwtPlotItem*> PlotWidget::allItems() const {
  std::vector<QwtPlotItem*> items;
  for (const auto& entry : curves_) items.push_back(entry.first);
  items.insert(items.end(), markers_.begin(), markers_.end());
  items.insert(items.end(), mesh_items_.begin(), mesh_items_.end());
  items.insert(items.end(), field_items_.begin(), field_items_.end());
  items.insert(items.end(), spectrograms_.begin(), spectrograms_.end());
  items.insert(items.end(), histograms_.begin(), histograms_.end());
  items.insert(items.end(), svg_items_.begin(), svg_items_.end());
  items.insert(items.end(), legend_texts_.begin(), legend_texts_.end());
  return items;
}

bool PlotWidget::render(bool keep_zoom) {
  try {
    settings_->applyToPlot();
    if (hasPlotItems()) {
      primary_zoomer_->setEnabled(primary_zoom_enabled_);
      secondary_zoomer_->setEnabled(secondary_zoom_enabled_);
    }
    if (!mesh_items_.empty()) {
      select_picker_->setEnabled(mesh_selection_enabled_);
      unselect_picker_->setEnabled(mesh_selection_enabled_);
    }
    // With keep_zoom the ranges, the choice of visible axes and the zoom stacks stay untouched,
    // and only the look is refreshed.
    if (!keep_zoom) {
      const std::vector<QwtPlotItem*> items = allItems();
      if (!items.empty()) {
        if (!equal_aspect_ratio_) {
          // Autoscaling comes before applyGridAndAxes, since switching it on afterwards would undo
          // any fixed range set there. Plots with equal aspect ratio are autoscaled further down,
          // just before the rescaler runs.
          for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) plot_->setAxisAutoScale(axis, true);
        }
        settings_->applyGridAndAxes();
      }
      // Autoscaling above also released the colour-bar axes, so they are pinned again to the
      // interval of their bar. The step of 0 lets the scale engine choose the ticks.
      for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (color_maps_.value(axis) != nullptr) {
          const QwtInterval bar = plot_->axisWidget(axis)->colorBarInterval();
          plot_->setAxisScale(axis, bar.minValue(), bar.maxValue(), 0);
        }
      }
      // Indexed by axis id. A plot with a single left-axis curve shows the bottom and left axes,
      // and the right one only if it has a colour bar. With auto_axes_ off or no items, all four
      // stay hidden.
      bool shown[QwtPlot::axisCnt] = {false, false, false, false};
      if (auto_axes_ && !items.empty()) {
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
          shown[axis] = color_maps_.value(axis) != nullptr;
        for (QwtPlotItem* item : items) {
          if (!PELZO_SOFT_ASSERT(item))
            continue;
          shown[item->xAxis() == QwtPlot::xTop ? QwtPlot::xTop : QwtPlot::xBottom] = true;
          shown[item->yAxis() == QwtPlot::yRight ? QwtPlot::yRight : QwtPlot::yLeft] = true;
        }
      }
      for (int axis : {QwtPlot::xTop, QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight})
        plot_->enableAxis(axis, shown[axis]);
    }
    settings_->applyToPlotItems();
    grid_attached_ = hasPlotItems() && grid_enabled_;
    if (grid_attached_)
      grid_->attach(plot_);
    else
      grid_->detach();

    // Curve settings come after the general item settings and so have the last word. applySettings
    // runs only when readSettings returns false; curves without settings keep the look they have.
    for (const auto& entry : curves_) {
      if (!PELZO_SOFT_ASSERT(entry.first))
        continue;
      if (entry.second && !entry.second->readSettings(entry.first))
        entry.second->applySettings(entry.first);
    }

    if (equal_aspect_ratio_ && rescaler_) {
      if (!keep_zoom) {
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
          if (color_maps_.value(axis) == nullptr)
            plot_->setAxisAutoScale(axis, true);
        }
      }
      // The axes must be updated first, because the interval hints are read from their scale
      // divisions. rescale() then redraws the plot itself, so this branch needs no replot.
      plot_->updateAxes();
      updateRescalerIntervalHints();
      rescaler_->rescale();
    } else {
      plot_->replot();
    }
    // The zoom base is taken from the current scales, so this must follow the drawing above, when
    // the ranges are final. The false avoids a second replot.
    if (!keep_zoom) {
      if (primary_zoom_enabled_)
        primary_zoomer_->setZoomBase(false);
      if (secondary_zoom_enabled_)
        secondary_zoomer_->setZoomBase(false);
    }
    return true;
  } catch (const std::bad_alloc&) {
    debug_send_to_stream(DebugLevel::Warn,
                         QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
                             "std::bad_alloc thrown while rendering the plot.",
                         DebugDestination::Default);
    return false;
  }
}

void PlotWidget::updateRescalerIntervalHints() {
  if (!rescaler_)
    return;
  for (int axis : {QwtPlot::xBottom, QwtPlot::xTop, QwtPlot::yLeft, QwtPlot::yRight})
    rescaler_->setIntervalHint(axis, plot_->axisScaleDiv(axis).interval());
}

void PlotWidget::requestZoomReplot() {
  if (zoom_replot_pending_)
    return;
  zoom_replot_pending_ = true;
  // Both zoomers of a zoom rescale within the same event; the replot follows once.
  QTimer::singleShot(0, this, &PlotWidget::replotAfterZoom);
}

void PlotWidget::replotAfterZoom() {
  // Cleared before drawing, so a request made during the replot schedules another. The plot may
  // have been destroyed since the request, hence the check below.
  zoom_replot_pending_ = false;
  if (!plot_)
    return;
  if (equal_aspect_ratio_ && rescaler_) {
    plot_->updateAxes();
    updateRescalerIntervalHints();
    rescaler_->rescale();
  } else {
    plot_->replot();
  }
}

void PlotWidget::zoomPlot(int steps, QPoint plot_pos) {
  PlotZoomer* zoomers[] = {primary_zoomer_, secondary_zoomer_};
  const bool enabled[] = {primary_zoom_enabled_, secondary_zoom_enabled_};
  if (steps > 0) {
    // The zoom area is half the scales' paint area in each direction, placed halfway between
    // the pointer and the area's centre, so the point under the pointer stays there. It is
    // taken from the scale maps, not the canvas widget, because the maps leave out the frame
    // and the canvas margins; in whole canvas pixels the pointed point would drift by pixels
    // with every step.
    QWidget* canvas = plot_->canvas();
    const QPointF p = canvas->mapFromGlobal(plot_->mapToGlobal(plot_pos));
    QSizeF minimum[2] = {QSizeF(-1, -1), QSizeF(-1, -1)};
    for (int z = 0; z < 2; ++z) {
      if (enabled[z] && zoomers[z] && !zoomers[z]->zoomStack().isEmpty()) {
        const QRectF base = zoomers[z]->zoomStack().first();
        // The floor is 1/100000 of the zoom base, the first entry of the stack: a base 10 wide
        // gives 0.0001. Without a base it stays at -1.
        minimum[z] = QSizeF(base.width() / 100000.0, base.height() / 100000.0);
      }
    }
    const auto half = [](double pointer, double p1, double p2, double* from, double* to) {
      // On an axis from pixel 0 to 400 with the pointer at 100, the area runs from 50 to 250. The
      // pointer is a quarter of the way along both before and after.
      const double start = (pointer + p1) * 0.5;
      *from = start;
      *to = start + (p2 - p1) * 0.5;
    };
    for (int step = 0; step < steps; ++step) {
      QRectF target[2];
      bool refused = false;
      for (int z = 0; z < 2; ++z) {
        if (!enabled[z] || !zoomers[z])
          continue;
        const QwtScaleMap x_map = plot_->canvasMap(zoomers[z]->xAxis());
        const QwtScaleMap y_map = plot_->canvasMap(zoomers[z]->yAxis());
        double left, right, top, bottom;
        half(p.x(), x_map.p1(), x_map.p2(), &left, &right);
        half(p.y(), y_map.p2(), y_map.p1(), &top, &bottom);  // y maps run bottom to top
        // The halving is done in pixels and only then turned into axis values, so it also suits
        // logarithmic axes: from 1 to 10000 with the pointer in the middle, the new range is 10 to
        // 1000.
        const double x = x_map.invTransform(left);
        const double y = y_map.invTransform(top);
        const double width = x_map.invTransform(right) - x;
        const double height = y_map.invTransform(bottom) - y;
        target[z] = QRectF(x, y, width, height);
        if (minimum[z].width() >= width && minimum[z].height() >= height)
          refused = true;
      }
      // Both targets are computed before either zoomer moves, so a refusal by one stops both and
      // no step reaches only one axis pair.
      if (refused)
        break;
      for (int z = 0; z < 2; ++z) {
        if (enabled[z] && zoomers[z])
          zoomers[z]->zoom(target[z]);
      }
    }
  } else if (steps < 0) {
    // A stack with one entry holds just the base and has nothing to go back to. Qwt stops at the
    // base when the steps exceed the current depth.
    for (int z = 0; z < 2; ++z) {
      if (enabled[z] && zoomers[z] && zoomers[z]->zoomStack().size() > 1)
        zoomers[z]->zoom(steps);
    }
  }
}

void setCurveSamples(QwtPlotCurve* curve, const std::vector<double>& x,
                     const std::vector<double>& y) {
  // Surplus values of the longer vector are dropped, and an empty vector leaves the curve without
  // samples.
  const size_t count = std::min(x.size(), y.size());
  QVector<QPointF> points;
  points.reserve(static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) points.append(QPointF(x[i], y[i]));
  curve->setSamples(points);
}

void setCurveSamples(QwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y) {
  const int count = std::min(x.size(), y.size());
  QVector<QPointF> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) points.append(QPointF(x[i], y[i]));
  curve->setSamples(points);
}

// Only the first value is examined, so the frequencies should ascend: 0, 10, 20 becomes 5, 10, 20.
// A single zero has no neighbour to move towards and becomes the smallest normal positive double.
// The vector is passed by value, so the caller's copy stays as it was.
QVector<double> adjustFrequenciesForLogScale(QVector<double> values) {
  constexpr double kSmallest = std::numeric_limits<double>::min();  // 2.2250738585072014e-308
  if (values.size() >= 2 && values[0] < kSmallest)
    values[0] = values[0] + (values[1] - values[0]) * 0.5;
  else if (values.size() == 1)
    values[0] = std::max(values[0], kSmallest);
  return values;
}

QVector<double> adjustValuesForLogScale(QVector<double> values) {
  if (values.isEmpty())
    return values;
  const double minimum = *std::min_element(values.begin(), values.end());
  if (minimum >= 0.01)
    return values;
  // All values move by the same amount, which keeps their differences: -2 and 3 are shifted by
  // 2.01 to 0.01 and 5.01, while a minimum of 0.004 needs a shift of 0.006. The plotted numbers
  // then differ from the originals by that shift.
  const double shift = minimum <= 0.0 ? std::abs(minimum) + 0.01 : 0.01 - minimum;
  for (double& value : values) value += shift;
  return values;
}
