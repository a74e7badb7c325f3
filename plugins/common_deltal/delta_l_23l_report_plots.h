#pragma once
// The plots of a 2L or 3L result: the uncertainty plot of one pair (loss per
// inch, fitted curve and a marker with the uncertainty at each report
// frequency) and the insertion-loss plot of every pair, and their data as
// CSV files. GUI thread only.

#include "plugins/common_deltal/delta_l_23l_pairs.h"

#include <QSharedPointer>

class PlotCurveSettings;
class PlotWidget;

using DeltaLCurveSettingsList = QList<QSharedPointer<PlotCurveSettings>>;

// Draws pair `pairIndex` (with one result: always the first, whatever the
// index) into the plot. Slot 0 of curveSettings keeps the look of "Fitted",
// slot 1 that of "Insertion Loss". A failed fit is shown as error output and
// leaves the loss curve alone. With three results an index outside 0 to 2
// and, always, traces of equal length are refused.
void deltaL23LBuildUncertaintyPlot(const QSharedPointer<PlotWidget>& plot,
                                   const DeltaLResultList& results, const QList<double>& points,
                                   int unit, const LengthValue& trace1, const LengthValue& trace2,
                                   const LengthValue& trace3, int pairIndex,
                                   DeltaLCurveSettingsList& curveSettings, bool clear);
// The same from a pair's loss measured and fitted before; `title_pair` names
// the title's pair.
void deltaL23LDrawUncertaintyPlot(const QSharedPointer<PlotWidget>& plot,
                                  const DeltaL23LPairLoss* pair, int titlePair,
                                  const QList<double>& keptPoints, int unit,
                                  DeltaLCurveSettingsList& curveSettings);

// One curve of loss per inch per result ("L1-L2", "L2-L3", "L1-L3"); a null
// plot is left alone. Every draw starts from fresh curve looks.
void deltaL23LBuildInsertionLossPlot(const QSharedPointer<PlotWidget>& plot,
                                     const DeltaLResultList& results, const LengthValue& trace1,
                                     const LengthValue& trace2, const LengthValue& trace3,
                                     DeltaLCurveSettingsList& curveSettings, bool clear);

// The plot's export columns written as CSV ("Frequency (GHz)" and the curve
// per curve, sorted by title, then the markers): the writer's error text,
// empty on success. The plot widgets are hidden ones under the prefix.
QString deltaL23LSaveUncertaintyPlotData(const QString& prefix, const QString& file,
                                         const DeltaLResultList& results,
                                         const QList<double>& pointsGhz, const LengthValue& trace1,
                                         const LengthValue& trace2, const LengthValue& trace3,
                                         int pairIndex);
QString deltaL23LSaveInsertionLossPlotData(const QString& prefix, const QString& file,
                                           const DeltaLResultList& results,
                                           const LengthValue& trace1, const LengthValue& trace2,
                                           const LengthValue& trace3);

// The export columns of a plot as CSV into a file (its folder made when
// missing): "" or the writer's error text.
QString deltaLSavePlotDataCsv(const QString& file, const QSharedPointer<PlotWidget>& plot);

// The plot bit that the uncertainty plots and their data files carry beside
// the curve entries; stored, it changes nothing.
constexpr int kDeltaLUncertaintyPlotFlag = 0x2;
