/*
 * Formats an axis value as tick text in the system locale, at the precision currently set.
 */
#include "plugin_tools/plot/curve_qwt_scale_draw.h"

#include <QLocale>

CurveQwtScaleDraw::CurveQwtScaleDraw() = default;

CurveQwtScaleDraw::~CurveQwtScaleDraw() = default;

QwtText CurveQwtScaleDraw::label(double value) const {
  return QwtText(QLocale::system().toString(value, format_, precision_), QwtText::AutoText);
}
