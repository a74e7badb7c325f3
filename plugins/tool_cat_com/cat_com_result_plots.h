#pragma once
// The four result plots of a COM result: the noise bathtub with its distributions, the
// insertion loss deviation, the fitted insertion loss and the insertion to crosstalk ratio.
// Each draws into its plot with the caller's persistent curve settings (so a user's changes
// to a curve survive the next drawing); a null result draws the empty, titled plot.

#include "core/cat/cat_com_result.h"

#include <QList>
#include <QSharedPointer>

class PlotCurveSettings;
class PlotWidget;

using CatComCurveSettings = QList<QSharedPointer<PlotCurveSettings>>;

enum CatComPlotKind : int { CatComBathtubPlot = 0, CatComIldPlot, CatComFilPlot, CatComIcrPlot };

void renderCatComResultPlot(CatComPlotKind kind, PlotWidget* plot, CatComCurveSettings& curves,
                            const Core::CatComResultPtr& result);
