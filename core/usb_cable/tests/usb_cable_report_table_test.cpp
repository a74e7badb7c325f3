/*
 * Checks the pass/fail table of a result, its CSV form and the one-line verdict drawn from it. The
 * compliance type in the settings picks the rows; the stored values then give each row its value,
 * criterion and verdict. A high-speed or legacy row without data reads "Not computed", while the
 * low-speed rows hold fixed text. Most checks go through tableOf() and find their row by its
 * label, so the label texts are part of what is tested.
 */
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"

#include "libraries/support/csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using Core::UsbCableReportTable;
using Core::UsbCableResult;
using Core::UsbCableSettings;

namespace {

UsbCableReportTable tableOf(const UsbCableResult& result, int compliance_type) {
  UsbCableSettings settings;
  settings.setComplianceType(compliance_type);
  return result.getReportTable(settings);
}

// Returns an empty row when the label is absent. A comparison with a full row then simply fails,
// but indexing the returned row needs a label that exists.
QVector<QString> rowOf(const UsbCableReportTable& table, const QString& label) {
  for (const QVector<QString>& row : table)
    if (row.value(0) == label)
      return row;
  return {};
}

QStringList labels(const UsbCableReportTable& table) {
  QStringList out;
  // Row 0 is the header, so the labels start at row 1.
  for (int r = 1; r < table.size(); ++r) out << table[r][0];
  return out;
}

}  // namespace

TEST(UsbCableReportTable, RowsPerComplianceType) {
  const UsbCableResult empty;
  const UsbCableReportTable gen2 = tableOf(empty, 0);
  // A header and twelve criteria.
  ASSERT_EQ(gen2.size(), 13);
  EXPECT_EQ(gen2[0], (QVector<QString>{"", "Value", "Criterion", "Pass / Fail"}));
  // Nothing stored: no criterion has a value, and none passes or fails.
  for (int r = 1; r < gen2.size(); ++r) {
    EXPECT_EQ(gen2[r][1], "") << gen2[r][0].toStdString();
    EXPECT_EQ(gen2[r][3], "Not computed") << gen2[r][0].toStdString();
  }
  // The IMR limit is stored with the result for each pair, unlike the fixed limits of other rows,
  // so without data the criterion is blank too.
  EXPECT_EQ(rowOf(gen2, "IMR, dB")[2], "");
  EXPECT_EQ(
      labels(gen2),
      (QStringList{"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB", "IMR, dB",
                   "IRL, dB", "INEXT, dB", "IFEXT, dB", "SCD12/SCD21, dB", "D+/D- IL@50MHz, dB",
                   "D+/D- IL@100MHz, dB", "D+/D- IL@200MHz, dB", "D+/D- IL@400MHz, dB"}));
  EXPECT_EQ(rowOf(gen2, "ILfit@10.0GHz, dB")[2], "-11");
  EXPECT_EQ(rowOf(gen2, "D+/D- IL@200MHz, dB")[2], "-2.4");

  const QStringList gen1 = labels(tableOf(empty, 1));
  // Twelve rows less the one at 10 GHz.
  EXPECT_EQ(gen1.size(), 11);
  EXPECT_FALSE(gen1.contains("ILfit@10.0GHz, dB"));
  const QStringList legacy = labels(tableOf(empty, 2));
  // Three of the twelve rows are dropped and IDDXT is added at the end: 12 - 3 + 1 = 10.
  EXPECT_EQ(legacy.size(), 10);
  EXPECT_FALSE(legacy.contains("ILfit@10.0GHz, dB") || legacy.contains("INEXT, dB") ||
               legacy.contains("IFEXT, dB"));
  EXPECT_EQ(legacy.back(), "IDDXT");

  const UsbCableReportTable low = tableOf(empty, 3);
  ASSERT_EQ(low.size(), 18);
  // The blank at the end of this label belongs to the table text; a lookup without it would find
  // no row.
  EXPECT_EQ(low[6], (QVector<QString>{"SBU_A to SBU_B ", "0", "0", "Fail"}));
  EXPECT_EQ(low[17][0], "SBU IL @100 MHz");
  for (int r = 1; r < low.size(); ++r)
    EXPECT_EQ(low[r].mid(1), (QVector<QString>{"0", "0", "Fail"}));
  // An unknown compliance type gives the header alone and no criteria.
  EXPECT_EQ(tableOf(empty, 4).size(), 1);
  EXPECT_EQ(tableOf(empty, -1).size(), 1);
}

TEST(UsbCableReportTable, Verdicts) {
  using Fill = std::function<void(UsbCableResult&)>;
  // One stored situation and the complete row expected for it. The fill function works on a fresh
  // result, so the cases do not affect each other.
  struct Case {
    const char* name;
    int compliance_type;
    Fill fill;
    QString label, value, criterion, verdict;
  };
  // Sets the 2.5 GHz fit of both pairs. The row shows the lower of the two, since insertion loss
  // has to stay above its limit: -3.99 and -4.01 give -4.01, which fails against -4.
  const auto il2g5 = [](double a, double b) {
    return [=](UsbCableResult& r) {
      r.setIlFitAt2G5(0, {2.5, a});
      r.setIlFitAt2G5(1, {2.5, b});
    };
  };
  // The values stay at -30 and -28 and only the limits vary. Each pair is judged by its own limit,
  // but the row shows the value and limit of pair 1, which has the higher value. With limits -31
  // and -27, pair 0 fails because -30 is above -31, so the row reads -28 against -27 and still
  // says Fail.
  const auto imr = [](double pass0, double pass1) {
    return [=](UsbCableResult& r) {
      r.setImrValue(0, {-4, -30});
      r.setImrValue(1, {-4, -28});
      r.setImrPassValue(0, {-4, pass0});
      r.setImrPassValue(1, {-4, pass1});
    };
  };
  // Takes the setter as a member pointer, so one helper serves all the results that store a single
  // point under a key. The tested figure is the y of the point; x is left at 0.
  const auto point = [](void (UsbCableResult::*set)(int, const QPointF&), int key, double v) {
    return [=](UsbCableResult& r) { (r.*set)(key, {0, v}); };
  };
  // Pair 0 is fixed at -30, well within the limit, so pair 1 decides the row.
  const auto conversion = [](double worst) {
    return [=](UsbCableResult& r) {
      r.setConversionWorst(0, {1e9, -30});
      r.setConversionWorst(1, {1e9, worst});
    };
  };
  // Limits are strict: a value equal to its limit fails, as -4 does against -4. Insertion loss
  // must lie above its limit, while reflections, crosstalk and conversion must lie below theirs. A
  // value that is not finite fails even where a plain comparison would pass it: minus infinity is
  // below -20, yet the row says Fail.
  const Case cases[] = {
      {"IL below limit in one pair", 0, il2g5(-3.99, -4.01), "ILfit@2.5GHz, dB", "-4.01", "-4",
       "Fail"},
      {"IL above limit", 0, il2g5(-3.5, -3.9), "ILfit@2.5GHz, dB", "-3.9", "-4", "Pass"},
      {"IL exactly at limit", 0, il2g5(-4, -3), "ILfit@2.5GHz, dB", "-4", "-4", "Fail"},
      {"IL of one pair only", 1,
       [](UsbCableResult& r) {
         // The 5.0 GHz row is fed by the Nyquist value. Pair 0 has no entry, so -5.5 is judged
         // alone and passes against -6.
         r.setIlFitAtNyquist(1, {5, -5.5});
       },
       "ILfit@5.0GHz, dB", "-5.5", "-6", "Pass"},
      {"IMR pair 1 misses its own limit", 0, imr(-25, -29), "IMR, dB", "-28", "-29", "Fail"},
      {"IMR both pairs within", 0, imr(-25, -27), "IMR, dB", "-28", "-27", "Pass"},
      {"IMR pair 0 misses its own limit", 0, imr(-31, -27), "IMR, dB", "-28", "-27", "Fail"},
      {"IRL one pair", 2,
       [](UsbCableResult& r) {
         r.setIrlValue(0, {-4, -20});
         r.setIrlPassValue(0, {-4, -17.3});
       },
       "IRL, dB", "-20", "-17.3", "Pass"},
      {"INEXT stored under file 3", 0, point(&UsbCableResult::setInext, 3, -45.2), "INEXT, dB",
       "-45.2", "-40", "Pass"},
      {"INEXT positive", 1, point(&UsbCableResult::setInext, 3, 1), "INEXT, dB", "1", "-40",
       "Fail"},
      {"IFEXT", 0, point(&UsbCableResult::setIfext, 9, -41), "IFEXT, dB", "-41", "-40", "Pass"},
      {"D+/D- at limit", 0, point(&UsbCableResult::setUsb2IlAt50M, 2, -1.02), "D+/D- IL@50MHz, dB",
       "-1.02", "-1.02", "Fail"},
      {"D+/D- within", 0, point(&UsbCableResult::setUsb2IlAt50M, 2, -1.01), "D+/D- IL@50MHz, dB",
       "-1.01", "-1.02", "Pass"},
      {"conversion above", 0, conversion(-19.99), "SCD12/SCD21, dB", "-19.99", "-20", "Fail"},
      {"conversion below", 0, conversion(-20.01), "SCD12/SCD21, dB", "-20.01", "-20", "Pass"},
      // An absent pair takes no part: it must not hide the other's value behind a 0.
      {"conversion of one pair", 0, point(&UsbCableResult::setConversionWorst, 0, -25),
       "SCD12/SCD21, dB", "-25", "-20", "Pass"},
      {"IL of one pair below", 0,
       [](UsbCableResult& r) {
         r.setIlFitAt2G5(1, {2.5, -4.2});
       },
       "ILfit@2.5GHz, dB", "-4.2", "-4", "Fail"},
      {"nothing stored", 0, [](UsbCableResult&) {}, "INEXT, dB", "", "-40", "Not computed"},
      {"IDDXT within", 2, point(&UsbCableResult::setIddxt, 8, -30), "IDDXT", "-30", "-28.5",
       "Pass"},
      {"IDDXT at limit", 2, point(&UsbCableResult::setIddxt, 8, -28.5), "IDDXT", "-28.5", "-28.5",
       "Fail"},
      // Values that are not numbers are never shown beside a verdict.
      {"IL NaN in one pair", 0, il2g5(std::nan(""), -3.0), "ILfit@2.5GHz, dB",
       "Could not be computed", "-4", "Fail"},
      {"IMR NaN pass value", 0, imr(std::nan(""), -27), "IMR, dB", "Could not be computed",
       "Could not be computed", "Fail"},
      {"IRL infinite value", 1,
       [](UsbCableResult& r) {
         // Only the value is infinite. The limit -17.3 is still a number and stays visible in the
         // criterion column.
         r.setIrlValue(1, {-4, INFINITY});
         r.setIrlPassValue(1, {-4, -17.3});
       },
       "IRL, dB", "Could not be computed", "-17.3", "Fail"},
      {"conversion minus infinity", 0, conversion(-INFINITY), "SCD12/SCD21, dB",
       "Could not be computed", "-20", "Fail"},
      {"small number", 0, point(&UsbCableResult::setUsb2IlAt100M, 2, 0.0000123),
       "D+/D- IL@100MHz, dB", "1.23e-05", "-1.43", "Pass"},
      {"large number", 0, point(&UsbCableResult::setUsb2IlAt200M, 2, 1234567),
       "D+/D- IL@200MHz, dB", "1.23457e+06", "-2.4", "Pass"},
  };
  for (const Case& c : cases) {
    UsbCableResult result;
    c.fill(result);
    const QVector<QString> row = rowOf(tableOf(result, c.compliance_type), c.label);
    // The whole row is compared, so a correct verdict beside a wrong value or limit still fails
    // the case.
    EXPECT_EQ(row, (QVector<QString>{c.label, c.value, c.criterion, c.verdict})) << c.name;
  }
}

TEST(UsbCableReportTable, CsvText) {
  UsbCableSettings settings;
  const QString csv = UsbCableResult().getReportTableCsv(settings);
  const QStringList lines = csv.split('\n');
  // The line feed after the last row makes split() return one more, empty, piece: 13 + 1 = 14.
  ASSERT_EQ(lines.size(), 14);  // 13 lines, each ended by a line feed
  EXPECT_EQ(lines[0], R"("","Value","Criterion","Pass / Fail")");
  EXPECT_EQ(lines[1], R"("ILfit@2.5GHz, dB","","-4","Not computed")");
  EXPECT_EQ(lines[13], "");

  // Rows of unequal length come out with three columns, like the first row: the fourth cell "4" is
  // dropped and the short row is filled up with a quoted empty cell.
  const UsbCableReportTable ragged = {{"a", "b", "c"}, {"1", "2", "3", "4"}, {"x", "y"}};
  const QByteArray text = serializeTableToCsv(Core::usbCableReportTableToCsvColumns(ragged), "\n");
  EXPECT_EQ(text, "\"a\",\"b\",\"c\"\n\"1\",\"2\",\"3\"\n\"x\",\"y\",\"\"\n");
}

// The cable's verdict names what fails and what was not computed, by row label.
TEST(UsbCableReportTable, CableVerdict) {
  // The same result is filled step by step through the rest of the test, so the order of the
  // blocks matters.
  UsbCableResult result;
  EXPECT_EQ(result.getVerdict([] {
    UsbCableSettings s;
    s.setComplianceType(5);
    return s;
  }()),
            "");
  // A result with nothing computed passes nothing: no row of it is said to pass.
  UsbCableSettings current;
  current.setComplianceType(0);
  const QString nothing = result.getVerdict(current);
  EXPECT_TRUE(
      nothing.startsWith("Not rated, since the input holds no data for them: "
                         "ILfit@2.5GHz, dB; "))
      << nothing.toStdString();
  EXPECT_TRUE(nothing.endsWith(". No criterion was computed, so the cable has no verdict."))
      << nothing.toStdString();
  EXPECT_FALSE(nothing.contains("passes")) << nothing.toStdString();
  UsbCableSettings legacy;
  legacy.setComplianceType(2);
  // Both pairs get values within their limits, for instance -3 above -4 at 2.5 GHz and -30 below
  // -20 for the conversion. The four D+/D- rows and IDDXT stay without data and must be listed as
  // not rated.
  for (int pair : {0, 1}) {
    result.setIlFitAt2G5(pair, {2.5, -3});
    result.setIlFitAtNyquist(pair, {5, -5});
    result.setImrValue(pair, {-5, -30});
    result.setImrPassValue(pair, {-5, -25});
    result.setIrlValue(pair, {-5, -20});
    result.setIrlPassValue(pair, {-5, -15});
    result.setConversionWorst(pair, {1e9, -30});
  }
  EXPECT_EQ(result.getVerdict(legacy),
            "Not rated, since the input holds no data for them: D+/D- IL@50MHz, dB; D+/D- "
            "IL@100MHz, dB; D+/D- IL@200MHz, dB; D+/D- IL@400MHz, dB; IDDXT. Every criterion "
            "that was computed passes.");
  // These five values complete the legacy rows. Only with no row left unrated does the verdict
  // become a plain pass.
  result.setUsb2IlAt50M(2, {4, -0.5});
  result.setUsb2IlAt100M(2, {9, -0.5});
  result.setUsb2IlAt200M(2, {19, -0.5});
  result.setUsb2IlAt400M(2, {39, -0.5});
  result.setIddxt(8, {99, -40});
  EXPECT_EQ(result.getVerdict(legacy), "Pass: the cable meets every criterion.");
  // -20 is above the IDDXT limit of -28.5. The NaN counts as a failure and not as missing data,
  // and the failed rows are named in table order, so the conversion comes first.
  result.setIddxt(8, {99, -20});
  result.setConversionWorst(1, {1e9, std::nan("")});
  EXPECT_EQ(result.getVerdict(legacy), "Fail: SCD12/SCD21, dB; IDDXT.");

  // The low-speed rows read "0 0 Fail" but were never computed: named as such, each label as
  // it reads (the table's "SBU_A to SBU_B " keeps its prescribed blank).
  UsbCableSettings low_speed;
  // The result still holds the values stored above, but none of them reaches the low-speed rows.
  low_speed.setComplianceType(3);
  EXPECT_EQ(result.getReportTable(low_speed)[6][0], "SBU_A to SBU_B ");
  EXPECT_EQ(result.getVerdict(low_speed),
            "Not rated: the low-speed criteria are not computed, so their rows read 0 and Fail: "
            "CC to D+/D-; CC to D-; VBUS to D+/D-; SBU_A/SBU_B to CC; SBU_A/SBU_B to D+/D-; "
            "SBU_A to SBU_B; VBUS Loop Inductance; VBUS Capacitance; VBUS to D+/D- [Coupling "
            "Factor]; VBUS to CC [Coupling Factor]; VBUS to SBU_A/SBU_B [Coupling Factor]; SBU "
            "IL @0.5 MHz; SBU IL @1 MHz; SBU IL @10 MHz; SBU IL @25 MHz; SBU IL @50 MHz; SBU IL "
            "@100 MHz.");
}
