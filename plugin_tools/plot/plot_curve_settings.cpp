/*
 * Moves a curve's look between the live Qwt curve, the stored fields and the attributes of one XML
 * element. Separate flags decide which side wins: the name is captured until it has been set,
 * width, line style and symbol size on the first read, and colours with the symbol style on each
 * read until colors_set_ is raised. Applying then writes the fields onto the curve, leaving to it
 * what is not fixed yet.
 */
#include "plugin_tools/plot/plot_curve_settings.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugin_tools/plot/plot_settings.h"

#include <QColor>
#include <QPen>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include <algorithm>

namespace {

const char kElement[] = "curveSettings";

// Reads an integer attribute into value when it is present (a malformed number reads as 0).
void readInt(const QXmlStreamAttributes& attributes, const char* name, int& value) {
  if (attributes.hasAttribute(name))
    value = attributes.value(name).toInt();
}

// An absent attribute leaves value alone, but one that is present and empty overwrites it with an
// empty string.
void readText(const QXmlStreamAttributes& attributes, const char* name, QString& value) {
  if (attributes.hasAttribute(name))
    value = attributes.value(name).toString();
}

}  // namespace

PlotCurveSettings::PlotCurveSettings(int curve_index,
                                     const QSharedPointer<PlotSettings>& plot_settings)
    : curve_index_(curve_index), plot_settings_(plot_settings) {}

bool PlotCurveSettings::readSettings(QwtPlotCurve* curve) {
  if (!PELZO_SOFT_ASSERT(curve))
    return false;
  // The name has its own flag, so one given through setName or loaded from XML is not replaced by
  // the curve's title.
  if (!name_set_) {
    name_ = curve->title().text();
    name_set_ = true;
  }
  const QwtSymbol* symbol = curve->symbol();
  if (!settings_read_) {
    // Stored without screen scaling; applySettings scales it again, so the two conversions must
    // stay paired.
    thickness_ = dpiUnscaled(curve->pen().width());
    curve_style_ = static_cast<int>(curve->pen().style());
    // A curve without a symbol still gets a size, ready for a symbol chosen later: the plot's
    // default, or 6 when there are no plot settings.
    if (symbol != nullptr)
      symbol_size_ = dpiUnscaled(symbol->size().width());
    else
      symbol_size_ = plot_settings_ ? plot_settings_->getCurveDefaultSymbolSize() : 6;
  }
  // Until the colours are fixed, each read takes them anew, so they follow the plot's current
  // colours. The symbol style hangs on the same flag.
  if (!colors_set_) {
    curve_color_ = curve->pen().color().name();
    symbol_color_ = symbol != nullptr ? symbol->pen().color().name() : curve_color_;
    symbol_style_ = symbol != nullptr ? static_cast<int>(symbol->style()) : -1;
  }
  // Taken before the flag is raised; otherwise the first call could not be told from later ones.
  const bool first = !settings_read_;
  settings_read_ = true;
  return first;
}

void PlotCurveSettings::applySettings(QwtPlotCurve* curve) const {
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  if (name_set_) {
    // Editing a copy of the title keeps its other text attributes, such as font and colour.
    QwtText title = curve->title();
    title.setText(name_, QwtText::AutoText);
    curve->setTitle(title);
  }
  // Starting from the curve's own pen keeps its cap, its join and, while the colours are not
  // fixed, its colour.
  QPen pen = curve->pen();
  pen.setWidth(dpiScaled(thickness_));
  pen.setStyle(static_cast<Qt::PenStyle>(curve_style_));
  if (colors_set_)
    pen.setColor(QColor(curve_color_));
  curve->setPen(pen);

  if (symbol_style_ == -1)
    return;
  const QwtSymbol* old = curve->symbol();
  QwtSymbol::Style style = static_cast<QwtSymbol::Style>(symbol_style_);
  QColor color(symbol_color_);
  // While the colours are not fixed, a symbol already on the curve supplies style and colour, and
  // only the size comes from these settings.
  if (!colors_set_ && old != nullptr) {
    style = old->style();
    color = old->pen().color();
  }
  // A new symbol is needed because the curve hands out its own as const. The old one must be read
  // before setSymbol, which deletes it.
  auto* symbol = new QwtSymbol(style);
  symbol->setBrush(Qt::NoBrush);
  // Width 0 is a cosmetic pen: the outline stays one pixel wide at any symbol size.
  symbol->setPen(color, 0, Qt::SolidLine);
  const int size = dpiScaled(symbol_size_);
  symbol->setSize(size, size);
  curve->setSymbol(symbol);  // the curve owns it and deletes the old one
}

void PlotCurveSettings::serialize(QXmlStreamWriter& xml) const {
  xml.writeEmptyElement(kElement);
  xml.writeAttribute("name", name_);
  xml.writeAttribute("thickness", QString::number(thickness_));
  xml.writeAttribute("curveColor", curve_color_);
  xml.writeAttribute("curveStyle", QString::number(curve_style_));
  xml.writeAttribute("symbolSize", QString::number(symbol_size_));
  xml.writeAttribute("symbolColor", symbol_color_);
  xml.writeAttribute("symbolStyle", QString::number(symbol_style_));
}

void PlotCurveSettings::unserialize(QXmlStreamReader& xml) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("curveSettings"));
  const QXmlStreamAttributes attributes = xml.attributes();
  if (attributes.hasAttribute("name")) {
    name_ = attributes.value("name").toString();
    name_set_ = true;
  }
  readInt(attributes, "thickness", thickness_);
  const QString color = attributes.value("curveColor").toString();
  // An empty or unknown colour text gives an invalid QColor, so both the earlier colour and the
  // flag stay as they were.
  if (QColor(color).isValid()) {
    curve_color_ = color;
    colors_set_ = true;
  }
  readInt(attributes, "curveStyle", curve_style_);
  readInt(attributes, "symbolSize", symbol_size_);
  readText(attributes, "symbolColor", symbol_color_);
  readInt(attributes, "symbolStyle", symbol_style_);
  // A pen or symbol thousands of pixels wide takes the drawing seconds per curve.
  if (attributes.hasAttribute("thickness"))
    thickness_ = std::clamp(thickness_, kMinThickness, kMaxThickness);
  // A size of 500 becomes 20, and a malformed one, read as 0, becomes 2. Without the attribute the
  // value is not clamped.
  if (attributes.hasAttribute("symbolSize"))
    symbol_size_ = std::clamp(symbol_size_, kMinSymbolSize, kMaxSymbolSize);
  xml.skipCurrentElement();
}
