// De-embedding error bounds on known networks: a lossy 55 ohm half A on both
// sides of a device D (a lossy 45 ohm line with a shunt capacitance), 100 MHz
// to 40 GHz. Fixtures without a source 2x-thru get the exact one of their
// half, so zero errors must give bounds equal to the nominal result.
#include "core/sfd/sfd_error_bounds.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_algo_p.h"

#include "libraries/support/progress_relay.h"
#include "testing/fixture_example_networks.h"
#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Complex = std::complex<double>;
using namespace Core;

// Point k lies at (k + 1) x 100 MHz, so the 400 points end at 40 GHz. The tests rely on this count
// and step: index 399 is the last point, and a drift of 100 MHz is one step.
std::vector<double> band() {
  return orim_test::linearFreqs(1e8, 1e8, 400);
}

// Built on the first call and then shared by the whole test program through a const reference. A
// test that needs altered data must work on its own copy of a matrix.
const orim_test::FixtureExample& networks() {
  static const orim_test::FixtureExample instance =
      orim_test::makeFixtureExample(band(), 1e-6, 2e-12, true);
  return instance;
}

// Each call makes a new network object, so two fixtures built from one matrix do not share a
// block. That matters because the de-embedding prepares blocks in place.
PortNetworkPtr network(const PelzoParameterMatrix& matrix, const QString& name = QString()) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setName(name);
  return pn;
}

SmartFixture fixtureOf(const PelzoParameterMatrix& block) {
  SmartFixture fixture;
  fixture.setBlock(network(block));
  return fixture;
}

// Both halves of the total, the right one flipped; bounds on with no error.
SmartFixtureDeembeddingSettings settingsFor(const PelzoParameterMatrix& half, bool four_port) {
  // In each port entry the second field is the index of the fixture on that port, with -1 for
  // none, and the third flips it. The same half therefore serves on both sides without a mirrored
  // copy.
  SmartFixtureDeembeddingSettings settings;
  settings.sequential_port_order_ = true;
  const PelzoParameterMatrix block = four_port ? orim_test::uncoupledPair(half, half, false) : half;
  settings.fixtures_ = {fixtureOf(block), fixtureOf(block)};
  settings.port_infos_ = {{0, 0, false}, {1, 1, true}};
  settings.error_bound_.enabled_ = true;
  return settings;
}

// Each vector is flat, with ports x ports values per frequency point: 4 for a 2-port and 16 for a
// 4-port. Value i belongs to point i / 4 or i / 16, which the tests use to pick out single points.
struct Bounds {
  std::vector<double> nominal, upper, lower;
  QStringList messages;
};

// Runs the whole de-embedding and reads the magnitudes of its three networks
// (the nominal one in mixed mode for 4-ports, as the bounds are).
Bounds run(const PelzoParameterMatrix& total, const SmartFixtureDeembeddingSettings& settings) {
  // The settings are const here, yet the fixture blocks behind their pointers are prepared during
  // the call. Callers see the change in their own settings afterwards, and need new settings for
  // the next run.
  Bounds bounds;
  QList<PortNetworkPtr> results;
  bounds.messages = orim_test::collectMessages(
      [&] { sfdCalculateFixtureDeembedding(network(total, "total"), settings, results); });
  // EXPECT only records a failure and goes on, and ASSERT cannot be used in a function that
  // returns a value. The explicit return below keeps the indexing from running past a short result
  // list.
  EXPECT_EQ(results.size(), 3);
  if (results.size() != 3)
    return bounds;
  EXPECT_EQ(results[0]->getName(), "result_pn");
  EXPECT_EQ(results[1]->getName(), "upbound_block");
  EXPECT_EQ(results[2]->getName(), "bottombound_block");
  // The conversion works in place, so it is done on a clone and the returned result keeps its own
  // form. Without it a 4-port nominal would be compared with bounds of another parameter set.
  PortNetworkPtr nominal = results[0]->clone();
  if (nominal->getNumPorts() == 4)
    nominal->convertMatrixToDifferentialWithDefaultMapping(true);
  bounds.nominal = nominal->getMatrix().getMagnValues();
  bounds.upper = results[1]->getMatrix().getMagnValues();
  bounds.lower = results[2]->getMatrix().getMagnValues();
  return bounds;
}

// Gives one number for "the bounds moved at all". A NaN difference fails the comparison inside
// std::max and is passed over, and an empty input gives 0, so finiteness and size need checks of
// their own.
double largestWidth(const Bounds& b) {
  double worst = 0.0;
  for (size_t i = 0; i < b.upper.size(); ++i) worst = std::max(worst, b.upper[i] - b.lower[i]);
  return worst;
}

TEST(SfdErrorBounds, NoErrorGivesTheNominalResultAndRestoresTheFixtures) {
  const orim_test::FixtureExample& n = networks();
  // The rows change which fixtures vary and whether the tier flags are set. With zero errors none
  // of this may show in the result, so one expectation serves them all.
  struct Case {
    const char* name;
    QVector<qint32> sources;
    bool tier_flags;
  };
  const Case cases[] = {
      {"empty list: fixture 0", {}, false},
      {"the right fixture", {1}, true},
      {"both fixtures, every pair of cases", {0, 1}, false},
      {"three entries: the first only", {1, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row: blocks already prepared by the previous row would no longer be the
    // plain halves.
    SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
    settings.error_bound_.error_source_fixtures_ = c.sources;
    settings.error_bound_.tier1_enabled_ = c.tier_flags;
    settings.error_bound_.tier2_enabled_ = c.tier_flags;
    const Bounds b = run(n.total, settings);
    // 2 x 2 elements at 400 points give 1600 values. The size is asserted first because an early
    // return from run leaves the vectors empty, and the loop would then pass without comparing
    // anything.
    ASSERT_EQ(b.upper.size(), 4u * 400u);
    for (size_t i = 0; i < b.upper.size(); ++i) {
      ASSERT_NEAR(b.upper[i], b.nominal[i], 1e-10) << i;
      ASSERT_NEAR(b.lower[i], b.nominal[i], 1e-10) << i;
    }
    // The time message has to be the last one, and the list must not be empty before last() is
    // called on it.
    ASSERT_FALSE(b.messages.isEmpty());
    EXPECT_TRUE(b.messages.last().startsWith("Error bound calculation time: 0 min "))
        << b.messages.last().toStdString();

    // The shared blocks hold what a plain de-embedding prepares.
    SmartFixtureDeembeddingSettings fresh = settingsFor(n.half, false);
    PortNetworkPtr ignored;
    // Runs the de-embedding without bounds on separate blocks. Exact equality then shows that
    // varying the fixtures left no trace in the caller's blocks, not even a rounding difference.
    sfdDeembed(n.total, fresh, ignored);
    for (int f = 0; f < 2; ++f)
      EXPECT_TRUE(settings.fixtures_[f].getBlock()->getMatrix() ==
                  fresh.fixtures_[f].getBlock()->getMatrix())
          << f;
    // The 2x-thru worked out for a fixture that came without one must not be stored in the
    // caller's fixture.
    EXPECT_TRUE(settings.fixtures_[0].getSource2xBlock().isNull());
  }
}

TEST(SfdErrorBounds, EveryStoredFormGivesTheDeviceAndBoundsOfTheSRun) {
  // The wizard's de-embedding with the total and the fixture blocks stored as
  // Z or Y: read as their S form, with the auto-correction and the bounds.
  const orim_test::FixtureExample& n = networks();
  // Takes the block in whichever form it is stored. The 0.1 dB error keeps the bounds apart from
  // the nominal result, so comparing them checks more than the nominal values again.
  auto settingsOf = [&](const PelzoParameterMatrix& block) {
    SmartFixtureDeembeddingSettings settings = settingsFor(block, false);
    settings.auto_correction_ = true;
    settings.error_bound_.tier1_enabled_ = true;
    settings.error_bound_.tier1_constant_error_db_ = 0.1;
    return settings;
  };
  const Bounds expected = run(n.total, settingsOf(n.half));
  for (const orim_test::StoredForm form : {orim_test::StoredForm::Z, orim_test::StoredForm::Y}) {
    SCOPED_TRACE(orim_test::storedFormName(form));
    const Bounds got =
        run(orim_test::storedAs(n.total, form), settingsOf(orim_test::storedAs(n.half, form)));
    // The tolerance below is 1e-6, wider than the 1e-10 of the zero-error test, since going to Z
    // or Y and back to S adds rounding.
    ASSERT_EQ(got.nominal.size(), expected.nominal.size());
    for (size_t i = 0; i < got.nominal.size(); ++i) {
      ASSERT_NEAR(got.nominal[i], expected.nominal[i], 1e-6) << i;
      ASSERT_NEAR(got.upper[i], expected.upper[i], 1e-6) << i;
      ASSERT_NEAR(got.lower[i], expected.lower[i], 1e-6) << i;
    }
  }
}

TEST(SfdErrorBounds, WidthFollowsTheTierErrors) {
  const orim_test::FixtureExample& n = networks();
  // Changes only the tier values and keeps the default choice of fixture, so a difference between
  // two runs comes from the errors alone.
  auto bounds = [&](double tier1_db, bool tier1_enabled, double tier2) {
    SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
    settings.error_bound_.tier1_constant_error_db_ = tier1_db;
    settings.error_bound_.tier1_enabled_ = tier1_enabled;
    settings.error_bound_.tier2_reflection_error_ = tier2;
    return run(n.total, settings);
  };
  // Tier 1 enters whether or not its flag is set.
  const Bounds on = bounds(0.5, true, 0.0);
  const Bounds off = bounds(0.5, false, 0.0);
  // The vectors are compared exactly: the flag must not change a single bit. The width check after
  // it rules out that both runs agree merely because no error was applied.
  EXPECT_EQ(on.upper, off.upper);
  EXPECT_EQ(on.lower, off.lower);
  EXPECT_GT(largestWidth(on), 1e-3);
  // The nominal case must lie between the bounds at each value. The 1e-12 leaves room for rounding
  // where a bound coincides with the nominal magnitude.
  for (size_t i = 0; i < on.upper.size(); ++i) {
    EXPECT_LE(on.lower[i], on.nominal[i] + 1e-12) << i;
    EXPECT_GE(on.upper[i], on.nominal[i] - 1e-12) << i;
  }

  // A small reflection error moves the result linearly: twice the error, twice the width.
  const Bounds half_percent = bounds(0.0, false, 0.005);
  const Bounds one_percent = bounds(0.0, false, 0.01);
  // Counts the values that take part in the ratio check, so that the loop cannot pass by skipping
  // nearly everything.
  int compared = 0;
  for (size_t i = 0; i < half_percent.upper.size(); ++i) {
    const double w1 = half_percent.upper[i] - half_percent.lower[i];
    const double w2 = one_percent.upper[i] - one_percent.lower[i];
    // A width near zero is rounding noise, and its ratio means nothing. For a real width such as
    // 0.004 the doubled error should give about 0.008, a ratio of 2 within 0.1.
    if (w1 <= 1e-9)
      continue;
    ++compared;
    EXPECT_NEAR(w2 / w1, 2.0, 0.1) << i;
  }
  // More than 1000 of the 1600 values must have had a usable width.
  EXPECT_GT(compared, 1000);
}

// With more than two entries only the first varies, however long the list: ten thousand
// entries (one copy of the fixtures per entry would take gigabytes) give the bounds of the
// first alone and leave the fixtures prepared.
TEST(SfdErrorBounds, ALongErrorSourceListVariesItsFirstEntry) {
  const orim_test::FixtureExample& n = networks();
  // The settings are handed back through the second argument because the test also inspects the
  // prepared fixture blocks after the run.
  auto bounds = [&](const QVector<qint32>& sources, SmartFixtureDeembeddingSettings& settings) {
    settings = settingsFor(n.half, false);
    settings.error_bound_.tier2_reflection_error_ = 0.01;
    settings.error_bound_.error_source_fixtures_ = sources;
    return run(n.total, settings);
  };
  QVector<qint32> long_list(10000);
  // Gives 1, 0, 1, 0 and so on. The first entry is fixture 1, not the fixture 0 that an empty list
  // selects, so falling back to the default would show as a difference.
  for (int i = 0; i < long_list.size(); ++i) long_list[i] = (i + 1) % 2;
  SmartFixtureDeembeddingSettings first_settings, long_settings;
  const Bounds first = bounds({1}, first_settings);
  const Bounds listed = bounds(long_list, long_settings);
  // Makes sure that the bounds really move; otherwise the two equalities below would hold for any
  // list.
  EXPECT_GT(largestWidth(first), 1e-4);
  EXPECT_EQ(listed.upper, first.upper);
  EXPECT_EQ(listed.lower, first.lower);
  for (int f = 0; f < 2; ++f)
    EXPECT_TRUE(long_settings.fixtures_[f].getBlock()->getMatrix() ==
                first_settings.fixtures_[f].getBlock()->getMatrix())
        << f;
}

TEST(SfdErrorBounds, SameBoundsOnAnyThreadCount) {
  const orim_test::FixtureExample& n = networks();
  // A settings value is de-embedded once (its fixtures are prepared in place): one per run.
  auto bounds = [&](int threads) {
    SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
    // Two varied fixtures with both tiers and a drift of one grid step put all the error kinds to
    // work at once, so a result that depends on thread order has many places to show.
    settings.error_bound_.error_source_fixtures_ = {0, 1};
    settings.error_bound_.tier1_constant_error_db_ = 0.3;
    settings.error_bound_.tier2_reflection_error_ = 0.02;
    settings.error_bound_.frequency_drift_mhz_ = 100.0;
    // The OpenMP thread count outlives this test, so it is saved and put back for the tests that
    // follow.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    const Bounds b = run(n.total, settings);
    omp_set_num_threads(saved);
    return b;
  };
  const Bounds one = bounds(1);
  const Bounds four = bounds(4);
  // Equality is exact, without a tolerance: splitting the work among threads must not change any
  // value, not even by rounding.
  EXPECT_EQ(one.upper, four.upper);
  EXPECT_EQ(one.lower, four.lower);
}

TEST(SfdErrorBounds, ComputedTierTwoAndDriftStayFiniteAroundTheNominal) {
  const orim_test::FixtureExample& n = networks();
  SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
  settings.error_bound_.error_source_fixtures_ = {0, 1};
  // A negative value asks for the tier-2 error to be computed rather than given.
  settings.error_bound_.tier2_reflection_error_ = -1.0;
  settings.error_bound_.frequency_drift_mhz_ = 50.0;  // half a point: one point
  const Bounds b = run(n.total, settings);
  ASSERT_EQ(b.upper.size(), b.nominal.size());
  for (size_t i = 0; i < b.upper.size(); ++i) {
    // Checked value by value because largestWidth passes over NaN and would not reveal it.
    ASSERT_TRUE(std::isfinite(b.upper[i]) && std::isfinite(b.lower[i])) << i;
    EXPECT_LE(b.lower[i], b.nominal[i] + 1e-12) << i;
    EXPECT_GE(b.upper[i], b.nominal[i] - 1e-12) << i;
  }
  EXPECT_GT(largestWidth(b), 1e-4);
}

TEST(SfdErrorBounds, AnInnerReflectionOfOneSaturatesItsPointOnly) {
  const orim_test::FixtureExample& n = networks();
  for (const bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "modal" : "single-ended");
    SmartFixtureDeembeddingSettings settings = settingsFor(n.half, modal);
    // Taken before the run, while the block is still the plain half. The altered 2x-thru goes to
    // fixture 0, the one that varies when the error source list is empty.
    PelzoParameterMatrix block = settings.fixtures_[0].getBlock()->getMatrix();
    PelzoParameterMatrix mirror = block;
    // Swaps the two sides of the block: ports 1 and 2 change places with 3 and 4, or port 1 with
    // 2. The cascade then joins the half to its own mirror image, which is a 2x-thru.
    mirror.reorderPorts(modal ? std::vector<pelzo_int32>{3, 4, 1, 2}
                              : std::vector<pelzo_int32>{2, 1});
    PelzoParameterMatrix thru = orim_test::cascade(block, mirror);
    // At point 100 the 2x-thru's reflection makes the derived inner reflection about 2.
    const size_t k = 100;
    std::vector<double> re = thru.getReValues(), im = thru.getImValues();
    const size_t np = static_cast<size_t>(thru.getNumPorts());
    for (size_t pair = 0; pair < (modal ? 2u : 1u); ++pair) {
      // Single-ended port 0; modal the outer ports 0 and 1 (SDD11 = the mean of their reflections).
      const size_t at = pair + np * (pair + np * k);
      const size_t t21 = pair + np * (pair + np / 2 + np * k);
      // The outer reflection of a 2x-thru is that of the half plus its transmission times the
      // inner reflection. Adding twice the transmission therefore raises the derived inner
      // reflection by 2 and leaves the transmission as it was.
      re[at] += 2.0 * re[t21];
      im[at] += 2.0 * im[t21];
    }
    thru.setReIm(re, im);
    settings.fixtures_[0].source_2x_block_ = network(thru);
    const PelzoParameterMatrix total =
        modal ? orim_test::uncoupledPair(n.total, n.total, false) : n.total;
    const Bounds b = run(total, settings);
    const size_t elements = modal ? 16 : 4;
    ASSERT_EQ(b.upper.size(), elements * 400);
    for (size_t e = 0; e < elements; ++e) {
      // At the saturated point the bounds open fully, and the modal run reaches a higher upper
      // limit than the single-ended one. Every element of the point is affected, not only the
      // reflections.
      EXPECT_GE(b.upper[elements * k + e], modal ? 100.0 : 20.0) << e;
      EXPECT_LE(b.lower[elements * k + e], 1e-10) << e;
    }
    for (size_t i = 0; i < b.upper.size(); ++i) {
      // Integer division turns the value index into its point: with 16 elements, values 1600 to
      // 1615 belong to point 100. The rest have no error and must still equal the nominal result.
      if (i / elements == k)
        continue;
      ASSERT_NEAR(b.upper[i], b.nominal[i], 1e-10) << i;
      ASSERT_NEAR(b.lower[i], b.nominal[i], 1e-10) << i;
    }
  }
}

TEST(SfdErrorBounds, ModalBoundsCoverEveryPointInThirtySteps) {
  const orim_test::FixtureExample& n = networks();
  SmartFixtureDeembeddingSettings settings = settingsFor(n.half, true);
  settings.error_bound_.tier2_reflection_error_ = 0.01;
  // Resets the global progress before the signal is connected, so that the reset itself is not
  // counted among the 30 steps.
  setGlobalProgress(ProgressState::Stopped, 0, false, QString(), false);
  std::vector<double> fractions;
  const QMetaObject::Connection connection = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
      [&](ProgressState::Type, double fraction, bool, QString) { fractions.push_back(fraction); });
  const Bounds b = run(orim_test::uncoupledPair(n.total, n.total, false), settings);
  // The lambda refers to a local vector. Left connected, it would write to a dead object at the
  // next progress report.
  QObject::disconnect(connection);
  ASSERT_EQ(fractions.size(), 30u);
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  ASSERT_EQ(b.upper.size(), 16u * 400u);
  // 400 points do not divide evenly by 30 (30 x 13 = 390), so points at the end could be left out.
  // Such points would keep bounds equal to the nominal result, which the containment checks alone
  // would accept.
  bool last_point_moves = false;
  for (size_t i = 0; i < b.upper.size(); ++i) {
    EXPECT_LE(b.lower[i], b.nominal[i] + 1e-12) << i;
    EXPECT_GE(b.upper[i], b.nominal[i] - 1e-12) << i;
    // Values from 16 x 399 = 6384 on belong to the 40 GHz point.
    if (i >= 16u * 399u && b.upper[i] > b.nominal[i] + 1e-6)
      last_point_moves = true;
  }
  EXPECT_TRUE(last_point_moves);
}

TEST(SfdErrorBounds, EighteenProgressStepsSingleEnded) {
  const orim_test::FixtureExample& n = networks();
  SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
  settings.error_bound_.error_source_fixtures_ = {0, 1};
  // As in the modal test, the reset comes before the connection so that only the steps of the run
  // are counted.
  setGlobalProgress(ProgressState::Stopped, 0, false, QString(), false);
  int steps = 0;
  const QMetaObject::Connection connection =
      QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                       [&](ProgressState::Type, double, bool, QString) { ++steps; });
  run(n.total, settings);
  QObject::disconnect(connection);
  EXPECT_EQ(steps, 18);
}

TEST(SfdErrorBounds, UpdateRuleCapsAndIgnoresNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double none = std::numeric_limits<double>::infinity();
  struct Case {
    double upper, lower, magnitude, cap, upper_after, lower_after;
  };
  // Each row holds the bounds before, one new magnitude, the cap, and the bounds after. NaN
  // changes neither bound, because comparisons with it are false. In the last row 5 lies between
  // 1e-10 and 20, so nothing moves.
  const Case cases[] = {
      {10.0, 1.0, 25.0, 20.0, 20.0, 1.0},  // the drift pass stores the cap
      {10.0, 1.0, 25.0, none, 25.0, 1.0},  // the main pass does not cap
      {10.0, 1.0, 0.5, 20.0, 10.0, 0.5},     {10.0, 1.0, nan, 20.0, 10.0, 1.0},
      {20.0, 1e-10, 5.0, none, 20.0, 1e-10},  // a saturated point stays saturated
  };
  for (const Case& c : cases) {
    std::vector<double> upper{c.upper}, lower{c.lower};
    SfdDetail::updateBounds({c.magnitude}, upper, lower, c.cap);
    EXPECT_EQ(upper[0], c.upper_after) << c.magnitude;
    EXPECT_EQ(lower[0], c.lower_after) << c.magnitude;
  }
  // The argument is in milliseconds and is cut down to whole seconds: 59.999 s shows as 59, not
  // 60.
  EXPECT_EQ(SfdDetail::elapsedText(59999), "0 min 59 sec");
  EXPECT_EQ(SfdDetail::elapsedText(3725000), "2 min 5 sec");
}

TEST(SfdErrorBounds, RefusalsComeBeforeAnyCase) {
  // Each row changes otherwise valid settings or the total in one respect. The common function
  // type lets lambdas of different types stand in one table.
  const orim_test::FixtureExample& n = networks();
  using Edit = std::function<void(SmartFixtureDeembeddingSettings&, PelzoParameterMatrix&)>;
  struct Case {
    const char* expected;
    Edit edit;
    // True means that the refusal must come while the blocks still equal the original half. Rows
    // that replace a block or set a 2x-thru turn this check off.
    bool before_deembedding = true;
  };
  const Case cases[] = {
      {"Error source 0 names fixture 2, but there are 2 fixtures.",
       [](auto& s, auto&) { s.error_bound_.error_source_fixtures_ = {2}; }},
      {"Error source 1 names fixture -1, but there are 2 fixtures.",
       [](auto& s, auto&) {
         // The first entry is valid, so the refusal shows that the later entries are checked too
         // and that the message names the right position.
         s.error_bound_.error_source_fixtures_ = {0, -1};
       }},
      {"Error bounds need at least one fixture.",
       [](auto& s, auto&) {
         s.fixtures_.clear();
         // The ports must also stop naming fixtures. Otherwise this row would combine two errors,
         // an empty fixture list and ports that point into it.
         s.port_infos_ = {{0, -1, false}, {1, -1, false}};
       }},
      {"Fixture 1 has no block.", [](auto& s, auto&) { s.fixtures_[1].block_.reset(); }},
      {"The frequency drift of the error bounds must be 0 MHz or more, not -1 MHz.",
       [](auto& s, auto&) { s.error_bound_.frequency_drift_mhz_ = -1.0; }},
      {"The frequency drift of the error bounds must be 0 MHz or more, not nan MHz.",
       [](auto& s, auto&) { s.error_bound_.frequency_drift_mhz_ = std::nan(""); }},
      {"The frequency drift of the error bounds must be a finite number of MHz, not inf MHz.",
       [](auto& s, auto&) { s.error_bound_.frequency_drift_mhz_ = HUGE_VAL; }},
      {"The tier-1 constant error of the error bounds must be a finite number of dB, not nan.",
       [](auto& s, auto&) { s.error_bound_.tier1_constant_error_db_ = std::nan(""); }},
      {"The tier-1 constant error of the error bounds must be a finite number of dB, not -inf.",
       [](auto& s, auto&) { s.error_bound_.tier1_constant_error_db_ = -HUGE_VAL; }},
      {"The tier-1 frequency-dependent error of the error bounds must be a finite number of "
       "dB/GHz, not inf.",
       [](auto& s, auto&) { s.error_bound_.tier1_frequency_error_db_per_ghz_ = HUGE_VAL; }},
      // Finite, but 10^(1e308 / 20) is not: the varied reflections would be no numbers.
      {"The tier-1 error of the error bounds (1e+308 dB and 0 dB/GHz) reaches 1e+308 dB at 0.1 "
       "GHz; it must stay at or below 60 dB.",
       [](auto& s, auto&) { s.error_bound_.tier1_constant_error_db_ = 1e308; }},
      // The largest error is at the last point: 0.5 dB + 1.5 dB/GHz x 40 GHz.
      {"The tier-1 error of the error bounds (0.5 dB and 1.5 dB/GHz) reaches 60.5 dB at 40 GHz",
       [](auto& s, auto&) {
         s.error_bound_.tier1_constant_error_db_ = 0.5;
         s.error_bound_.tier1_frequency_error_db_per_ghz_ = 1.5;
       }},
      {"The tier-2 reflection error of the error bounds must be a number up to 1000 (a negative "
       "one asks for the computed error), not nan.",
       [](auto& s, auto&) { s.error_bound_.tier2_reflection_error_ = std::nan(""); }},
      {"The tier-2 reflection error of the error bounds must be a number up to 1000 (a negative "
       "one asks for the computed error), not 1e+308.",
       [](auto& s, auto&) { s.error_bound_.tier2_reflection_error_ = 1e308; }},
      {"The block of fixture 1 has 2 frequency points; at least 3 are needed.",
       [&](auto& s, auto&) {
         s.fixtures_[1] = fixtureOf(
             orim_test::makeFixtureExample(orim_test::linearFreqs(1e8, 1e8, 2), 1e-6, 2e-12, true)
                 .half);
       },
       false},
      {"The total structure has 2 frequency points; at least 3 are needed.",
       [&](auto&, auto& total) {
         total =
             orim_test::makeFixtureExample(orim_test::linearFreqs(1e8, 1e8, 2), 1e-6, 2e-12, true)
                 .total;
       }},
      {"Converting reference impedance is not implemented: the networks do not share one "
       "reference impedance (75 ohm: the total structure; 50 ohm: fixture 0, fixture 1).",
       [&](auto&, auto& total) { total = orim_test::renormalized(n.total, 75.0); }},
      {"Error bounds need 2-port fixtures on a 2-port total or 4-port fixtures on a 4-port "
       "total.",
       [&](auto&, auto& total) { total = orim_test::uncoupledPair(n.total, n.total, false); }},
      {"The source 2x-thru of fixture 0 is not on the frequency points of its block.",
       [&](auto& s, auto&) {
         // A 200 MHz step gives 200 points from 0.1 to 39.9 GHz. Each of them exists in the
         // block's grid, but the grids differ, and that alone must be refused.
         s.fixtures_[0].source_2x_block_ = network(orim_test::makeTwoXThru(
             orim_test::makeFixtureExample(orim_test::linearFreqs(1e8, 2e8, 200), 1e-6, 2e-12, true)
                 .half));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // New blocks for each row, so that neither an edit nor a partly finished run carries over to
    // the next one.
    SmartFixtureDeembeddingSettings settings = settingsFor(n.half, false);
    PelzoParameterMatrix total = n.total;
    c.edit(settings, total);
    QList<PortNetworkPtr> results;
    try {
      sfdCalculateFixtureDeembedding(network(total), settings, results);
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& e) {
      // Searches for a part of the message, so a row may leave out the end, as the 60.5 dB row
      // does.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    for (const SmartFixture& fixture : settings.fixtures_) {
      // The row that removes the block of fixture 1 leaves a null pointer here, which must not be
      // followed.
      if (c.before_deembedding && fixture.getBlock()) {
        EXPECT_TRUE(fixture.getBlock()->getMatrix() == n.half);
      }
    }
  }
}

TEST(SfdErrorBounds, AThrowingCaseLeavesThePreparedFixtures) {
  // Ideal thru fixtures whose 2x-thru gives an inner reflection of exactly 1 at one point:
  // the varied fixture does not transmit there and its de-embedding fails.
  const std::vector<double> freqs = band();
  const PelzoParameterMatrix thru =
      orim_test::makeMatrix(2, freqs, [](int r, int c, double) { return r == c ? 0.0 : 1.0; });
  SmartFixtureDeembeddingSettings settings = settingsFor(thru, false);
  PelzoParameterMatrix two_x = thru;
  std::vector<double> re = two_x.getReValues(), im = two_x.getImValues();
  // Elements 0 to 2 of point 50 become 0.5 and element 3 stays 0. The half itself reflects
  // nothing, so the inner reflection seen from port 1 is 0.5 / 0.5 = 1.
  re[4 * 50 + 0] = 0.5;
  re[4 * 50 + 1] = 0.5;
  re[4 * 50 + 2] = 0.5;
  two_x.setReIm(re, im);
  const PortNetworkPtr source = network(two_x);
  settings.fixtures_[0].source_2x_block_ = source;
  QList<PortNetworkPtr> results;
  orim_test::LineSpec spec;
  spec.impedance = 45.0;
  spec.delay_s = 300e-12;
  // The failure must reach the caller as an exception, and the checks after it look at what the
  // fixtures hold once it has passed through.
  EXPECT_ANY_THROW(
      sfdCalculateFixtureDeembedding(network(orim_test::makeLine(spec, freqs)), settings, results));
  // The block holds its prepared (resampled) matrix, the 2x-thru its own.
  const PelzoParameterMatrix& block = settings.fixtures_[0].getBlock()->getMatrix();
  // Asserted before the loop, which indexes the block by the original number of points. The
  // comparison allows 1e-12 because resampling may round.
  ASSERT_EQ(block.getNumFreqs(), thru.getNumFreqs());
  for (size_t i = 0; i < 4 * freqs.size(); ++i)
    EXPECT_NEAR(std::abs(block.getComplex(i) - thru.getComplex(i)), 0.0, 1e-12) << i;
  // The caller's 2x-thru is compared exactly: neither the preparation nor the failed case may
  // write to it.
  EXPECT_TRUE(source->getMatrix() == two_x);
}

}  // namespace
