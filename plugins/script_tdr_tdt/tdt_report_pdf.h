#pragma once
// The PDF form of the TDT variation report: a Letter-landscape document with
// the board and group tables and one page per coupon group with its plots.

#include "plugins/script_tdr_tdt/tdt_report.h"

#include <QImage>
#include <QSharedPointer>
#include <QString>
#include <QTextDocument>

class QPagedPaintDevice;

namespace ScriptHelpers {

// Needs the widget application (fonts and painters); throws otherwise.
void saveTdtVariationReportPdf(const QString& path, const TdtReportData& data, bool compensate,
                               int curve_thickness);

QSharedPointer<QTextDocument> createTdtReportDocument(QPagedPaintDevice* device,
                                                      const TdtReportData& data, bool compensate,
                                                      int curve_thickness);

// A plot of the files' FEXT curves (time in ns, voltage in mV), one coloured
// curve per board with a legend, at width x width / ratio pixels; axes only
// when `empty` is set or there are no files.
QImage renderTdtReportPlot(const QVector<TdtReportFileData>& files, int curve_thickness, bool empty,
                           int width, double ratio);

}  // namespace ScriptHelpers
