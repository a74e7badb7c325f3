/*
 * Checks how a table of QVariant rows becomes CSV text and how rows are appended. The first row
 * fixes the column count of the text: shorter rows are padded with empty cells, longer ones are
 * cut.
 */
#include "plugins/common_deltal/delta_l_report_table.h"

#include <gtest/gtest.h>

TEST(DeltaLReportTable, CsvTextOfRowsAndCells) {
  struct Case {
    const char* name;
    DeltaLReportTable table;
    QByteArray csv;
  };
  const QVector<QVariant> header = {QString(),
                                    QStringLiteral("Mean"),
                                    QStringLiteral("Maximum"),
                                    QStringLiteral("Minimum"),
                                    QStringLiteral("Range"),
                                    QStringLiteral("Standard Deviation")};
  // An invalid QVariant writes nothing, whereas a QString, even a null one, writes its quotes. Two
  // cells under six header columns therefore end in four empty cells.
  const Case cases[] = {
      {"no rows", {}, "\n"},
      {"short row under a long header",
       {header, {QString(), QStringLiteral("L 1")}},
       "\"\",\"Mean\",\"Maximum\",\"Minimum\",\"Range\",\"Standard Deviation\"\n"
       "\"\",\"L 1\",,,,\n"},
      {"longer row loses its extra cells",
       {{QStringLiteral("a")}, {QStringLiteral("b"), 2.0}},
       "\"a\"\n\"b\"\n"},
      {"quotes doubled, commas kept",
       {{QStringLiteral("say \"hi\", then"), QVariant()}},
       "\"say \"\"hi\"\", then\",\n"},
      {"numbers in their shortest exact form",
       {{0.1, 1.0, 0.1 + 0.2}},
       "0.1,1,0.30000000000000004\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(deltaLTableToCsvText(c.table), c.csv) << c.name;

  // The second row is longer than the first and still stays whole in the table; only the CSV text
  // cuts it.
  DeltaLReportTable table;
  deltaLAppendTableRow(table, {1.0});
  deltaLAppendTableRow(table, {2.0, 3.0});
  ASSERT_EQ(table.size(), 2);
  EXPECT_EQ(table[1], QVector<QVariant>({2.0, 3.0}));
}
