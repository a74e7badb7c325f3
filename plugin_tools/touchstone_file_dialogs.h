#pragma once
// The Touchstone open and export dialogs that every tool shares, and the loader behind the
// open dialog (also used for dropped files). They give every tool the same filters, the same
// remembered folder per tool, the same progress and output lines while loading, one summary
// box for all files that failed, and the choice of writing a network as stored, as
// single-ended or as mixed-mode ports.

#include "core/port_network/port_network.h"
#include "plugin_tools/port_network_checker.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// The folder an open dialog starts in: the one stored under the key, else the user's documents
// folder; the nearest folder that still exists, or empty.
QString openDialogStartFolder(const QString& settings_key);

// One box for the files that failed to load (path -> reason), paths in ascending order: a
// warning "Error Opening Some Files" when others loaded, else the critical
// "Error Opening Files". Nothing for no failures.
void showFileLoadFailures(const QPointer<QWidget>& parent, const QMap<QString, QString>& failures,
                          bool some_loaded);

// The Touchstone filter of the open dialog for the checker's port-count rules, such as
// "TouchStone Files (*.s2p *.s4p)".
QString touchstoneOpenFilter(const PortNetworkChecker& checker);
// The export filters for a network of `ports` ports and the extension each appends.
void touchstoneExportFilters(int ports, QStringList* filters, QStringList* extensions);

// Asks for one or several Touchstone files, starting in the folder stored under settings_key
// (the user's documents folder at first), remembers the folder of the first file chosen and
// loads the files. Empty when the user cancels.
QList<PortNetworkPtr> showOpenTouchstoneFilesDialog(const QPointer<QWidget>& parent,
                                                    const QString& settings_key,
                                                    PortNetworkChecker checker, bool several_files,
                                                    const QString& type_name = QString());

// Loads the files in order into new networks of the registered type (the empty name: a plain
// port network), runs each through the checker (one checker for the batch), publishes the
// progress, posts what was loaded to the output pane and shows one box for the files that
// failed. Pending events are processed before each file.
QList<PortNetworkPtr> loadTouchstoneFiles(const QStringList& paths, const QPointer<QWidget>& parent,
                                          PortNetworkChecker checker,
                                          const QString& type_name = QString());

// Exports the network through the save dialog (folder and filter under settings_prefix). An
// empty proposal proposes the network's name, its line breaks written as " - ". The network
// itself is not changed. True when the file was written.
bool showSaveTouchstoneDialog(const PortNetworkPtr& pn, const QString& proposed_name,
                              const QPointer<QWidget>& parent, const QString& settings_prefix);
