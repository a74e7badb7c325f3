#pragma once
// The look of one curve: legend name, line thickness, colour and style, symbol style, size and
// colour. The first render of a curve captures the look the plot gave it; later renders apply
// these settings, so the user's choices and a loaded plot file survive re-plotting.
// Thickness and symbol size are kept in unscaled (96 DPI) pixels.

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

class PlotSettings;
class QwtPlotCurve;
class QXmlStreamReader;
class QXmlStreamWriter;

class PlotCurveSettings {
 public:
  // What the curve dialog offers; values read from a file are held to it as well.
  static constexpr int kMinThickness = 1;
  static constexpr int kMaxThickness = 20;
  static constexpr int kMinSymbolSize = 2;
  static constexpr int kMaxSymbolSize = 20;

  PlotCurveSettings(int curve_index, const QSharedPointer<PlotSettings>& plot_settings);

  // Captures from the curve what is not fixed yet; true exactly on the first capture.
  bool readSettings(QwtPlotCurve* curve);
  void applySettings(QwtPlotCurve* curve) const;

  // One empty element "curveSettings" with the seven values as attributes.
  void serialize(QXmlStreamWriter& xml) const;
  // Reads a "curveSettings" element and skips to its end. A missing attribute leaves its
  // value as it was; the colours count as fixed only when "curveColor" names a colour.
  // Thickness and symbol size are held to the dialog's ranges.
  void unserialize(QXmlStreamReader& xml);

  int curveIndex() const { return curve_index_; }
  void setCurveIndex(int index) { curve_index_ = index; }
  bool settingsRead() const { return settings_read_; }
  bool colorsSet() const { return colors_set_; }
  void setColorsSet(bool set) { colors_set_ = set; }
  QString name() const { return name_; }
  bool nameSet() const { return name_set_; }
  void setName(const QString& name) {
    name_ = name;
    name_set_ = true;
  }
  int thickness() const { return thickness_; }
  void setThickness(int thickness) { thickness_ = thickness; }
  QString curveColor() const { return curve_color_; }
  void setCurveColor(const QString& color) { curve_color_ = color; }
  int curveStyle() const { return curve_style_; }
  void setCurveStyle(int style) { curve_style_ = style; }
  int symbolSize() const { return symbol_size_; }
  void setSymbolSize(int size) { symbol_size_ = size; }
  QString symbolColor() const { return symbol_color_; }
  void setSymbolColor(const QString& color) { symbol_color_ = color; }
  int symbolStyle() const { return symbol_style_; }
  void setSymbolStyle(int style) { symbol_style_ = style; }

 private:
  int curve_index_;
  QSharedPointer<PlotSettings> plot_settings_;
  bool settings_read_ = false;
  bool colors_set_ = false;
  QString name_;
  bool name_set_ = false;
  int thickness_ = 0;
  QString curve_color_;
  int curve_style_ = 1;  // Qt::SolidLine
  int symbol_size_ = 0;
  QString symbol_color_;
  int symbol_style_ = -1;  // no symbol
};

// Item views keep a curve's settings in their rows.
using PlotCurveSettingsPtr = QSharedPointer<PlotCurveSettings>;
Q_DECLARE_METATYPE(PlotCurveSettingsPtr)
