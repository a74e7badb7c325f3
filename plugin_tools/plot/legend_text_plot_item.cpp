/*
 * A plot item that has a title but an empty draw(), so it leaves the canvas untouched.
 */
#include "plugin_tools/plot/legend_text_plot_item.h"

#include <qwt_text.h>

LegendTextPlotItem::LegendTextPlotItem(const QString& title) : QwtPlotItem(QwtText(title)) {}

LegendTextPlotItem::~LegendTextPlotItem() = default;

void LegendTextPlotItem::draw(QPainter*, const QwtScaleMap&, const QwtScaleMap&,
                              const QRectF&) const {}
