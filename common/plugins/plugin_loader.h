#pragma once
// Collects the plugins an application wants, in load order, and initialises
// them. Static plugins come first in registration order, then plugin
// libraries found beside the executable ("*plugin_*.so", "plugin_*.dll",
// "*plugin_*.dylib"); the list is then sorted by getOrder.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

using PluginList = QList<QPointer<QObject>>;

// Kinds are compared exactly. Called once per process during start-up.
PluginList loadPlugins(const QStringList& kinds);

// The same over an explicit folder for plugin libraries (tests).
PluginList loadPlugins(const QStringList& kinds, const QString& plugin_folder);

// The library files of a folder that match the plugin name patterns, in
// directory-listing order.
QStringList findPluginFiles(const QString& folder);
