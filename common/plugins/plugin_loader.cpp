/*
 * Gathers plugin instances from two sources, those linked into the executable and those in
 * libraries of a folder, and keeps the ones whose kind was asked for. Both sources fill one list,
 * which is sorted by load order before init() runs on its entries, so a plugin can count on those
 * of smaller order having had their turn. The list holds guarded pointers, and the plugin
 * interface is looked up again from the QObject at each step.
 */
#include "common/plugins/plugin_loader.h"

#include "common/plugins/plugin_interface_base.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <algorithm>

namespace {

// The cast succeeds only for classes that name PluginInterfaceBase in Q_INTERFACES; inheriting
// from it is not enough for qobject_cast.
PluginInterfaceBase* pluginBase(QObject* object) {
  return object != nullptr ? qobject_cast<PluginInterfaceBase*>(object) : nullptr;
}

QString describe(PluginInterfaceBase* plugin) {
  return plugin->getKind() + " plugin: " + plugin->getName();
}

}  // namespace

QStringList findPluginFiles(const QString& folder) {
  QDir directory(folder);
  return directory.entryList({"*plugin_*.so", "plugin_*.dll", "*plugin_*.dylib"}, QDir::Files);
}

PluginList loadPlugins(const QStringList& kinds) {
  return loadPlugins(kinds, QCoreApplication::applicationDirPath());
}

PluginList loadPlugins(const QStringList& kinds, const QString& plugin_folder) {
  PluginList plugins;

  for (QObject* instance : QPluginLoader::staticInstances()) {
    PluginInterfaceBase* plugin = pluginBase(instance);
    if (plugin == nullptr)
      continue;
    if (kinds.contains(plugin->getKind())) {
      plugins.append(QPointer<QObject>(instance));
      logInfo("Found static " + describe(plugin) + ".");
    } else {
      logDump("Skipping static " + describe(plugin) + ".");
    }
  }

  const QDir folder(plugin_folder);
  for (const QString& file_name : findPluginFiles(plugin_folder)) {
    // The library stays loaded after the loader object goes and owns the
    // instance.
    QPluginLoader loader(folder.absoluteFilePath(file_name));
    QObject* instance = loader.instance();
    if (instance == nullptr) {
      logWarning("Plugin " + file_name + " does not implement PluginInterfaceBase.");
      continue;
    }
    PluginInterfaceBase* plugin = pluginBase(instance);
    if (plugin == nullptr)
      continue;
    if (kinds.contains(plugin->getKind())) {
      plugins.append(QPointer<QObject>(instance));
      logInfo("Found dynamic " + describe(plugin) + " (" + file_name + ").");
    } else {
      logWarning("Plugin file name has invalid type specifier: " + plugin->getName() + ".");
    }
  }

  // Stability matters for equal orders: static plugins were appended first and so stay ahead of
  // dynamic ones.
  std::stable_sort(plugins.begin(), plugins.end(),
                   [](const QPointer<QObject>& a, const QPointer<QObject>& b) {
                     PluginInterfaceBase* pa = pluginBase(a.data());
                     PluginInterfaceBase* pb = pluginBase(b.data());
                     return pa != nullptr && pb != nullptr && pa->getOrder() < pb->getOrder();
                   });

  if (!plugins.isEmpty()) {
    logDump("Loading plugins in their specified order:");
    for (const QPointer<QObject>& entry : plugins) {
      PluginInterfaceBase* plugin = pluginBase(entry.data());
      if (plugin == nullptr)
        continue;
      // A false answer is only logged: the plugin stays in the returned list and the remaining
      // ones are still initialised.
      if (plugin->init())
        logDump("Initialized plugin (" + plugin->getKind() + ") " + plugin->getName());
      else
        logWarning("Could not initialize " + describe(plugin) + ".");
    }
  }
  return plugins;
}
