#pragma once
// The data-folder search of findDataDirectory for a given application folder (tests build
// the layouts in a temporary folder).

#include <QString>

QString findDataDirectoryIn(const QString& application_dir, const QString& source_relative,
                            const QString& install_relative);
