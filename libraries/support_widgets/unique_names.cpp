/*
 * Finds a free name by splitting off a trailing number, looking for the highest number in use
 * after the same stem and adding one; also writes ids as fixed-width hexadecimal.
 */
#include "libraries/support_widgets/unique_names.h"

#include <QRegularExpression>

#include <algorithm>

QString makeUniqueName(const QString& name, const QSet<QString>& taken) {
  static const QRegularExpression numbered(QStringLiteral("^(.*[^0-9])([0-9]+)$"));
  QString stem = name;
  int counter = 0;
  bool has_number = false;
  const QRegularExpressionMatch match = numbered.match(name);
  if (match.hasMatch()) {
    stem = match.captured(1);
    bool ok = false;
    const int number = match.captured(2).toInt(&ok);  // beyond 32 bits: not a number
    // One less than the name's own number, as one is added at the end: a free "Task5" stays
    // "Task5", and with "Task7" taken it becomes "Task8".
    counter = ok && number >= 2 ? number - 1 : 0;
    has_number = true;
  }

  // Escaping keeps characters such as "(" literal. The optional blank makes "Task 3" and "Task3"
  // count alike for the stem "Task".
  const QRegularExpression same_stem(
      QRegularExpression::anchoredPattern(QRegularExpression::escape(stem) + " ?([0-9]*)"));
  for (const QString& other : taken) {
    const QRegularExpressionMatch other_match = same_stem.match(other);
    if (!other_match.hasMatch())
      continue;
    const int number = other_match.captured(1).toInt();  // 0 when empty or too large
    // A taken stem without a number counts as 1, so the next name gets 2.
    counter = std::max(counter, std::max(number, 1));
  }

  if (counter == 0)
    return name;
  return stem + (has_number ? QString() : QStringLiteral(" ")) + QString::number(counter + 1);
}

QString formatInstanceId(quint64 id) {
  if (id == 0)
    return QString();
  return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}
