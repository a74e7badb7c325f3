// The IL/RL and NEXT/FEXT envelope checks, their records, the numeric CSV reader and the
// type registration.

#include "core/cat/cat_com_calculation.h"
#include "core/cat/cat_csv_table.h"
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/cat_next_fext.h"
#include "core/cat/tests/cat_test_networks.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/units.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Core;

namespace {

// Serialises a record into a fresh byte array. The record tests use the bytes as input for
// unserialize() and also to compare two records by what they store, which needs no equality
// operator. The stream writes through the address of `bytes`, so the array must live at least as
// long as the stream.
template <class Record>
QByteArray encoded(const Record& record) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  record.encode(stream);
  return bytes;
}

// Asks the criterion for its IL curve at a single frequency. NaN comes back when the curve has no
// limit there, and as NaN is neither equal nor near to a number, the expectations in the limit
// test then fail. `type` has to be one the factory knows, because the pointer is used without a
// null check.
double ilLimit(qint32 type, double f) {
  const CatILRLCriterionAlgorithmPtr algorithm = catCreateILRLCriterionAlgorithm(type);
  CatILRLCurve curve;
  EXPECT_TRUE(algorithm->getILCurve({f}, algorithm->getDefaultSettings(), curve));
  return curve.limits.empty() ? NAN : curve.limits[0];
}

// Evaluates the limit line held in the mode's default settings, so no network is needed. value()
// returns a default-constructed entry for a missing key, so `criterion` must belong to `mode`;
// otherwise the number would come from an empty line instead of failing clearly.
double nextFextLimit(qint32 mode, qint32 criterion, double f) {
  const CatNextFextModeSettings settings =
      catCreateNextFextModeAlgorithm(mode)->getDefaultSettings();
  return settings.criteria.value(criterion).limitAt(f);
}

// SDD21 follows `sdd21` (dB), SDD11 and the rest lie far below every limit.
PortNetworkPtr lossNetwork(const std::vector<double>& f,
                           const std::function<double(double)>& sdd21) {
  // Rows and columns count from 0, so (1, 0) is SDD21. The other elements are 1e-4, which is -80
  // dB. The values are real, so the network has no phase; the magnitude checks here do not need
  // one.
  return cat_test::mixedNetwork(f, [sdd21](int r, int c, double freq) {
    return r == 1 && c == 0 ? std::complex<double>(cat_test::fromDb(sdd21(freq)), 0) : 1e-4;
  });
}

QString writeTemp(QTemporaryDir& dir, const QString& name, const QByteArray& contents) {
  const QString path = dir.filePath(name);
  QFile file(path);
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The file is opened
  // without the Text flag, so "\r\n" in the contents reaches the disk as written. The QFile closes
  // when the function returns, so the data are complete before the caller reads the path.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
  return path;
}

}  // namespace

// Pins the limit curves at chosen frequencies. EXPECT_EQ stands where the limit must be an exact
// number and EXPECT_NEAR where the expected value is rounded to three decimals. For type 1 the
// pair at 3 GHz and 3.001 GHz fixes the edge between two pieces: 3 GHz still gives -10.884 and the
// next point gives exactly -10.9.
TEST(CatILRLTest, Limits) {
  EXPECT_NEAR(ilLimit(1, 3e9), -10.884, 1e-3);
  EXPECT_EQ(ilLimit(1, 3.001e9), -10.9);
  EXPECT_NEAR(ilLimit(4, 1e9), -5.538, 1e-3);
  EXPECT_EQ(ilLimit(4, 2e9), -7.0);
  EXPECT_NEAR(ilLimit(0, 50e6), -0.274, 1e-3);
  EXPECT_NEAR(ilLimit(0, 6e9), -3.989, 1e-3);
  EXPECT_NEAR(ilLimit(2, 3e9), -10.693, 1e-3);
  EXPECT_NEAR(ilLimit(3, 1.5e9), -5.437, 1e-3);
  EXPECT_NEAR(ilLimit(5, 3e9), -3.705, 1e-3);
  // Numbers outside the known types give a null pointer, not an exception, so callers have to test
  // the pointer before use.
  EXPECT_FALSE(catCreateILRLCriterionAlgorithm(7));
  EXPECT_FALSE(catCreateILRLCriterionAlgorithm(-1));
  // Type 1 has no RL curve, and its results therefore leave rl_passed without a value, as the
  // checks below expect.
  EXPECT_FALSE(catCreateILRLCriterionAlgorithm(1)->hasRLCurve());
  EXPECT_TRUE(catCreateILRLCriterionAlgorithm(0)->hasRLCurve());
}

// Runs check() on synthetic networks and reads the verdict and the fail ranges apart. The
// insertion loss fails where SDD21 lies above the limit, that is, where the load loses too little.
// A verdict can also fail with no range, when the loss difference between 300 and 1500 MHz is the
// cause.
TEST(CatILRLTest, Checks) {
  const std::vector<double> f = orim_test::linearFreqs(50e6, 50e6, 120);  // 50 MHz .. 6 GHz
  // A zero-length load at -0.1 dB fails everywhere: one range from the first to the last point.
  const CatILRLCriterionAlgorithmPtr zero = catCreateILRLCriterionAlgorithm(0);
  // -0.1 dB lies above the limit even where the limit is nearest to 0: at 50 MHz it is -0.274 dB
  // and at 6 GHz about -3.989 dB. SDD11 is at -80 dB, so the return loss passes in the same run.
  const CatILRLResult flat =
      zero->check(lossNetwork(f, [](double) { return -0.1; }), zero->getDefaultSettings());
  EXPECT_EQ(flat.il_passed, std::optional<bool>(false));
  ASSERT_EQ(flat.il_fail_ranges.size(), 1);
  EXPECT_EQ(flat.il_fail_ranges[0].start_freq_, 50e6);
  EXPECT_EQ(flat.il_fail_ranges[0].stop_freq_, 6e9);
  EXPECT_EQ(flat.rl_passed, std::optional<bool>(true));

  // Type 1: a drop of exactly 3.9 dB between 300 and 1500 MHz fails (strict), 4 dB passes.
  const CatILRLCriterionAlgorithmPtr it30 = catCreateILRLCriterionAlgorithm(1);
  // The two drops sit on either side of the strict comparison: equality at 3.9 dB must fail, and
  // 4.0 dB must pass on an otherwise similar curve.
  for (double drop : {3.9, 4.0}) {
    // Below the envelope everywhere: -2.98 dB up to 300 MHz, a straight fall to -2.98 - drop
    // at 1500 MHz, then 20 dB/GHz steeper. The matrix holds dB values, so the two ends are
    // exact and their difference is exactly the drop.
    const double top = -2.98;
    const double bottom = drop == 3.9 ? -6.88 : -6.98;
    // Guards the test data: -2.98 and the literal for the bottom must differ by exactly `drop` in
    // double arithmetic. With a rounding error in the last bit, the case of 3.9 dB could land on
    // the passing side and would no longer test equality.
    ASSERT_EQ(top - bottom, drop);
    auto network = [&f, top, bottom]() {
      const PortNetworkPtr pn = lossNetwork(f, [top, bottom](double x) {
        if (x <= 300e6)
          return top;
        if (x >= 1500e6)
          return bottom - 20.0 * (x - 1500e6) / 1e9;
        // Straight line between the two ends. At 900 MHz, halfway, a drop of 3.9 dB gives -2.98 -
        // 1.95 = -4.93 dB.
        return top + (bottom - top) * (x - 300e6) / 1200e6;
      });
      PelzoParameterMatrix matrix = pn->getMatrix();
      // lossNetwork() turns dB into linear values, and converting back may change the last bit. In
      // this format the first value of an element is its dB figure, so the two ends can be
      // overwritten with the exact numbers.
      matrix.convertDataFormat(FormatDbAngle);
      // The points start at 50 MHz with a step of 50 MHz, so index 5 is 300 MHz and index 29 is
      // 1500 MHz, the two frequencies whose difference is checked. Both indices depend on the grid
      // in `f` and have to change with it.
      matrix.setDataFirst(1, 0, 5, top);
      matrix.setDataFirst(1, 0, 29, bottom);
      pn->setMatrix(std::move(matrix), true);
      return pn;
    };
    const CatILRLResult r = it30->check(network(), it30->getDefaultSettings());
    EXPECT_EQ(r.il_passed, std::optional<bool>(drop > 3.9)) << drop;
    // No range even for the failing drop: the curve stays under the envelope, and the loss
    // difference has no frequency span of its own to report.
    EXPECT_TRUE(r.il_fail_ranges.isEmpty());
    EXPECT_FALSE(r.rl_passed.has_value());
  }
  // From 500 MHz: 300 MHz lies outside, so the loss difference fails with no range.
  const CatILRLResult late = it30->check(
      lossNetwork(orim_test::linearFreqs(500e6, 50e6, 50), [](double x) { return -5 - 4e-9 * x; }),
      it30->getDefaultSettings());
  // The slope of 4 dB per GHz would give 4.8 dB over the 1.2 GHz, more than the 3.9 dB needed. The
  // failure therefore comes from the missing 300 MHz end and not from too small a drop.
  EXPECT_EQ(late.il_passed, std::optional<bool>(false));
  EXPECT_TRUE(late.il_fail_ranges.isEmpty());
  // All frequencies below f_min: nothing is checked.
  const CatILRLResult below =
      it30->check(lossNetwork(orim_test::linearFreqs(1e6, 1e6, 20), [](double) { return -1.0; }),
                  it30->getDefaultSettings());
  // An empty optional means "not judged" and must stay distinct from false. The points run from 1
  // to 20 MHz, below the 50 MHz where this type's range starts.
  EXPECT_FALSE(below.il_passed.has_value());

  // Custom CSV: only the points from 1 to 2 GHz are checked.
  QTemporaryDir dir;
  // Type 6 takes its limits from CSV files named in the settings. With rl_csv_file left unset, the
  // return loss is not judged, so rl_passed stays empty further down.
  CatILRLCriterionSettings custom = catCreateILRLCriterionAlgorithm(6)->getDefaultSettings();
  custom.il_csv_file = writeTemp(dir, "il.csv", "1e9,-1\r\n2e9,-1\r\n");
  const CatILRLResult csv = catCreateILRLCriterionAlgorithm(6)->check(
      lossNetwork(f, [](double) { return -0.5; }), custom);
  EXPECT_EQ(csv.il_passed, std::optional<bool>(false));
  ASSERT_EQ(csv.il_fail_ranges.size(), 1);
  EXPECT_EQ(csv.il_fail_ranges[0].start_freq_, 1e9);
  EXPECT_EQ(csv.il_fail_ranges[0].stop_freq_, 2e9);
  // The margin is the value minus the limit: -0.5 - (-1) = 0.5 dB, positive when the curve lies
  // above the limit.
  EXPECT_NEAR(csv.il_fail_ranges[0].margin_db_, 0.5, 1e-9);
  EXPECT_FALSE(csv.rl_passed.has_value());
  // A title row is not skipped: "freq" is no number, so the file is rejected with an exception.
  // The IL file in the same settings is still valid, so the RL file is what causes it.
  custom.rl_csv_file = writeTemp(dir, "rl.csv", "freq,limit\n1e9,-1\n");
  EXPECT_THROW(catCreateILRLCriterionAlgorithm(6)->check(
                   lossNetwork(f, [](double) { return -0.5; }), custom),
               ELogicError);

  // A single-ended network is refused.
  PortNetworkPtr plain(new PortNetwork());
  plain->setMatrix(orim_test::makeMatrix(4, f, [](int, int, double) { return 0.1; }), true);
  plain->setName("plain.s4p");
  // Turns the expected exception into its text. A call that does not throw gives a marker string,
  // so the comparison fails with a readable difference. Other exception types are not caught here
  // and fail the test by themselves.
  const auto messageOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const ERuntimeError& error) {
      return std::string(error.what());
    }
    return std::string("<no ERuntimeError>");
  };
  EXPECT_EQ(messageOf([&] { zero->check(plain, zero->getDefaultSettings()); }),
            "The IL/RL network \"plain.s4p\" must be mixed mode (differential); it is single-ended "
            "with 4 ports.");
  // A null network pointer is answered with a message of its own; check() must test for it before
  // it reads the network.
  EXPECT_EQ(messageOf([&] { zero->check(PortNetworkPtr(), zero->getDefaultSettings()); }),
            "The IL/RL network is missing.");
  // A custom criterion file that is gone.
  CatILRLCriterionSettings gone = custom;
  // `gone` copies `custom` and keeps its valid IL file, so the message can only come from the
  // missing RL file. The path is compared in native separators, as the user would see it.
  gone.rl_csv_file = dir.filePath("gone.csv");
  EXPECT_EQ(messageOf([&] {
              catCreateILRLCriterionAlgorithm(6)->check(lossNetwork(f, [](double) { return -0.5; }),
                                                        gone);
            }),
            "The custom criterion file \"" +
                QDir::toNativeSeparators(gone.rl_csv_file).toStdString() + "\" does not exist.");
}

// Fixes the stored size of the records and their round trip. A changed byte count means a changed
// format, so data written earlier might not read back; adjust these numbers only together with the
// record's version handling.
TEST(CatILRLTest, Records) {
  EXPECT_EQ(encoded(CatILRLCriterionSettings()).size(), 67);
  CatILRLResult result;
  // An empty result takes 22 bytes, and setting both verdicts and adding one fail range brings it
  // to 52. encodedSize() computes the same number without writing, so it has to follow each change
  // in encode().
  EXPECT_EQ(encoded(result).size(), 22);
  result.il_passed = false;
  result.rl_passed = true;
  result.il_fail_ranges.append(CatCriterionFailRange(1e9, 2e9, 0.5));
  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), 52);
  EXPECT_EQ(result.encodedSize(), 52);
  CatILRLResult copy;
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(copy.il_passed, result.il_passed);
  EXPECT_EQ(copy.rl_passed, result.rl_passed);
  EXPECT_EQ(copy.il_fail_ranges, result.il_fail_ranges);
  CatILRLCriterionSettings settings = catCreateILRLCriterionAlgorithm(4)->getDefaultSettings();
  // The non-ASCII letter makes encodedSize() count what the encoding really writes for the string;
  // a plain ASCII name would hide a mistake between characters and bytes.
  settings.il_csv_file = "ä.csv";
  CatILRLCriterionSettings settings_copy;
  const QByteArray settings_bytes = encoded(settings);
  SafeDataStream settings_stream(settings_bytes);
  settings_copy.unserialize(settings_stream);
  // Comparing the encoded bytes covers whatever the record stores, including fields this test does
  // not name, and it also shows that writing the copy again changes nothing.
  EXPECT_EQ(encoded(settings_copy), settings_bytes);
  EXPECT_EQ(settings_bytes.size(), settings.encodedSize());
}

TEST(CatNextFextTest, LimitLines) {
  EXPECT_EQ(nextFextLimit(0, CatNextFextSdd22, 1e8), -10.0);
  EXPECT_EQ(nextFextLimit(0, CatNextFextSdd22, 1e9), -10.0);
  EXPECT_NEAR(nextFextLimit(0, CatNextFextSdd22, 3e9), -7.9, 1e-12);
  EXPECT_NEAR(nextFextLimit(0, CatNextFextSdd22, 6e9), -3.896, 1e-3);
  EXPECT_EQ(nextFextLimit(0, CatNextFextScd22, 0.3e9), -26.0);
  EXPECT_NEAR(nextFextLimit(0, CatNextFextScd22, 1e9), -19.046, 1e-3);
  EXPECT_EQ(nextFextLimit(0, CatNextFextScd22, 4.8e9), -10.0);
  EXPECT_EQ(nextFextLimit(1, CatNextFextScd22, 0.84e9), -20.0);
  EXPECT_NEAR(nextFextLimit(1, CatNextFextScd22, 1e9), -19.046, 1e-3);
  // The order counts here as well as the content: mode 1 lists 6, 7, 3, 8, 4, which is not
  // ascending. Criteria 3 and 4 belong to both modes.
  EXPECT_EQ(catCreateNextFextModeAlgorithm(0)->getCriteria(),
            (std::vector<qint32>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(catCreateNextFextModeAlgorithm(1)->getCriteria(), (std::vector<qint32>{6, 7, 3, 8, 4}));
  // As with the IL/RL factory, an unknown mode gives a null pointer.
  EXPECT_FALSE(catCreateNextFextModeAlgorithm(2));
  EXPECT_EQ(catNextFextCriterionDisplayNames(CatNextFextScd21Sdd21), "SCD21-SDD21");
  // An unknown criterion number gives an empty name, not an error.
  EXPECT_EQ(catNextFextCriterionDisplayNames(9), "");
  EXPECT_EQ(catNextFextModeNames(1), "ActiveCableAssembly");
}

// Follows one THRU and one FEXT aggressor through the passive mode and reads the result back by
// mode and criterion. It covers a range that ends inside the data, one that runs to the last
// point, criteria without input, a frequency window without points, and a wrong port order.
TEST(CatNextFextTest, Check) {
  const std::vector<double> f = orim_test::linearFreqs(1e9, 1e9, 6);
  // SDD22 fails at 1, 2 and 3 GHz and passes from 4 GHz on; everything else is far below.
  const PortNetworkPtr thru = cat_test::mixedNetwork(f, [](int r, int c, double x) {
    if (r == 1 && c == 0)
      return std::complex<double>(0.9, 0);
    // 0.9 is about -0.915 dB and lies above the SDD22 limit at 1 to 3 GHz, while 0.01 is -40 dB
    // and lies well below it. The switch at 3.5 GHz falls between two grid points, so it is clear
    // which side 3 and 4 GHz belong to.
    if (r == 1 && c == 1)
      return std::complex<double>(x < 3.5e9 ? 0.9 : 0.01, 0);
    return std::complex<double>(1e-4, 0);
  });
  const PortNetworkPtr fext = cat_test::mixedNetwork(f, [](int r, int c, double) {
    return r == 1 && c == 0 ? std::complex<double>(cat_test::fromDb(-20), 0) : 1e-4;
  });
  CatPortNetworkSystem system;
  // The check expects single-ended networks and does the differential conversion itself, so the
  // mixed-mode test data are converted back first.
  system.thru_pn = cat_test::singleEnded(thru);
  system.fext_pns = {cat_test::singleEnded(fext)};
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  CatNextFextModeSettings settings = passive->getDefaultSettings();
  // singleEnded() lays the lanes out as 1→3 and 2→4, which is the sequential order. The check
  // pairs the ports by this setting, so it has to match the data; the last part of this test shows
  // what happens when it does not.
  settings.port_order = PortNetwork::PortOrderSequential;
  const CatNextFextResult result = passive->check(system, settings);
  const CatNextFextSingleModeResult& mode = result.modes.value(0);
  EXPECT_FALSE(mode.criteria.contains(CatNextFextMaxNext));  // no NEXT aggressors
  // Mode 0 has six criteria, and Max NEXT drops out for want of aggressors. A criterion without
  // input is left out of the map; it is not stored as passed.
  EXPECT_EQ(mode.criteria.size(), 5);
  EXPECT_EQ(mode.passed, std::optional<bool>(false));
  const CatNextFextSingleCriterionResult sdd22 = result.getCriterionResult(0, CatNextFextSdd22);
  ASSERT_EQ(sdd22.fail_ranges.size(), 1);
  EXPECT_EQ(sdd22.fail_ranges[0].start_freq_, 1e9);
  // A range stops at the first point that passes again, here 4 GHz, and not at the last failing
  // one at 3 GHz.
  EXPECT_EQ(sdd22.fail_ranges[0].stop_freq_, 4e9);
  // The margin kept for a range is its largest excess. At 1 GHz the limit is -10 dB and the margin
  // about 9.085 dB; at 3 GHz the limit is -7.9 dB and the margin only about 6.985 dB.
  EXPECT_NEAR(sdd22.fail_ranges[0].margin_db_, 20 * std::log10(0.9) + 10.0, 1e-9);
  const CatNextFextSingleCriterionResult max_fext =
      result.getCriterionResult(0, CatNextFextMaxFext);
  EXPECT_EQ(max_fext.passed, std::optional<bool>(false));
  ASSERT_EQ(max_fext.fail_ranges.size(), 1);
  EXPECT_EQ(max_fext.fail_ranges[0].stop_freq_, 6e9);  // fails up to the last point
  // Asking for an absent criterion, or for an absent mode as in the next line, gives an empty
  // result with no verdict, so callers can ask without looking into the maps first.
  EXPECT_EQ(result.getCriterionResult(0, CatNextFextMaxNext).passed, std::nullopt);
  EXPECT_EQ(result.getCriterionResult(1, CatNextFextSdd22).passed, std::nullopt);

  // Every criterion outside the range: no criteria and no pass flag.
  settings.f_min = 10e9;
  // The data end at 6 GHz, so no point falls into 10 to 20 GHz. The mode entry is still there, but
  // its verdict has no value, which must not be mistaken for a pass.
  settings.f_max = 20e9;
  const CatNextFextResult none = passive->check(system, settings);
  EXPECT_TRUE(none.modes.value(0).criteria.isEmpty());
  EXPECT_FALSE(none.modes.value(0).passed.has_value());

  // A THRU on 1→3, 2→4 read as 1→2, 3→4 has no through path: the port order is named.
  settings.port_order = PortNetwork::PortOrderOddEven;
  system.thru_pn = cat_test::singleEnded(lossNetwork(f, [](double) { return -1.0; }));
  system.thru_pn->setName(QStringLiteral("thru.s4p"));
  // The refusal has to come as an exception, since a wrong pairing would otherwise produce numbers
  // that look like a very poor cable. ADD_FAILURE() catches the case where check() returns
  // normally.
  try {
    passive->check(system, settings);
    ADD_FAILURE() << "no refusal";
  } catch (const ERuntimeError& e) {
    const QString message = QString::fromStdString(e.what());
    EXPECT_TRUE(message.startsWith("\"thru.s4p\": The through paths of port order 1→2, 3→4 "))
        << e.what();
    EXPECT_TRUE(message.endsWith("please check the port order.")) << e.what();
  }
}

// A check says which part of its range its data cover, in words naming the network; a network
// with no point in the range feeds no verdict, so the mode is not given as passed (a failure
// elsewhere stands). Data whose ends lie within one of their own steps of the range's ends
// cover it. The NEXT/FEXT range is 100 MHz to 6 GHz, the zero-length load's 50 MHz to 6 GHz.
TEST(CatEnvelopeCoverageTest, ChecksNameTheRangeTheirDataCover) {
  // Builds a single-ended network that meets the THRU limits by default: SDD21 at -1 dB and the
  // rest at -80 dB, so SCD21-SDD21 is -79 dB. As an aggressor the level is given by the caller:
  // -40 dB meets the Max NEXT limit and -20 dB would exceed it.
  auto passing = [](const std::vector<double>& f, const QString& name, double sdd21_db = -1.0) {
    PortNetworkPtr pn = cat_test::singleEnded(cat_test::mixedNetwork(
        f,
        [sdd21_db](int r, int c, double) {
          return r == 1 && c == 0 ? std::complex<double>(cat_test::fromDb(sdd21_db), 0) : 1e-4;
        },
        name));
    return pn;
  };
  // 800 points with a step of 10 MHz from 10 MHz, so the grid covers the NEXT/FEXT range with
  // points to spare at both ends.
  const std::vector<double> lane = orim_test::linearFreqs(10e6, 10e6, 800);  // to 8 GHz
  // The unit slip: "# HZ" for "# GHz", 0.01 to 8 Hz.
  std::vector<double> slip = lane;
  for (double& x : slip) x *= 1e-9;
  // Each case gives the two grids, the expected verdict text ("Yes", or "-" for no verdict) and
  // the exact notes. In the 101 MHz case the grid ends at 101 + 589 × 10 = 5991 MHz; it misses the
  // ends of the range by 1 and 9 MHz, less than its step of 10 MHz, so no note is due.
  const struct {
    const char* name;
    std::vector<double> thru;
    std::vector<double> next;  // empty: no NEXT
    double next_db;
    const char* mode;
    // False both when there are no aggressors and when the aggressors have no point in range. The
    // second case also owes a note, while a missing NEXT is left without one.
    bool max_next;  // whether Max NEXT was compared
    QStringList notes;
  } cases[] = {
      {"covered", lane, lane, -40, "Yes", true, {}},
      {"a grid from 101 MHz, a step of 10 MHz",
       orim_test::linearFreqs(101e6, 10e6, 590),
       lane,
       -40,
       "Yes",
       true,
       {}},
      {"NEXT in Hz",
       lane,
       slip,
       -40,
       "-",
       false,
       {"Max NEXT is not checked: no frequency point of \"next\" lies in its range 100 MHz to "
        "6 GHz (the points run from 0.01 Hz to 8 Hz)."}},
      {"NEXT in Hz, one that would fail",
       lane,
       slip,
       -20,
       "-",
       false,
       {"Max NEXT is not checked: no frequency point of \"next\" lies in its range 100 MHz to "
        "6 GHz (the points run from 0.01 Hz to 8 Hz)."}},
      {"THRU to 3 GHz",
       orim_test::linearFreqs(10e6, 10e6, 300),
       lane,
       -40,
       "Yes",
       true,
       {"SCD21-SDD21, SDD22, SCD22 and SCD21 are checked from 100 MHz to 3 GHz only, not over "
        "their whole range 100 MHz to 6 GHz: the points of \"thru\" run from 10 MHz to 3 GHz."}},
      {"THRU of three points",
       orim_test::linearFreqs(100e6, 100e6, 3),
       {},
       0,
       "Yes",
       false,
       {"SCD21-SDD21, SDD22, SCD22 and SCD21 are checked from 100 MHz to 300 MHz only, not over "
        "their whole range 100 MHz to 6 GHz: the points of \"thru\" run from 100 MHz to "
        "300 MHz."}},
      {"THRU above 6 GHz",
       orim_test::linearFreqs(6.5e9, 10e6, 100),
       {},
       0,
       "-",
       false,
       {"SCD21-SDD21, SDD22, SCD22 and SCD21 are not checked: no frequency point of \"thru\" lies "
        "in their range 100 MHz to 6 GHz (the points run from 6.5 GHz to 7.49 GHz)."}},
  };
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  CatNextFextModeSettings settings = passive->getDefaultSettings();
  settings.port_order = PortNetwork::PortOrderSequential;
  // Partial cover still gives "Yes" and adds a note. Data with no point in range take the verdict
  // away, even for the NEXT at -20 dB that would have failed if its frequencies were right.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatPortNetworkSystem system;
    system.thru_pn = passing(c.thru, "thru");
    if (!c.next.empty())
      system.next_pns = {passing(c.next, "next", c.next_db)};
    const CatNextFextResult result = passive->check(system, settings);
    const CatNextFextSingleModeResult mode = result.modes.value(0);
    EXPECT_EQ(catOptionalBoolToString(mode.passed), c.mode);
    // A criterion without points must be absent from the map, since an entry would read as if a
    // comparison had taken place.
    EXPECT_EQ(mode.criteria.contains(CatNextFextMaxNext), c.max_next);
    QStringList notes;
    for (const CatCoverageNote& note : passive->coverageNotes(system, settings)) notes << note.text;
    // Compares the whole list, so an additional note fails the test just as a missing one does.
    // Criteria that share a network and a range are named together in one sentence.
    EXPECT_EQ(notes, c.notes);
  }
  // A failure stands beside a criterion that has no points.
  CatPortNetworkSystem failing;
  // SCD21 is at -80 dB, so lowering SDD21 to -75 dB leaves a difference of -5 dB, which exceeds
  // its limit. The NEXT has no point in range, yet the verdict must be false and not empty.
  failing.thru_pn = passing(lane, "thru", -75.0);  // SCD21-SDD21 at -5 dB fails
  failing.next_pns = {passing(slip, "next")};
  EXPECT_EQ(passive->check(failing, settings).modes.value(0).passed, std::optional<bool>(false));

  // IL/RL: the zero-length load (IL and RL share 50 MHz to 6 GHz), type 1 (its loss difference
  // between 300 and 1500 MHz), a custom line of 1 to 2 GHz.
  QTemporaryDir dir;
  CatILRLCriterionSettings custom = catCreateILRLCriterionAlgorithm(6)->getDefaultSettings();
  custom.il_csv_file = writeTemp(dir, "il.csv", "1e9,-1\n2e9,-1\n");
  // `il` and `rl` are the bare verdicts and the two cells are the texts shown to the user, which
  // add the part of the range that was covered. A null cell means the text equals the bare
  // verdict.
  const struct {
    const char* name;
    qint32 type;
    std::vector<double> f;
    const char* il;
    const char* rl;
    QStringList notes;
    const char* il_cell = nullptr;  // as the table and the CSV write it, when not `il`
    const char* rl_cell = nullptr;
  } loads[] = {
      {"to 6 GHz from 50 MHz", 0, orim_test::linearFreqs(50e6, 50e6, 120), "Yes", "Yes", {}},
      {"to 3 GHz",
       0,
       orim_test::linearFreqs(50e6, 50e6, 60),
       "Yes",
       "Yes",
       {"IL (SDD21) and RL (SDD11) are checked from 50 MHz to 3 GHz only, not over their whole "
        "range 50 MHz to 6 GHz: the points of \"net\" run from 50 MHz to 3 GHz."},
       "Yes (to 3 GHz only)",
       "Yes (to 3 GHz only)"},
      {"from 1 GHz",
       0,
       orim_test::linearFreqs(1e9, 50e6, 101),
       "Yes",
       "Yes",
       {"IL (SDD21) and RL (SDD11) are checked from 1 GHz to 6 GHz only, not over their whole "
        "range 50 MHz to 6 GHz: the points of \"net\" run from 1 GHz to 6 GHz."},
       "Yes (from 1 GHz only)",
       "Yes (from 1 GHz only)"},
      {"1 to 3 GHz",
       0,
       orim_test::linearFreqs(1e9, 50e6, 41),
       "Yes",
       "Yes",
       {"IL (SDD21) and RL (SDD11) are checked from 1 GHz to 3 GHz only, not over their whole "
        "range 50 MHz to 6 GHz: the points of \"net\" run from 1 GHz to 3 GHz."},
       "Yes (1 GHz to 3 GHz only)",
       "Yes (1 GHz to 3 GHz only)"},
      {"from 500 MHz",
       1,
       orim_test::linearFreqs(500e6, 50e6, 91),
       "No",
       "-",
       {"IL (SDD21) is checked from 500 MHz to 5 GHz only, not over its whole range 50 MHz to "
        "5 GHz: the points of \"net\" run from 500 MHz to 5 GHz.",
        "IL (SDD21) is not passed: its loss difference between 300 MHz and 1.5 GHz cannot be "
        "read, since the points of \"net\" run from 500 MHz to 5 GHz."}},
      {"custom, to 1.5 GHz",
       6,
       orim_test::linearFreqs(50e6, 50e6, 30),
       "Yes",
       "-",
       {"IL (SDD21) is checked from 1 GHz to 1.5 GHz only, not over its whole range 1 GHz to "
        "2 GHz: the points of \"net\" run from 50 MHz to 1.5 GHz."},
       "Yes (to 1.5 GHz only)"},
      {"below every range",
       0,
       orim_test::linearFreqs(1e6, 1e6, 20),
       "-",
       "-",
       {"IL (SDD21) and RL (SDD11) are not checked: no frequency point of \"net\" lies in their "
        "range 50 MHz to 6 GHz (the points run from 1 MHz to 20 MHz)."},
       "- (no point in range)",
       "- (no point in range)"},
  };
  for (const auto& c : loads) {
    SCOPED_TRACE(c.name);
    const CatILRLCriterionAlgorithmPtr algorithm = catCreateILRLCriterionAlgorithm(c.type);
    // The default settings of type 6 name no CSV file, so this type needs the prepared settings
    // with the line from 1 to 2 GHz.
    const CatILRLCriterionSettings s = c.type == 6 ? custom : algorithm->getDefaultSettings();
    // The loss grows by 5 dB per GHz from -1 dB and stays below the limits on these grids. Between
    // 300 and 1500 MHz it would fall by 6 dB, so type 1 starting at 500 MHz says "No" because the
    // 300 MHz end is missing and not because the drop is too small.
    const PortNetworkPtr pn = lossNetwork(c.f, [](double x) { return -1.0 - 5e-9 * x; });
    const CatILRLResult r = algorithm->check(pn, s);
    EXPECT_EQ(catOptionalBoolToString(r.il_passed), c.il);
    EXPECT_EQ(catOptionalBoolToString(r.rl_passed), c.rl);
    const QList<CatCoverageNote> notes = algorithm->coverageNotes(pn, s);
    // Type 1 from 500 MHz expects two notes, one for the uncovered part and one for the loss
    // difference that cannot be read. Both are needed, since the first alone would not explain the
    // "No".
    EXPECT_EQ(catCoverageNoteTexts(notes), c.notes);
    // The coverage is appended to a "Yes" or a "-", while the "No" in these cases stays bare. The
    // text names the cut end: with a custom range of 1 to 2 GHz and data from 50 MHz to 1.5 GHz,
    // it says "to 1.5 GHz only".
    EXPECT_EQ(catVerdictText(r.il_passed, CatILRLInsertionLoss, notes),
              c.il_cell ? c.il_cell : c.il);
    EXPECT_EQ(catVerdictText(r.rl_passed, CatILRLReturnLoss, notes), c.rl_cell ? c.rl_cell : c.rl);
  }
}

// A value that is not finite is refused by every check alike, naming the network, the element,
// the point and its frequency (read as it is, a NaN in S22 passed SDD22 while one in S31 failed
// its criteria). COM refuses a THRU point without transmission, a dropout whose loss in dB has
// no value, rather than reporting "nan".
TEST(CatInputValuesTest, PointsWithoutAValueAreRefusedByEveryCheck) {
  // Index 40 is 50 MHz + 40 × 50 MHz = 2.05 GHz, which the messages call point 41 of 800. This
  // frequency lies inside the NEXT/FEXT range and that of the zero-length load, so both envelope
  // checks read it.
  const std::vector<double> f = orim_test::linearFreqs(50e6, 50e6, 800);  // to 40 GHz
  // `value` at element (row, col) and point 41 (2.05 GHz) of the stored matrix; every element
  // of that point for row -1.
  auto spoiled = [&f](const PortNetworkPtr& pn, int row, int col, double value) {
    // The matrix is held as two flat arrays of n × n values per point, one for each part of the
    // complex number. Within a point, element (row, col) sits at col + n × row: S31 is (2, 0) and
    // lands at 8 in a 4-port.
    PelzoParameterMatrix m = pn->getMatrix();
    std::vector<double> re = m.getFirstValues();
    std::vector<double> im = m.getSecondValues();
    const size_t n = size_t(m.getNumPorts());
    for (size_t e = 0; e < n * n; ++e) {
      if (row >= 0 && e != size_t(col) + n * size_t(row))
        continue;
      // For one element the second part becomes 0, so the first part alone carries the bad value.
      // For row -1 both parts take the value, and 0 makes a dropout of the whole point.
      re[e + n * n * 40] = value;
      im[e + n * n * 40] = row >= 0 ? 0.0 : value;
    }
    m.setDataVectors(std::move(re), std::move(im));
    // The change goes into a clone, because `thru` and `next` are shared by the cases and have to
    // stay intact for the later ones.
    PortNetworkPtr copy = pn->clone();
    copy->setMatrix(std::move(m), true);
    return copy;
  };
  const PortNetworkPtr thru = cat_test::comFileNetwork(f, cat_test::idealPair(1.0), "thru");
  const PortNetworkPtr next = cat_test::comFileNetwork(f, cat_test::crosstalk(-40, 0.2e-9), "next");
  const QString nan_s22 =
      "The THRU network \"thru\" holds a value that is not a number in S22 at 2.05 GHz (point 41 "
      "of 800), which no check can judge. Repair the file or leave the point out.";
  // An empty `envelope` means the envelope checks accept the input. That is the case for the
  // dropout: 0 is a finite value, and these checks compare it with the limits, while COM needs the
  // through loss in dB and refuses it.
  const struct {
    const char* name;
    PortNetworkPtr thru;
    PortNetworkPtr next;
    QString envelope;  // NEXT/FEXT and, on the THRU's modes, IL/RL
    QString com;
  } cases[] = {
      {"NaN in S22", spoiled(thru, 1, 1, NAN), next, nan_s22, nan_s22},
      {"NaN in S31", spoiled(thru, 2, 0, NAN), next,
       "The THRU network \"thru\" holds a value that is not a number in S31 at 2.05 GHz (point "
       "41 of 800), which no check can judge. Repair the file or leave the point out.",
       "The THRU network \"thru\" holds a value that is not a number in S31 at 2.05 GHz (point "
       "41 of 800), which no check can judge. Repair the file or leave the point out."},
      {"infinity in a NEXT", thru, spoiled(next, 0, 0, INFINITY),
       "The NEXT network \"next\" holds an infinite value in S11 at 2.05 GHz (point 41 of 800), "
       "which no check can judge. Repair the file or leave the point out.",
       "The NEXT network \"next\" holds an infinite value in S11 at 2.05 GHz (point 41 of 800), "
       "which no check can judge. Repair the file or leave the point out."},
      {"a dropout of the THRU", spoiled(thru, -1, 0, 0.0), next, "",
       "Error in channel \"thru\". / The THRU \"thru\" transmits nothing at 2.05 GHz (point 41 "
       "of 800): its differential through path is 0 there, so its loss in dB, the fitted loss "
       "and the ILD have no value. A point where every value is 0 is a dropout of the "
       "measurement: repair the file or leave the point out."},
  };
  // Returns the message of a refusal, with the nested exception's text joined by " / ", or an
  // empty string when the call returns. COM wraps the dropout in an error naming the channel, so
  // the cause is found in the nested part; the refusals of values that are not finite arrive as a
  // single message.
  auto refusal = [](const std::function<void()>& call) -> QString {
    try {
      call();
    } catch (const std::exception& error) {
      QString text = QString::fromUtf8(error.what());
      try {
        std::rethrow_if_nested(error);
      } catch (const std::exception& inner) {
        text += " / " + QString::fromUtf8(inner.what());
      }
      return text;
    }
    return QString();
  };
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  CatNextFextModeSettings settings = passive->getDefaultSettings();
  settings.port_order = PortNetwork::PortOrderSequential;
  const CatILRLCriterionAlgorithmPtr zero = catCreateILRLCriterionAlgorithm(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatPortNetworkSystem system;
    system.thru_pn = c.thru;
    system.next_pns = {c.next};
    // The envelopes read the file in its port order [1 3 2 4]: the values are the file's.
    CatNextFextModeSettings as_filed = settings;
    // Replaces the sequential order of `settings`, which does not fit these networks.
    as_filed.port_order = PortNetwork::PortOrderOddEven;
    EXPECT_EQ(refusal([&] { passive->check(system, as_filed); }), c.envelope);
    // The IL/RL check takes a mixed-mode network, so it gets a converted clone. `c.thru` stays
    // single-ended, since COM reads it afterwards.
    PortNetworkPtr modes = c.thru->clone();
    modes->setPortOrder(PortNetwork::PortOrderOddEven);
    modes->convertMatrixToDifferentialWithDefaultMapping(true);
    modes->setName("thru");
    const QString il = refusal([&] { zero->check(modes, zero->getDefaultSettings()); });
    // Compares pointers: this is the case where the bad value sits in the NEXT and the THRU is the
    // untouched one. IL/RL does not look at aggressors, so it must not complain.
    if (c.thru == thru) {
      EXPECT_EQ(il, QString());
    } else if (!c.envelope.isEmpty()) {
      // The conversion mixes several file elements into each mode, so a NaN in S22 or S31 shows up
      // in mixed-mode terms. The test therefore fixes the network, the frequency and the start
      // "SD" of the name, but not the exact element.
      EXPECT_TRUE(il.startsWith("The IL/RL network \"thru\" holds a value that is not a number in "
                                "SD") &&
                  il.contains("at 2.05 GHz (point 41 of 800)"))
          << il.toStdString();
    }
    CatComResult result;
    EXPECT_EQ(refusal([&] { catComCalculateResult(system, CatComSettings(), result); }), c.com);
    // A refused calculation must leave no rows behind that could be taken for a result.
    EXPECT_TRUE(result.rows_.isEmpty());
  }
}

// A value without a number at a point that no criterion reads (the last point of a 20 GHz file
// in checks that end at 5 or 6 GHz) judges nothing: the envelope checks leave it out in words
// and give the clean file's verdicts; inside a range it is refused as before, and COM, which
// reads every point, refuses it wherever it lies.
TEST(CatInputValuesTest, APointNoCheckReadsIsLeftOutInWords) {
  const std::vector<double> f = orim_test::linearFreqs(50e6, 50e6, 400);  // to 20 GHz
  // Puts a NaN into S22 at a chosen point of a clone and leaves the given network as it was. The
  // second parts are passed on unchanged.
  auto spoiled = [](const PortNetworkPtr& pn, size_t point) {
    PelzoParameterMatrix m = pn->getMatrix();
    std::vector<double> re = m.getFirstValues();
    // Element (1, 1) of a 4-port: column 1 plus 4 × row 1, in the block of 16 values that belongs
    // to the point. The numbers hold for 4-port networks only.
    re[1 + 4 * 1 + 16 * point] = NAN;  // S22
    m.setDataVectors(std::move(re), m.getSecondValues());
    PortNetworkPtr copy = pn->clone();
    copy->setMatrix(std::move(m), true);
    return copy;
  };
  const PortNetworkPtr thru = cat_test::comFileNetwork(f, cat_test::idealPair(1.0), "thru");
  const PortNetworkPtr next = cat_test::comFileNetwork(f, cat_test::crosstalk(-40, 0.2e-9), "next");
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  CatNextFextModeSettings settings = passive->getDefaultSettings();
  settings.port_order = PortNetwork::PortOrderOddEven;
  // Gives the IL/RL check a mixed-mode copy. Bad points pass through the conversion, so the check
  // sees them at the same frequency.
  auto modes = [](const PortNetworkPtr& pn) {
    PortNetworkPtr copy = pn->clone();
    copy->setPortOrder(PortNetwork::PortOrderOddEven);
    copy->convertMatrixToDifferentialWithDefaultMapping(true);
    return copy;
  };
  // Whether the NEXT/FEXT check (100 MHz to 6 GHz) and IL/RL types 0 and 1 read the point.
  const struct {
    size_t point;
    bool read;
    // Indexed by the criterion type, 0 or 1. Point 119 is 6 GHz, which type 0 reads and type 1,
    // ending at 5 GHz, does not. Point 0 is 50 MHz, where both types begin but which lies below
    // the 100 MHz of the NEXT/FEXT check. Both ends of a range count as read.
    bool il_read[2];
  } cases[] = {{399, false, {false, false}},  // 20 GHz
               {150, false, {false, false}},  // 7.55 GHz
               {119, true, {true, false}},    // 6 GHz
               {0, false, {true, true}},      // 50 MHz
               {1, true, {true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    CatPortNetworkSystem clean;
    clean.thru_pn = thru;
    clean.next_pns = {next};
    CatPortNetworkSystem system = clean;
    // The spoiled THRU is the one difference between the two systems, so `clean` supplies the
    // verdicts the check must still reach without the bad point.
    system.thru_pn = spoiled(thru, c.point);
    if (c.read) {
      EXPECT_THROW(passive->check(system, settings), std::exception);
    } else {
      const CatNextFextResult got = passive->check(system, settings);
      const CatNextFextResult want = passive->check(clean, settings);
      EXPECT_EQ(got.modes.value(0).passed, want.modes.value(0).passed);
      for (qint32 k : passive->getCriteria())
        EXPECT_EQ(got.getCriterionResult(0, k).passed, want.getCriterionResult(0, k).passed) << k;
      const QList<CatCoverageNote> notes = passive->coverageNotes(system, settings);
      // Exactly one note: leaving a point out beyond the range must not also be reported as
      // missing coverage.
      ASSERT_EQ(notes.size(), 1);
      EXPECT_EQ(notes[0].text,
                QString("The THRU network \"thru\" holds a value that is not a number in S22 at "
                        "%1 (point %2 of 400), outside the range 100 MHz to 6 GHz that the check "
                        "reads: that point is left out, and the rest is checked.")
                    .arg(frequencyText(f[c.point], 6))
                    .arg(c.point + 1));
      // No criterion is attached, because a point outside the range affects none of the verdicts.
      EXPECT_TRUE(notes[0].criteria.isEmpty());
    }
    // IL/RL: the zero-length load's 50 MHz to 6 GHz, type 1's 50 MHz to 5 GHz with its loss
    // difference between 300 and 1500 MHz.
    for (qint32 type : {0, 1}) {
      const CatILRLCriterionAlgorithmPtr algorithm = catCreateILRLCriterionAlgorithm(type);
      const CatILRLCriterionSettings s = algorithm->getDefaultSettings();
      const PortNetworkPtr lane = modes(system.thru_pn);
      // The same bad point may be refused by one type and left out by the other, so the
      // expectation is looked up per type.
      if (c.il_read[type]) {
        EXPECT_THROW(algorithm->check(lane, s), std::exception) << type;
        continue;
      }
      const CatILRLResult got = algorithm->check(lane, s);
      const CatILRLResult want = algorithm->check(modes(thru), s);
      EXPECT_EQ(got.il_passed, want.il_passed) << type;
      EXPECT_EQ(got.rl_passed, want.rl_passed) << type;
      QStringList texts = catCoverageNoteTexts(algorithm->coverageNotes(lane, s));
      ASSERT_EQ(texts.size(), 1) << type;
      EXPECT_TRUE(
          texts[0].startsWith("The IL/RL network \"thru\" holds a value that is not a "
                              "number in SD"))
          << texts[0].toStdString();
      EXPECT_TRUE(texts[0].endsWith(QString("outside the range 50 MHz to %1 GHz that the check "
                                            "reads: that point is left out, and the rest is "
                                            "checked.")
                                        .arg(type == 0 ? 6 : 5)))
          << texts[0].toStdString();
    }
    CatComResult result;
    // COM refuses in each of these cases, including 20 GHz, which the envelope checks leave out.
    EXPECT_THROW(catComCalculateResult(system, CatComSettings(), result), std::exception);
  }
}

// Every element wobbles across its limit line, so each criterion has several fail ranges.
cat_test::Element wobbling(double level_db, double phase) {
  // The level swings by ±6 dB with a period of about 2.3 GHz, so a grid up to 7 GHz holds about
  // three swings. With a level of -12 dB, SDD21 runs between -20 and -8 dB. The terms in r and c
  // give the elements different curves, so reading a wrong element changes the result, and the
  // delay gives them a phase that matters once elements are combined.
  return [level_db, phase](int r, int c, double f) {
    const double x = f / 1e9;
    const double db =
        level_db + 6.0 * std::sin(2.7 * x + phase + 0.9 * r + 0.4 * c) - 2.0 * (r + c);
    return cat_test::fromDb(db) * std::polar(1.0, -2 * M_PI * f * (0.2e-9 + 0.1e-9 * (r + c)));
  };
}

// A network stored in `format`, mixed-mode when `mixed`, else single-ended.
PortNetworkPtr storedNetwork(const std::vector<double>& f, const cat_test::Element& element,
                             DataFormat format, bool mixed) {
  PortNetworkPtr network = cat_test::mixedNetwork(f, element);
  if (!mixed)
    network = cat_test::singleEnded(network);
  // The format is converted last, after the step to single-ended, so that the network handed out
  // really holds its values in `format`.
  PelzoParameterMatrix matrix = network->getMatrix();
  matrix.convertDataFormat(format);
  network->setMatrix(std::move(matrix), true);
  return network;
}

// The check, criterion by criterion, through converted clones of the whole networks.
CatNextFextResult checkThroughClones(const CatNextFextModeAlgorithm& algorithm,
                                     const CatPortNetworkSystem& system,
                                     const CatNextFextModeSettings& settings) {
  // This is the reference path: it folds the criteria into a mode result by the rules check() has
  // to follow, without sharing its direct reading of the stored values.
  CatNextFextSingleModeResult mode;
  for (qint32 c : algorithm.getCriteria()) {
    CatNextFextSingleCriterionResult criterion;
    // False means the criterion had nothing to compare. It is then left out of the map and does
    // not touch the verdict.
    if (!algorithm.checkMatrixAgainstCurve(c, system, settings, criterion))
      continue;
    mode.criteria.insert(c, criterion);
    // The first criterion starts from true and later ones can only lower the verdict. A criterion
    // that was compared but carries no verdict counts as failed. With no criterion at all, the
    // optional stays empty.
    mode.passed = mode.passed.value_or(true) && criterion.passed.value_or(false);
  }
  CatNextFextResult result;
  result.modes.insert(settings.mode, mode);
  return result;
}

// The check reads only the components it needs from the stored networks; its results are those
// of the whole-network conversions to the last bit: both modes, both port orders, files stored
// as dB, and aggressors that only a converted clone gives (stored mixed-mode).
TEST(CatNextFextTest, CheckEqualsTheWholeNetworkConversions) {
  const std::vector<double> f = orim_test::linearFreqs(50e6, 17.5e6, 400);  // 50 MHz - 7 GHz
  auto stored = [&](const cat_test::Element& element, DataFormat format, bool mixed) {
    return storedNetwork(f, element, format, mixed);
  };
  CatPortNetworkSystem system;
  system.thru_pn = stored(wobbling(-12.0, 0.0), FormatDbAngle, false);
  // The formats differ among the NEXT networks, and the third FEXT is stored mixed-mode. One run
  // thus has to deal with sources that can be read directly and with one that cannot.
  for (int i = 0; i < 3; ++i) {
    system.next_pns.append(
        stored(wobbling(-28.0, 1.3 * i), i == 1 ? FormatMagnAngle : FormatReIm, false));
    system.fext_pns.append(stored(wobbling(-27.0, 0.7 * i), FormatReIm, i == 2));
  }
  // The same system with a THRU stored mixed-mode, so the path through a converted clone is also
  // taken for the THRU criteria.
  CatPortNetworkSystem mixed_thru = system;
  mixed_thru.thru_pn = stored(wobbling(-12.0, 0.0), FormatReIm, true);
  int ranges = 0;
  for (const CatPortNetworkSystem* checked : {&system, &mixed_thru}) {
    for (const qint32 mode : {0, 1}) {
      const CatNextFextModeAlgorithmPtr algorithm = catCreateNextFextModeAlgorithm(mode);
      for (const int order :
           {int(PortNetwork::PortOrderOddEven), int(PortNetwork::PortOrderSequential)}) {
        CatNextFextModeSettings settings = algorithm->getDefaultSettings();
        settings.port_order = order;
        const CatNextFextResult fast = algorithm->check(*checked, settings);
        const CatNextFextResult expected = checkThroughClones(*algorithm, *checked, settings);
        const CatNextFextSingleModeResult& a = fast.modes.value(mode);
        const CatNextFextSingleModeResult& b = expected.modes.value(mode);
        EXPECT_EQ(fast.modes.keys(), expected.modes.keys());
        EXPECT_EQ(a.passed, b.passed);
        // With equal sizes, walking the reference map is enough. A criterion missing from `a`
        // would come back without a verdict and fail the comparison.
        ASSERT_EQ(a.criteria.size(), b.criteria.size()) << mode << " " << order;
        for (auto it = b.criteria.cbegin(); it != b.criteria.cend(); ++it) {
          EXPECT_EQ(a.criteria.value(it.key()).passed, it->passed) << mode << " " << it.key();
          // Compares frequencies and margins exactly, without a tolerance. Changing the order of
          // the arithmetic in one path and not in the other can break this through rounding alone.
          EXPECT_EQ(a.criteria.value(it.key()).fail_ranges, it->fail_ranges)
              << mode << " " << order << " " << it.key();
          ranges += it->fail_ranges.size();
        }
      }
    }
  }
  // Guards against a comparison of empty lists. Two THRU variants, two modes and two port orders
  // make eight checks, so more than 40 ranges means over five per check on average.
  EXPECT_GT(ranges, 40);  // the curves really cross their limits

  // Aggressors on other frequencies are refused as the aggregation refuses them.
  CatPortNetworkSystem shifted = system;
  // The grid has the same 400 points and the same step but starts at 60 MHz instead of 50 MHz. A
  // test of the point count would accept it, so the frequencies themselves have to be compared.
  shifted.next_pns.append(cat_test::singleEnded(
      cat_test::mixedNetwork(orim_test::linearFreqs(60e6, 17.5e6, 400), wobbling(-28.0, 0.0))));
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  try {
    passive->check(shifted, passive->getDefaultSettings());
    ADD_FAILURE() << "no error";
  } catch (const ELogicError& error) {
    EXPECT_STREQ(error.what(), "FEXT or NEXT matrices must have the same frequency points.");
  }
}

// The curves the check hands out for plotting, and the totals read from the stored aggressors,
// are those of the whole-network conversions to the last bit, also where an aggressor stored
// mixed-mode sends the reading through converted copies.
TEST(CatNextFextTest, CheckCurvesAndTotalsEqualTheWholeNetworkConversions) {
  // 300 points with a step of 17.5 MHz from 50 MHz, so the data end at 5.2825 GHz, inside the
  // range of the check.
  const std::vector<double> f = orim_test::linearFreqs(50e6, 17.5e6, 300);
  auto stored = [&](double level_db, double phase, DataFormat format, bool mixed) {
    return storedNetwork(f, wobbling(level_db, phase), format, mixed);
  };
  CatPortNetworkSystem system;
  system.thru_pn = stored(-12.0, 0.0, FormatDbAngle, false);
  system.next_pns = {stored(-28.0, 0.0, FormatReIm, false),
                     stored(-27.0, 1.3, FormatMagnAngle, false)};
  // The second FEXT is stored mixed-mode, which makes the FEXT total take the converted copies
  // while the NEXT total can be read directly.
  system.fext_pns = {stored(-27.0, 0.7, FormatReIm, false), stored(-29.0, 2.1, FormatReIm, true)};
  for (const qint32 mode : {0, 1}) {
    const CatNextFextModeAlgorithmPtr algorithm = catCreateNextFextModeAlgorithm(mode);
    for (const int order :
         {int(PortNetwork::PortOrderOddEven), int(PortNetwork::PortOrderSequential)}) {
      CatNextFextModeSettings settings = algorithm->getDefaultSettings();
      settings.port_order = order;
      CatNextFextCriterionCurves curves;
      // A key that is no criterion shows whether check() clears the map: if it stayed, the size
      // below would be one too large.
      curves.insert(-1, {});  // emptied first
      algorithm->check(system, settings, &curves);
      EXPECT_EQ(curves.size(), int(algorithm->getCriteria().size())) << mode;
      for (const qint32 c : algorithm->getCriteria()) {
        PelzoParameterMatrix matrix;
        std::vector<double> expected;
        // The reference comes from the matrix of the converted networks. The call returns false
        // when a criterion has no input, which must not happen here as both kinds of aggressor are
        // present.
        ASSERT_TRUE(algorithm->getMatrixCurveForCriterion(c, system, settings, matrix, expected));
        EXPECT_EQ(curves.value(c).values, expected) << mode << " " << order << " " << c;
        EXPECT_EQ(curves.value(c).frequencies, matrix.getFreqValues(0)) << c;
      }
    }
  }
  for (const int order :
       {int(PortNetwork::PortOrderOddEven), int(PortNetwork::PortOrderSequential)}) {
    // Runs the same comparison for the NEXT and the FEXT lists, of which the second holds the
    // mixed-mode network.
    for (const bool next : {true, false}) {
      const PortNetworkPtr expected =
          getTotalFextOrNext(next ? system.getNextDiffs(order) : system.getFextDiffs(order));
      std::vector<double> mhz;
      std::vector<double> db;
      ASSERT_TRUE(catTotalFextOrNextDb(next ? system.next_pns : system.fext_pns, order, mhz, db));
      // The total is a network with one element, so (0, 0) is the whole of it. Values and
      // frequencies are compared exactly, as above.
      EXPECT_EQ(db, expected->getMatrix().getDb(0, 0)) << order << " " << next;
      EXPECT_EQ(mhz, expected->getMatrix().getFreqValues(FrequencyMHz));
    }
  }

  // Without aggressors: no Max NEXT curve and no total.
  system.next_pns.clear();
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  CatNextFextCriterionCurves curves;
  passive->check(system, passive->getDefaultSettings(), &curves);
  // A criterion without input leaves no entry in the curves, in the same way as in the result, so
  // a plot can go by what the map contains.
  EXPECT_FALSE(curves.contains(CatNextFextMaxNext));
  EXPECT_TRUE(curves.contains(CatNextFextMaxFext));
  std::vector<double> mhz;
  std::vector<double> db;
  // An empty list is reported by the return value and is not an error, unlike the differing grids
  // below.
  EXPECT_FALSE(catTotalFextOrNextDb(system.next_pns, 0, mhz, db));

  // Aggressors on other frequencies are refused as the aggregation of the copies refuses them.
  system.next_pns = {stored(-28.0, 0.0, FormatReIm, false),
                     cat_test::singleEnded(cat_test::mixedNetwork(
                         orim_test::linearFreqs(60e6, 17.5e6, 300), wobbling(-28.0, 0.0)))};
  try {
    catTotalFextOrNextDb(system.next_pns, 0, mhz, db);
    ADD_FAILURE() << "no error";
  } catch (const ELogicError& error) {
    EXPECT_STREQ(error.what(), "FEXT or NEXT matrices must have the same frequency points.");
  }
}

// The aggressors are combined element by element, so they must be networks of one size: an
// 8-port beside a 4-port is refused as the aggregation refuses it, not reduced to the SDD21
// the check reads of each.
TEST(CatNextFextTest, AggressorsOfOtherSizesAreRefused) {
  // Both networks use the same five frequencies, so the sizes are the one thing that can be
  // refused.
  const std::vector<double> f = orim_test::linearFreqs(1e9, 1e9, 5);
  PortNetworkPtr eight(new PortNetwork());
  eight->setMatrix(orim_test::makeMatrix(8, f, wobbling(-28.0, 0.0)), true);
  CatPortNetworkSystem system;
  system.thru_pn = cat_test::singleEnded(cat_test::mixedNetwork(f, wobbling(-12.0, 0.0)));
  system.next_pns = {cat_test::singleEnded(cat_test::mixedNetwork(f, wobbling(-28.0, 0.0))), eight};
  const CatNextFextModeAlgorithmPtr passive = catCreateNextFextModeAlgorithm(0);
  const CatNextFextModeSettings settings = passive->getDefaultSettings();
  CatNextFextSingleCriterionResult through_clones;
  // Runs the direct reading and the path through clones with the same input; both must refuse with
  // the same text.
  for (const bool whole : {false, true}) {
    try {
      if (whole)
        passive->checkMatrixAgainstCurve(CatNextFextMaxNext, system, settings, through_clones);
      else
        passive->check(system, settings);
      ADD_FAILURE() << "no error " << whole;
    } catch (const ELogicError& error) {
      // A 4-port holds 16 values per point and an 8-port 64, so their data vectors differ in
      // length. The text is that of the failed condition itself, so renaming the variables in it
      // would change the message and break this test.
      EXPECT_STREQ(error.what(), "Condition data_first.size() == other_data_first.size() failed.")
          << whole;
    }
  }
}

// Checks the stored layout of the settings and results, a round trip for both modes, and the
// refusal of a record with an unknown version.
TEST(CatNextFextTest, Records) {
  // 36 bytes are a version of 4 bytes and four doubles of 8 bytes.
  EXPECT_EQ(encoded(CatNextFextSingleCriterionSettings()).size(), 36);
  // max_db is written before magn_db_at_3ghz.
  const QByteArray line = encoded(CatNextFextSingleCriterionSettings(1, 2, 3, 4));
  SafeDataStream reader(line);
  qint32 version = 0;
  double values[4] = {};
  // The fields are read by hand, not through unserialize(). A round trip would not notice if
  // writing and reading swapped the same two fields.
  reader >> version;
  for (double& v : values) reader >> v;
  EXPECT_EQ(values[1], 3.0);
  EXPECT_EQ(values[2], 2.0);
  for (qint32 m : {0, 1}) {
    const CatNextFextModeSettings defaults =
        catCreateNextFextModeAlgorithm(m)->getDefaultSettings();
    const QByteArray bytes = encoded(defaults);
    EXPECT_EQ(bytes.size(), defaults.encodedSize());
    CatNextFextModeSettings copy;
    SafeDataStream stream(bytes);
    copy.unserialize(stream);
    // Asserted before the fields are compared, because a failed read would leave defaults or
    // partial data in `copy`.
    ASSERT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_EQ(copy.criteria.size(), m == 0 ? 6 : 5);
    EXPECT_EQ(copy.mode, m);
    EXPECT_EQ(copy.f_max, 6e9);
    // Goes through the source map and compares each entry by its bytes. Together with the size
    // checked above, this rules out missing and additional criteria.
    for (auto it = defaults.criteria.cbegin(); it != defaults.criteria.cend(); ++it)
      EXPECT_EQ(encoded(copy.criteria.value(it.key())), encoded(it.value()));
  }
  CatNextFextResult result;
  // operator[] creates the missing mode and criterion, so the nested result can be filled in
  // without building its parts first.
  result.modes[0].passed = false;
  result.modes[0].criteria[3].passed = false;
  result.modes[0].criteria[3].fail_ranges.append(CatCriterionFailRange(1, 2, 3));
  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), result.encodedSize());
  CatNextFextResult copy;
  SafeDataStream stream(bytes);
  copy.unserialize(stream);
  EXPECT_EQ(copy.getCriterionResult(0, 3).fail_ranges, result.modes[0].criteria[3].fail_ranges);

  orim_test::LogCapture log;
  QByteArray v2 = encoded(CatNextFextSingleCriterionSettings());
  // QDataStream writes big-endian by default, so the lowest byte of the 32-bit version is the
  // fourth one. Setting it to 2 turns version 1 into version 2 and leaves the rest of the record
  // valid.
  v2[3] = 2;
  CatNextFextSingleCriterionSettings bad;
  SafeDataStream bad_stream(v2);
  bad.unserialize(bad_stream);
  // The version error is passed on through the stream status and a log line, not by an exception,
  // so code that reads records has to look at the status. The capture is created before the read
  // so that it sees the line.
  EXPECT_EQ(bad_stream.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(log.contains("Datastream version mismatch: Found version 2, expected >=1, <=1."));
}

// Runs the CSV reader over small inputs. Expected tables are indexed by column first and then by
// row, so {{1e9, 2e9}, {-3, -4}} stands for the lines "1e9,-3" and "2e9,-4".
TEST(CatCsvTableTest, Cases) {
  struct Case {
    const char* name;
    QByteArray contents;
    // The number of columns to read: further cells of a line are dropped and missing ones become
    // NaN. With -1 the table grows with its widest line and earlier rows get 0 instead, so "1"
    // followed by "2,5" gives a second column of 0 and 5. A count of 0 is refused.
    int columns;
    // Each character is a separator of its own, so ",;" accepts both, even mixed within one file.
    QByteArray separators;
    QString error;
    CatCsvTable table;  // NaN written as NaN
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"crlf", "1e9,-3\r\n2e9,-4\r\n", 2, ",", "", {{1e9, 2e9}, {-3, -4}}},
      {"blank line", "1,2\n\n3,4\n", 2, ",", "", {{1, 3}, {2, 4}}},
      {"bad after blank",
       "1,2\n\n3,x\n",
       2,
       ",",
       "Line 3, column 2 of CSV contains invalid value.",
       {}},
      {"extra cell", "1,2,3\n4,5,6\n", 2, ",", "", {{1, 4}, {2, 5}}},
      {"missing cell", "1\n2,3\n", 2, ",", "", {{1, 2}, {nan, 3}}},
      {"empty middle", "1,,3\n4,5,6\n", 3, ",", "", {{1, 4}, {nan, 5}, {3, 6}}},
      {"semicolon", "1;2\n3,4\n", 2, ",;", "", {{1, 3}, {2, 4}}},
      {"titles", "f,db\n1,2\n", 2, ",", "Line 1, column 1 of CSV contains invalid value.", {}},
      {"one line", "1,2\n", 2, ",", "No data found in CSV", {}},
      {"grow", "1\n2,5\n", -1, ",", "", {{1, 2}, {0, 5}}},
      {"nan inf", "NaN,INF\n1,-inf\n", 2, ",", "", {{nan, 1}, {INFINITY, -INFINITY}}},
      {"bad count", "1\n2\n", 0, ",", "Internal error", {}},
  };
  for (const Case& c : cases) {
    CatCsvTable table;
    EXPECT_EQ(catCsvLoadTable(c.contents, c.columns, table, c.separators), c.error) << c.name;
    // After an error the contents of the table are not part of what is promised here, so they are
    // not compared.
    if (!c.error.isEmpty())
      continue;
    ASSERT_EQ(table.size(), c.table.size()) << c.name;
    for (int col = 0; col < table.size(); ++col) {
      ASSERT_EQ(table[col].size(), c.table[col].size()) << c.name;
      for (int row = 0; row < table[col].size(); ++row) {
        // NaN is not equal to itself, so EXPECT_EQ would fail for a correct cell. Infinities
        // compare as usual and take the other branch.
        if (std::isnan(c.table[col][row]))
          EXPECT_TRUE(std::isnan(table[col][row])) << c.name;
        else
          EXPECT_EQ(table[col][row], c.table[col][row]) << c.name;
      }
    }
  }
  // One wide line after many short ones would need columns x lines values.
  QByteArray wide = QByteArray("1\n").repeated(70000) + QByteArray("1,").repeated(2500) + "1\n";
  CatCsvTable table;
  // The last line has 2501 values after 70000 lines of one. A full table would need 70001 × 2501,
  // about 175 million values, from an input of roughly 145 kB, so the reader has to refuse before
  // it allocates.
  EXPECT_EQ(catCsvLoadTable(wide, -1, table, ","), "Line 70001 of CSV contains too many values.");
  // Lines are bounded in length before their cells are read, also when the table grows.
  const QByteArray endless = "1,2\n" + QByteArray(kCatCsvMaxLineLength + 1, ' ') + "3\n4,5\n";
  // The second line holds one space more than the limit of 1048576 and then a digit. Its single
  // cell would be valid, so the length alone is the reason for the refusal.
  EXPECT_EQ(catCsvLoadTable(endless, -1, table, ","),
            "Line 2 of CSV is too long (more than 1048576 characters).");
}

// The first call returns true and a repeated one false. The test therefore relies on being the
// first in its process to register; another test that calls the function earlier would make the
// first expectation fail.
TEST(CatMetaTypesTest, RegistersOnce) {
  EXPECT_TRUE(catRegisterMetaTypes());
  EXPECT_FALSE(catRegisterMetaTypes());
  EXPECT_NE(QMetaType::type("Core::CatNextFextResult"), QMetaType::UnknownType);
  // The name with and without the namespace must lead to the same type number. Qt looks types up
  // by the text of their name, for example in queued signals, and the spelling in a signal may
  // leave out "Core::".
  EXPECT_EQ(QMetaType::type("CatNextFextResult"), QMetaType::type("Core::CatNextFextResult"));
  EXPECT_NE(QMetaType::type("CatComSettings"), QMetaType::UnknownType);
  EXPECT_NE(QMetaType::type("CatNextFextResultPtr"), QMetaType::UnknownType);
}
