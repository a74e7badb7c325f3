/*
 * Resolves the look of one plot and pushes it into the Qwt plot, its legend, curves and meshes. A
 * look value comes from the user's entry in the settings store if there is one, otherwise from a
 * built-in default; title texts are held in memory. Setters change only the store or a member, so
 * the plot shows a new value after the matching apply method has run. The defaults must be filled
 * before the first apply, since fonts and label precision are taken from the plot. The grid and
 * axes step draws frames that the plot items step takes away from an empty plot, so it has to come
 * first.
 */
#include "plugin_tools/plot/plot_settings.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_scale_draw.h"
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QFrame>
#include <QPalette>

#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <qwt_text_label.h>

namespace {

constexpr int kMaxWidgetSize = 16777215;  // QWIDGETSIZE_MAX

// Scales a point-sized font, so 10pt with factor 0.8 becomes 8pt. A font sized in pixels reports a
// point size of -1 and is returned unscaled, because a negative size cannot be set.
QFont scaledFont(const QFont& font, double factor) {
  QFont scaled(font);
  if (font.pointSizeF() > 0.0)
    scaled.setPointSizeF(font.pointSizeF() * factor);
  return scaled;
}

// Accepts a real bool as well as the text that a settings backend may hand back for one. Case and
// outer blanks don't matter: " True " and "1" are true, while any other text, an empty one
// included, is false.
bool variantToBool(const QVariant& value) {
  if (value.type() == QVariant::Bool)
    return value.toBool();
  const QString text = value.toString().trimmed().toLower();
  return text == "true" || text == "1";
}

// Does nothing for a widget that is not a QFrame, which matters because Qwt hands out the canvas
// as a plain QWidget.
void setFrameStyleOf(QWidget* widget, int style) {
  if (auto* frame = qobject_cast<QFrame*>(widget))
    frame->setFrameStyle(style);
}

}  // namespace

// Only keeps the owner pointer; the plot is first touched in initDefaults, so the owner may still
// be under construction here.
PlotSettings::PlotSettings(PlotWidget* owner) : owner_(owner) {}

// Needs the owner's plot and settings prefix in place, because it reads the plot font and looks up
// stored curve defaults. It also replaces the axis records, so default axis titles have to be set
// after it.
void PlotSettings::initDefaults() {
  const QFont font = owner_->plot_->font();
  default_grid_color_ = QColor("#c0c0c0");
  default_curve_thickness_ = 1;
  // The applied values start as the stored override or, without one, the default assigned just
  // above, so the default has to be set first. applyToPlotItems compares curves with them to find
  // those that still follow the default.
  applied_curve_thickness_ = getCurveDefaultThickness();
  default_curve_symbol_size_ = 6;
  applied_curve_symbol_size_ = getCurveDefaultSymbolSize();
  default_mesh_line_thickness_ = 1;
  default_mesh_line_color_ = QColor("#0000FF");
  default_mesh_selected_line_color_ = QColor("#FF0000");
  // The alpha of 100 out of 255 leaves the fill partly transparent, so what lies beneath a
  // selected mesh element still shows.
  default_mesh_selected_fill_color_ = QColor(255, 128, 0, 100);
  default_mesh_id_text_color_ = QColor("#400000");
  default_mesh_id_font_ = scaledFont(font, 0.8);
  default_legend_text_color_ = QColor("#000000");
  default_legend_font_ = scaledFont(font, 0.9);

  PlotAxisSettings record;
  record.title_color = QColor("#000000");
  record.title_font = font;
  record.tick_label_precision = 0;
  record.tick_label_color = QColor("#000000");
  record.tick_label_font = scaledFont(font, 0.9);
  for (int axis : {PLOT_DEFAULT_AXIS, 3, 2, 0, 1}) default_axis_settings_.insert(axis, record);
  // The label precision is taken from the scale draw of each real axis. An axis with another kind
  // of scale draw keeps 0, as does the all-axes record, which has no scale.
  for (int axis : {3, 2, 0, 1}) {
    if (const auto* draw =
            dynamic_cast<const CurveQwtScaleDraw*>(owner_->plot_->axisScaleDraw(axis)))
      default_axis_settings_[axis].tick_label_precision = draw->precision();
  }
}

// Built from the owner's prefix on each call, so a lookup made before the prefix is set would go
// to another key group.
QString PlotSettings::key(const QString& name) const {
  return owner_->settings_prefix_ + "/plot/settings/" + name;
}

void PlotSettings::setValue(const QString& name, const QVariant& value) {
  AppSettings::setValue(key(name), value);
}

void PlotSettings::removeValue(const QString& name) {
  AppSettings::remove(key(name));
}

bool PlotSettings::valueExists(const QString& name) const {
  return AppSettings::valueExists(key(name));
}

// The fallback stands in only for a missing key; a stored text is converted whatever it holds.
QColor PlotSettings::storedColor(const QString& name, const QColor& fallback) const {
  if (!valueExists(name))
    return fallback;
  return colorFromRgbaString(AppSettings::getValue(key(name)).toString());
}

// A stored text that QFont cannot parse counts as not stored, so the caller still gets a usable
// font.
QFont PlotSettings::storedFont(const QString& name, const QFont& fallback) const {
  if (!valueExists(name))
    return fallback;
  QFont font;
  if (!font.fromString(AppSettings::getValue(key(name)).toString()))
    return fallback;
  return font;
}

int PlotSettings::storedInt(const QString& name, int fallback) const {
  if (!valueExists(name))
    return fallback;
  return AppSettings::getValue(key(name)).toInt();  // 0 when it does not convert
}

void PlotSettings::setGridEnabled(bool enabled) {
  setValue("grid_enabled", enabled);
}
void PlotSettings::unsetGridEnabled() {
  removeValue("grid_enabled");
}
void PlotSettings::setPlotDimensions(const QSize& size) {
  setValue("plot_dimensions", size);
}
// With the key gone, the next applyToPlot lifts the fixed size and restores the frame's remembered
// minimum.
void PlotSettings::unsetPlotDimensions() {
  removeValue("plot_dimensions");
}
void PlotSettings::setCurveAntialiasing(int mode) {
  setValue("plot_curve_aa", mode);
}
int PlotSettings::getCurveAntialiasing() const {
  return storedInt("plot_curve_aa", default_curve_aa_);
}
void PlotSettings::unsetCurveAntialiasing() {
  removeValue("plot_curve_aa");
}
void PlotSettings::setCurveDefaultThickness(int thickness) {
  setValue("curve_default_thickness", thickness);
}
int PlotSettings::getCurveDefaultThickness() const {
  return storedInt("curve_default_thickness", default_curve_thickness_);
}
void PlotSettings::unsetCurveDefaultThickness() {
  removeValue("curve_default_thickness");
}
void PlotSettings::setCurveDefaultSymbolSize(int size) {
  setValue("curve_default_symbol_size", size);
}
// The applied size is read again so that it matches the new default. With nothing stored and a
// size of 8, curves of size 8 then follow later changes of the default, while a curve of size 6
// keeps its own. A stored size still wins over the one given here.
void PlotSettings::setBuiltInCurveSymbolSize(int size) {
  default_curve_symbol_size_ = size;
  applied_curve_symbol_size_ = getCurveDefaultSymbolSize();
}
int PlotSettings::getCurveDefaultSymbolSize() const {
  return storedInt("curve_default_symbol_size", default_curve_symbol_size_);
}
void PlotSettings::unsetCurveDefaultSymbolSize() {
  removeValue("curve_default_symbol_size");
}
void PlotSettings::setLegendEnabled(bool enabled) {
  setValue("legend_enabled", enabled);
}
void PlotSettings::unsetLegendEnabled() {
  removeValue("legend_enabled");
}
QColor PlotSettings::getLegendTextColor() const {
  return storedColor("legend_text_color", default_legend_text_color_);
}
QFont PlotSettings::getLegendFont() const {
  return storedFont("legend_font", default_legend_font_);
}
void PlotSettings::setMeshLineThickness(int thickness) {
  setValue("mesh_line_thickness", thickness);
}
int PlotSettings::getMeshLineThickness() const {
  return storedInt("mesh_line_thickness", default_mesh_line_thickness_);
}
void PlotSettings::unsetMeshLineThickness() {
  removeValue("mesh_line_thickness");
}
QColor PlotSettings::getMeshLineColor() const {
  return storedColor("mesh_line_color", default_mesh_line_color_);
}
QColor PlotSettings::getMeshSelectedLineColor() const {
  return storedColor("mesh_selected_line_color", default_mesh_selected_line_color_);
}
QColor PlotSettings::getMeshSelectedFillColor() const {
  return storedColor("mesh_selected_fill_color", default_mesh_selected_fill_color_);
}
QColor PlotSettings::getMeshIdTextColor() const {
  return storedColor("mesh_id_text_color", default_mesh_id_text_color_);
}
QFont PlotSettings::getMeshIdFont() const {
  return storedFont("mesh_id_font", default_mesh_id_font_);
}

QString PlotSettings::getAxisPrefix(int axis) const {
  switch (axis) {
    case 0:
      return "left_";
    case 1:
      return "right_";
    case 2:
      return "bottom_";
    case 3:
      return "top_";
    case PLOT_DEFAULT_AXIS:
      return QString();
    default:
      PELZO_SOFT_ASSERT(0);
      return QString();
  }
}

// Returns a copy, and an empty record for an unknown id without adding one to the hash. Changes
// must therefore go through default_axis_settings_ itself.
PlotAxisSettings PlotSettings::axisRecord(int axis) const {
  return default_axis_settings_.value(axis);
}

void PlotSettings::setDefaultAxisTitleText(int axis, const QString& text) {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  default_axis_settings_[axis].title_text = text;
}

// The flag, not the text, marks the override, so an empty text is a valid override that blanks the
// axis title.
void PlotSettings::setAxisTitleText(int axis, const QString& text) {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  PlotAxisSettings& record = default_axis_settings_[axis];
  record.title_text_override = text;
  record.title_text_overridden = true;
}

// The default title is kept in its own field, so it comes back at the next applyGridAndAxes.
void PlotSettings::unsetAxisTitleText(int axis) {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  PlotAxisSettings& record = default_axis_settings_[axis];
  record.title_text_override.clear();
  record.title_text_overridden = false;
}

bool PlotSettings::axisTitleOverridden(int axis) const {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  return axisRecord(axis).title_text_overridden;
}

// Reads the title from Qwt rather than from the record, so a text just set is not returned until
// applyGridAndAxes has run. The range test keeps ids such as PLOT_DEFAULT_AXIS (100) away from
// Qwt, whose axes are 0 to 3.
QString PlotSettings::getAxisTitleText(int axis) const {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  if (axis < 0 || axis >= QwtPlot::axisCnt)
    return QString();
  return owner_->plot_->axisTitle(axis).text();
}

// For axis 2 and "axis_title_color" the lookup tries "bottom_axis_title_color", then
// "axis_title_color", then the built-in colour. For PLOT_DEFAULT_AXIS the prefix is empty, so the
// first key already is the all-axes one and the second step is skipped.
QColor PlotSettings::axisColor(int axis, const QString& name, const QColor& built_in) const {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis));
  const QString own = getAxisPrefix(axis) + name;
  if (valueExists(own))
    return colorFromRgbaString(AppSettings::getValue(key(own)).toString());
  if (axis != PLOT_DEFAULT_AXIS && valueExists(name))
    return colorFromRgbaString(AppSettings::getValue(key(name)).toString());
  return built_in;
}

// Same order as axisColor, but a stored font that cannot be parsed is passed over: a bad entry for
// the left axis yields the all-axes font, and a bad one there yields the built-in font.
QFont PlotSettings::axisFont(int axis, const QString& name, const QFont& built_in) const {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis));
  QFont font;
  const QString own = getAxisPrefix(axis) + name;
  if (valueExists(own) && font.fromString(AppSettings::getValue(key(own)).toString()))
    return font;
  if (axis != PLOT_DEFAULT_AXIS && valueExists(name) &&
      font.fromString(AppSettings::getValue(key(name)).toString()))
    return font;
  return built_in;
}

QColor PlotSettings::getAxisTitleColor(int axis) const {
  return axisColor(axis, "axis_title_color", axisRecord(axis).title_color);
}

QFont PlotSettings::getAxisTitleFont(int axis) const {
  return axisFont(axis, "axis_title_font", axisRecord(axis).title_font);
}

QColor PlotSettings::getAxisTickLabelColor(int axis) const {
  return axisColor(axis, "axis_tick_label_color", axisRecord(axis).tick_label_color);
}

QFont PlotSettings::getAxisTickLabelFont(int axis) const {
  return axisFont(axis, "axis_tick_label_font", axisRecord(axis).tick_label_font);
}

void PlotSettings::setAxisTickLabelPrecision(int axis, int precision) {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis));
  setValue(getAxisPrefix(axis) + "axis_tick_label_precision", precision);
}

// Unlike colours and fonts, precision has no all-axes step: it is the axis's own key or the number
// taken from its scale draw in initDefaults.
int PlotSettings::getAxisTickLabelPrecision(int axis) const {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  return storedInt(getAxisPrefix(axis) + "axis_tick_label_precision",
                   axisRecord(axis).tick_label_precision);
}

void PlotSettings::unsetAxisTickLabelPrecision(int axis) {
  PELZO_SOFT_ASSERT(default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS);
  removeValue(getAxisPrefix(axis) + "axis_tick_label_precision");
}

void PlotSettings::applyToPlot() {
  CurveQwtPlot* plot = owner_->plot_;
  const QColor title_color(valueExists("plot_title_color")
                               ? AppSettings::getValue(key("plot_title_color")).toString()
                               : QString("#000000"));
  // Without an override the title uses the plot font's family at 16pt, not bold. The adjusted font
  // serves as the fallback, so a stored font replaces it whole, size and weight included.
  QFont title_font = plot->font();
  title_font.setBold(false);
  title_font.setPointSize(16);
  title_font = storedFont("plot_title_font", title_font);
  plot->titleLabel()->setFont(title_font);
  // The text is always treated as rich text, so markup in a title is rendered and a literal "<"
  // has to be escaped by whoever sets it.
  QwtText title(plot_title_text_overridden_ ? plot_title_text_override_ : plot_title_text_,
                QwtText::RichText);
  title.setColor(title_color);
  title.setFont(title_font);
  plot->setTitle(title);

  const QColor background = storedColor("plot_background", QColor("#FFFFFF"));
  // Qt fills a child widget with its palette background only when this is on; without it the
  // background colour set next might not show.
  plot->setAutoFillBackground(true);
  plot->setPalette(QPalette(background));
  plot->setCanvasBackground(QBrush(storedColor("canvas_background", QColor("#FFFFFF"))));

  SizedFrame* frame = owner_->frame_;
  if (frame != nullptr) {
    if (valueExists("plot_dimensions")) {
      const QSize size = AppSettings::getValue(key("plot_dimensions")).toSize();
      // The frame's own minimum is saved once, as a property of the owner. Saving it on every call
      // would overwrite it with the 0 x 0 set below as soon as the look is applied a second time.
      if (!owner_->property("sizeAtLeast").isValid())
        owner_->setProperty("sizeAtLeast", frame->sizeAtLeast());
      frame->setSizeAtLeast(QSize(0, 0));
      frame->setFixedSize(size);
      frame->resize(size);
    } else {
      const QVariant kept = owner_->property("sizeAtLeast");
      if (kept.isValid())
        frame->setSizeAtLeast(kept.toSize());
      // Qt reads QWIDGETSIZE_MAX in setFixedSize as "no constraint", so this releases both the
      // minimum and the maximum that an earlier fixed size had set.
      frame->setFixedSize(kMaxWidgetSize, kMaxWidgetSize);
    }
  }

  const bool legend = valueExists("legend_enabled")
                          ? variantToBool(AppSettings::getValue(key("legend_enabled")))
                          : default_legend_enabled_;
  owner_->showLegend(legend);
}

void PlotSettings::applyGridAndAxes() {
  CurveQwtPlot* plot = owner_->plot_;
  setFrameStyleOf(plot->canvas(), QFrame::Box | QFrame::Plain);
  if (owner_->legend_)
    owner_->legend_->setFrameStyle(QFrame::Box | QFrame::Plain);

  // Only the owner's flag is updated here; this method does not itself show or hide the grid.
  owner_->grid_enabled_ = valueExists("grid_enabled")
                              ? variantToBool(AppSettings::getValue(key("grid_enabled")))
                              : default_grid_enabled_;
  const QColor grid_color(valueExists("grid_color")
                              ? AppSettings::getValue(key("grid_color")).toString()
                              : colorToHexString(default_grid_color_));
  // Starting from the current major pen keeps its width and style and changes just the colour. The
  // minor lines then get the very same pen.
  QPen pen = owner_->grid_->majorPen();
  pen.setColor(grid_color);
  owner_->grid_->setMajorPen(pen);
  owner_->grid_->setMinorPen(pen);

  for (int axis : {0, 1, 2, 3}) {
    const PlotAxisSettings record = axisRecord(axis);
    QwtText title(record.title_text_overridden ? record.title_text_override : record.title_text,
                  QwtText::AutoText);
    title.setFont(getAxisTitleFont(axis));
    title.setColor(getAxisTitleColor(axis));
    plot->setAxisTitle(axis, title);
    plot->setAxisFont(axis, getAxisTickLabelFont(axis));
    if (QwtScaleWidget* scale = plot->axisWidget(axis)) {
      QPalette palette = scale->palette();
      // Qwt draws tick labels with the palette's Text role, so this colours the labels and leaves
      // the axis title, which carries its own colour, alone.
      palette.setColor(QPalette::Text, getAxisTickLabelColor(axis));
      scale->setPalette(palette);
    }
    if (auto* draw = dynamic_cast<CurveQwtScaleDraw*>(plot->axisScaleDraw(axis))) {
      draw->setPrecision(getAxisTickLabelPrecision(axis));
      // Qwt keeps the label texts it has already built, so they are dropped here to have the ticks
      // written with the new precision.
      draw->invalidateLabelCache();
    }
  }
}

void PlotSettings::applyToPlotItems() {
  CurveQwtPlot* plot = owner_->plot_;
  const auto curves = owner_->getCurves();
  const auto mesh_items = owner_->mesh_items_;
  // An empty plot loses the frames that applyGridAndAxes drew. The applied curve values stay as
  // they were, since no curve has received the current defaults on this path.
  if (!owner_->hasPlotItems()) {
    setFrameStyleOf(plot->canvas(), QFrame::NoFrame);
    if (owner_->legend_)
      owner_->legend_->setFrameStyle(QFrame::NoFrame);
    return;
  }
  const QColor legend_color = getLegendTextColor();
  const QFont legend_font = getLegendFont();
  int mode = getCurveAntialiasing();
  // Automatic mode decides by the number of curves: 4 curves give mode 1 and are smoothed, 5 give
  // mode 2 and are not. The resolved mode holds for all curves of this pass.
  if (mode == 0)
    mode = curves.size() < 5 ? 1 : 2;
  const int thickness = getCurveDefaultThickness();
  const int symbol_size = getCurveDefaultSymbolSize();

  for (const auto& entry : curves) {
    QwtPlotCurve* curve = entry.first;
    if (curve == nullptr)
      continue;
    curve->setRenderHint(QwtPlotItem::RenderAntialiased, mode == 1);
    QwtText title = curve->title();
    title.setFont(legend_font);
    title.setColor(legend_color);
    curve->setTitle(title);
    if (entry.second) {
      // A curve counts as following the default while its value equals the one last applied. With
      // 1 applied and 3 now stored, a curve at 1 goes to 3 and a curve at 2 is left alone.
      // Equality is the only test, so a curve set to 1 on purpose moves as well.
      if (entry.second->thickness() == applied_curve_thickness_)
        entry.second->setThickness(thickness);
      if (entry.second->symbolSize() == applied_curve_symbol_size_)
        entry.second->setSymbolSize(symbol_size);
    }
  }

  const int mesh_width = dpiScaled(getMeshLineThickness());
  const auto meshPen = [mesh_width](const QColor& color) {
    return QPen(QBrush(color), mesh_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  };
  // Looks fixed by the creator of a mesh are never touched. The others are written again on every
  // pass, so removing an override brings the default back.
  for (MeshPlotItem* mesh : mesh_items) {
    if (mesh == nullptr)
      continue;
    if (!mesh->line_pen_.set_by_creator)
      mesh->line_pen_.value = meshPen(getMeshLineColor());
    if (!mesh->selected_fill_.set_by_creator)
      mesh->selected_fill_.value = QBrush(getMeshSelectedFillColor());
    if (!mesh->selected_line_pen_.set_by_creator)
      mesh->selected_line_pen_.value = meshPen(getMeshSelectedLineColor());
    if (!mesh->id_font_.set_by_creator)
      mesh->id_font_.value = getMeshIdFont();
    if (!mesh->id_text_color_.set_by_creator)
      mesh->id_text_color_.value = getMeshIdTextColor();
  }

  // Recorded only after the loop, which still needs the previous values for its comparison. After
  // a change from 1 to 3, the next pass looks for curves at 3.
  applied_curve_thickness_ = thickness;
  applied_curve_symbol_size_ = symbol_size;

  if (QwtLegend* legend = owner_->legend_) {
    // Legend widgets belong to single plot items and can appear as items are added, so the cursor
    // is set again on each pass. An item without a legend entry yields an empty list.
    for (QwtPlotItem* item : plot->itemList()) {
      for (QWidget* widget : legend->legendWidgets(plot->itemToInfo(item)))
        widget->setCursor(Qt::PointingHandCursor);
    }
  }
}
