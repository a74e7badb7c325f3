#pragma once
// Whether a process of the machine still runs, for tests of what outlives what.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orim_test {

// False once the process has ended, a zombie that nobody reaped included.
inline bool processRuns(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = stat.readAll();
  // "pid (name) state ...": the name may hold anything, so its last ')' ends it.
  const int name_end = text.lastIndexOf(')');
  const char state = name_end >= 0 && name_end + 2 < text.size() ? text[name_end + 2] : '?';
  return state != 'Z' && state != 'X';
}

}  // namespace orim_test
