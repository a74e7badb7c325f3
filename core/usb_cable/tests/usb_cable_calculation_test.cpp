/*
 * Runs the USB 3.1 Type C calculation on synthetic cables and checks its stored figures, report
 * rows, log messages and errors. The cables come from helpers with a known loss law, so ownIrl and
 * ownImr can work out the two integrated figures a second time from that law, while rows() turns a
 * report into a map that two runs can be compared by. A completed run leaves the networks of a
 * plain S-parameter cable in mixed mode, so the tests build new networks for a further run instead
 * of passing the same ones again.
 */
#include "core/port_network/scattering_reference.h"
#include "core/usb_cable/tests/usb_cable_test_fit.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/math/pelzo_error_mode.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/usb_cable/usb_cable_cables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using Core::PortNetwork;
using Core::PortNetworkPtr;
using Core::UsbCableResult;
using Core::UsbCableSettings;

namespace {

UsbCableSettings settingsOf(int compliance_type) {
  UsbCableSettings settings;
  settings.setComplianceType(compliance_type);
  return settings;
}

// The result starts empty on each call, so a figure the calculation does not set reads as its
// default value. The scope object lives until the return and so covers the whole calculation.
UsbCableResult calculate(const QVector<PortNetworkPtr>& networks, int compliance_type) {
  PelzoErrorModeScope throwing(true);
  UsbCableResult result;
  Core::usbCableCalculate31TypeC(networks, settingsOf(compliance_type), result);
  return result;
}

// One report row without its label. The cells are compared as text, so two equal outcomes agree in
// their printed digits, not necessarily in the unrounded figures behind them.
struct Outcome {
  QString value, criterion, verdict;
  bool operator==(const Outcome& other) const {
    return value == other.value && criterion == other.criterion && verdict == other.verdict;
  }
};

// Maps each label to the other three cells and leaves out row 0 of the table. The map sorts by
// label, so a test that needs the order of the table has to read the table itself.
QMap<QString, Outcome> rows(const UsbCableResult& result, int compliance_type) {
  QMap<QString, Outcome> out;
  const Core::UsbCableReportTable table = result.getReportTable(settingsOf(compliance_type));
  for (int r = 1; r < table.size(); ++r)
    out.insert(table[r][0], {table[r][1], table[r][2], table[r][3]});
  return out;
}

// Two decimals, with halves going away from zero: -33.9794 becomes -33.98.
double rounded(double v) {
  return std::round(100 * v) / 100;
}

// The IRL sums written out for a through of |law| and reflections rho at both ports.
double ownIrl(const orim_test::UsbCableLossLaw& law, double rho, const std::vector<double>& f) {
  // The weight is the product of two sin(a)/a terms, for 40 ps and 100 ps. At 5 GHz they are about
  // 0.935 and 0.637, together 0.596, and at 10 GHz the second one falls to zero. The frequency
  // must lie above 0, since a = 0 would give 0/0. The times pass through float and so carry its
  // rounding.
  const auto v = [](double ghz) {
    const auto p = [&](float t) {
      const double a = M_PI * ghz * 1e9 * double(t);
      return std::sin(a) / a;
    };
    return std::abs(p(40e-12f) * p(100e-12f));
  };
  double num = 0, den = 0;
  // Comparing k + 1 with the size keeps an empty grid out of the loop, where size() - 1 would wrap
  // round to a huge unsigned number.
  for (size_t k = 0; k + 1 < f.size(); ++k) {
    const double t0 = std::norm(law(f[k])), t1 = std::norm(law(f[k + 1]));
    const double df = f[k + 1] - f[k];
    // The numerator takes the weight at the left end of the interval and the mean of the squared
    // transmission over both ends, while the denominator is a plain trapezoid, so the two sums
    // must not be merged into one rule. With rho = 10^-1.5 the factor 0.5 * 4 * rho * rho is
    // 0.002, which would put a lossless through near -27 dB.
    num += v(f[k]) * v(f[k]) * (0.5 * 4 * rho * rho) * (0.5 * (t0 + t1)) * df;
    den += 0.5 * (v(f[k]) * v(f[k]) + v(f[k + 1]) * v(f[k + 1])) * df;
  }
  return 20 * std::log10(std::sqrt(num / den));
}

// The IMR sums over the deviation from the fit of the law, the fit solved here.
double ownImr(const orim_test::UsbCableLossLaw& law, const std::vector<double>& f) {
  const size_t n = f.size();
  const std::vector<double> w = orim_test::usbCableFitWeights(n);
  std::vector<double> m(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    m[i] = std::abs(law(f[i]));
    // The fit works on the natural logarithm of the magnitude times the weight, so the magnitude
    // must be above zero at every point.
    y[i] = w[i] * std::log(m[i]);
  }
  long double c[4];
  orim_test::usbCableNormalEquationsFit(f, y, c);
  std::vector<double> ild(n), h(n);
  for (size_t i = 0; i < n; ++i) {
    // The polynomial in 1, sqrt(f), f and f^1.5 stands for the weighted logarithm, so it is
    // divided by the weight of the point before the exponential turns it back into a magnitude.
    const long double g = (c[0] + c[1] * std::sqrt((long double)f[i]) + c[2] * f[i] +
                           c[3] * std::pow((long double)f[i], 1.5L)) /
                          w[i];
    // The deviation is a difference of linear magnitudes, not of dB values. It is small against
    // both terms, so the fit stays in long double until the exponential is taken.
    ild[i] = m[i] - double(std::exp(g));
    const auto p = [&](double t) {
      const double a = M_PI * f[i] * 1e9 * t;
      return std::sin(a) / a;
    };
    h[i] = std::abs(p(4.0000000000000004e-11) * p(1e-10));
  }
  double num = 0, den = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    const double df = f[k + 1] - f[k];
    // Here both sums are trapezoids over the same intervals, unlike in ownIrl, where the numerator
    // takes the weight from the left end only.
    num +=
        0.5 * (h[k] * h[k] * ild[k] * ild[k] + h[k + 1] * h[k + 1] * ild[k + 1] * ild[k + 1]) * df;
    den += 0.5 * (h[k] * h[k] + h[k + 1] * h[k + 1]) * df;
  }
  return 20 * std::log10(std::sqrt(num / den));
}

// Turns the Hz grid into the GHz values that the loss laws and the sums above expect. The limit is
// strict: a point at exactly 12.5 GHz does not count for a limit of 12.5.
std::vector<double> below(const std::vector<double>& hz, double ghz) {
  std::vector<double> f;
  for (double x : hz)
    if (x * 1e-9 < ghz)
      f.push_back(x * 1e-9);
  return f;
}

}  // namespace

// Cable A has to pass every row and cable B has to fail just the listed ones, for the three rated
// types and for both port orders, which must not change a verdict.
TEST(UsbCableCalculation, SyntheticCablesJudgedByTheReportTable) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies();
  const QStringList il_rows = {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB"};
  for (int type : {0, 1, 2}) {
    for (int port_order : {PortNetwork::PortOrderSequential, PortNetwork::PortOrderOddEven}) {
      const QVector<PortNetworkPtr> a =
          orim_test::makeUsbCable(orim_test::usbCableA(), freqs, port_order);
      const QVector<PortNetworkPtr> b =
          orim_test::makeUsbCable(orim_test::usbCableB(), freqs, port_order);
      const UsbCableResult result_a = calculate(a, type);
      const UsbCableResult result_b = calculate(b, type);
      // Iterating a QMap directly gives only the values, so the loop goes over a std::map. That
      // copy is returned by value and lives for the whole loop, although the map from rows() is
      // already gone.
      for (const auto& [name, row] : rows(result_a, type).toStdMap()) {
        EXPECT_EQ(row.verdict, "Pass") << type << " " << name.toStdString();
        // The distance of at least 0.4 between value and criterion keeps a Pass from hanging on
        // the last printed digit.
        EXPECT_GE(std::abs(row.value.toDouble() - row.criterion.toDouble()), 0.4)
            << type << " " << name.toStdString();
      }
      QStringList failing = il_rows;
      failing << "INEXT, dB"
              << "D+/D- IL@50MHz, dB"
              << "SCD12/SCD21, dB";
      for (const auto& [name, row] : rows(result_b, type).toStdMap())
        EXPECT_EQ(row.verdict, failing.contains(name) ? "Fail" : "Pass")
            << type << " " << port_order << " " << name.toStdString();

      // The two integrated figures against the sums written out here.
      const std::vector<double> f = below(freqs, 12.5);
      for (const auto& [result, law] : {std::make_pair(&result_a, orim_test::usbCableLawA()),
                                        std::make_pair(&result_b, orim_test::usbCableLawB())}) {
        for (int pair : {0, 1}) {
          // Both are stored rounded to two decimals.
          EXPECT_NEAR(result->getIrlValue(pair).y(), ownIrl(law, std::pow(10, -1.5), f),
                      0.005 + 1e-9);
          // Rounding to two decimals moves a value by at most 0.005, and the extra 1e-9 leaves
          // room for floating-point error in the two computations.
          EXPECT_NEAR(result->getImrValue(pair).y(), ownImr(law, f), 0.005 + 1e-9);
          const double x5 = result->getImrValue(pair).x();
          // Both limits are quadratics in x5, the fitted loss at 5 GHz that the point carries as
          // its x. For x5 = -6 they come to 4.536 - 18.144 - 23.392 = -37.00 here and 1.656 -
          // 10.872 - 10.784 = -20.00 below. Exact comparison works because both sides are rounded
          // to two decimals.
          EXPECT_EQ(result->getImrPassValue(pair).y(),
                    rounded(0.126 * x5 * x5 + 3.024 * x5 - 23.392));
          EXPECT_EQ(result->getIrlPassValue(pair).y(),
                    rounded(0.046 * x5 * x5 + 1.812 * x5 - 10.784));
          EXPECT_NEAR(x5, law.lossDb(5.0), 0.1);
        }
      }
      // A default point stands for a figure that was not computed, so this entry is filled for
      // type 2 and stays empty for types 0 and 1.
      EXPECT_EQ(result_a.getIddxt(8) != QPointF(), type == 2);
    }
  }
}

TEST(UsbCableCalculation, StoredValuesAndNetworks) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies();
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), freqs, PortNetwork::PortOrderSequential);
  // The log has to exist before the run, or the completion message would not be caught.
  orim_test::MessageLog messages;
  const UsbCableResult result = calculate(cable, 2);
  EXPECT_TRUE(messages.lines.contains("USB 3.1 Type C calculation complete."));
  // The calculation converts the caller's networks in place, so these now hold mixed-mode data and
  // cannot serve as fresh single-ended input.
  for (const PortNetworkPtr& network : cable)
    EXPECT_EQ(network->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  // Criterion values carry two decimals; the IMR and IRL points keep the unrounded fit.
  for (const QPointF& p :
       {result.getIlFitAt2G5(0), result.getIlFitAtNyquist(1), result.getImrValue(0),
        result.getIrlPassValue(1), result.getConversionWorst(0), result.getUsb2IlAt400M(2),
        result.getIddxt(8)})
    EXPECT_NEAR(p.y() * 100, std::round(p.y() * 100), 1e-9);
  // The x coordinate differs in meaning from point to point: Hz for the conversion, GHz for the
  // fit, and a zero-based point index for the loss at 50 MHz.
  EXPECT_EQ(result.getConversionWorst(0).x(), 1e9);
  EXPECT_EQ(result.getIlFitAt10G(0).x(), 10.0);
  EXPECT_EQ(result.getUsb2IlAt50M(2).x(), 4.0);  // 50 MHz is the fifth point
  EXPECT_EQ(result.getIlFreq(0).back() < 12.5, true);
  EXPECT_EQ(result.getUsb2IlFreq(2).back() < 0.4, true);
  EXPECT_EQ(result.getImrLimitIl(1).size(), 1000);
  // The last grid points are compared exactly, rounding tail included. A limit grid built by other
  // arithmetic that ended at exactly 15 or 7.5 would fail here.
  EXPECT_EQ(result.getNextLimitFreq(3).back(), 15.000000000000002);
  EXPECT_EQ(result.getDdFextLimitFreq(11).back(), 7.500000000000001);
  EXPECT_NEAR(result.getUsb2IlAt50M(2).y(), -0.5, 1e-9);
  EXPECT_NEAR(result.getIddxt(8).y(), -47.0, 0.01);

  // The low-speed type computes nothing.
  const QVector<PortNetworkPtr> again =
      orim_test::makeUsbCable(orim_test::usbCableA(), freqs, PortNetwork::PortOrderSequential);
  // Clearing the log makes sure that the completion message found below comes from the second run.
  messages.lines.clear();
  EXPECT_EQ(calculate(again, 3), UsbCableResult());
  EXPECT_TRUE(messages.lines.contains("USB 3.1 Type C calculation complete."));
}

TEST(UsbCableCalculation, OneTwelvePortNetwork) {
  // Mixed-mode order D1..D6, C1..C6: a through at (1, 0), differential elements at (0, 3) and
  // (1, 2), and the conversion at (0, 7) = (D1, C2) and (1, 6) = (D2, C1).
  const std::vector<double> freqs = orim_test::usbCableFrequencies(400);
  const orim_test::UsbCableLossLaw law;
  // The elements are written straight in mixed-mode order and in symmetric pairs. The two
  // conversion elements differ, 0.01 being -40 dB and 0.02 about -33.98 dB, so the checks can tell
  // which of them was read.
  PelzoParameterMatrix matrix = orim_test::makeMatrix(12, freqs, [&](int r, int c, double hz) {
    if ((r == 1 && c == 0) || (r == 0 && c == 1))
      return law(hz * 1e-9);
    if ((r == 0 && c == 3) || (r == 3 && c == 0) || (r == 1 && c == 2) || (r == 2 && c == 1))
      return std::complex<double>(0.5, 0);
    if ((r == 0 && c == 7) || (r == 7 && c == 0))
      return std::complex<double>(0.01, 0);
    if ((r == 1 && c == 6) || (r == 6 && c == 1))
      return std::complex<double>(0.02, 0);
    return std::complex<double>(0, 0);
  });
  // The type and the mappings only label the numbers as mixed mode. They must be set before the
  // conversion to single-ended, which would otherwise have nothing to convert from.
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(orim_test::allPairsMixedModeMappings(12));
  matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  auto network = PortNetworkPtr::create();
  network->setMatrix(matrix, true);
  network->setPortOrder(PortNetwork::PortOrderSequential);
  const UsbCableResult result = calculate({network}, 0);
  // The worst conversion is the larger of the two elements, 0.02, while the first stored curve
  // holds the smaller one, 0.01.
  EXPECT_NEAR(result.getConversionWorst(0).y(), rounded(20 * std::log10(0.02)), 1e-12);
  EXPECT_NEAR(result.getConversionDb(0).front(), 20 * std::log10(0.01), 1e-9);
  EXPECT_NEAR(result.getIlFitAtNyquist(0).y(), law.lossDb(5.0), 0.1);
  // A single 12-port gives figures for its first pair only, so the second pair, the USB 2 curves
  // and the crosstalk figure keep their defaults.
  EXPECT_EQ(result.getIlFitAtNyquist(1), QPointF());
  EXPECT_TRUE(result.getUsb2IlFreq(2).isEmpty());
  EXPECT_EQ(result.getInext(3), QPointF());
}

TEST(UsbCableCalculation, Errors) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies(400);
  // Each use builds new networks. Copies of one vector would share them through their pointers,
  // and a change made for one case would show up in the others.
  const auto cable = [&] {
    return orim_test::makeUsbCable(orim_test::usbCableA(), freqs, PortNetwork::PortOrderSequential);
  };
  auto one_point = PortNetworkPtr::create();
  one_point->setMatrix(
      orim_test::makeMatrix(4, std::vector<double>{1e9},
                            [](int, int, double) { return std::complex<double>(); }),
      true);
  QVector<PortNetworkPtr> fourteen = cable();
  fourteen.removeLast();
  QVector<PortNetworkPtr> with_null = cable();
  with_null[4].reset();
  // Two networks are too few, and each has a single point as well. The expected message is the one
  // about the matrix, so the matrices are checked before their number.
  QVector<PortNetworkPtr> short_with_point = {one_point, one_point};
  QVector<PortNetworkPtr> with_point = cable();
  with_point[14] = one_point;
  // Every file ends at 9 GHz: the fit at 10 GHz has no point to read.
  const QVector<PortNetworkPtr> short_tx =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(360, 9.0),
                              PortNetwork::PortOrderSequential);
  const auto ports = [&](int count) {
    auto network = PortNetworkPtr::create();
    network->setMatrix(orim_test::makeMatrix(count, freqs,
                                             [](int r, int c, double) {
                                               return std::complex<double>(r == c ? 0.1 : 0.5, 0);
                                             }),
                       true);
    return network;
  };
  // Only the network at index 7 gets 401 points instead of 400, so the grids must be compared
  // across all files and not just between the first ones.
  QVector<PortNetworkPtr> two_grids = cable();
  two_grids[7] =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(401),
                              PortNetwork::PortOrderSequential)[7];
  struct Case {
    const char* name;
    QVector<PortNetworkPtr> networks;
    int type;
    std::string message;
  };
  const Case cases[] = {
      {"14 networks", fourteen, 0, "Invalid number of matrices supplied."},
      {"type 4", cable(), 4, "Invalid number of matrices supplied."},
      {"null element", with_null, 0, "Empty or invalid matrix supplied."},
      {"one point, wrong length", short_with_point, 0, "Empty or invalid matrix supplied."},
      {"one point", with_point, 1, "Empty or invalid matrix supplied."},
      {"TX pair to 9 GHz", short_tx, 0, "The matrix \"N1_Tx(L)_Tx(R)\" does not reach 10 GHz."},
      {"two grids", two_grids, 0, "The matrices do not share one frequency grid."},
      {"one 4-port", {cable()[0]}, 0, "The single network must have 12 ports (it has 4)."},
      {"one 8-port", {ports(8)}, 1, "The single network must have 12 ports (it has 8)."},
      {"one 16-port", {ports(16)}, 2, "The single network must have 12 ports (it has 16)."},
  };
  for (const Case& c : cases) {
    orim_test::ReportCapture reports;
    UsbCableResult result;
    EXPECT_EQ(orim_test::errorText(
                  [&] { Core::usbCableCalculate31TypeC(c.networks, settingsOf(c.type), result); }),
              c.message)
        << c.name;
    // Exactly one report per case, with the same text as the error. The check is an ASSERT because
    // the next line reads the first report.
    ASSERT_EQ(reports.reports().size(), 1u) << c.name;
    EXPECT_NE(reports.reports()[0].find(c.message), std::string::npos) << c.name;
    EXPECT_EQ(result, UsbCableResult()) << c.name;
    // A refused cable is still single-ended, whereas a completed run would have left it in mixed
    // mode. The input checks therefore have to come before the conversion in place.
    if (c.networks.size() == 15 && c.networks[0]) {
      EXPECT_EQ(c.networks[0]->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded)
          << c.name;
    }
  }
}

// A cable measured on 1→3 and 2→4 but read as 1→2, 3→4 has no through paths:
// the port order of the first such file is named, before any figure.
TEST(UsbCableCalculation, AWrongPortOrderOfAThroughFileIsNamed) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies(400);
  for (int file : {0, 2}) {
    SCOPED_TRACE(file);
    QVector<PortNetworkPtr> cable =
        orim_test::makeUsbCable(orim_test::usbCableA(), freqs, PortNetwork::PortOrderSequential);
    // This changes only how the ports are read, while the matrix stays as it was built, so the
    // through paths are looked up at elements that carry no through signal.
    cable[file]->setPortOrder(PortNetwork::PortOrderOddEven);
    // Crosstalk files carry no through path: their order is not rated.
    cable[3]->setPortOrder(PortNetwork::PortOrderOddEven);
    orim_test::ReportCapture reports;
    UsbCableResult result;
    const QString message = QString::fromStdString(orim_test::errorText(
        [&] { Core::usbCableCalculate31TypeC(cable, settingsOf(0), result); }));
    // Only the beginning and the end are fixed. The name must be that of the changed through file,
    // not of file 3, and the figures in between are left open.
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("\"%1\": The through paths of port order 1→2, 3→4 carry ")
                               .arg(cable[file]->getName())))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("please check the port order.")) << message.toStdString();
    EXPECT_EQ(result, UsbCableResult());
  }
}

namespace {

QVector<PortNetworkPtr> cableA(const std::vector<double>& freqs) {
  return orim_test::makeUsbCable(orim_test::usbCableA(), freqs, PortNetwork::PortOrderSequential);
}

}  // namespace

// The cable of fifteen files as one 12-port with the first pair's ends as D1 and D2: the
// figures of that pair equal the fifteen-file run's, and every criterion the file does not
// give says so instead of passing or failing a value never computed.
TEST(UsbCableCalculation, TheCableAsOneTwelvePortFile) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies(800);
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    const QMap<QString, Outcome> fifteen = rows(calculate(cableA(freqs), type), type);
    const PortNetworkPtr twelve =
        orim_test::makeUsbCable12Port(cableA(freqs), orim_test::kUsbCablePairEndsLayout);
    orim_test::MessageLog messages;
    const UsbCableResult result = calculate({twelve}, type);
    const QMap<QString, Outcome> one = rows(result, type);
    // Equal keys are required before the comparison, since looking up a missing label in a const
    // QMap returns an empty outcome instead of failing.
    ASSERT_EQ(one.keys(), fifteen.keys());
    const QStringList computed = {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB",
                                  "IMR, dB",          "IRL, dB",          "SCD12/SCD21, dB"};
    QStringList unrated;
    // The log line and the verdict list the unrated criteria in table order, which the sorted keys
    // of the map would not give.
    QStringList labels;  // in table order
    const Core::UsbCableReportTable table = result.getReportTable(settingsOf(type));
    for (int r = 1; r < table.size(); ++r) labels << table[r][0];
    for (const QString& label : labels) {
      if (computed.contains(label)) {
        EXPECT_EQ(one[label].value, fifteen[label].value) << label.toStdString();
        EXPECT_EQ(one[label].verdict, "Pass") << label.toStdString();
      } else {
        EXPECT_EQ(one[label].value, "") << label.toStdString();
        // The criterion is still shown for a row without a value, so an empty value alone does not
        // mean that the row is missing its limit.
        EXPECT_EQ(one[label].criterion, fifteen[label].criterion) << label.toStdString();
        EXPECT_EQ(one[label].verdict, "Not computed") << label.toStdString();
        unrated << label;
      }
    }
    // Type 2 leaves one criterion fewer without data than types 0 and 1.
    EXPECT_EQ(unrated.size(), type == 2 ? 5 : 6);
    const QString unrated_text = unrated.join("; ");
    EXPECT_TRUE(messages.lines.contains(
        QStringLiteral("\"cable.s12p\" gives the figures of its first SuperSpeed pair only; not "
                       "rated: %1.")
            .arg(unrated_text)))
        << messages.lines.join('|').toStdString();
    EXPECT_EQ(result.getVerdict(settingsOf(type)),
              QStringLiteral("Not rated, since the input holds no data for them: %1. Every "
                             "criterion that was computed passes.")
                  .arg(unrated_text));
  }
}

// Six lines in the order 1->7, ..., 6->12 put D1 and D2 at the same end: the calculation would
// read the near-end crosstalk of Tx(L) into Rx(L) as the SuperSpeed loss. Such a file, and the
// right layout read in the other port order, is named instead.
TEST(UsbCableCalculation, ATwelvePortFileLaidOutOtherwiseIsNamed) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies(400);
  struct Case {
    const char* name;
    orim_test::UsbCablePortLayout layout;
    int port_order;
    const char* start;
  };
  // The ports named in the message follow from the order the file is read in, not from its layout.
  // In the order 1→7 the near ends are ports 1 to 6, so D1 is 1 and 2 and D2 is 3 and 4. In the
  // order 1→2 they are the odd ports, so D1 is 1 and 3 and D2 is 5 and 7.
  const Case cases[] = {
      {"six lines", orim_test::kUsbCableSixLineLayout, PortNetwork::PortOrderSequential,
       "\"cable.s12p\": the single 12-port file is read with the first SuperSpeed pair from D1 "
       "(ports 1 and 2) to D2 (ports 3 and 4) in port order 1→7, 2→8, …, 6→12, but at 50 MHz the "
       "path from D1 to D2 carries -50.0 dB while the other paths from D1 carry -0.3 dB together "
       "(the strongest, to D4: -0.3 dB)"},
      {"six lines, odd/even order", orim_test::kUsbCableSixLineLayout,
       PortNetwork::PortOrderOddEven,
       "\"cable.s12p\": the single 12-port file is read with the first SuperSpeed pair from D1 "
       "(ports 1 and 3) to D2 (ports 5 and 7) in port order 1→2, 3→4, …, 11→12, but at 50 MHz"},
      {"pair ends, odd/even order", orim_test::kUsbCablePairEndsLayout,
       PortNetwork::PortOrderOddEven,
       "\"cable.s12p\": the single 12-port file is read with the first SuperSpeed pair from D1 "
       "(ports 1 and 3) to D2 (ports 5 and 7) in port order 1→2, 3→4, …, 11→12, but at 50 MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortNetworkPtr twelve = orim_test::makeUsbCable12Port(cableA(freqs), c.layout);
    twelve->setPortOrder(c.port_order);
    orim_test::ReportCapture reports;
    UsbCableResult result;
    const QString message = QString::fromStdString(orim_test::errorText(
        [&] { Core::usbCableCalculate31TypeC({twelve}, settingsOf(0), result); }));
    // The expected text holds arrows and an ellipsis, so it has to be decoded as UTF-8 to match.
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.start))) << message.toStdString();
    EXPECT_TRUE(message.endsWith("Please check the file's port layout and port order."))
        << message.toStdString();
    EXPECT_EQ(result, UsbCableResult());
  }
  // The right layout stays accepted on measured-looking data: a noise floor of -45 dB on every
  // element, and the failing cable with its -37 dB crosstalk and -18 dB mode conversion.
  PortNetworkPtr noisy =
      orim_test::makeUsbCable12Port(cableA(freqs), orim_test::kUsbCablePairEndsLayout);
  // A floor of -45 dB is an amplitude of about 0.0056 on every element, so the layout check must
  // weigh the paths against each other and cannot expect the unused ones to be zero.
  noisy->setMatrix(orim_test::withNoiseFloor(noisy->getMatrix(), -45.0), true);
  const PortNetworkPtr failing = orim_test::makeUsbCable12Port(
      orim_test::makeUsbCable(orim_test::usbCableB(), freqs, PortNetwork::PortOrderSequential),
      orim_test::kUsbCablePairEndsLayout);
  for (const PortNetworkPtr& twelve : {noisy, failing}) {
    UsbCableResult result;
    // The helper returns this fixed text when the call ends without an error, and the check after
    // it makes sure that the curves were really filled.
    EXPECT_EQ(orim_test::errorText([&] {
                PelzoErrorModeScope throwing(true);
                Core::usbCableCalculate31TypeC({twelve}, settingsOf(0), result);
              }),
              "no error");
    EXPECT_FALSE(result.getIlDb(0).isEmpty());
  }
}

// The same cable stored as S at 50 ohm, as Z, as Y and as S at 75 ohm: every figure and row
// of the report is the S run's.
TEST(UsbCableCalculation, StoredTypesAndReferencesReadAsSAt50Ohm) {
  const std::vector<double> freqs = orim_test::usbCableFrequencies(800);
  const UsbCableResult reference = calculate(cableA(freqs), 2);
  struct Case {
    const char* name;
    std::function<PelzoParameterMatrix(const PelzoParameterMatrix&)> store;
  };
  // The Z and Y cases take the matrix by value because the conversion changes it in place. The 75
  // ohm case can take a reference, since its function returns a new matrix.
  const Case cases[] = {
      {"Z",
       [](PelzoParameterMatrix m) {
         m.convertParameterType(ParameterZ);
         return m;
       }},
      {"Y",
       [](PelzoParameterMatrix m) {
         m.convertParameterType(ParameterY);
         return m;
       }},
      {"S at 75 ohm",
       [](const PelzoParameterMatrix& m) { return Core::scatteringAtReference(m, 75.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVector<PortNetworkPtr> cable = cableA(freqs);
    for (const PortNetworkPtr& network : cable)
      network->setMatrix(c.store(network->getMatrix()), true);
    orim_test::MessageLog messages;
    const UsbCableResult result = calculate(cable, 2);
    EXPECT_EQ(rows(result, 2), rows(reference, 2));
    // Gives the largest absolute difference between two curves. Curves that are empty or differ in
    // length start at 1.0, so they fail the 1e-6 limit instead of passing with nothing compared.
    const auto near = [](const QVector<double>& a, const QVector<double>& b) {
      double worst = a.size() == b.size() && !a.isEmpty() ? 0.0 : 1.0;
      for (int i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
      return worst;
    };
    EXPECT_LT(near(result.getIlDb(0), reference.getIlDb(0)), 1e-6);
    EXPECT_LT(near(result.getConversion12Db(1), reference.getConversion12Db(1)), 1e-6);
    EXPECT_LT(near(result.getNextN4Db(3), reference.getNextN4Db(3)), 1e-6);
    EXPECT_LT(near(result.getUsb2IlSdd21Db(2), reference.getUsb2IlSdd21Db(2)), 1e-6);
    EXPECT_LT(near(result.getDdFextN15Db(11), reference.getDdFextN15Db(11)), 1e-6);
    EXPECT_NEAR(result.getIddxt(8).y(), reference.getIddxt(8).y(), 1e-6);
    // The caller's networks keep their stored form; the output names how each was read.
    EXPECT_NE(cable[0]->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
    // One such line is expected for each of the fifteen files.
    EXPECT_EQ(messages.lines.filter("it is checked as S-parameters at 50 ohm").size(), 15);
  }
}
