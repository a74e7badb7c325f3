/*
 * Turns an environment variable into a yes/no switch.
 */
#include "common/application/application.h"

#include <QByteArray>

bool usingLocalQt() {
  const QByteArray value = qgetenv(ApplicationIdentity::kLocalQtVariable);
  bool ok = false;
  // Negative numbers count too: " -1 " trims to -1, giving true.
  const int number = (value.isEmpty() ? QByteArray("0") : value).trimmed().toInt(&ok);
  return ok && number != 0;
}
