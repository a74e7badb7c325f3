/*
 * Asks Qt for the product name; an empty one yields text like "linux 6.1.0".
 */
#include "platform/os_info.h"

#include <QSysInfo>

QString operatingSystemProductName() {
  const QString pretty = QSysInfo::prettyProductName();
  if (!pretty.isEmpty())
    return pretty;
  return QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
}
