/*
 * Reads the whole file into memory, parses it into three columns and only then fills the settings,
 * so every error return comes before the first setter.
 */
#include "core/time_to_snp/time_to_snp_csv.h"

#include "core/cat/cat_csv_table.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/support/log.h"
#include "libraries/support/regular_file.h"

#include <QCoreApplication>

namespace Core {

QString timeToSnpLoadInputCsv(TimeToSnpSettings& settings, const QString& file_name) {
  QByteArray bytes;
  bool open_failed = false;
  const QString read_error = readRegularFile(file_name, bytes, kRegularFileReadLimit, &open_failed);
  if (open_failed)
    return read_error;
  if (!read_error.isEmpty()) {
    logError(QStringLiteral("Cannot read file \"%1\": %2").arg(file_name, read_error));
    return QCoreApplication::translate("Core::TimeToSnp", "Cannot read file: ") + read_error;
  }

  CatCsvTable table;
  const QString error = catCsvLoadTable(bytes, 3, table, QByteArrayLiteral(",;"));
  if (!error.isEmpty())
    return error;

  const QVector<double>& time = table[0];
  settings.setTime(time);
  settings.setTdr(table[1]);
  settings.setTdt(table[2]);
  // Half the reciprocal of the first interval, turned from Hz into MHz: samples 1e-12 s apart give
  // 0.5 / 1e-12 * 1e-6 = 500000 MHz.
  settings.setStopFrequency({0.5 / (time[1] - time[0]) * 1e-6, FrequencyMHz});
  settings.setStopTime({time.last() * 1e9, TimeNs});
  return QString();
}

}  // namespace Core
