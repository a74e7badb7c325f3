#pragma once
// Locates the program's read-only data folders: a "res" folder beside the
// executable when installed, the source tree one or two levels above the
// executable's folder in a developer's build.

#include <QString>

// The folder that holds the running executable.
QString applicationDirectory();

bool dataDirectoryExists();
QString findDataDirectory(const QString& source_relative, const QString& install_relative);
QString getDataPath(const QString& source_relative, const QString& name);
