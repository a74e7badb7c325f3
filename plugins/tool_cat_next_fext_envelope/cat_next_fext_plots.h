#pragma once
// The plots of one THRU/NEXT/FEXT system under a NEXT/FEXT envelope mode, for the tool's page
// and its PDF report: the power-summed NEXT and FEXT totals, and per criterion the measured
// curve, the limit line and the conforming and violating frequency spans as bars below them.
// A null system draws the titled, empty plot. The curve-settings list is the caller's, so a
// user's changes to a curve survive the next drawing.
//
// Both throw when the system's networks do not fit together (a THRU that is no valid 4-port,
// aggressors on another grid): the caller reports it and draws without a system.

#include "core/cat/cat_common.h"
#include "core/cat/cat_next_fext.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class PlotCurveSettings;
class PlotWidget;

using CatNextFextCurveSettings = QList<QSharedPointer<PlotCurveSettings>>;

void renderNextFextTotalsPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                              const QString& title, bool with_thru_name,
                              const Core::CatPortNetworkSystemPtr& system, int port_order);

void renderNextFextCriterionPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                                 bool with_thru_name, const Core::CatPortNetworkSystemPtr& system,
                                 const Core::CatNextFextModeAlgorithmPtr& algorithm,
                                 qint32 criterion, const Core::CatNextFextModeSettings& settings,
                                 const Core::CatNextFextSingleCriterionResult& result);

// The same plot of a curve the check already gave (Core::CatNextFextModeAlgorithm::check with
// curves); null for a criterion it could not test (Max NEXT without NEXT aggressors).
void renderNextFextCriterionPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                                 bool with_thru_name, const Core::CatPortNetworkSystemPtr& system,
                                 qint32 criterion, const Core::CatNextFextModeSettings& settings,
                                 const Core::CatNextFextSingleCriterionResult& result,
                                 const Core::CatNextFextCriterionCurve* measured);
