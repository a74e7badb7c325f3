#include "plugin_tools/plot/plot_widget.h"

#include "libraries/support/common_types.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/curve_qwt_scale_draw.h"
#include "plugin_tools/plot/field_plot_item.h"
#include "plugin_tools/plot/legend_text_plot_item.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_dialogs.h"
#include "plugin_tools/plot/plot_linear_scale_engine.h"
#include "plugin_tools/plot/plot_panner.h"
#include "plugin_tools/plot/plot_point_helpers.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_zoomer.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <unistd.h>

namespace {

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

void configureZoomer(QwtPlotZoomer* zoomer) {
  zoomer->setKeyPattern(QwtEventPattern::KeyHome, Qt::Key_Home, Qt::NoModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton, Qt::ShiftModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect2, Qt::NoButton, Qt::NoModifier);
  zoomer->setMousePattern(QwtEventPattern::MouseSelect3, Qt::RightButton, Qt::ShiftModifier);
}

template <typename T>
bool byTitle(const T* a, const T* b) {
  return a->title().text() < b->title().text();
}

}  // namespace

PlotWidget::PlotWidget(const QString& settings_prefix) : settings_prefix_(settings_prefix) {
  settings_ = QSharedPointer<PlotSettings>::create(this);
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
  secondary_zoomer_ = new PlotZoomer(this, QwtPlot::xTop, QwtPlot::yRight);
  secondary_zoomer_->setRubberBand(QwtPicker::NoRubberBand);
  secondary_zoomer_->setTrackerMode(QwtPicker::AlwaysOff);
  configureZoomer(primary_zoomer_);
  configureZoomer(secondary_zoomer_);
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

  grid_ = new QwtPlotGrid();
  grid_->enableXMin(true);
  const QPen grid_pen(QBrush(Qt::lightGray), dpiScaled(1), Qt::DotLine, Qt::SquareCap,
                      Qt::BevelJoin);
  grid_->setMajorPen(grid_pen);
  grid_->setMinorPen(grid_pen);

  for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
    plot_->setAxisScaleEngine(axis, new PlotLinearScaleEngine(10));
    plot_->setAxisScaleDraw(axis, new CurveQwtScaleDraw());
    plot_->axisScaleDraw(axis)->setPenWidth(dpiScaled(1));
  }
  filtered_plot_ = plot_.data();
  filtered_plot_->installEventFilter(this);

  settings_->initDefaults();
  clear();
}

PlotWidget::~PlotWidget() {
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
      default:
        legend_texts_.clear();
        break;
    }
  }
  next_color_index_ = 0;
  select_picker_->setEnabled(false);
  unselect_picker_->setEnabled(false);
  primary_zoomer_->setEnabled(false);
  secondary_zoomer_->setEnabled(false);
}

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
    color = curve_colors_.value(next_color_index_);
    if (++next_color_index_ >= curve_colors_.size())
      next_color_index_ = 0;
  }
  curve->setPen(QPen(QBrush(color), dpiScaled(settings_->getCurveDefaultThickness()), Qt::SolidLine,
                     Qt::FlatCap, Qt::BevelJoin));
  curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
  curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);

  if (y_axis == QwtPlot::yRight) {
    const auto& pattern = symbols_[curves_.size() % symbols_.size()];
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
    plot_->setAxisScaleEngine(axis, new PlotLinearScaleEngine(10));
}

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
    plot_->insertLegend(nullptr);
    return;
  }
  auto* legend = new QwtLegend();
  legend->setLineWidth(dpiScaled(1));
  legend->setDefaultItemMode(QwtLegendData::Clickable);
  plot_->insertLegend(legend, QwtPlot::BottomLegend, -1);
  legend_ = legend;
  connect(legend, &QwtLegend::clicked, this, &PlotWidget::onLegendItemClicked);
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
  primary_zoom_enabled_ = !hasMap(QwtPlot::xBottom) && !hasMap(QwtPlot::yLeft);
  secondary_zoom_enabled_ = !hasMap(QwtPlot::xTop) && !hasMap(QwtPlot::yRight);
  if (rescaler_) {
    const double primary = primary_zoom_enabled_ ? 1.0 : 0.0;
    const double secondary = secondary_zoom_enabled_ ? 1.0 : 0.0;
    rescaler_->setAspectRatio(QwtPlot::xBottom, primary);
    rescaler_->setAspectRatio(QwtPlot::yLeft, primary);
    rescaler_->setAspectRatio(QwtPlot::xTop, secondary);
    rescaler_->setAspectRatio(QwtPlot::yRight, secondary);
  }
  panner_->setAxisEnabled(QwtPlot::yRight, map == nullptr);
  const bool any_map = hasMap(0) || hasMap(1) || hasMap(2) || hasMap(3);
  plot_->plotLayout()->setAlignCanvasToScales(any_map);
  const QFontMetrics metrics(plot_->axisWidget(QwtPlot::yLeft)->font());
  plot_->axisScaleDraw(QwtPlot::yLeft)
      ->setMinimumExtent(any_map ? metrics.horizontalAdvance("100.00") : 0);
}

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
    if (!keep_zoom) {
      const std::vector<QwtPlotItem*> items = allItems();
      if (!items.empty()) {
        if (!equal_aspect_ratio_) {
          for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) plot_->setAxisAutoScale(axis, true);
        }
        settings_->applyGridAndAxes();
      }
      for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (color_maps_.value(axis) != nullptr) {
          const QwtInterval bar = plot_->axisWidget(axis)->colorBarInterval();
          plot_->setAxisScale(axis, bar.minValue(), bar.maxValue(), 0);
        }
      }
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
      plot_->updateAxes();
      updateRescalerIntervalHints();
      rescaler_->rescale();
    } else {
      plot_->replot();
    }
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
        minimum[z] = QSizeF(base.width() / 100000.0, base.height() / 100000.0);
      }
    }
    const auto half = [](double pointer, double p1, double p2, double* from, double* to) {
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
        const double x = x_map.invTransform(left);
        const double y = y_map.invTransform(top);
        const double width = x_map.invTransform(right) - x;
        const double height = y_map.invTransform(bottom) - y;
        target[z] = QRectF(x, y, width, height);
        if (minimum[z].width() >= width && minimum[z].height() >= height)
          refused = true;
      }
      if (refused)
        break;
      for (int z = 0; z < 2; ++z) {
        if (enabled[z] && zoomers[z])
          zoomers[z]->zoom(target[z]);
      }
    }
  } else if (steps < 0) {
    for (int z = 0; z < 2; ++z) {
      if (enabled[z] && zoomers[z] && zoomers[z]->zoomStack().size() > 1)
        zoomers[z]->zoom(steps);
    }
  }
}

namespace {

struct MenuActionSpec {
  const char* text;
  const char* icon;  // "" for none
};

// Texts and icons of the persistent actions, in PlotWidget::MenuAction order. The axis-range
// text is chosen when the action is made.
const MenuActionSpec kMenuActions[] = {
    {QT_TRANSLATE_NOOP("PlotWidget", "Select (Ctrl-Click / Drag)"), "edit-select"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Unselect (Ctrl-Shift-Click / Drag)"), ""},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom In (Shift-Drag; Wheel)"), "zoom-in"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom Out (Shift-Right-Click; Wheel)"), "zoom-out"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom Original (Home)"), "zoom-original"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Axis Ranges..."), ""},
    {QT_TRANSLATE_NOOP("PlotWidget", "Export Data to CSV..."), "document-export"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Copy Image to Clipboard"), "edit-copy"},
    {QT_TRANSLATE_NOOP("PlotWidget", "PNG Image..."), "image-x-generic"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Scalable PDF..."), "application-pdf"},
    {QT_TRANSLATE_NOOP("PlotWidget", "SVG File..."), "image-svg+xml"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Print Image..."), "document-print"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Plo&t Appearance..."), ""},
};

const char kIconPrefix[] = "ide_icons:";

// What a file name shows of a title: its plain text on one line, no folder separators. Titles
// are rich text; their markup never belongs in a file name.
QString titleForFileName(const QString& title, bool replace_separators) {
  QString text = title;
  if (Qt::mightBeRichText(text))
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  text.replace(QChar::LineSeparator, '\n').replace(QChar::ParagraphSeparator, '\n');
  text.replace(QRegularExpression("\n"), " - ");
  if (replace_separators)
    text.replace(QRegularExpression("[\\\\/]"), "_");
  return text;
}

}  // namespace

QWidget* PlotWidget::dialogParent() const {
  return frame_;
}

QAction* PlotWidget::menuAction(MenuAction which) {
  if (actions_[which])
    return actions_[which];
  const MenuActionSpec& spec = kMenuActions[which];
  QString text = tr(spec.text);
  if (which == kActionAxisRanges && (flags_ & kFlagColorMap) != 0)
    text = tr("Axis and Color Map Ranges...");
  auto* action = new QAction(text, frame_);
  if (spec.icon[0] != '\0')
    action->setIcon(createMultiIcon(kIconPrefix, spec.icon));
  using Slot = void (PlotWidget::*)();
  static const Slot kSlots[] = {
      &PlotWidget::onActionSelectTriggered,
      &PlotWidget::onActionUnselectTriggered,
      &PlotWidget::onActionZoomInTriggered,
      &PlotWidget::onActionZoomOutTriggered,
      &PlotWidget::onActionZoomOriginalTriggered,
      &PlotWidget::onActionSetAxisRangesTriggered,
      &PlotWidget::onActionOpenExportDataToCsvDialogTriggered,
      &PlotWidget::onActionCopyTriggered,
      &PlotWidget::onActionSavePngTriggered,
      &PlotWidget::onActionSavePdfTriggered,
      &PlotWidget::onActionSaveSvgTriggered,
      &PlotWidget::onActionPrintTriggered,
      &PlotWidget::onActionPlotPropertiesTriggered,
  };
  connect(action, &QAction::triggered, this, kSlots[which]);
  actions_[which] = action;
  return action;
}

QSharedPointer<QMenu> PlotWidget::createContextMenu() {
  const bool has_items = hasPlotItems();
  auto menu = QSharedPointer<QMenu>::create();

  if ((flags_ & kFlagMesh) != 0 && mesh_selection_enabled_) {
    for (MenuAction which : {kActionSelect, kActionUnselect}) {
      QAction* action = menuAction(which);
      action->setEnabled(!mesh_items_.empty());
      menu->addAction(action);
    }
  }
  for (MenuAction which : {kActionZoomIn, kActionZoomOut, kActionZoomOriginal}) {
    QAction* action = menuAction(which);
    action->setEnabled(has_items);
    menu->addAction(action);
  }
  bool axis_shown = false;
  for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
    axis_shown = axis_shown || plot_->axisEnabled(axis);
  QAction* ranges = menuAction(kActionAxisRanges);
  ranges->setEnabled(has_items && axis_shown);
  menu->addAction(ranges);
  menu->addSeparator();

  if ((flags_ & (kFlagCurves | 0x8 | 0x10)) != 0) {
    bool exportable = false;
    for (const auto& entry : curves_) {
      if (entry.first != nullptr && getCurveVisible(entry.first)) {
        exportable = true;
        break;
      }
    }
    if (!exportable)
      exportable = !spectrograms_.empty() || !field_items_.empty();
    QAction* action = menuAction(kActionExportData);
    action->setEnabled(exportable);
    menu->addAction(action);
    menu->addSeparator();
  }

  QAction* copy = menuAction(kActionCopy);
  copy->setEnabled(has_items);
  menu->addAction(copy);
  QMenu* save_menu =
      menu->addMenu(createMultiIcon(kIconPrefix, "document-save-as"), tr("Save Image As"));
  save_menu->setEnabled(has_items);
  for (MenuAction which : {kActionSavePng, kActionSavePdf, kActionSaveSvg})
    save_menu->addAction(menuAction(which));
  QAction* print = menuAction(kActionPrint);
  print->setEnabled(has_items);
  menu->addAction(print);
  menu->addSeparator();

  if ((flags_ & kFlagCurves) != 0) {
    delete curve_visibility_menu_;
    delete curve_properties_menu_;
    curve_visibility_menu_ = new QMenu(tr("Curve &Visibility"));
    curve_properties_menu_ = new QMenu(tr("Cu&rve Properties"));
    menu->addMenu(curve_visibility_menu_);
    menu->addMenu(curve_properties_menu_);
    curve_visibility_menu_->setEnabled(!curves_.empty());
    curve_properties_menu_->setEnabled(!curves_.empty());
    const int icon_size = curve_visibility_menu_->style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (size_t i = 0; i < curves_.size(); ++i) {
      QwtPlotCurve* curve = curves_[i].first;
      if (curve == nullptr || !curve->testItemAttribute(QwtPlotItem::Legend))
        continue;
      const QIcon icon(curve->legendIcon(0, QSizeF(icon_size, icon_size)).toPixmap());
      const QString title = curve->title().text();
      QAction* visibility = curve_visibility_menu_->addAction(icon, title);
      visibility->setCheckable(true);
      visibility->setChecked(getCurveVisible(curve));
      visibility->setData(static_cast<int>(i));
      connect(visibility, &QAction::triggered, this, &PlotWidget::onActionCurveVisibilityTriggered);
      QAction* properties = curve_properties_menu_->addAction(icon, title);
      properties->setData(static_cast<int>(i));
      connect(properties, &QAction::triggered, this, &PlotWidget::onActionCurvePropertiesTriggered);
    }
  }

  QAction* appearance = menuAction(kActionPlotProperties);
  appearance->setEnabled(true);
  menu->addAction(appearance);

  emit contextMenuCreated(menu.data(), !has_items);
  return menu;
}

void PlotWidget::onPlotContextMenuRequested(QPoint point) {
  const QSharedPointer<QMenu> menu = createContextMenu();
  if (!menu || menu->actions().isEmpty())
    return;
  context_menu_pos_ = point;
  const QPointer<PlotWidget> self(this);
  menu->exec(plot_->mapToGlobal(point));
  // The menu took the pointer without a leave event, so the read-out would stay where the
  // click was; it comes back at the next move over the canvas.
  if (self && plot_ && plot_->canvas()) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot_->canvas(), &leave);
  }
}

void PlotWidget::zoomIn() {
  zoomPlot(1, context_menu_pos_);
}

void PlotWidget::zoomOut() {
  zoomPlot(-1, QPoint());
}

void PlotWidget::onActionZoomInTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::zoomIn);
}

void PlotWidget::onActionZoomOutTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::zoomOut);
}

void PlotWidget::onActionZoomOriginalTriggered() {
  if (primary_zoom_enabled_ && primary_zoomer_)
    primary_zoomer_->zoom(0);
  if (secondary_zoom_enabled_ && secondary_zoomer_)
    secondary_zoomer_->zoom(0);
}

QPointF PlotWidget::contextMenuPlotPoint() const {
  QWidget* canvas = plot_->canvas();
  const QPoint p = canvas->mapFromGlobal(plot_->mapToGlobal(context_menu_pos_));
  const int x_axis = select_picker_ ? select_picker_->xAxis() : int(QwtPlot::xBottom);
  const int y_axis = select_picker_ ? select_picker_->yAxis() : int(QwtPlot::yLeft);
  return QPointF(plot_->canvasMap(x_axis).invTransform(p.x()),
                 plot_->canvasMap(y_axis).invTransform(p.y()));
}

void PlotWidget::onActionSelectTriggered() {
  const QPointF point = contextMenuPlotPoint();
  changeSelection(QRectF(point.x(), point.y(), 0.0, 0.0), true);
}

void PlotWidget::onActionUnselectTriggered() {
  const QPointF point = contextMenuPlotPoint();
  changeSelection(QRectF(point.x(), point.y(), 0.0, 0.0), false);
}

void PlotWidget::onRectangleSelect(const QRectF& rect) {
  changeSelection(rect, true);
}

void PlotWidget::onRectangleUnselect(const QRectF& rect) {
  changeSelection(rect, false);
}

void PlotWidget::changeSelection(const QRectF& rect, bool select) {
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
          QStringLiteral("Selection requested for rectangle: x=%1, y=%2, w=%3, h=%4")
              .arg(rect.x())
              .arg(rect.y())
              .arg(rect.width())
              .arg(rect.height()));
  for (MeshPlotItem* item : mesh_items_) {
    if (item == nullptr || !item->selectable_)
      continue;
    std::unordered_set<quint64> affected;
    if (rect.height() > 0.0) {
      for (MeshElement& element : item->elements_) {
        if (rect.contains(getPolygonCenter(element.polygon)) && element.selected != select) {
          element.selected = select;
          affected.insert(element.id);
        }
      }
    } else {
      const QPointF point(rect.x(), rect.y());
      for (MeshElement& element : item->elements_) {
        if (!element.polygon.containsPoint(point, Qt::OddEvenFill))
          continue;
        if (element.selected != select) {
          element.selected = select;
          affected.insert(element.id);
        }
        break;
      }
    }
    if (!affected.empty())
      emit meshItemSelectionChanged(item, affected);
  }
  if (!mesh_items_.empty())
    plot_->replot();
}

void PlotWidget::onLegendItemClicked(const QVariant& item_info, int) {
  QwtPlotItem* item = plot_->infoToItem(item_info);
  if (item != nullptr && item->rtti() == QwtPlotItem::Rtti_PlotCurve)
    showCurvePropertiesDialog(item, nullptr);
}

void PlotWidget::onActionCurveVisibilityTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr)
    return;
  const int index = action->data().toInt();
  QwtPlotCurve* curve =
      index >= 0 && index < static_cast<int>(curves_.size()) ? curves_[index].first : nullptr;
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  setCurveVisible(curve, action->isChecked());
  render(true);
}

void PlotWidget::onActionCurvePropertiesTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr)
    return;
  const int index = action->data().toInt();
  const bool valid = index >= 0 && index < static_cast<int>(curves_.size());
  QwtPlotCurve* curve = valid ? curves_[index].first : nullptr;
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  showCurvePropertiesDialog(curve, curves_[index].second);
}

void PlotWidget::showCurvePropertiesDialog(QwtPlotItem* curve,
                                           QSharedPointer<PlotCurveSettings> curve_settings) {
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  if (!curve_settings) {
    for (const auto& entry : curves_) {
      if (entry.first == curve) {
        curve_settings = entry.second;
        break;
      }
    }
  }
  if (!PELZO_SOFT_ASSERT(curve_settings))
    return;
  if (plotDialogs().execCurveDialog(curve_settings, settings_, dialogParent()) == QDialog::Accepted)
    render(true);
}

void PlotWidget::showPlotPropertiesDialog() {
  if (plotDialogs().execPropertiesDialog(this, dialogParent()) == QDialog::Accepted)
    render(true);
}

void PlotWidget::onActionPlotPropertiesTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::showPlotPropertiesDialog);
}

void PlotWidget::showExportCurvesDialog() {
  plotDialogs().execExportDataDialog(this, settings_prefix_ + "/plot", dialogParent());
}

void PlotWidget::onActionOpenExportDataToCsvDialogTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::showExportCurvesDialog);
}

void PlotWidget::onActionSetAxisRangesTriggered() {
  plotDialogs().execAxisRangeDialog(this, dialogParent());
}

void PlotWidget::onActionCopyTriggered() {
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
  QImage image(plot_->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  renderer.renderTo(plot_, image);
  QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

void PlotWidget::onActionSavePngTriggered() {
  saveImageToFile(".png", tr("PNG Image Files"), QSizeF(-1, -1), 0);
}

void PlotWidget::onActionSavePdfTriggered() {
  saveImageToFile(".pdf", tr("PDF Files"), QSizeF(297, 210), 85);
}

void PlotWidget::onActionSaveSvgTriggered() {
  saveImageToFile(".svg", tr("SVG Files"), QSizeF(-1, -1), 0);
}

bool PlotWidget::saveImageToFile(const QString& suffix, const QString& filter_name,
                                 const QSizeF& size, int resolution) {
  // With the extension in place the file dialog's filter swaps only that; otherwise it takes
  // the text after the title's last dot (as in "0.5 mV") for an extension and replaces it.
  const QString proposed = titleForFileName(plot_->title().text(), true) + suffix;
  const QStringList filters = {QStringLiteral("%1 (*%2)").arg(filter_name, suffix),
                               tr("All Files") + " (*)"};
  const QString file_name =
      showSaveDialog(dialogParent(), tr("Export to File"), proposed,
                     settings_prefix_ + "/plot" + "/import_export", filters, {suffix, QString()});
  if (file_name.isEmpty())
    return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  const bool saved = renderToFile(file_name, size, resolution, &error);
  QGuiApplication::restoreOverrideCursor();
  if (saved)
    return true;
  modalQuestions().critical(dialogParent(), tr("Error Saving File"),
                            tr("Could not save the image") + QStringLiteral("\n\n") + error,
                            QMessageBox::Close);
  return false;
}

namespace {

// The renderer does not tell a write that a full disk cut short: a document
// is whole when it ends as its kind ends. Images do not come this way.
bool renderedWhole(const QString& path, const QString& suffix) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || ::fsync(file.handle()) != 0)
    return false;
  const QString kind = suffix.toLower();
  if (kind == QLatin1String("pdf") || kind == QLatin1String("ps") || kind == QLatin1String("svg")) {
    file.seek(std::max<qint64>(file.size() - 64, 0));
    return file.readAll().contains(kind == QLatin1String("svg") ? "</svg>" : "%%EOF");
  }
  return false;
}

// The reason of a saveDataToFile message, without its own "Cannot save to file: " lead.
QString fileErrorReason(const QString& message) {
  const QString lead = QCoreApplication::translate("QObject", "Cannot save to file: ");
  return message.startsWith(lead) ? message.mid(lead.size()) : message;
}

}  // namespace

bool PlotWidget::renderToFile(const QString& file_name, const QSizeF& size, int resolution,
                              QString* error) {
  const QString reason = renderToFileError(file_name, size, resolution);
  if (error != nullptr)
    *error = reason.isEmpty() ? QString()
                              : tr("Cannot save the image to \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(file_name), reason);
  return reason.isEmpty();
}

QString PlotWidget::renderToFileError(const QString& file_name, const QSizeF& size,
                                      int resolution) {
  if (file_name.isEmpty())
    return tr("no file name was given.");
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
  QSizeF size_mm = size;
  if (resolution == 0) {
    QSizeF pixels = size;
    if (pixels.width() <= 0 || pixels.height() <= 0)
      pixels = plot_->size();
    const double dpi = std::max(DisplayMetrics::logicalDpi(), 96.0);
    size_mm = QSizeF(pixels.width() / 0.03937007874015748 / dpi,
                     pixels.height() / 0.03937007874015748 / dpi);
    resolution = 96;
  }
  const QFileInfo target(file_name);
  const QString suffix = target.suffix();
  const QString kind = suffix.toLower();
  const QString folder = target.absolutePath();
  // Said before anything is drawn: the writers below only fail, they do not say why.
  if (!QFileInfo(folder).isDir())
    return tr("the folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
  if (target.isDir())
    return tr("it is a folder.");
  const bool document =
      kind == QLatin1String("pdf") || kind == QLatin1String("ps") || kind == QLatin1String("svg");
  if (!document && !QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
    return suffix.isEmpty()
               ? tr("the file name has no suffix to tell the image type (such as .png).")
               : tr("\"%1\" is no image type that can be written.").arg(suffix);
  if (!document) {
    // An image is drawn as the renderer draws one, encoded in memory and written by the
    // replacing save, which counts every byte the system takes: the renderer ignores a failed
    // write, and a cut-off JPEG or BMP still reads back, so reading it proves nothing.
    const double mm_to_inch = 1.0 / 25.4;
    const QSizeF pixels = size_mm * mm_to_inch * resolution;
    if (!(pixels.width() >= 1.0 && pixels.height() >= 1.0))
      return tr("the image size of %1 x %2 pixels is empty.")
          .arg(pixels.width(), 0, 'g', 6)
          .arg(pixels.height(), 0, 'g', 6);
    // QImage's own limit is 2^31 bytes; beyond a few hundred megabytes a plot image is a
    // mistake, not a request.
    constexpr double kMaxPixels = 1.0e8;
    if (!(pixels.width() * pixels.height() <= kMaxPixels))
      return tr("the image size of %1 x %2 pixels is too large.")
          .arg(pixels.width(), 0, 'g', 6)
          .arg(pixels.height(), 0, 'g', 6);
    const QRect image_rect = QRectF(QPointF(0.0, 0.0), pixels).toRect();
    QImage image(image_rect.size(), QImage::Format_ARGB32);
    if (image.isNull())
      return tr("there is not enough memory for an image of %1 x %2 pixels.")
          .arg(image_rect.width())
          .arg(image_rect.height());
    const int dots_per_meter = qRound(resolution * mm_to_inch * 1000.0);
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    image.fill(QColor(Qt::white).rgb());
    QPainter painter(&image);
    renderer.render(plot_, &painter, image_rect);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, suffix.toLatin1());
    if (!buffer.open(QIODevice::WriteOnly) || !writer.write(image))
      return tr("the image could not be encoded (%1).").arg(writer.errorString());
    return fileErrorReason(saveDataToFile(file_name, bytes.constData(), bytes.size(), false));
  }
  // A document goes into a file beside the target first, so a failed one leaves an existing
  // file as it was.
  QTemporaryFile temporary(folder + "/." + target.completeBaseName() + "_XXXXXX" +
                           (suffix.isEmpty() ? QString() : "." + suffix));
  if (!temporary.open())
    return temporary.errorString();
  const QString temporary_name = temporary.fileName();
  temporary.close();
  // The file gets the rights of the one it replaces, else those of a new
  // file, not the owner-only rights of a temporary file.
  temporary.setPermissions(target.exists() ? target.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
  renderer.renderDocument(plot_, temporary_name, suffix, size_mm, resolution);
  if (!renderedWhole(temporary_name, suffix))
    return tr("the document was not written completely (is the disk full?).");
  if (std::rename(QFile::encodeName(temporary_name).constData(),
                  QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  temporary.setAutoRemove(false);
  if (!QFileInfo::exists(file_name))
    return tr("the file is missing after writing.");
  return QString();
}

void PlotWidget::showPrintDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(titleForFileName(plot_->title().text(), false));
  printer.setCreator(QCoreApplication::applicationName());
  printer.setPageOrientation(QPageLayout::Landscape);
  if (!plotDialogs().execPrintDialog(&printer, dialogParent()))
    return;
  QwtPlotRenderer renderer;
  if (printer.colorMode() == QPrinter::GrayScale) {
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground);
    renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales);
  }
  renderer.renderTo(plot_, printer);
}

void PlotWidget::onActionPrintTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::showPrintDialog);
}

void PlotWidget::createMaximizeButton() {
  if (maximize_button_ != nullptr)
    return;
  maximize_button_ = new QPushButton(plot_);
  setButtonIcon(maximize_button_, "view-fullscreen");
  maximize_button_->setToolTip(tr("Maximize / Restore"));
  maximize_button_->setCheckable(true);
  connect(maximize_button_, &QPushButton::toggled, this, &PlotWidget::maximizeToggled);
  maximize_button_->show();
}

bool PlotWidget::eventFilter(QObject* watched, QEvent* event) {
  // The event type first and the object as a plain QObject: no cast of a
  // plot under destruction, whose events pass through here as well.
  if (event->type() == QEvent::Resize && maximize_button_ != nullptr && watched == filtered_plot_) {
    const QSize hint = maximize_button_->sizeHint();
    const int right = plot_->contentsRect().right();
    maximize_button_->setGeometry(right - hint.width() - 1, 1, hint.width(), hint.height());
  }
  return QObject::eventFilter(watched, event);
}

std::vector<QwtPlotItem*> PlotWidget::getSortedMarkers() const {
  std::vector<QwtPlotCurve*> curves;
  std::vector<QwtPlotSpectrogram*> spectrograms;
  std::vector<FieldPlotItem*> fields;
  std::vector<MarkerPlotItem*> markers;
  for (QwtPlotItem* item : plot_->itemList()) {
    switch (item->rtti()) {
      case QwtPlotItem::Rtti_PlotCurve:
        curves.push_back(static_cast<QwtPlotCurve*>(item));
        break;
      case QwtPlotItem::Rtti_PlotSpectrogram:
        spectrograms.push_back(static_cast<QwtPlotSpectrogram*>(item));
        break;
      case FieldPlotItem::kRtti:
        fields.push_back(static_cast<FieldPlotItem*>(item));
        break;
      case QwtPlotItem::Rtti_PlotMarker:
        if (auto* marker = dynamic_cast<MarkerPlotItem*>(item))
          markers.push_back(marker);
        break;
      default:
        break;
    }
  }
  std::sort(curves.begin(), curves.end(), byTitle<QwtPlotCurve>);
  std::sort(spectrograms.begin(), spectrograms.end(), byTitle<QwtPlotSpectrogram>);
  std::sort(fields.begin(), fields.end(), byTitle<FieldPlotItem>);
  std::sort(markers.begin(), markers.end(), [](const MarkerPlotItem* a, const MarkerPlotItem* b) {
    return a->label().text() < b->label().text();
  });
  std::vector<QwtPlotItem*> sorted;
  sorted.insert(sorted.end(), curves.begin(), curves.end());
  sorted.insert(sorted.end(), spectrograms.begin(), spectrograms.end());
  sorted.insert(sorted.end(), fields.begin(), fields.end());
  sorted.insert(sorted.end(), markers.begin(), markers.end());
  return sorted;
}

ItemExportData PlotWidget::getMarkerExportData(QwtPlotItem* item) const {
  ItemExportData data;
  if (item == nullptr)
    return data;
  const QString x_title = settings_->getAxisTitleText(item->xAxis());
  const QString y_title = settings_->getAxisTitleText(item->yAxis());
  const QString title = item->title().text();
  switch (item->rtti()) {
    case QwtPlotItem::Rtti_PlotCurve: {
      const auto* curve = static_cast<const QwtPlotCurve*>(item);
      QVector<double> x, y;
      const size_t count = curve->dataSize();
      x.reserve(static_cast<int>(count));
      y.reserve(static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) {
        const QPointF sample = curve->sample(static_cast<int>(i));
        x.append(sample.x());
        y.append(sample.y());
      }
      data.title = title;
      data.headers = {x_title, title};
      data.columns = {x, y};
      break;
    }
    case QwtPlotItem::Rtti_PlotSpectrogram: {
      const auto* spectrogram = static_cast<const QwtPlotSpectrogram*>(item);
      const auto* matrix = dynamic_cast<const QwtMatrixRasterData*>(spectrogram->data());
      if (matrix == nullptr)
        break;
      const QwtInterval xi = matrix->interval(Qt::XAxis), yi = matrix->interval(Qt::YAxis);
      const int columns = static_cast<int>(matrix->numColumns());
      const int rows = static_cast<int>(matrix->numRows());
      const QVector<double> values = matrix->valueMatrix();
      QVector<double> xs, ys, vs;
      for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
          const double value = values.value(i + j * columns);
          if (std::isnan(value))
            continue;
          xs.append(xi.minValue() + xi.width() / columns * (i + 0.5));
          ys.append(yi.minValue() + yi.width() / rows * (j + 0.5));
          vs.append(value);
        }
      }
      data.title = title;
      data.headers = {QStringLiteral("%1 - %2").arg(title, x_title),
                      QStringLiteral("%1 - %2").arg(title, y_title), title};
      data.columns = {xs, ys, vs};
      break;
    }
    case FieldPlotItem::kRtti: {
      const auto* field = static_cast<const FieldPlotItem*>(item);
      QVector<double> sx, sy, dx, dy, length;
      for (const QLineF& line : field->lines_) {
        const double coords[] = {line.x1(), line.y1(), line.x2(), line.y2()};
        if (!std::all_of(std::begin(coords), std::end(coords),
                         [](double v) { return std::isfinite(v); }))
          continue;
        if (fuzzyComparePoints(line.p1(), line.p2()) && fuzzyComparePoints(line.p1(), QPointF()))
          continue;
        const double ddx = line.x2() - line.x1(), ddy = line.y2() - line.y1();
        sx.append(line.x1());
        sy.append(line.y1());
        dx.append(ddx);
        dy.append(ddy);
        length.append(std::sqrt(ddx * ddx + ddy * ddy));
      }
      data.title = title;
      data.headers = {QStringLiteral("%1 - %2 Point").arg(title, x_title),
                      QStringLiteral("%1 - %2 Point").arg(title, y_title),
                      QStringLiteral("%1 - %2 Value").arg(title, x_title),
                      QStringLiteral("%1 - %2 Value").arg(title, y_title),
                      QStringLiteral("%1 - Vector Length").arg(title)};
      data.columns = {sx, sy, dx, dy, length};
      break;
    }
    case QwtPlotItem::Rtti_PlotMarker: {
      const auto* marker = static_cast<const QwtPlotMarker*>(item);
      const QString label = marker->label().text();
      data.title = tr("Marker \"%1\"").arg(label);
      data.headers = {QStringLiteral("%1 - %2").arg(label, x_title),
                      QStringLiteral("%1 - %2").arg(label, y_title)};
      data.columns = {{marker->xValue()}, {marker->yValue()}};
      break;
    }
    default:
      break;
  }
  return data;
}

void setCurveSamples(QwtPlotCurve* curve, const std::vector<double>& x,
                     const std::vector<double>& y) {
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
  const double shift = minimum <= 0.0 ? std::abs(minimum) + 0.01 : 0.01 - minimum;
  for (double& value : values) value += shift;
  return values;
}

void addFrequencyUnitMenu(const QPointer<QWidget>& parent, int current_unit,
                          QPointer<QActionGroup>& group, QMenu*& menu) {
  if (!group) {
    group = new QActionGroup(parent.data());
    for (int unit : {FrequencyHz, FrequencyKHz, FrequencyMHz, FrequencyGHz}) {
      QAction* action = group->addAction(EnumBase<Frequency>::getDisplayableName(unit));
      action->setCheckable(true);
      action->setData(unit);
    }
  }
  for (QAction* action : group->actions()) {
    if (action->data().toInt() == current_unit)
      action->setChecked(true);
  }
  if (menu == nullptr) {
    menu = new QMenu(QCoreApplication::translate("PlotWidget", "&Frequency Unit"));
    menu->addActions(group->actions());
  }
}

void getPlotDataNumberColumns(const QSharedPointer<PlotWidget>& plot, QVector<QString>& headers,
                              QVector<QVector<double>>& numbers) {
  headers.clear();
  numbers.clear();
  if (!plot)
    return;
  for (QwtPlotItem* item : plot->getSortedMarkers()) {
    ItemExportData data = plot->getMarkerExportData(item);
    if (data.columns.isEmpty() || data.headers.size() != data.columns.size())
      continue;
    data.replaceLineBreaks();
    headers += data.headers;
    numbers += data.columns;
  }
}

QVector<QVector<QVariant>> getPlotDataColumns(const QSharedPointer<PlotWidget>& plot) {
  QVector<QString> headers;
  QVector<QVector<double>> numbers;
  getPlotDataNumberColumns(plot, headers, numbers);
  QVector<QVector<QVariant>> output;
  output.reserve(headers.size());
  for (int c = 0; c < headers.size(); ++c) {
    QVector<QVariant> column;
    column.reserve(numbers[c].size() + 1);
    column.append(headers[c]);
    for (double value : numbers[c]) column.append(value);
    output.append(column);
  }
  return output;
}
