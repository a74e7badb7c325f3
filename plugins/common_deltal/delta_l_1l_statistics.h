#pragma once
// The loss statistics of the 1L analysis: the loss per inch of every
// measurement of a DUT at chosen frequencies and its mean, extremes, range
// and population deviation; and the two report tables built from them (loss
// per DUT and frequency, probe/via/trace impedance per DUT).

#include "plugins/common_deltal/delta_l_1l_dut_records.h"
#include "plugins/common_deltal/delta_l_report_table.h"

#include "libraries/support/units.h"

// loss = -20 log10 |S21| / L at each frequency (hertz, element (2,1)
// interpolated there). mean, maximum and minimum are of |loss| (the mean of
// the signed sum), the deviation is the population one around the signed
// mean. Refuses (ERuntimeError) a trace length that is not finite and above
// zero, a transmission of zero or NaN, and fewer than three frequencies where
// a measurement must be interpolated (the interpolation's rule).
void deltaL1LCalculateStatistics(const QVector<Core::PortNetworkPtr>& measurements,
                                 const LengthValue& traceLength, const QVector<double>& frequencies,
                                 QVector<double>& mean, QVector<double>& maximum,
                                 QVector<double>& minimum, QVector<double>& range,
                                 QVector<double>& standardDeviation);

// Appends to both tables the header "", "Mean", "Maximum", "Minimum",
// "Range", "Standard Deviation" and per DUT a name row, then the loss rows of
// the report frequencies (GHz) every measurement reaches, or the "Probe",
// "Via" and "Trace" rows of the impedance summary. With any measurement,
// refuses fewer than three report frequencies that every measurement reaches.
void deltaL1LBuildStatisticsTable(const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                                  LengthValue traceLength, QVector<double> reportGhz,
                                  DeltaLReportTable& lossTable, DeltaLReportTable& impedanceTable);
