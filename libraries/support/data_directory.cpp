/*
 * Builds the path of a data folder from the folder of the executable. findDataDirectory and
 * getDataPath both end in findDataDirectoryIn, which tests for the installed layout first and for
 * a source tree second. A folder that is not there is logged, yet a path still comes back, so a
 * caller that depends on the folder must test it.
 */
#include "libraries/support/data_directory.h"
#include "libraries/support/data_directory_p.h"

#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

void logMissing(const QString& name) {
  logError(QStringLiteral("Cannot find data directory \"%1\".").arg(name));
}

}  // namespace

QString applicationDirectory() {
  if (QCoreApplication::instance() != nullptr)
    return QCoreApplication::applicationDirPath();
  // Qt needs an application object to give the path, so without one the Linux link to the running
  // binary is read.
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool dataDirectoryExists() {
  return QFileInfo(applicationDirectory() + QStringLiteral("/res")).isDir();
}

QString findDataDirectory(const QString& source_relative, const QString& install_relative) {
  return findDataDirectoryIn(applicationDirectory(), source_relative, install_relative);
}

QString findDataDirectoryIn(const QString& dir, const QString& source_relative,
                            const QString& install_relative) {
  if (QFileInfo(dir + QStringLiteral("/res")).isDir()) {
    const QString result = dir + "/" + install_relative;
    if (!QFileInfo(result).isDir())
      logMissing(install_relative);
    return result;
  }
  // With dir "/src/build/bin" and CMakeLists.txt only in "/src", the second test matches and the
  // prefix becomes "/../../".
  QString prefix;
  if (QFileInfo::exists(dir + "/../" + "CMakeLists.txt"))
    prefix = QStringLiteral("/../");
  else if (QFileInfo::exists(dir + "/../../" + "CMakeLists.txt"))
    prefix = QStringLiteral("/../../");
  if (!prefix.isEmpty()) {
    const QString result = dir + prefix + source_relative;
    if (!QFileInfo(result).isDir())
      logMissing(source_relative);
    return result;
  }
  logMissing(source_relative);
  return dir + "/" + install_relative;
}

QString getDataPath(const QString& source_relative, const QString& name) {
  return findDataDirectory(source_relative, QStringLiteral("res") + "/" + name);
}
