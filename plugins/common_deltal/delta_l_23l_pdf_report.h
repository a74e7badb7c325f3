#pragma once
// The 2L/3L PDF report "Delta-L+ Report": the trace, impedance and frequency
// tables, the uncertainty plot of each pair and, for three traces, the
// insertion-loss plot. Needs the widget application; GUI thread only.

#include "plugins/common_deltal/delta_l_23l_pairs.h"

#include <QSharedPointer>
#include <QTextDocument>

class QPagedPaintDevice;

QSharedPointer<QTextDocument> deltaL23LBuildPdfReport(
    QPagedPaintDevice* device, const DeltaLResultList& inputs, const DeltaLResultList& results,
    const DeltaLResultList& timeNetworks, const QList<double>& points, int unit,
    const LengthValue& trace1, const LengthValue& trace2, const LengthValue& trace3,
    const QString& prefix);

// Prints the report on US Letter pages at 1200 dots per inch into `file`
// (replaced only by a whole report): "" or "Cannot save to file: " and the
// reason. Errors of the tables and fits pass as exceptions.
QString deltaL23LSavePdfReport(const QString& prefix, const QString& file,
                               const DeltaLResultList& inputs, const DeltaLResultList& results,
                               const DeltaLResultList& timeNetworks, const QList<double>& pointsGhz,
                               const LengthValue& trace1, const LengthValue& trace2,
                               const LengthValue& trace3);
