/*
 * Checks loadPlugins and findPluginFiles against three plugins linked statically into the test
 * program and against temporary folders. The static plugins are there in every test, so a folder
 * handed to loadPlugins can only add library files to them. Results are read from the returned
 * list and from the log text, which is why a LogCapture is created before the load it has to
 * observe.
 */
#include "common/plugins/plugin_loader.h"
#include "solver/public/solver_plugin_interface.h"
#include "solver/script_runner.h"

#include "libraries/support/log.h"
#include "solver/tests/scoped_application.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QScriptEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

// Late is imported ahead of Early, so the order Early, Late expected below cannot simply be the
// import order.
Q_IMPORT_PLUGIN(TestScriptPluginLate)
Q_IMPORT_PLUGIN(TestToolPlugin)
Q_IMPORT_PLUGIN(TestScriptPluginEarly)

namespace {

// Every log level goes to a string on the secondary stream for the test's lifetime.
class LogCapture : public orim_test::LogCapture {
 public:
  LogCapture() : orim_test::LogCapture(DebugDestination::Secondary) {}
};

// Each entry must be alive and implement PluginInterfaceBase, because the result of the cast is
// used unchecked.
QStringList names(const PluginList& plugins) {
  QStringList out;
  for (const QPointer<QObject>& entry : plugins)
    out << qobject_cast<PluginInterfaceBase*>(entry.data())->getName();
  return out;
}

TEST(PluginLoader, KeepsWantedKindsInLoadOrderAndInitialisesThem) {
  QTemporaryDir empty_folder;
  LogCapture log;
  // "tool" is not among the wanted kinds, so Some Tool is found but skipped, while both "script"
  // plugins stay.
  const PluginList plugins = loadPlugins({"any", "solver", "script", "task"}, empty_folder.path());
  EXPECT_EQ(names(plugins), QStringList({"Early Scripting", "Late Scripting"}));
  const std::string text = log.text();
  EXPECT_NE(text.find("Found static script plugin: Late Scripting."), std::string::npos);
  EXPECT_NE(text.find("Skipping static tool plugin: Some Tool."), std::string::npos);
  EXPECT_NE(text.find("Loading plugins in their specified order:"), std::string::npos);
  EXPECT_NE(text.find("Could not initialize script plugin: Early Scripting."), std::string::npos);
  EXPECT_NE(text.find("Initialized plugin (script) Late Scripting"), std::string::npos);

  // The plugin whose initialisation failed still sets up its script objects.
  ScopedCoreApplication application;
  ScriptRunner runner(plugins);
  // 12 fits an earlyValue of 1 and a lateValue of 2. If either were undefined, the script would
  // throw and the status would be 1.
  EXPECT_EQ(runner.execute("earlyValue * 10 + lateValue"), 12);
}

TEST(PluginLoader, InstanceFunctionHandsOutOneObject) {
  const QObjectList first = QPluginLoader::staticInstances();
  const QObjectList second = QPluginLoader::staticInstances();
  // The lists hold pointers, so equality means the very same objects, not merely similar ones.
  EXPECT_EQ(first, second);
}

TEST(PluginLoader, NoWantedPluginsLogsNothingAfterTheScan) {
  QTemporaryDir empty_folder;
  LogCapture log;
  EXPECT_TRUE(loadPlugins({"nothing"}, empty_folder.path()).isEmpty());
  EXPECT_EQ(log.text().find("Loading plugins"), std::string::npos);
}

TEST(PluginLoader, LibraryFileNamePatterns) {
  QTemporaryDir folder;
  for (const char* name : {"myplugin_x.dll", "myplugin_x.so", "plugin_y.dll", "plugin.so",
                           "libplugin_z.dylib", "plugin_w.txt"}) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(folder.path()).mkdir("plugin_dir.so");
  // Of these names, the .dll counts only when it starts with "plugin_", while the .so is taken
  // with a prefix as well. plugin.so lacks the underscore, .txt is no library suffix, and
  // plugin_dir.so is a folder.
  QStringList found = findPluginFiles(folder.path());
  found.sort();
  EXPECT_EQ(found, QStringList({"libplugin_z.dylib", "myplugin_x.so", "plugin_y.dll"}));
}

TEST(PluginLoader, FileThatIsNoPluginIsReportedAndSkipped) {
  QTemporaryDir folder;
  QFile file(folder.filePath("broken_plugin_a.so"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a library");
  // Closing flushes the buffered text, so the loader meets a file with content.
  file.close();
  LogCapture log;
  const PluginList plugins = loadPlugins({"script"}, folder.path());
  // The two static script plugins still load; the bad file costs only itself.
  EXPECT_EQ(plugins.size(), 2);
  EXPECT_NE(log.text().find("Plugin broken_plugin_a.so does not implement PluginInterfaceBase."),
            std::string::npos);
}

}  // namespace
