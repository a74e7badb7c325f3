#pragma once
// The look of one plot: title, backgrounds, fixed size, legend, grid, curve defaults, mesh looks
// and per axis the title and tick-label look. Every setting has a built-in default; a user's
// override lives in the settings store under the plot's key group ("<prefix>/plot/settings"),
// so every plot built with the same prefix shares it. Title texts live in memory only. The
// apply operations push the values into the Qwt plot; the plot widget runs them on render.
//
// Axis ids are Qwt's (0 left, 1 right, 2 bottom, 3 top); PLOT_DEFAULT_AXIS stands for all
// axes. Per-axis keys carry the axis prefix ("left_axis_title_color"); the same key without
// prefix is the all-axes override.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>

class PlotWidget;

constexpr int PLOT_DEFAULT_AXIS = 100;

// The built-in look of one axis, and its title texts.
struct PlotAxisSettings {
  QString title_text;
  QString title_text_override;
  bool title_text_overridden = false;
  QColor title_color;
  QFont title_font;
  int tick_label_precision = 0;
  QColor tick_label_color;
  QFont tick_label_font;
};

class PlotSettings {
 public:
  explicit PlotSettings(PlotWidget* owner);

  // Fills the defaults that need the plot (its font and scale draws).
  void initDefaults();

  // The setting's key in the store: "<prefix>/plot/settings/<name>".
  QString key(const QString& name) const;
  void setValue(const QString& name, const QVariant& value);
  void removeValue(const QString& name);
  bool valueExists(const QString& name) const;

  void setGridEnabled(bool enabled);
  void unsetGridEnabled();
  void setPlotDimensions(const QSize& size);
  void unsetPlotDimensions();
  // 0 automatic (on below 5 curves), 1 on, anything else off.
  void setCurveAntialiasing(int mode);
  int getCurveAntialiasing() const;
  void unsetCurveAntialiasing();
  void setCurveDefaultThickness(int thickness);
  int getCurveDefaultThickness() const;
  void unsetCurveDefaultThickness();
  void setCurveDefaultSymbolSize(int size);
  // The symbol size used while the user has stored none (6 unless a plot asks otherwise).
  void setBuiltInCurveSymbolSize(int size);
  int getCurveDefaultSymbolSize() const;
  void unsetCurveDefaultSymbolSize();
  void setLegendEnabled(bool enabled);
  void unsetLegendEnabled();
  QColor getLegendTextColor() const;
  QFont getLegendFont() const;
  void setMeshLineThickness(int thickness);
  int getMeshLineThickness() const;
  void unsetMeshLineThickness();
  QColor getMeshLineColor() const;
  QColor getMeshSelectedLineColor() const;
  QColor getMeshSelectedFillColor() const;
  QColor getMeshIdTextColor() const;
  QFont getMeshIdFont() const;

  // "left_", "right_", "bottom_", "top_", or "" for PLOT_DEFAULT_AXIS (and, after a soft
  // assertion, for any other id).
  QString getAxisPrefix(int axis) const;
  void setDefaultAxisTitleText(int axis, const QString& text);
  void setAxisTitleText(int axis, const QString& text);
  void unsetAxisTitleText(int axis);
  bool axisTitleOverridden(int axis) const;
  // The title the Qwt plot shows on the axis.
  QString getAxisTitleText(int axis) const;
  QColor getAxisTitleColor(int axis) const;
  QFont getAxisTitleFont(int axis) const;
  QColor getAxisTickLabelColor(int axis) const;
  QFont getAxisTickLabelFont(int axis) const;
  void setAxisTickLabelPrecision(int axis, int precision);
  int getAxisTickLabelPrecision(int axis) const;
  void unsetAxisTickLabelPrecision(int axis);

  // Plot title, backgrounds, fixed dimensions, legend.
  void applyToPlot();
  // Frames, grid, axis titles, tick-label fonts, colours and precision.
  void applyGridAndAxes();
  // Curve antialiasing, legend entry texts, curve defaults, mesh looks, legend cursors, and
  // the frames of an empty plot.
  void applyToPlotItems();

  // The default plot title (the tool's) and the user's override, assigned directly.
  QString plot_title_text_;
  QString plot_title_text_override_;
  bool plot_title_text_overridden_ = false;

 private:
  // The stored colour by the nine-character rule, or the default.
  QColor storedColor(const QString& name, const QColor& fallback) const;
  QFont storedFont(const QString& name, const QFont& fallback) const;
  int storedInt(const QString& name, int fallback) const;
  // Resolves an axis colour or font: the axis's own key, the all-axes key, the built-in one.
  QColor axisColor(int axis, const QString& name, const QColor& built_in) const;
  QFont axisFont(int axis, const QString& name, const QFont& built_in) const;
  PlotAxisSettings axisRecord(int axis) const;

  PlotWidget* owner_;
  int default_curve_aa_ = 1;
  bool default_grid_enabled_ = true;
  QColor default_grid_color_;
  int default_curve_thickness_ = 1;
  int applied_curve_thickness_ = 1;
  int default_curve_symbol_size_ = 6;
  int applied_curve_symbol_size_ = 6;
  int default_mesh_line_thickness_ = 1;
  QColor default_mesh_line_color_;
  QColor default_mesh_selected_line_color_;
  QColor default_mesh_selected_fill_color_;
  QColor default_mesh_id_text_color_;
  QFont default_mesh_id_font_;
  bool default_legend_enabled_ = true;
  QColor default_legend_text_color_;
  QFont default_legend_font_;
  QHash<int, PlotAxisSettings> default_axis_settings_;
};
