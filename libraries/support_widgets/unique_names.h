#pragma once
// Naming helpers of the workbench: names that no other entry uses yet, and instance ids as
// text.

#include <QSet>
#include <QString>
#include <QtGlobal>

// The name unchanged when nothing taken clashes with it, otherwise its stem followed by one
// more than the highest number that a taken name carries after the same stem ("Task" with
// "Task" taken gives "Task 2"; "Task1" with "Task1" taken gives "Task2"). Numbers count by
// value and the comparison is case-sensitive.
QString makeUniqueName(const QString& name, const QSet<QString>& taken);

// Sixteen lower-case hexadecimal digits; the id 0 gives "".
QString formatInstanceId(quint64 id);
