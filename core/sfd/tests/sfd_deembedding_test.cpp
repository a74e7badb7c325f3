// Smart fixture de-embedding against known networks: a lossy 55 ohm half A,
// a device D (a lossy 45 ohm line with a shunt capacitance), the total
// A D reversed-A and the 2x-thru A reversed-A, from 10 MHz to 40 GHz.
#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_inputs.h"
#include "core/sfd/smart_fixture_correction.h"
#include "libraries/support/errors.h"

#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Complex = std::complex<double>;
using namespace Core;

std::vector<double> band() {
  return orim_test::linearFreqs(1e7, 1e7, 4000);
}

orim_test::LineSpec line(double impedance, double delay) {
  orim_test::LineSpec spec;
  spec.impedance = impedance;
  spec.delay_s = delay;
  spec.loss_sqrt = 1e-6;
  spec.loss_linear = 2e-12;
  return spec;
}

struct Networks {
  PelzoParameterMatrix half = orim_test::makeLine(line(55.0, 150e-12), band());
  PelzoParameterMatrix device =
      orim_test::cascade(orim_test::makeLine(line(45.0, 300e-12), band()),
                         orim_test::makeShuntCapacitor(0.1e-12, 50.0, band()));
  PelzoParameterMatrix total =
      orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
  PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
};

const Networks& networks() {
  static const Networks instance;
  return instance;
}

PortNetworkPtr network(const PelzoParameterMatrix& matrix, int port_order,
                       const QString& name = QString()) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setPortOrder(port_order);
  pn->setName(name);
  return pn;
}

// Largest |a - b| of any element at points up to `limit` (fraction of the top frequency).
double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                         double limit = 1.0) {
  double worst = 0.0;
  const double top = limit * a.getFreqValues(0).back();
  for (pelzo_uint64 p = 0; p < a.getNumFreqs() && a.getFreq(p, 0) <= top; ++p)
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

// The root mean square of |a - b| over the elements and the points up to `limit`.
double rmsDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b, double limit) {
  double sum = 0.0;
  int count = 0;
  const double top = limit * a.getFreqValues(0).back();
  for (pelzo_uint64 p = 0; p < a.getNumFreqs() && a.getFreq(p, 0) <= top; ++p)
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c, ++count)
        sum += std::norm(a.getComplex(r, c, p) - b.getComplex(r, c, p));
  return std::sqrt(sum / count);
}

SmartFixture fixtureOf(const PelzoParameterMatrix& block, int port_order) {
  SmartFixture fixture;
  fixture.setBlock(network(block, port_order));
  return fixture;
}

TEST(SfdDeembed, ExactHalvesGiveTheDeviceBack) {
  const Networks& n = networks();
  using orim_test::uncoupledPair;
  struct Case {
    const char* name;
    PelzoParameterMatrix total;
    QVector<SmartFixture> fixtures;
    QVector<SmartTotalStructurePortInfo> infos;
    bool sequential;
    PelzoParameterMatrix expected;
  };
  const Case cases[] = {
      {"2-port total, 2-port fixtures",
       n.total,
       {fixtureOf(n.half, 1), fixtureOf(n.half, 1)},
       {{0, 0, false}, {1, 1, true}},
       true,
       n.device},
      {"four 2-port fixtures on a sequential 4-port, the right half named twice",
       uncoupledPair(n.total, n.total, false),
       {fixtureOf(n.half, 1), fixtureOf(n.half, 1)},
       {{0, 0, false}, {1, 0, false}, {2, 1, true}, {3, 1, true}},
       true,
       uncoupledPair(n.device, n.device, false)},
      {"four 2-port fixtures on an odd/even 4-port",
       uncoupledPair(n.total, n.total, true),
       {fixtureOf(n.half, 1), fixtureOf(n.half, 1)},
       {{0, 0, false}, {1, 0, false}, {2, 1, true}, {3, 1, true}},
       false,
       uncoupledPair(n.device, n.device, true)},
      {"4-port fixtures on a 4-port, odd/even blocks",
       uncoupledPair(n.total, n.total, false),
       {fixtureOf(uncoupledPair(n.half, n.half, true), 0),
        fixtureOf(uncoupledPair(n.half, n.half, true), 0)},
       {{0, 0, false}, {1, 1, true}},
       true,
       uncoupledPair(n.device, n.device, false)},
      {"no fixture", n.total, {}, {}, true, n.total},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmartFixtureDeembeddingSettings settings;
    settings.sequential_port_order_ = c.sequential;
    settings.fixtures_ = c.fixtures;
    settings.port_infos_ = c.infos;
    PortNetworkPtr result;
    sfdDeembed(c.total, settings, result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getName(), "result_pn");
    EXPECT_LT(largestDifference(result->getMatrix(), c.expected), 1e-9);
  }
}

TEST(SfdCalculate, TwoXThruRemovesTheFixturesInEveryLayout) {
  const Networks& n = networks();
  using orim_test::uncoupledPair;
  struct Case {
    const char* name;
    PelzoParameterMatrix thru;
    int thru_order;
    PelzoParameterMatrix total;
    int total_order;
    PelzoParameterMatrix expected;
  };
  const Case cases[] = {
      {"2/2", n.thru, 1, n.total, 1, n.device},
      {"2-port 2x-thru on an odd/even 4-port", n.thru, 1, uncoupledPair(n.total, n.total, true), 0,
       uncoupledPair(n.device, n.device, true)},
      {"4/4 sequential", uncoupledPair(n.thru, n.thru, false), 1,
       uncoupledPair(n.total, n.total, false), 1, uncoupledPair(n.device, n.device, false)},
  };
  for (const Case& c : cases) {
    for (bool modal : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (modal ? ", modal" : ", single-ended"));
      PortNetworkPtr result(new PortNetwork());
      PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
      const QStringList messages = orim_test::collectMessages([&] {
        sfdCalculate(network(c.thru, c.thru_order), network(c.total, c.total_order), result, left,
                     right, modal, false, 0);
      });
      EXPECT_LT(largestDifference(result->getMatrix(), c.expected, 0.8), 0.03);
      EXPECT_EQ(result->getPortOrder(), c.total_order);
      EXPECT_TRUE(messages.contains(c.total_order == 0 ? "Port order: odd/even."
                                                       : "Port order: sequential."));
      EXPECT_EQ(messages.contains("Modal deembedding."), modal);
      EXPECT_EQ(left->getNumPorts(), c.thru.getNumPorts());
    }
  }
}

TEST(SfdCalculate, TwoXThruRemovesTheFixturesAtEveryReference) {
  // The same half, device and total referred to other impedances: the device
  // comes back as closed-form truth at its own reference, and, with and
  // without the auto-correction, as the same network as at 50 ohm.
  const std::vector<double> freqs = band();
  struct Run {
    PelzoParameterMatrix device, plain, corrected;
  };
  auto deembedded = [&](double reference) {
    orim_test::LineSpec half_spec = line(55.0, 150e-12), device_spec = line(45.0, 300e-12);
    half_spec.reference = device_spec.reference = reference;
    const PelzoParameterMatrix half = orim_test::makeLine(half_spec, freqs);
    Run run;
    run.device = orim_test::cascade(orim_test::makeLine(device_spec, freqs),
                                    orim_test::makeShuntCapacitor(0.1e-12, reference, freqs));
    PelzoParameterMatrix total =
        orim_test::cascade(orim_test::cascade(half, run.device), orim_test::reversed(half));
    PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
    for (PelzoParameterMatrix* m : {&run.device, &total, &thru})
      m->setRefImpedance(ImpedanceValue(reference, Ohm));
    for (bool corrected : {false, true}) {
      PortNetworkPtr result(new PortNetwork());
      PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
      orim_test::collectMessages([&] {
        sfdCalculate(network(thru, 1), network(total, 1), result, left, right, false, corrected, 0);
      });
      EXPECT_EQ(result->getMatrix().getRefImpedanceOhms(), reference);
      EXPECT_EQ(left->getMatrix().getRefImpedanceOhms(), reference);
      (corrected ? run.corrected : run.plain) = result->getMatrix();
    }
    return run;
  };
  const Run at50 = deembedded(50.0);
  EXPECT_LT(largestDifference(at50.plain, at50.device, 0.8), 0.03);
  for (const double reference : {25.0, 75.0, 100.0}) {
    SCOPED_TRACE(reference);
    Run run = deembedded(reference);
    EXPECT_LT(largestDifference(run.plain, run.device, 0.8), 0.03);
    for (PelzoParameterMatrix* m : {&run.plain, &run.corrected}) renormalizeReference(*m, 50.0);
    EXPECT_LT(largestDifference(run.plain, at50.plain), 1e-8);
    EXPECT_LT(largestDifference(run.corrected, at50.corrected), 1e-8);
  }
}

TEST(SfdCalculate, EveryStoredFormOfTheNetworksGivesTheDeviceOfTheSRun) {
  // The total, the 2x-thru or both stored as Z, Y, T or ABCD are read as their S
  // form: the device comes back as S at the same reference and equals the S
  // run's to rounding, with and without the auto-correction. The networks of
  // the other tests on a quarter of their points, for time.
  const std::vector<double> freqs = orim_test::linearFreqs(4e7, 4e7, 1000);
  const PelzoParameterMatrix half = orim_test::makeLine(line(55.0, 150e-12), freqs);
  const struct {
    PelzoParameterMatrix thru, total;
  } n = {orim_test::makeTwoXThru(half),
         orim_test::cascade(
             orim_test::cascade(
                 half, orim_test::cascade(orim_test::makeLine(line(45.0, 300e-12), freqs),
                                          orim_test::makeShuntCapacitor(0.1e-12, 50.0, freqs))),
             orim_test::reversed(half))};
  using orim_test::StoredForm;
  auto device = [](const PelzoParameterMatrix& thru, const PelzoParameterMatrix& total,
                   bool corrected) {
    PortNetworkPtr result(new PortNetwork());
    PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
    orim_test::collectMessages([&] {
      sfdCalculate(network(thru, 1), network(total, 1), result, left, right, false, corrected, 0);
    });
    return result->getMatrix();
  };
  for (const bool corrected : {false, true}) {
    const PelzoParameterMatrix expected = device(n.thru, n.total, corrected);
    for (const StoredForm form : {StoredForm::Z, StoredForm::Y, StoredForm::T, StoredForm::ABCD}) {
      const PelzoParameterMatrix thru = orim_test::storedAs(n.thru, form);
      const PelzoParameterMatrix total = orim_test::storedAs(n.total, form);
      const struct {
        const char* stored;
        const PelzoParameterMatrix& thru;
        const PelzoParameterMatrix& total;
      } cases[] = {{"total", n.thru, total}, {"2x-thru", thru, n.total}, {"both", thru, total}};
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " as " + orim_test::storedFormName(form) +
                     (corrected ? ", corrected" : ""));
        const PelzoParameterMatrix got = device(c.thru, c.total, corrected);
        EXPECT_EQ(got.getParameterType(), ParameterS);
        EXPECT_EQ(got.getRefImpedanceOhms(), 50.0);
        EXPECT_LT(largestDifference(got, expected), 1e-6);
      }
    }
  }
}

TEST(SfdCalculate, OneXStandardsOfShortHalvesRemoveTheFixtures) {
  // 55 ohm halves measured up to 10 GHz: near 2.5 / f_top a lone open or short once gave an
  // active half and a device 12 dB off in |S21|. A 1x standard refers the half's inner port to
  // the line's own impedance (an open and a short reflect alike in any reference); renormalised
  // from the estimated impedance, the halves give the device back in 50 ohm, as a 2x-thru does.
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  const PelzoParameterMatrix device =
      orim_test::cascade(orim_test::makeLine(line(45.0, 300e-12), freqs),
                         orim_test::makeShuntCapacitor(0.1e-12, 50.0, freqs));
  const PelzoParameterMatrix& expected = device;
  for (double delay : {130e-12, 150e-12, 300e-12, 40e-12}) {
    // Mostly dielectric loss: a strong skin loss spreads the echo's tail beyond the sign
    // windows, which moves the lowest points of a lone standard's half.
    orim_test::LineSpec spec = line(55.0, delay);
    spec.loss_sqrt = 2e-7;
    spec.loss_linear = 0.0;
    const PelzoParameterMatrix half = orim_test::makeLine(spec, freqs);
    const PelzoParameterMatrix total =
        orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
    for (int type : {1, 2, 3}) {
      SCOPED_TRACE(QString("%1 ps, type %2").arg(delay * 1e12).arg(type).toStdString());
      PortNetworkPtr result(new PortNetwork());
      PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
      QString refusal;
      const QStringList messages = orim_test::collectMessages([&] {
        try {
          sfdCalculate(network(orim_test::makeOneXStandard(half, type), 1), network(total, 1),
                       result, left, right, false, false, type);
        } catch (const std::exception& error) {
          refusal = QString::fromUtf8(error.what());
        }
      });
      if (delay < 100e-12) {
        EXPECT_TRUE(
            refusal.startsWith("The fixture half of the 1x standard is too short for its "
                               "frequency range: the termination's echo must come at "
                               "least 250 ps after the incident pulse"))
            << refusal.toStdString();
        EXPECT_FALSE(result->getMatrix().isValid());
        continue;
      }
      ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
      EXPECT_LT(largestDifference(result->getMatrix(), expected, 0.8), 0.02);
      double worst_db = 0.0;
      for (pelzo_uint64 p = 0; p < freqs.size() && freqs[p] <= 8e9; ++p)
        worst_db = std::max(
            worst_db, std::abs(20.0 * std::log10(std::abs(result->getMatrix().getComplex(1, 0, p)) /
                                                 std::abs(expected.getComplex(1, 0, p)))));
      EXPECT_LT(worst_db, 0.15);
      for (const QString& text : messages)
        EXPECT_FALSE(text.contains("not passive") || text.contains("uncertain"))
            << text.toStdString();
    }
  }
}

TEST(SfdCalculate, OneXStandardsOfSkinLossyHalvesGiveAPassiveDevice) {
  // Matched 50 ohm halves of causal skin loss, k sqrt(f) (1 + j) nepers (0.35 dB per 400 ps at
  // 10 MHz, 11 dB at 10 GHz), around a 42 ohm skin-lossy line of 180 ps. A lossy echo trails
  // off beyond the window in which its sign is turned, and a lone open or short gave a device
  // of 2.4 to 4.6 dB gain at the lowest points (largest singular value 1.6 to 2.5), without a
  // word. Where the halves still leave the device active (the 400 ps halves near the top of
  // the band), or where the lone standard's two readings of a half's transmission part by more
  // than 1 dB (the 250 ps halves, whose device is 1.7 dB off at 7.5 GHz), that is said.
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  auto skinLine = [&](double impedance, double delay, double scale) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.delay_s = delay;
    spec.skin_sqrt = scale * 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
    return orim_test::makeLine(spec, freqs);
  };
  struct Case {
    double delay_s;
    double loss_scale;
    int type;        // 1 open, 2 short, 3 open and short
    bool active;     // the device comes out active: said
    bool uncertain;  // the lone standard's readings of the half differ by more than 1 dB: said
  };
  const Case cases[] = {{150e-12, 1.0, 1, false, false}, {150e-12, 1.0, 2, false, false},
                        {150e-12, 1.0, 3, false, false}, {250e-12, 1.0, 1, false, true},
                        {400e-12, 1.0, 1, true, true},   {400e-12, 1.0, 2, true, true},
                        {400e-12, 1.0, 3, false, false}, {400e-12, 0.3, 1, false, false},
                        {400e-12, 0.3, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 ps, loss x %2, type %3")
                     .arg(c.delay_s * 1e12)
                     .arg(c.loss_scale)
                     .arg(c.type)
                     .toStdString());
    const PelzoParameterMatrix half = skinLine(50.0, c.delay_s, c.loss_scale);
    const PelzoParameterMatrix device = skinLine(42.0, 180e-12, c.loss_scale);
    const PelzoParameterMatrix total =
        orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
    const PelzoParameterMatrix standard = orim_test::makeOneXStandard(half, c.type);
    PortNetworkPtr result(new PortNetwork());
    PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
    const QStringList messages = orim_test::collectMessages([&] {
      sfdCalculate(network(standard, 1), network(total, 1), result, left, right, false, false,
                   c.type);
    });
    const PelzoParameterMatrix& x = result->getMatrix();
    ASSERT_EQ(x.getNumFreqs(), freqs.size());
    double low_db = 0.0, worst_db = 0.0, largest = 0.0;
    for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
      const double db = std::abs(20.0 * std::log10(std::abs(x.getComplex(1, 0, p)) /
                                                   std::abs(device.getComplex(1, 0, p))));
      if (freqs[p] <= 1e8)
        low_db = std::max(low_db, db);
      if (freqs[p] <= 8e9)
        worst_db = std::max(worst_db, db);
      const Complex a = x.getComplex(0, 0, p), b = x.getComplex(0, 1, p);
      const Complex d = x.getComplex(1, 0, p), e = x.getComplex(1, 1, p);
      const double trace = std::norm(a) + std::norm(b) + std::norm(d) + std::norm(e);
      const double det = std::norm(a * e - b * d);
      largest = std::max(
          largest, std::sqrt(trace / 2.0 + std::sqrt(std::max(trace * trace / 4.0 - det, 0.0))));
    }
    EXPECT_LT(low_db, 0.05);
    bool active = false, uncertain = false;
    for (const QString& text : messages) {
      active |= text.startsWith("The de-embedded DUT is not passive: largest singular value ");
      uncertain |= text.startsWith(
          "The fixture half from the lone 1x standard is uncertain: its transmission read from "
          "the turned echoes and from the step into the line differ by ");
    }
    EXPECT_EQ(active, c.active) << messages.join("\n").toStdString();
    EXPECT_EQ(uncertain, c.uncertain) << messages.join("\n").toStdString();
    if (!c.active && !c.uncertain) {
      EXPECT_LT(worst_db, 1.0);
      EXPECT_LT(largest, 1.0);
    }
  }
}

TEST(SfdCalculate, ALoneStandardOfALineWhoseImpedanceRisesTowardDcIsNotCalledUncertain) {
  // The second reading of a lone half's transmission takes the line's impedance as constant;
  // a skin-lossy line's rises toward DC (here by a factor 1.5 at 10 MHz), as an RLGC line's.
  // Mildly lossy 50 ohm halves of that kind (0.1 dB per 400 ps at 10 MHz, 3.3 dB at 10 GHz)
  // leave the device within 0.7 dB below 0.8 of the band, and the half is not called
  // uncertain.
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  auto rlgcLike = [&](double impedance, double delay) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.delay_s = delay;
    spec.skin_sqrt = 0.3 * 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
    spec.skin_impedance = true;
    return orim_test::makeLine(spec, freqs);
  };
  const PelzoParameterMatrix device = rlgcLike(42.0, 180e-12);
  for (double delay : {150e-12, 400e-12}) {
    const PelzoParameterMatrix half = rlgcLike(50.0, delay);
    const PelzoParameterMatrix total =
        orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
    for (int type : {1, 2}) {
      SCOPED_TRACE(QString("%1 ps, type %2").arg(delay * 1e12).arg(type).toStdString());
      PortNetworkPtr result(new PortNetwork());
      PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
      const QStringList messages = orim_test::collectMessages([&] {
        sfdCalculate(network(orim_test::makeOneXStandard(half, type), 1), network(total, 1), result,
                     left, right, false, false, type);
      });
      double worst_db = 0.0;
      for (pelzo_uint64 p = 0; p < freqs.size() && freqs[p] <= 8e9; ++p)
        worst_db = std::max(
            worst_db, std::abs(20.0 * std::log10(std::abs(result->getMatrix().getComplex(1, 0, p)) /
                                                 std::abs(device.getComplex(1, 0, p)))));
      EXPECT_LT(worst_db, 0.8);
      for (const QString& text : messages)
        EXPECT_FALSE(text.contains("uncertain")) << text.toStdString();
    }
  }
}

TEST(SfdAutoCorrection, PortPairsOfTheSingleEndedDriver) {
  struct Case {
    int ports;
    bool sequential;
    std::vector<std::pair<int, int>> pairs;  // per port entry 0, 1, ...
  };
  const Case cases[] = {
      {4, false, {{0, 1}, {2, 3}, {1, 0}, {3, 2}}},
      {4, true, {{0, 2}, {1, 3}, {2, 0}, {3, 1}}},
      {2, false, {{0, 1}, {1, 0}}},
      {2, true, {{0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    for (int entry = 0; entry < c.ports; ++entry) {
      int port = entry;
      const int partner = sfdAutoCorrectionPartner(port, c.ports, c.sequential);
      EXPECT_EQ(std::make_pair(port, partner), c.pairs[entry])
          << c.ports << " ports, sequential " << c.sequential << ", entry " << entry;
    }
  }
}

TEST(SfdAutoCorrection, CorrectsTowardsTheFixtureInsideTheTotal) {
  const Networks& n = networks();
  // The exact case barely moves.
  auto deembedCorrected = [&](const PelzoParameterMatrix& total, bool correct,
                              SmartFixtureDeembeddingSettings* kept = nullptr) {
    SmartFixtureDeembeddingSettings settings;
    settings.sequential_port_order_ = true;
    settings.fixtures_ = {fixtureOf(n.half, 1), fixtureOf(n.half, 1)};
    settings.port_infos_ = {{0, 0, false}, {1, 1, true}};
    if (correct) {
      FixtureAutoCorrectionSE(total, settings);
    }
    if (kept)
      *kept = settings;
    PortNetworkPtr result;
    sfdDeembed(total, settings, result);
    return result->getMatrix();
  };
  SmartFixtureDeembeddingSettings corrected_settings;
  const PelzoParameterMatrix exact = deembedCorrected(n.total, true, &corrected_settings);
  // The time-domain correction leaves a ripple of up to about 0.03 on the exact case.
  EXPECT_LT(largestDifference(exact, n.device, 0.8), 0.03);
  ASSERT_TRUE(corrected_settings.fixtures_[0].source_2x_block_);
  EXPECT_EQ(corrected_settings.fixtures_[0].source_2x_block_->getName(), "block_2x_0");

  // The fixture inside the total is a 57.75 ohm line: closer on the whole band (root mean
  // square), though not at every point.
  const PelzoParameterMatrix other_half = orim_test::makeLine(line(57.75, 150e-12), band());
  const PelzoParameterMatrix other_total =
      orim_test::cascade(orim_test::cascade(other_half, n.device), orim_test::reversed(other_half));
  const PelzoParameterMatrix unc = deembedCorrected(other_total, false);
  const PelzoParameterMatrix cor = deembedCorrected(other_total, true);
  const double uncorrected = rmsDifference(unc, n.device, 0.8);
  const double corrected = rmsDifference(cor, n.device, 0.8);
  EXPECT_LT(corrected, uncorrected);
}

// A workspace kept over corrections of different grids gives what a fresh one gives.
TEST(SfdAutoCorrection, AKeptWorkspaceChangesNoResult) {
  const Networks& n = networks();
  const std::vector<double> coarse = orim_test::linearFreqs(2e7, 2e7, 1000);
  const PelzoParameterMatrix total = n.total;
  const PelzoParameterMatrix thru = n.thru;
  PelzoParameterMatrix coarse_total = n.total;
  coarse_total.interpolate(coarse);
  PelzoParameterMatrix coarse_thru = n.thru;
  coarse_thru.interpolate(coarse);
  using Pair = std::pair<const PelzoParameterMatrix*, const PelzoParameterMatrix*>;
  const ImpedanceValue reference(50.0, Ohm);
  FixtureCorrectionWorkspace workspace;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [t, x] : {Pair(&total, &thru), Pair(&coarse_total, &coarse_thru)}) {
      PelzoParameterMatrix fresh, fresh_copy, kept, kept_copy;
      smartFixtureCorrectrion(*t, *x, fresh, fresh_copy, reference);
      smartFixtureCorrectrion(*t, *x, kept, kept_copy, reference, workspace);
      EXPECT_EQ(kept.getFreqValues(0), t->getFreqValues(0));
      EXPECT_EQ(kept.getReValues(), fresh.getReValues());
      EXPECT_EQ(kept.getImValues(), fresh.getImValues());
    }
  }
}

// The wizard draws a fixture's mixed-mode view from its block as stored. A balanced pair stored
// as T has none: the fixture is not drawn and the refusal is told, the redraw goes on.
TEST(SfdFixturePlots, AFixtureWithoutAMixedModeFormIsNotDrawnInWords) {
  const Networks& n = networks();
  PelzoParameterMatrix pair_t = orim_test::uncoupledPair(n.half, n.half, false);
  pair_t.convertParameterType(ParameterT);
  SmartFixture fixture = fixtureOf(pair_t, 1);
  PortNetworkPtr drawn;
  const QStringList messages = orim_test::collectMessages([&] {
    EXPECT_EQ(fixture.getPlotBlock(false, true), fixture.getBlock());
    drawn = fixture.getPlotBlock(false, false);
  });
  EXPECT_TRUE(drawn.isNull());
  ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
  EXPECT_TRUE(messages[0].contains("has no T-parameters in mixed mode"))
      << messages[0].toStdString();
  // As S the same pair has its mixed-mode view.
  EXPECT_EQ(fixtureOf(orim_test::uncoupledPair(n.half, n.half, false), 1)
                .getPlotBlock(false, false)
                ->getMatrix()
                .getPortDefinitionType(),
            PortDefinitionHybrid);
}

TEST(SfdRefusals, MessagesInCheckOrderAndBlocksLeftAsTheyWere) {
  const Networks& n = networks();
  PelzoParameterMatrix mixed = orim_test::uncoupledPair(n.total, n.total, false);
  mixed.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
  const PortNetworkPtr good = network(n.thru, 1);
  const PortNetworkPtr one_point = network(orim_test::numberedMatrix(2, 1), 1);
  struct Calculate {
    const char* name;
    PortNetworkPtr fixture;
    PortNetworkPtr total;
    QString message;
  };
  const Calculate calculates[] = {
      {"missing fixture, invalid total", PortNetworkPtr(), one_point,
       "Invalid fixture matrix supplied to SFD."},
      {"one-point fixture", one_point, good, "Invalid fixture matrix supplied to SFD."},
      {"mixed-mode fixture", network(mixed, 1), good,
       "SFD: Fixture matrix has to be single-ended."},
      {"one-point total", good, one_point, "Invalid total matrix supplied to SFD."},
      {"mixed-mode total", good, network(mixed, 1), "SFD: Total matrix has to be single-ended."},
      {"4-port 2x-thru on a 2-port total",
       network(orim_test::uncoupledPair(n.thru, n.thru, false), 1), good,
       "De-embedding needs 2-port fixtures on a 2-port total structure, or 2- or 4-port "
       "fixtures on a 4-port total structure."},
      // The halves keep the 2x-thru's reference: removed from a total of another
      // one they would give a device that is neither's.
      {"2x-thru at 50 ohm, total at 75 ohm", network(n.thru, 1, "thru.s2p"),
       network(orim_test::renormalized(n.total, 75.0), 1, "total.s2p"),
       "Converting reference impedance is not implemented: the networks do not share one "
       "reference impedance (50 ohm: \"thru.s2p\"; 75 ohm: \"total.s2p\")."},
      {"unnamed 2x-thru at 75 ohm, total at 50 ohm",
       network(orim_test::renormalized(n.thru, 75.0), 1), network(n.total, 1),
       "Converting reference impedance is not implemented: the networks do not share one "
       "reference impedance (75 ohm: the fixture standard; 50 ohm: the total structure)."},
  };
  for (const Calculate& c : calculates) {
    SCOPED_TRACE(c.name);
    PortNetworkPtr left(new PortNetwork());
    try {
      sfdCalculate(c.fixture, c.total, PortNetworkPtr(new PortNetwork()), left,
                   PortNetworkPtr(new PortNetwork()), false, false, 0);
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
    }
    EXPECT_EQ(left->getNumPorts(), 0);
  }

  // Halves extracted from two 2x-thru files of one name (two folders) at other references: the
  // second is checked too, not taken for the first's other half.
  {
    const PelzoParameterMatrix half_75 = orim_test::renormalized(n.half, 75.0);
    SmartFixtureDeembeddingSettings settings;
    SmartFixture left_half, right_half;
    left_half.block_ = network(n.half, 1, "*extracted left fixture 1");
    left_half.source_2x_block_ = network(n.thru, 1, "2x.s2p");
    left_half.extracted_ = true;
    right_half.block_ = network(half_75, 1, "*extracted right fixture 1");
    right_half.source_2x_block_ = network(orim_test::renormalized(n.thru, 75.0), 1, "2x.s2p");
    right_half.extracted_ = true;
    settings.fixtures_ = {left_half, right_half};
    try {
      sfdRequireCommonReference(settings, *network(n.total, 1, "total.s2p"));
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()).toStdString(),
                "Converting reference impedance is not implemented: the networks do not share "
                "one reference impedance (50 ohm: \"total.s2p\", the fixture extracted from "
                "\"2x.s2p\"; 75 ohm: the fixture extracted from \"2x.s2p\").");
    }
  }

  // Paired short and open fixtures.
  const SmartFixture two = fixtureOf(n.half, 1);
  const SmartFixture four = fixtureOf(orim_test::uncoupledPair(n.half, n.half, false), 1);
  const SmartFixture three = fixtureOf(orim_test::numberedMatrix(3, 5), 1);
  for (const auto& [short_fixture, open_fixture, message] :
       {std::make_tuple(two, four, QString("Paired fixtures must have the same number of ports")),
        std::make_tuple(three, three, QString("Paired fixtures must 2 or 4 ports"))}) {
    try {
      sfdMakeShortOpenFixture(short_fixture, open_fixture);
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), message);
    }
  }

  // The correction needs 10 points of the total.
  for (int points : {9, 10}) {
    const PelzoParameterMatrix few =
        orim_test::makeLine(line(50.0, 150e-12), orim_test::linearFreqs(1e9, 1e9, points));
    PelzoParameterMatrix r, r2;
    const QString too_few =
        "There are only 9 frequency points in the file, please check the input S-parameters.";
    QString message;
    try {
      smartFixtureCorrectrion(few, orim_test::makeTwoXThru(few), r, r2, ImpedanceValue(50.0, Ohm));
    } catch (const std::exception& error) {
      message = QString::fromUtf8(error.what());
    }
    // Ten points pass the count (so coarse a 2x-thru may still give no estimate).
    EXPECT_EQ(message == too_few, points == 9);
  }

  // A fixture that is not a 2x-thru: a warning and nothing corrected.
  {
    SmartFixtureDeembeddingSettings settings;
    settings.fixtures_ = {fixtureOf(n.half, 1)};
    settings.fixtures_[0].fixture_type_ = SmartFixture1xShort;
    settings.port_infos_ = {{0, 0, false}};
    const QStringList messages =
        orim_test::collectMessages([&] { FixtureAutoCorrectionSE(n.total, settings); });
    EXPECT_TRUE(
        messages.contains("Auto-correction option only supports fixtures extracted from 2x Thru."));
    EXPECT_FALSE(settings.fixtures_[0].source_2x_block_);
  }

  // Settings that do not fit the total: refused before any block changes.
  struct Fit {
    const char* name;
    QVector<SmartTotalStructurePortInfo> infos;
    bool no_block;
    QString message;
  };
  const Fit fits[] = {
      {"unknown fixture",
       {{0, 0, false}, {1, 5, true}},
       false,
       "Port entry 1 names fixture 5, but there are 2 fixtures."},
      {"port outside",
       {{0, 0, false}, {2, 1, true}},
       false,
       "Port entry 1 names port 2, but the total structure has 2 ports."},
      {"fixture without block", {{0, 0, false}, {1, 1, true}}, true, "Fixture 1 has no block."},
  };
  for (const Fit& c : fits) {
    SCOPED_TRACE(c.name);
    SmartFixtureDeembeddingSettings settings;
    settings.fixtures_ = {fixtureOf(n.half, 1), fixtureOf(n.half, 1)};
    if (c.no_block)
      settings.fixtures_[1].block_.reset();
    settings.port_infos_ = c.infos;
    const PelzoParameterMatrix before = settings.fixtures_[0].getBlock()->getMatrix();
    PortNetworkPtr result;
    for (int pass = 0; pass < 2; ++pass) {
      try {
        if (pass == 0)
          sfdDeembed(n.total, settings, result);
        else
          FixtureAutoCorrectionSE(n.total, settings);
        ADD_FAILURE() << "not refused";
      } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
      }
      EXPECT_TRUE(settings.fixtures_[0].getBlock()->getMatrix() == before);
    }
  }
}

// Matched, uncoupled ideal lines in pairs (lines 1 and 2, 3 and 4, ...), each line of its own
// delay: the skew within a pair is the only mode conversion. Without it a pair's two lines
// carry the same transmission, the mean of theirs, and nothing crosses between them.
TEST(SfdModes, RemovingTheModeConversionOfSkewedPairsInEachPortOrder) {
  struct Case {
    const char* name;
    int lines;
    int port_order;
    bool odd_even;
    bool refused;
  };
  const Case cases[] = {
      {"one pair, odd/even", 2, PortNetwork::PortOrderOddEven, true, false},
      {"one pair, sequential", 2, PortNetwork::PortOrderSequential, false, false},
      {"two pairs, sequential", 4, PortNetwork::PortOrderSequential, false, false},
      {"three pairs, sequential", 6, PortNetwork::PortOrderSequential, false, false},
      {"two pairs, odd/even", 4, PortNetwork::PortOrderOddEven, true, true},
      {"three pairs, odd/even", 6, PortNetwork::PortOrderOddEven, true, true},
      {"one line, odd/even", 1, PortNetwork::PortOrderOddEven, true, true},
  };
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 40);
  auto transmission = [](int line, double f) {
    return std::polar(1.0, -2.0 * M_PI * f * (100e-12 + 13e-12 * line));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 2 * c.lines;
    // The two ends of every line in the given port order.
    std::vector<int> line_of(static_cast<size_t>(n));
    for (int port = 0; port < n; ++port)
      line_of[port] = c.port_order == PortNetwork::PortOrderOddEven ? port / 2 : port % c.lines;
    auto joined = [&](int a, int b) { return a != b && line_of[a] == line_of[b]; };
    const PelzoParameterMatrix lines =
        orim_test::makeMatrix(n, freqs, [&](int r, int col, double f) {
          return joined(r, col) ? transmission(line_of[r], f) : Complex(0.0);
        });
    // As the one-call de-embedding prepares its modal total.
    PortNetworkPtr mixed = network(lines, c.port_order, QStringLiteral("lines"));
    mixed->convertMatrixToDifferentialWithDefaultMapping(true);
    if (c.refused) {
      try {
        sfdRemoveDCModes(mixed, c.odd_even);
        ADD_FAILURE() << "not refused";
      } catch (const ERuntimeError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QString("Removing the mode conversion in odd/even port order needs a 4-port "
                          "network (one differential pair); \"lines\" has %1 ports.")
                      .arg(n));
      }
      continue;
    }
    const PortNetworkPtr cleaned = sfdRemoveDCModes(mixed, c.odd_even);
    EXPECT_EQ(cleaned->getName(), "lines");
    EXPECT_EQ(cleaned->getPortOrder(), c.port_order);
    ASSERT_EQ(cleaned->getNumPorts(), n);
    EXPECT_EQ(cleaned->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
    double worst = 0.0;
    for (pelzo_uint64 p = 0; p < freqs.size(); ++p)
      for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) {
          const int pair = line_of[r] / 2;
          const Complex mean =
              (transmission(2 * pair, freqs[p]) + transmission(2 * pair + 1, freqs[p])) / 2.0;
          const Complex expected = joined(r, col) ? mean : Complex(0.0);
          worst = std::max(worst, std::abs(cleaned->getMatrix().getComplex(r, col, p) - expected));
        }
    EXPECT_LT(worst, 1e-14);
  }
}

TEST(SfdModes, RemovingTheModeConversionAndMergingAShortAndAnOpen) {
  // Odd/even 4-port: no {1,2}-{3,4} coupling, ports 2 and 3 exchanged, code 0, name kept.
  const PortNetworkPtr block =
      network(orim_test::randomNetwork(4, 5, 7, 0.9), 1, QStringLiteral("coupled"));
  const PortNetworkPtr cleaned = sfdRemoveDCModes(block, true);
  EXPECT_EQ(cleaned->getName(), "coupled");
  EXPECT_EQ(cleaned->getPortOrder(), 0);
  const int moved[4] = {0, 2, 1, 3};  // old port k is at moved[k]
  for (pelzo_uint64 p = 0; p < 5; ++p)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        const Complex expected = (r < 2) == (c < 2) ? block->getMatrix().getComplex(r, c, p) : 0.0;
        EXPECT_NEAR(std::abs(cleaned->getMatrix().getComplex(moved[r], moved[c], p) - expected),
                    0.0, 1e-15);
      }

  // A coupled pair in mixed mode: no mode conversion after the round trip.
  PortNetworkPtr differential = block->clone();
  differential->convertMatrixToDifferentialWithDefaultMapping(true);
  PortNetworkPtr back = sfdRemoveDCModes(differential, false);
  back->convertMatrixToDifferentialWithDefaultMapping(true);
  for (pelzo_uint64 p = 0; p < 5; ++p)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if ((r < 2) != (c < 2)) {
          EXPECT_NEAR(std::abs(back->getMatrix().getComplex(r, c, p)), 0.0, 1e-14);
        }

  // Short and open on the same points: zero transmission, the open's S11 at (0,0), the short's
  // at (1,1).
  const Networks& n = networks();
  SmartFixture open = fixtureOf(orim_test::makeShuntCapacitor(1e-12, 50.0, band()), 1);
  SmartFixture shorted = fixtureOf(n.half, 1);
  const SmartFixture merged = sfdMakeShortOpenFixture(shorted, open);
  EXPECT_EQ(merged.fixture_type_, SmartFixture1xShortOpen);
  const PelzoParameterMatrix& m = merged.getBlock()->getMatrix();
  for (pelzo_uint64 p = 0; p < m.getNumFreqs(); p += 97) {
    EXPECT_EQ(m.getComplex(0, 1, p), Complex(0.0));
    EXPECT_EQ(m.getComplex(1, 0, p), Complex(0.0));
    EXPECT_EQ(m.getComplex(0, 0, p), open.getBlock()->getMatrix().getComplex(0, 0, p));
    EXPECT_EQ(m.getComplex(1, 1, p), shorted.getBlock()->getMatrix().getComplex(0, 0, p));
  }
}

}  // namespace
