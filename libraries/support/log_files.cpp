/*
 * Passes error reports to the levelled log and keeps one previous generation of a log file.
 */
#include "libraries/support/log_files.h"

#include "libraries/support/log.h"

#include <QFile>
#include <QString>

#include <string>

void logErrorReport(int level, const char* text, const char*, const char*, int) {
  if (text != nullptr)
    debug_send_to_stream(level, std::string(text), DebugDestination::Default);
}

void rotateLogFile(const char* base_name) {
  const QString current = QString::fromUtf8(base_name) + ".txt";
  const QString old = QString::fromUtf8(base_name) + ".old.txt";
  if (!QFile::exists(current))
    return;
  // QFile::rename does not overwrite an existing file, so the old copy goes first.
  QFile::remove(old);
  QFile::rename(current, old);
}
