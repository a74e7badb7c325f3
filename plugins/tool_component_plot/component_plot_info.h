#pragma once
// What the Component Plot tool adds to a plot-information file and reads back from it: six
// view attributes on the root element (frequency unit and whether it may switch, the two axis
// scales, the differential view and its port order), and the loaded curves as one data entry
// without a network. Also the two-column CSV text of one plotted component.

#include "plugin_tools/plot/plot_xml_data.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The tool's view as a plot-information file keeps it. The defaults are what a file without
// the attributes (written by another plot) reads as.
struct PlotInfoViewState {
  int frequency_unit = 3;  // gigahertz
  bool x_unit_switch_allowed = false;
  bool x_linear = false;
  bool y_linear = false;
  bool diff_mode = false;
  int port_order = 0;  // odd/even
};

QMap<QString, QString> plotInfoAttributes(const PlotInfoViewState& state);
PlotInfoViewState readPlotInfoAttributes(const QMap<QString, QString>& attributes);

// One entry named `name` whose curves are the loaded ones in file order: their saved titles,
// their points, x in the file's frequency unit, on the right axis when saved there.
ComponentPlotDataPtr plotInfoData(const QString& name,
                                  const std::vector<PlotXmlData::CurveEntry>& curves,
                                  const PlotInfoViewState& state);

// A file name for a title: line breaks become " - ", slashes and backslashes "_".
QString plotInfoFileName(const QString& title);

// "x,y" lines (round-trip numbers, Latin-1, each ending in a line feed) for the points that
// have both values: as many as the shorter list.
QByteArray componentCsv(const QVector<double>& x, const QVector<double>& y);
