#pragma once
// The input side that the plot tools share: the check of data joining a plot tool's file list,
// the list's tool tip and the warning that names refused matrices. Drops go through
// plugin_tools/port_network_drops.h, as in every tool that takes networks.

#include "plugin_tools/port_network_checker.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QList>
#include <QString>
#include <QStringList>

class QStandardItemModel;
class QWidget;

// Refuses the names and files of the listed data that has a network, and networks without a
// valid matrix; data without a network takes no part.
PortNetworkChecker createPlotFileChecker(const QStandardItemModel& file_model);

// "Matrices: none", or "Matrices:" and the data names of the rows, one per line.
QString plotFileListToolTip(const QStandardItemModel& file_model);

// One warning "Couldn't Add Some Matrices" with one "<name>: <reason>" line each; nothing for
// no lines.
void showRefusedMatrices(QWidget* parent, const QStringList& lines);
