// The IL/RL and NEXT/FEXT CSV reports, byte for byte.

#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_next_fext.h"
#include "core/cat/tests/cat_test_networks.h"
#include "testing/log_capture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace Core;

namespace {

// The EXPECT_TRUE does not stop the test: a file that cannot be opened adds a failure here and
// then usually a second one at the caller, which compares an empty array.
QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Over the whole 100 MHz to 6 GHz of the NEXT/FEXT check: its reports have no notes.
PortNetworkPtr named(const QString& name) {
  // All elements are a flat 0.1; the expected reports depend only on the name.
  return cat_test::mixedNetwork(
      {1e8, 3e9, 6e9}, [](int, int, double) { return 0.1; }, name);
}

}  // namespace

TEST(CatReportTest, ILRL) {
  QTemporaryDir dir;
  // Nothing here creates "sub", so the first export passes only if it makes the folder itself.
  const QString path = dir.filePath("sub/report.csv");
  CatILRLResultPtr pass(new CatILRLResult());
  pass->il_passed = true;
  pass->rl_passed = true;
  CatILRLResultPtr fail(new CatILRLResult());
  fail->il_passed = false;
  fail->rl_passed = false;
  // Limits are in Hz and are printed in MHz, so 1.25e9 becomes 1250.
  fail->il_fail_ranges = {CatCriterionFailRange(1.25e9, 2e9, 0.5),
                          CatCriterionFailRange(3e9, 4e9, 1)};
  fail->rl_fail_ranges = {CatCriterionFailRange(1e9, 1.5e9, 2.5)};
  // Failed ranges go on rows of their own below the network, with an empty Filename cell. The
  // first IL and first RL range share a row; the second IL range has no RL partner, so its row
  // ends in an empty cell.
  ASSERT_EQ(catILRLExportResultsToCsv(path, {named("a"), named("b")}, {pass, fail}), "");
  EXPECT_EQ(readAll(path),
            "\"Filename\",\"IL Passed\",\"RL Passed\"\n"
            "\"a\",\"Yes\",\"Yes\"\n"
            "\"b\",\"No\",\"No\"\n"
            ",\"1250 - 2000 MHz, 0.5 dB\",\"1000 - 1500 MHz, 2.5 dB\"\n"
            ",\"3000 - 4000 MHz, 1 dB\",\n");

  // Unset flags print "-"; a missing result leaves both cells empty; quotes are doubled.
  ASSERT_EQ(catILRLExportResultsToCsv(path, {named("q\"x"), named("n")},
                                      {CatILRLResultPtr(new CatILRLResult()), CatILRLResultPtr()}),
            "");
  EXPECT_EQ(readAll(path),
            "\"Filename\",\"IL Passed\",\"RL Passed\"\n\"q\"\"x\",\"-\",\"-\"\n\"n\",,\n");
  // Empty lists still give a header, and the rows of the earlier export are gone because the file
  // is replaced, not appended to.
  ASSERT_EQ(catILRLExportResultsToCsv(path, {}, {}), "");
  EXPECT_EQ(readAll(path), "\"Filename\",\"IL Passed\",\"RL Passed\"\n");

  orim_test::LogCapture log;
  // Networks and results pair up by index, so one network with no results is an error. A null
  // network is one too, whereas a null result is accepted above.
  EXPECT_EQ(catILRLExportResultsToCsv(dir.filePath("x.csv"), {named("a")}, {}), "Internal error");
  EXPECT_EQ(catILRLExportResultsToCsv(dir.filePath("x.csv"), {PortNetworkPtr()}, {pass}),
            "Internal error");
  // A refused export must not leave a file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("x.csv")));
}

TEST(CatReportTest, NextFext) {
  QTemporaryDir dir;
  const QString path = dir.filePath("next_fext.csv");
  CatPortNetworkSystemPtr system(new CatPortNetworkSystem());
  system->thru_pn = named("thru.s4p");
  system->next_pns = {named("next.s4p")};
  system->fext_pns = {named("fext.s4p")};
  CatNextFextResultPtr result(new CatNextFextResult());
  CatNextFextSingleModeResult& mode = result->modes[0];
  mode.passed = false;
  // Keys 0 to 5 fill the six columns after "Passive TxRx Connection" in order, so the failing key
  // 1 lands under "Max NEXT".
  for (qint32 c = 0; c < 6; ++c) mode.criteria[c].passed = c != 1;
  mode.criteria[1].fail_ranges = {CatCriterionFailRange(1e9, 1.5e9, 2.5)};
  CatNextFextModeSettings settings = catCreateNextFextModeAlgorithm(0)->getDefaultSettings();

  // A second system without a result, and a third whose result lacks criterion 4: unchecked
  // cells stay empty.
  CatPortNetworkSystemPtr lone(new CatPortNetworkSystem());
  lone->thru_pn = named("lo\"ne");
  // This is a separate copy: removing criterion 4 from it must leave the "Yes" under SCD22 in the
  // first system's row.
  CatNextFextResultPtr partial(new CatNextFextResult(*result));
  partial->modes[0].criteria.remove(4);
  // Criterion 1 still prints "No", but without ranges the system takes just one row.
  partial->modes[0].criteria[1].fail_ranges.clear();
  ASSERT_EQ(
      catNextFextExportResultsToCsv(path, {system, lone, CatPortNetworkSystemPtr(), lone}, settings,
                                    {result, CatNextFextResultPtr(), result, partial}),
      "");
  // The first failed range shares the row of the first aggressor, next.s4p, instead of getting one
  // of its own.
  EXPECT_EQ(readAll(path),
            "\"Filename\",\"Passive TxRx Connection\",\"SCD21-SDD21\",\"Max NEXT\",\"Max FEXT\","
            "\"SDD22\",\"SCD22\",\"SCD21\"\n"
            "\"thru.s4p\",\"No\",\"Yes\",\"No\",\"Yes\",\"Yes\",\"Yes\",\"Yes\"\n"
            "\"next.s4p\",,,\"1000 - 1500 MHz, 2.5 dB\",,,,\n"
            "\"fext.s4p\",,,,,,,\n"
            "\"lo\"\"ne\",\"-\",,,,,,\n"
            "\"lo\"\"ne\",\"No\",\"Yes\",\"No\",\"Yes\",\"Yes\",,\"Yes\"\n");

  ASSERT_EQ(catNextFextExportResultsToCsv(path, {}, settings, {}), "");
  EXPECT_EQ(readAll(path).count('\n'), 1);
  orim_test::LogCapture log;
  EXPECT_EQ(catNextFextExportResultsToCsv(path, {system}, settings, {}), "Internal error");
  settings.mode = 7;
  EXPECT_EQ(catNextFextExportResultsToCsv(path, {system}, settings, {result}), "Internal error");
  CatPortNetworkSystemPtr empty(new CatPortNetworkSystem());
  // Back to a mode that works above, so the error comes from the system without a thru network.
  // Unlike a null system, it is not skipped.
  settings.mode = 0;
  EXPECT_EQ(catNextFextExportResultsToCsv(path, {empty}, settings, {result}), "Internal error");
}

TEST(CatReportTest, ILRLWithQuality) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pcr.csv");
  PcrCheckInfoPtr info(new PcrCheckInfo());
  PcrComponentInfo element;
  element.time_ = {0.0, 1e-12};
  element.quality_estimation_ = {0.0123, 2};  // 12.3 mV
  // The casts give the list one element type. All three checks get the same element, so the
  // expected row can repeat one pair of cells three times.
  for (PcrCommonInfo* check : {static_cast<PcrCommonInfo*>(&info->passivity_info_),
                               static_cast<PcrCommonInfo*>(&info->causality_info_),
                               static_cast<PcrCommonInfo*>(&info->reciprocity_info_)})
    check->setComponentInfo(1, 0, element);
  CatILRLResultPtr pass(new CatILRLResult());
  pass->il_passed = true;
  // The quality list, unlike the results, may be shorter than the networks: "b" has no entry and
  // prints "Undetermined" in all six cells.
  ASSERT_EQ(catILRLExportResultsToCsv(path, {named("a"), named("b")}, {pass, pass}, true, {info}),
            "");
  // The level name is looked up, so the expected text follows the loaded ranges.
  const QString level =
      catILRLQualityNames(info->passivity_info_.getQualityLevel(pcrLoadQualityRanges()));
  const QByteArray expected =
      "\"Filename\",\"IL Passed\",\"RL Passed\",\"Passivity\",\"Passivity mV\",\"Causality\","
      "\"Causality mV\",\"Reciprocity\",\"Reciprocity mV\"\n\"a\",\"Yes\",\"-\"," +
      QString("\"%1\",\"12.300 mV\",").arg(level).repeated(3).toUtf8() + "\n\"b\",\"Yes\",\"-\"," +
      QByteArray("\"Undetermined\",").repeated(6) + "\n";
  QByteArray got = readAll(path);
  // Rows end with the last cell, not a comma.
  QByteArray want = expected;
  want.replace(",\n", "\n");
  EXPECT_EQ(got, want);
  EXPECT_EQ(catILRLQualityNames(4), "Undetermined");
  EXPECT_EQ(catILRLQualityNames(5), "");

  // Checks with elements that are not rated: Poor keeps its estimate; any other level is
  // undetermined, and so is its estimate (the rated elements' 1 mV is not the check's). A
  // level whose estimate is no number of a known unit (a damaged record) writes no number.
  PcrComponentInfo unrated = element;
  // The copy keeps its 12.3 mV estimate; the reason text alone makes it unrated.
  unrated.unrated_reason_ = QStringLiteral("its causal model cannot be formed");
  PcrComponentInfo good = element;
  good.quality_estimation_ = {1.0, 1};
  PcrComponentInfo poor = element;
  poor.quality_estimation_ = {26.0012, 1};
  PcrComponentInfo foreign_unit = element;
  foreign_unit.quality_estimation_ = {3.0, 7};
  PcrComponentInfo not_a_number = element;
  not_a_number.quality_estimation_ = {std::nan(""), 1};
  PcrCheckInfoPtr mixed(new PcrCheckInfo());
  mixed->passivity_info_.setComponentInfo(0, 0, good);
  mixed->passivity_info_.setComponentInfo(1, 1, unrated);
  mixed->causality_info_.setComponentInfo(0, 0, unrated);
  mixed->causality_info_.setComponentInfo(1, 0, poor);
  // The unit is unknown, yet the level is still "Good"; only the number is left out.
  mixed->reciprocity_info_.setComponentInfo(0, 0, foreign_unit);
  PcrCheckInfoPtr damaged(new PcrCheckInfo());
  damaged->passivity_info_.setComponentInfo(0, 0, not_a_number);
  ASSERT_EQ(catILRLExportResultsToCsv(path, {named("mixed"), named("damaged")}, {pass, pass}, true,
                                      {mixed, damaged}),
            "");
  const QList<QByteArray> rows = readAll(path).split('\n');
  // Header, two rows and the empty piece after the last newline make four; the assert also guards
  // the indexing below.
  ASSERT_EQ(rows.size(), 4);
  // The comma at the end is the empty last cell of the reciprocity estimate, not a row terminator.
  EXPECT_EQ(rows[1],
            "\"mixed\",\"Yes\",\"-\",\"Undetermined\",\"Undetermined\",\"Poor\",\"26.001 mV\","
            "\"Good\",");
  EXPECT_EQ(rows[2], "\"damaged\",\"Yes\",\"-\",\"Poor\",," +
                         QByteArray("\"Undetermined\",").repeated(3) + "\"Undetermined\"");
}
