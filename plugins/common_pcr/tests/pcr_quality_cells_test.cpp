// The words both PCR tools show for a check over its elements, in the label text and in a
// quality cell, and for a check result that did not arrive.
#include "plugins/common_pcr/pcr_quality_cells.h"

#include <QStandardItem>

#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Core::PcrComponentInfo;

PcrComponentInfo rated(double mv) {
  PcrComponentInfo info;
  info.time_ = {0.0, 1e-12};
  info.quality_estimation_ = {mv * 1e-3, 2};
  return info;
}

PcrComponentInfo unrated(double mv, const char* reason) {
  PcrComponentInfo info = rated(mv);
  info.unrated_reason_ = QString::fromUtf8(reason);
  return info;
}

PortNetworkPtr twoPort() {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(1e9, 1e9, 3),
                                      [](int, int, double) { return std::complex<double>(0.1); }),
                true);
  return pn;
}

TEST(PcrQualityCells, ACheckSaysWhatItJudgedAndWhatNot) {
  const char* band = "the test pulse needs more band than the data hold";
  const char* model = "its causal model cannot be formed";
  using Elements = std::vector<std::pair<PortIndexPair, PcrComponentInfo>>;
  struct Case {
    Elements elements;
    Core::PcrQualityLevel level;
    QString text;
  };
  const Case cases[] = {
      {{}, Core::PcrQualityUndetermined, "Undetermined"},
      {{{{0, 0}, rated(0.07)}, {{1, 0}, rated(2.266)}}, Core::PcrQualityGood, "Good (2.266 mV)"},
      // A Poor check keeps its level and names what it could not judge beside it.
      {{{{0, 0}, unrated(71.8, model)}, {{1, 0}, rated(26.0012)}, {{1, 1}, unrated(70, model)}},
       Core::PcrQualityPoor,
       QString("Poor (26.001 mV); not rated S11, S22: %1").arg(model)},
      // The example channels at 20 Gbps: the crosstalk is not rated, its 21.1 mV unknown.
      {{{{0, 0}, rated(0.07)}, {{0, 1}, unrated(21.119, band)}, {{1, 0}, rated(2.266)}},
       Core::PcrQualityUndetermined,
       QString("Undetermined: not rated S12: %1; the rated elements are Good (2.266 mV)")
           .arg(band)},
      {{{{0, 0}, unrated(3, model)}, {{0, 1}, unrated(21, band)}, {{1, 0}, rated(12)}},
       Core::PcrQualityUndetermined,
       QString("Undetermined: not rated S11: %1; S12: %2; the rated element is Inconclusive "
               "(12.000 mV)")
           .arg(model, band)},
      // Nothing rated: one reason shared by every element is said once.
      {{{{0, 0}, unrated(3, band)}, {{1, 1}, unrated(21, band)}},
       Core::PcrQualityUndetermined,
       QString("Undetermined: not rated: %1").arg(band)},
      {{{{0, 0}, rated(1)}, {{1, 1}, PcrComponentInfo()}},
       Core::PcrQualityUndetermined,
       "Undetermined: not rated S22: no pulse responses; the rated element is Good (1.000 mV)"},
  };
  const PortNetworkPtr names = twoPort();
  const Core::PcrQualityRanges ranges;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Core::PcrCommonInfo check;
    for (const auto& [key, element] : c.elements)
      check.setComponentInfo(key.row, key.column, element);
    ASSERT_EQ(check.getQualityLevel(ranges), c.level);
    EXPECT_EQ(pcrCheckQualityText(names, check, ranges), c.text);
    QStandardItem cell;
    setCheckQualityCellStyles(&cell, names, &check, ranges);
    EXPECT_EQ(cell.text(), Core::pcrDisplayName(c.level));
    EXPECT_EQ(cell.background().color(), Core::pcrQualityLevelColor(c.level));
    EXPECT_EQ(cell.toolTip(), "Quality estimation: " + c.text);
  }

  // A result that did not arrive: undetermined, with the sentence that says why, if any.
  QStandardItem cell;
  setCheckQualityCellStyles(&cell, names, nullptr, ranges);
  EXPECT_EQ(cell.text(), "Undetermined");
  EXPECT_EQ(cell.toolTip(), "Quality estimation: Undetermined");
  const QString failed = pcrCheckFailedText(pcrDamagedResultReason("coupled_pair.s4p"));
  EXPECT_EQ(failed,
            "PCR check failed: the check result of \"coupled_pair.s4p\" came back damaged and "
            "could not be read.");
  setCheckQualityCellStyles(&cell, names, nullptr, ranges, failed);
  EXPECT_EQ(cell.text(), "Undetermined");
  EXPECT_EQ(cell.toolTip(), "Quality estimation: Undetermined. " + failed);
}

}  // namespace
