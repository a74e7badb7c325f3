#pragma once
// The two plots of one 1L DUT: the SDD21 (element (2,1) in dB) of every
// measurement with the standard deviation of the loss per inch on the right
// axis, and the TDR impedance profile of every time-domain network over the
// first 5 ns. GUI thread only.

#include "plugins/common_deltal/delta_l_1l_dut_records.h"

#include "libraries/support/units.h"

#include <QSharedPointer>
#include <QVector>

class PlotCurveSettings;
class PlotWidget;

using DeltaL1LCurveSettings = QVector<QSharedPointer<PlotCurveSettings>>;

// Title "<DUT> - SDD21" ("SDD21" without a name); with reset, no name or no
// measurements the plot shows its title alone. Null measurements are passed
// over. curveSettings is the builder's own working copy.
void deltaL1LBuildSdd21Plot(QSharedPointer<PlotWidget> plot, QString dutName,
                            QVector<Core::PortNetworkPtr> measurements, LengthValue traceLength,
                            DeltaL1LCurveSettings curveSettings, bool reset);

// Title "<DUT> - TDR"; each curve ends before the first sample above 300 ohm.
void deltaL1LBuildTdrPlot(QSharedPointer<PlotWidget> plot, QString dutName,
                          QVector<Core::PortNetworkPtr> timeNetworks,
                          DeltaL1LCurveSettings curveSettings, bool reset);

// A network name ending in a Touchstone extension (".s4p", any case) gives
// its file's base name ("dir/a.b.S4P" -> "a.b"); other names stay.
QString deltaL1LCurveTitle(const QString& networkName);
