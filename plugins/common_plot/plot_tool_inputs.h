#pragma once
// The input side that the plot tools share: the check of data joining a plot tool's file list,
// the list's tool tip, drops of Touchstone files and port-network blocks, and the warning that
// names refused matrices.

#include "plugin_tools/port_network_checker.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDropEvent;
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

// Whether a plot tool takes the drop: local Touchstone files (loaded with the loader's own
// progress and failure box) or port-network blocks (refused ones named in one warning). With
// perform the accepted networks go to `add`; `checker` makes the input check of the moment.
bool acceptPlotToolDrop(QDropEvent* event, bool perform, const QPointer<QWidget>& page,
                        const std::function<PortNetworkChecker()>& checker,
                        const std::function<void(const QList<PortNetworkPtr>&)>& add);
