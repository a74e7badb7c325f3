#pragma once
// What the SNP Comparison tool computes and writes: the absolute and relative error of one
// matrix element of network A against network B at A's frequency points, as a plot, and the
// PDF report with the error plots of every element.

#include "core/port_network/port_network.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class PlotWidget;
class QPagedPaintDevice;
class QTextDocument;

// The error series of one element: x in GHz, |a - b| and |a - b| / (0.5 |a + b|) per point of
// A (not finite where a + b is 0).
struct ComparisonErrors {
  QVector<double> x_ghz;
  QVector<double> absolute;
  QVector<double> relative;
};

// B (a copy the caller owns) is first brought to A's form where the two differ: to A's type
// and reference impedance, through its S form referred exactly to A's reference; and onto A's
// points where those differ (resampled as S when it is converted). A's points outside B's
// frequency range have no error (NaN): B is not extended past its own points. Throws when the
// element lies outside a matrix, the pair is refused (comparisonRefusal) or the conversion or
// resampling is.
ComparisonErrors computeComparisonErrorSeries(const PortNetworkPtr& a, const PortNetworkPtr& b,
                                              int row, int column);

// Why A and B cannot be compared at all, empty when they can: fewer than two of A's points lie
// in B's frequency range, or B would be resampled onto fewer than three points of A.
QString comparisonRefusal(const PortNetworkPtr& a, const PortNetworkPtr& b);

// What the comparison says when B covers only part of A's points: both ranges, and that A's
// points outside B's are left out. Empty when B covers them all.
QString comparisonCoverageNote(const PortNetworkPtr& a, const PortNetworkPtr& b);

// What the comparison says when B is converted to A's form first: both networks by name with
// their stored type and reference. Empty when both share type and reference.
QString comparisonFormNote(const PortNetworkPtr& a, const PortNetworkPtr& b);

// Clears the plot and fills it with the chosen error curves of element (row, column), titled
// with the element's name in A. Points that are not finite are left out of the curves; where
// the element is 0 in both networks the plot says that the relative error is not defined, and
// shows no left axis when it is nowhere defined.
void computeComparisonErrors(const QSharedPointer<PlotWidget>& plot, const PortNetworkPtr& a,
                             const PortNetworkPtr& b, int row, int column, bool show_absolute,
                             bool show_relative);

// The elements of the report in row order: (row, column) for every element of A.
QVector<QPair<int, int>> comparisonReportElements(const PortNetworkPtr& a);

// The report's document for `count` elements from `first` on (in the order above), laid out
// on the device; the title heads the part that starts with element 0.
QSharedPointer<QTextDocument> buildComparisonReport(QPagedPaintDevice* device,
                                                    const QString& settings_prefix,
                                                    const PortNetworkPtr& pn1,
                                                    const PortNetworkPtr& pn2, int first = 0,
                                                    int count = -1);

// Writes the report as a Letter PDF at 1200 DPI. Its parts of a few plots each are painted
// page by page on one painter, so that only a few plot pictures are held at a time. The file
// appears whole, once every page is written and the file closed; a refused pair, a failure or
// an exception leaves no file (and an existing one as it was). Returns an empty text on
// success, else why the file could not be written.
QString saveComparisonReport(const QString& settings_prefix, const QString& file_name,
                             const PortNetworkPtr& pn1, const PortNetworkPtr& pn2);
