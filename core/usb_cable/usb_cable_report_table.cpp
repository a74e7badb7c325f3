// The verdict sheet of a USB cable result (UsbCableResult::getReportTable and its CSV text).

#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "libraries/support/csv.h"

#include <QObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Core {

namespace {

QString number(double value) {
  return QString::number(value, 'g', 6);
}

QString verdict(bool pass) {
  return pass ? QObject::tr("Pass") : QObject::tr("Fail");
}

// A value or limit that is NaN or infinite was not computed from fit input (a file of the
// wrong port order, a matrix of zeros): the row says so and does not pass.
QString notComputed() {
  return QObject::tr("Could not be computed");
}

QVector<QString> notComputedRow(const char* label, double limit) {
  return {QObject::tr(label), notComputed(), std::isfinite(limit) ? number(limit) : notComputed(),
          verdict(false)};
}

// A criterion whose quantity the calculation never stored (a single 12-port network holds the
// SuperSpeed pair of file 0 only): no value to show and nothing to judge.
QString notRated() {
  return QObject::tr("Not computed");
}

QVector<QString> notRatedRow(const char* label, const QString& limit) {
  return {QObject::tr(label), QString(), limit, notRated()};
}

enum class Bound { kAbove, kBelow };

// A row judged against a fixed limit; the value is the min or the max of the points stored
// under the keys. Keys without a point take no part: a missing pair must not stand in as 0.
QVector<QString> fixedLimitRow(const char* label, const UsbCablePointTable& table,
                               std::initializer_list<int> keys, bool take_min, double limit,
                               Bound bound) {
  bool any = false;
  double value = 0.0;
  for (int key : keys) {
    if (!table.contains(key))
      continue;
    const double y = table.value(key).y();
    if (!std::isfinite(y))
      return notComputedRow(label, limit);
    value = !any ? y : take_min ? std::min(value, y) : std::max(value, y);
    any = true;
  }
  if (!any)
    return notRatedRow(label, number(limit));
  const bool within = bound == Bound::kAbove ? value > limit : value < limit;
  return {QObject::tr(label), number(value), number(limit), verdict(within)};
}

// IMR and IRL: each SuperSpeed pair is judged against its own pass value. The row shows the
// worse (larger) value of the pairs present and the pass value of that pair.
QVector<QString> pairLimitRow(const char* label, const UsbCablePointTable& values,
                              const UsbCablePointTable& pass_values) {
  bool any = false;
  bool pass = true;
  double worst_value = 0.0;
  double worst_limit = 0.0;
  for (int pair : {0, 1}) {
    if (!values.contains(pair))
      continue;
    const double value = values.value(pair).y();
    const double limit = pass_values.value(pair).y();
    if (!std::isfinite(value) || !std::isfinite(limit))
      return notComputedRow(label, limit);
    pass = pass && value < limit;
    if (!any || value > worst_value || (value == worst_value && limit < worst_limit)) {
      worst_value = value;
      worst_limit = limit;
    }
    any = true;
  }
  if (!any) {
    // Without a value there is no pass value either: the limit follows the IL fit.
    return notRatedRow(label, QString());
  }
  return {QObject::tr(label), number(worst_value), number(worst_limit), verdict(pass)};
}

const char* const kLowSpeedRows[] = {
    QT_TRANSLATE_NOOP("QObject", "CC to D+/D-"),
    QT_TRANSLATE_NOOP("QObject", "CC to D-"),
    QT_TRANSLATE_NOOP("QObject", "VBUS to D+/D-"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A/SBU_B to CC"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A/SBU_B to D+/D-"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A to SBU_B "),
    QT_TRANSLATE_NOOP("QObject", "VBUS Loop Inductance"),
    QT_TRANSLATE_NOOP("QObject", "VBUS Capacitance"),
    QT_TRANSLATE_NOOP("QObject", "VBUS to D+/D- [Coupling Factor]"),
    QT_TRANSLATE_NOOP("QObject", "VBUS to CC [Coupling Factor]"),
    QT_TRANSLATE_NOOP("QObject", "VBUS to SBU_A/SBU_B [Coupling Factor]"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @0.5 MHz"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @1 MHz"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @10 MHz"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @25 MHz"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @50 MHz"),
    QT_TRANSLATE_NOOP("QObject", "SBU IL @100 MHz"),
};

}  // namespace

UsbCableReportTable UsbCableResult::getReportTable(const UsbCableSettings& settings) const {
  UsbCableReportTable table;
  table.append(
      {QString(), QObject::tr("Value"), QObject::tr("Criterion"), QObject::tr("Pass / Fail")});
  const int type = settings.getComplianceType();
  if (static_cast<unsigned>(type) <= 2u) {
    const bool gen2 = type == 0;
    const bool legacy = type == 2;
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "ILfit@2.5GHz, dB"), il_fit_at_2g5_,
                               {0, 1}, true, -4, Bound::kAbove));
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "ILfit@5.0GHz, dB"), il_fit_at_nyquist_,
                               {0, 1}, true, -6, Bound::kAbove));
    if (gen2)
      table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "ILfit@10.0GHz, dB"), il_fit_at_10g_,
                                 {0, 1}, true, -11, Bound::kAbove));
    table.append(
        pairLimitRow(QT_TRANSLATE_NOOP("QObject", "IMR, dB"), imr_value_, imr_pass_value_));
    table.append(
        pairLimitRow(QT_TRANSLATE_NOOP("QObject", "IRL, dB"), irl_value_, irl_pass_value_));
    if (!legacy) {
      // Each is stored once, already the worse of its two files, under the first file type.
      table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "INEXT, dB"), inext_, {3, 4}, true,
                                 -40, Bound::kBelow));
      table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "IFEXT, dB"), ifext_, {9, 10}, true,
                                 -40, Bound::kBelow));
    }
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "SCD12/SCD21, dB"), conversion_worst_,
                               {0, 1}, false, -20, Bound::kBelow));
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "D+/D- IL@50MHz, dB"), usb2_il_at_50m_,
                               {2}, true, -1.02, Bound::kAbove));
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "D+/D- IL@100MHz, dB"),
                               usb2_il_at_100m_, {2}, true, -1.43, Bound::kAbove));
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "D+/D- IL@200MHz, dB"),
                               usb2_il_at_200m_, {2}, true, -2.4, Bound::kAbove));
    table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "D+/D- IL@400MHz, dB"),
                               usb2_il_at_400m_, {2}, true, -4.35, Bound::kAbove));
    if (legacy)
      table.append(fixedLimitRow(QT_TRANSLATE_NOOP("QObject", "IDDXT"), iddxt_, {8}, true, -28.5,
                                 Bound::kBelow));
  } else if (type == UsbCable::kLowSpeedComplianceType) {
    // The result holds no low-speed values, so these criteria cannot pass.
    const QString zero = QStringLiteral("0");
    for (const char* label : kLowSpeedRows)
      table.append({QObject::tr(label), zero, zero, verdict(false)});
  }
  return table;
}

QString UsbCableResult::getVerdict(const UsbCableSettings& settings) const {
  const QString separator = QStringLiteral("; ");
  // The low-speed rows read "0 0 Fail" without any value behind them: they are criteria that
  // were not computed, not ones the cable fails.
  if (settings.getComplianceType() == UsbCable::kLowSpeedComplianceType) {
    QStringList rows;
    for (const char* label : kLowSpeedRows) rows << QObject::tr(label).trimmed();
    return QObject::tr(
               "Not rated: the low-speed criteria are not computed, so their rows read "
               "0 and Fail: %1.")
        .arg(rows.join(separator));
  }
  const UsbCableReportTable table = getReportTable(settings);
  QStringList failed;
  QStringList unrated;
  for (int r = 1; r < table.size(); ++r) {
    const QString& cell = table[r].value(3);
    const QString label = table[r].value(0).trimmed();
    if (cell == notRated())
      unrated << label;
    else if (cell != verdict(true))
      failed << label;
  }
  if (table.size() <= 1)
    return QString();
  if (failed.isEmpty() && unrated.isEmpty())
    return QObject::tr("Pass: the cable meets every criterion.");
  QStringList parts;
  if (!failed.isEmpty())
    parts << QObject::tr("Fail: %1.").arg(failed.join(separator));
  if (!unrated.isEmpty())
    parts << QObject::tr("Not rated, since the input holds no data for them: %1.")
                 .arg(unrated.join(separator));
  // With nothing computed there is nothing that passes either.
  const int computed = table.size() - 1 - unrated.size();
  if (failed.isEmpty())
    parts << (computed > 0
                  ? QObject::tr("Every criterion that was computed passes.")
                  : QObject::tr("No criterion was computed, so the cable has no verdict."));
  return parts.join(QLatin1Char(' '));
}

std::vector<std::vector<QVariant>> usbCableReportTableToCsvColumns(
    const UsbCableReportTable& table) {
  const int columns = table.isEmpty() ? 0 : table.first().size();
  std::vector<std::vector<QVariant>> cells(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    cells[c].reserve(static_cast<size_t>(table.size()));
    for (const QVector<QString>& row : table)
      cells[c].emplace_back(c < row.size() ? row[c] : QString(QLatin1String("")));
  }
  return cells;
}

QString UsbCableResult::getReportTableCsv(const UsbCableSettings& settings) const {
  return QString::fromUtf8(
      serializeTableToCsv(usbCableReportTableToCsvColumns(getReportTable(settings)), "\n"));
}

}  // namespace Core
