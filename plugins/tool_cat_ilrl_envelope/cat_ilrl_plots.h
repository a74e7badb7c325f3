#pragma once
// The insertion-loss (SDD21) and return-loss (SDD11) plots of one mixed-mode 4-port under an
// IL/RL criterion, for the tool's page and its PDF report: the measured curve, the limit line
// and, once the network was checked, the conforming and violating frequency spans as bars
// below them. A null network draws the titled, empty plot. The curve-settings list is the
// caller's, so a user's changes to a curve survive the next drawing.

#include "core/cat/cat_ilrl.h"
#include "core/port_network/port_network.h"

#include <QList>
#include <QSharedPointer>

class PlotCurveSettings;
class PlotWidget;

using CatILRLCurveSettings = QList<QSharedPointer<PlotCurveSettings>>;

// Throws when the criterion cannot give its limit for the network (a custom file it cannot
// use); the plot is then left as it was.
void renderILRLResultPlot(bool il, PlotWidget* plot, CatILRLCurveSettings& curves, bool with_name,
                          const PortNetworkPtr& network,
                          const Core::CatILRLCriterionAlgorithmPtr& algorithm,
                          const Core::CatILRLCriterionSettings& settings,
                          const Core::CatILRLResult& result);
