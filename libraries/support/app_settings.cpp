/*
 * Keeps one process-wide INI store behind a mutex and offers free functions to read, write and
 * check it. init() has to run first, after the application and organization names are set, because
 * they choose the file. The other functions that touch the store take the lock, ask storeReady()
 * and then forward to QSettings; without a store they log a fatal line and return an empty or
 * false result, or do nothing. getIntValue() is built on two of these functions and takes no lock
 * itself.
 */
#include "libraries/support/app_settings.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <mutex>

namespace {

// Not recursive: code that holds it must not call a public function of this namespace, and that
// includes whatever the log calls below run.
std::mutex g_mutex;
std::unique_ptr<QSettings> g_settings;

// Must be called with g_mutex held. Logs the fatal line when the store is missing.
bool storeReady(const char* function) {
  if (g_settings)
    return true;
  debug_send_to_stream(DebugLevel::Fatal,
                       formatFunctionName(function, true) + "You must call settings_init() first.",
                       DebugDestination::Default);
  return false;
}

// Why file cannot be created or replaced, looking only at what exists on its path.
QString unwritableReason(const QString& file) {
  // An empty result means no obstacle was found. Nothing is created or opened as a test.
  const QFileInfo info(file);
  if (info.exists()) {
    if (!info.isFile())
      return QStringLiteral("it is not a regular file");
    return info.isWritable() ? QString() : QStringLiteral("the file is read-only");
  }
  QString folder = info.absolutePath();
  // Climbs to the nearest folder that exists, since missing ones could still be created in it: for
  // "/a/b/c.ini" with only "/a" present, "/a" is tested. A root is its own parent, which ends the
  // loop.
  while (!QFileInfo::exists(folder)) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder)
      break;
    folder = parent;
  }
  const QFileInfo existing(folder);
  if (!existing.isDir())
    return QStringLiteral("\"%1\" is a file, not a folder").arg(folder);
  if (!existing.isWritable())
    return QStringLiteral("the folder \"%1\" cannot be written").arg(folder);
  return QString();
}

}  // namespace

namespace AppSettings {

bool init() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Has to precede the construction below, as setPath() does not affect QSettings objects that
  // already exist.
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, ".");
  if (g_settings) {
    debug_send_to_stream(DebugLevel::Warn,
                         formatFunctionName("AppSettings::init", true) + "Settings already loaded.",
                         DebugDestination::Default);
    return false;
  }
  g_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QCoreApplication::organizationName(),
                                           QCoreApplication::applicationName());
  debug_send_to_stream(DebugLevel::Info,
                       "Using \"" + g_settings->fileName() + "\" as a user-specific settings file",
                       DebugDestination::Default);
  return true;
}

void sync() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (storeReady("AppSettings::sync"))
    g_settings->sync();
}

QString saveProblem() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!storeReady("AppSettings::saveProblem"))
    return QString();
  const QString file = g_settings->fileName();
  QString reason = unwritableReason(file);
  // Covers failures the path check cannot see, such as an access error met by an earlier sync.
  if (reason.isEmpty() && g_settings->status() == QSettings::AccessError)
    reason = QStringLiteral("the file could not be written");
  return reason.isEmpty()
             ? QString()
             : QStringLiteral("Settings cannot be saved to \"%1\": %2.").arg(file, reason);
}

QString getUserSettingsFile() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!storeReady("AppSettings::getUserSettingsFile"))
    return QString();
  return g_settings->fileName();
}

bool valueExists(const QString& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!storeReady("AppSettings::valueExists"))
    return false;
  return g_settings->contains(key);
}

void setValue(const QString& key, const QVariant& value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (storeReady("AppSettings::setValue"))
    g_settings->setValue(key, value);
}

void remove(const QString& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (storeReady("AppSettings::remove"))
    g_settings->remove(key);
}

QVariant getValue(const QString& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!storeReady("AppSettings::getValue"))
    return QVariant();
  if (g_settings->contains(key))
    return g_settings->value(key);
  debug_send_to_stream(DebugLevel::Error,
                       QString::fromUtf8(formatFunctionName("AppSettings::getValue", true)) +
                           "key \"" + key + "\" is not present in default config.",
                       DebugDestination::Default);
  return QVariant();
}

QStringList getKeys(const QString& group) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!storeReady("AppSettings::getKeys"))
    return QStringList();
  if (group.isEmpty())
    return g_settings->allKeys();
  // The keys come back relative to the group, "window/size" as "size" for "window". The store is
  // shared, so without endGroup() every later key would get the prefix.
  g_settings->beginGroup(group);
  const QStringList keys = g_settings->allKeys();
  g_settings->endGroup();
  return keys;
}

// The default serves only an absent key; a value that does not convert gives 0. Numbers read from
// an INI file arrive as strings, so "12" takes the conversion path and yields 12.
int getIntValue(const QString& key, int default_value) {
  if (!valueExists(key))
    return default_value;
  const QVariant value = getValue(key);
  if (value.type() == QVariant::Int)
    return value.toInt();
  bool converted = false;
  const int number = value.toInt(&converted);
  return converted ? number : 0;
}

}  // namespace AppSettings
