#pragma once
// AppSettings: the one persistent key/value store of the program (an INI file in the user's
// scope), safe to use from any thread.
//
// Keys use "/" between groups ("ide/solver_runner/solver_debug_mode"). A key missing from the
// user file is looked up in the organisation-wide user file and then in the read-only default
// configuration files under "." (the current folder): <org>/<app>.ini, then <org>.ini.
//
// AppSettings::init() must run first (after the application's organisation and application
// names are set); every other call before it logs a fatal line, which raises
// DebugFatalException under the fatal mask the start-ups set, and otherwise returns a neutral
// result.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace AppSettings {

// Creates the store once; a second call logs a warning and returns false.
bool init();
// Writes pending changes to the user file.
void sync();
// Why changes cannot reach the user file (its folder is a file, a folder on the way cannot be
// written, the last write failed), or empty when they can. Writes nothing itself. The store
// keeps every value in memory either way, for as long as the program runs.
QString saveProblem();
QString getUserSettingsFile();
// True when the user file or a default configuration file holds the key.
bool valueExists(const QString& key);
void setValue(const QString& key, const QVariant& value);
// Removes the key and its sub-keys from the user file.
void remove(const QString& key);
// The value, or an invalid variant and an error line when no file holds the key.
QVariant getValue(const QString& key);
// Keys under the group (relative to it), or every key with its group prefix for "".
QStringList getKeys(const QString& group);
// The value as an int (0 when it does not convert), or default_value when the key is absent.
int getIntValue(const QString& key, int default_value);

}  // namespace AppSettings
