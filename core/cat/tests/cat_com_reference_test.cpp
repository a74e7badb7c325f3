// The production COM calculation against the plain-loops reference computation of
// testing/com_reference on the synthetic lossy pair with one far-end and one near-end aggressor.

#include "core/cat/cat_com_calculation.h"
#include "core/cat/tests/cat_test_networks.h"
#include "testing/com_reference/com_reference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

namespace {

// Checks the COM calculation by feeding one frequency grid and one list of analytic models to two
// independent computations. The production side receives the models as networks built by
// comFileNetwork, while the reference side samples the same elements directly, so a difference can
// also come from the network conversion. The reference channels are built once and serve both
// level counts; the production system is rebuilt for each. COM, FOM and the equalizer setting each
// side picked must then agree.
const std::vector<double>& grid() {
  static const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 3000);  // to 30 GHz
  return f;
}

// The kind is 0 for THRU, 1 for FEXT and 2 for NEXT. productionSystem() sorts by it, and the
// reference receives the number unchanged, so both sides must keep this numbering.
struct Model {
  cat_test::Element element;
  int kind;
  const char* name;
};

std::vector<Model> models() {
  return {{cat_test::lossyLine(0.05), 0, "thru"},
          {cat_test::crosstalk(-35, 1.1e-9), 1, "fext"},
          {cat_test::crosstalk(-30, 0.2e-9), 2, "next"}};
}

CatPortNetworkSystem productionSystem() {
  CatPortNetworkSystem s;
  for (const Model& m : models()) {
    PortNetworkPtr net = cat_test::comFileNetwork(grid(), m.element, m.name);
    if (m.kind == 0)
      s.thru_pn = net;
    else if (m.kind == 1)
      s.fext_pns.append(net);
    else
      s.next_pns.append(net);
  }
  return s;
}

// The reference works on the differential elements of the models directly, without the
// single-ended file form and its conversion.
std::vector<com_reference::Channel> referenceChannels() {
  std::vector<com_reference::Channel> channels;
  for (const Model& m : models()) {
    com_reference::Channel c;
    c.kind = m.kind;
    for (double f : grid()) {
      c.s11.push_back(m.element(0, 0, f));
      c.s21.push_back(m.element(0, 1, f));
      c.s22.push_back(m.element(1, 1, f));
    }
    channels.push_back(c);
  }
  return channels;
}

// The first row of that name wins. A missing row gives an empty text, which splits into no taps
// and so stops the test at the count of 3.
QString row(const CatComResult& r, const char* name) {
  for (const auto& entry : r.rows_)
    if (entry.first == name)
      return entry.second;
  return QString();
}

}  // namespace

TEST(CatComReferenceTest, AgreesWithThePlainComputation) {
  const std::vector<com_reference::Channel> channels = referenceChannels();
  for (int levels : {2, 4}) {
    SCOPED_TRACE(testing::Message() << "L = " << levels);
    CatComSettings settings;
    settings.setParameterValueString("L", QString::number(levels));
    CatComResult production;
    catComCalculateResult(productionSystem(), settings, production);

    com_reference::Table table;
    table.L = levels;
    const com_reference::Outcome reference = com_reference::computeCom(grid(), channels, table);

    ASSERT_TRUE(std::isfinite(reference.com_db));
    EXPECT_NEAR(production.com_db_, reference.com_db, 0.1);
    // A closed eye (COM below 0 dB) has no eye closure in dB: the row says "-", not "nan".
    for (const auto& entry : production.rows_)
      EXPECT_FALSE(entry.second.contains("nan", Qt::CaseInsensitive)) << entry.first.toStdString();
    if (production.com_db_ < 0) {
      EXPECT_EQ(row(production, "VEC(dB)"), "-");
    }
    EXPECT_NEAR(production.fom_, reference.fom_db, 0.1);
    EXPECT_DOUBLE_EQ(row(production, "CTLE_DC_gain_dB").toDouble(), reference.g_dc_db);
    // Skipping empty parts keeps a semicolon after the last tap from counting as a fourth one.
    const QStringList taps = row(production, "TXLE Taps").split(';', Qt::SkipEmptyParts);
    ASSERT_EQ(taps.size(), 3);
    // Both sides choose from the same sweep, so a different choice would be off by a whole step,
    // such as 0.06 for c(-1), far above this tolerance.
    EXPECT_NEAR(taps[0].toDouble(), reference.c_minus1, 1e-9);
    EXPECT_NEAR(taps[2].toDouble(), reference.c_plus1, 1e-9);
    RecordProperty("L" + std::to_string(levels),
                   testing::PrintToString(std::vector<double>{
                       production.com_db_, reference.com_db, production.fom_, reference.fom_db,
                       reference.g_dc_db, reference.c_minus1, reference.c_plus1}));
  }
}
