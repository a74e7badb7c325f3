#pragma once
// What the 1L results become: the two statistics tables as CSV texts, the
// PDF report "Delta-L+ (1L) Report" (tables, then each DUT's SDD21 and TDR
// plots) and one CSV file per plot. DUTs in the measurement map's order; a
// DUT only in the time-domain map is left out. GUI thread only (plots).

#include "plugins/common_deltal/delta_l_1l_dut_records.h"

#include "libraries/support/units.h"

#include <QSharedPointer>
#include <QTextDocument>

class QPagedPaintDevice;

void deltaL1LGetTableCsvs(const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                          LengthValue traceLength, QVector<double> reportGhz, QString& lossCsv,
                          QString& impedanceCsv);

QSharedPointer<QTextDocument> deltaL1LBuildPdfReport(
    QPagedPaintDevice* device, const QString& prefix, const DeltaL1LDutMap& input,
    const DeltaL1LDutMap& tdrOutput, LengthValue traceLength, QVector<double> reportGhz);

// US Letter pages at 1200 dots per inch, replacing `file` only when whole:
// "" or "Cannot save to file: " and the reason.
QString deltaL1LSavePdfReport(const QString& prefix, const QString& file,
                              const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                              LengthValue traceLength, QVector<double> reportGhz);

// "<plot title>.csv" of each DUT's SDD21 and TDR plot in the folder (made
// when missing); characters that would change a path become "_". Stops at the
// first file that cannot be written and returns its error text.
QString deltaL1LSavePlotCsvs(const QString& prefix, const QString& folder,
                             const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                             LengthValue traceLength);

// The file name a plot title gives: "/", "\\", ":", "*", "?", '"', "<", ">",
// "|" and control characters become "_".
QString deltaL1LPlotFileName(const QString& title);
