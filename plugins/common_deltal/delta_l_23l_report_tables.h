#pragma once
// The report tables of a 2L or 3L result: the trace lengths of each pair,
// the impedance of each input trace and, per report frequency, the
// uncertainty and fitted loss per inch of each pair.

#include "plugins/common_deltal/delta_l_23l_pairs.h"
#include "plugins/common_deltal/delta_l_report_table.h"

// The points (in `unit`) that every result reaches, in their given order.
QList<double> deltaL23LFilterFreqPoints(const QList<double>& points, int unit,
                                        const DeltaLResultList& results);

// Header "", "DUT Length (in)", "Ref. Length (in)", "Effective Length (in)",
// then per pair its label, both lengths and their signed difference.
DeltaLReportTable deltaL23LBuildTraceReportTable(const DeltaLResultList& results,
                                                 const LengthValue& trace1,
                                                 const LengthValue& trace2,
                                                 const LengthValue& trace3);

// "Z of Trace i (Ω)" per input and one row of their impedances; time network
// j (when the list has it) is the time form of input j.
DeltaLReportTable deltaL23LBuildImpedanceReportTable(const DeltaLResultList& inputs,
                                                     const DeltaLResultList& timeNetworks);

// Header "", "Uncertainty (%)", "dB/in"; per kept point a frequency row
// ("4.00 GHz") and one row per pair with the uncertainty and the fitted loss
// at the window's centre.
DeltaLReportTable deltaL23LBuildFreqReportTable(const DeltaLResultList& results,
                                                const QList<double>& points, int unit,
                                                const LengthValue& trace1,
                                                const LengthValue& trace2,
                                                const LengthValue& trace3);
// The same from pairs fitted before (deltaL23LFittedPairs), so that a report
// fits each pair once.
DeltaLReportTable deltaL23LBuildFreqReportTable(const QVector<DeltaL23LPairLoss>& pairs,
                                                const QList<double>& keptPoints, int unit);
