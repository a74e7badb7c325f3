#include "core/usb_cable/usb_cable_algo.h"

#include "core/port_network/port_order_check.h"
#include "core/port_network/scattering_reference.h"
#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_metrics_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"

#include <QObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

constexpr double kCutGhz = 12.5;
constexpr double kDdCutGhz = 0.4;
constexpr double kIddxtCutGhz = 1.2;
constexpr int kSingleNetworkPorts = 12;
constexpr double kReferenceOhms = 50.0;

using Vector = UsbCableVector;

QVector<double> q(const Vector& values) {
  return QVector<double>(values.begin(), values.end());
}

double rounded(double value) {
  return std::round(100.0 * value) / 100.0;
}

[[noreturn]] void fail(const QString& message, int line) {
  static const char kFunction[] = "Core::usbCableCalculate31TypeC";
  reportErrorQString(message, kFunction, __FILE__, line);
  throw ERuntimeError(message, kFunction, __FILE__, line);
}

// The mixed-mode element positions of a network: differential ports first, then common mode.
struct Elements {
  explicit Elements(int ports) : half(ports / 2) {}
  int half;
  std::pair<int, int> sdd11() const { return {0, 0}; }
  std::pair<int, int> sdd22() const { return {1, 1}; }
  std::pair<int, int> sdd21() const { return {1, 0}; }
  std::pair<int, int> sdd12() const { return {0, 1}; }
  std::pair<int, int> d1c2() const { return {0, half + 1}; }
  std::pair<int, int> d2c1() const { return {1, half}; }
};

// One element's magnitudes with the network's frequencies in GHz, cut at `cut`.
struct Extraction {
  Vector magnitude;
  Vector freq;
};

Extraction extract(const PortNetworkPtr& network, std::pair<int, int> element,
                   double cut = kCutGhz) {
  const PelzoParameterMatrix& matrix = network->getMatrix();
  Extraction e{matrix.getMagn(element.first, element.second), matrix.getFreqValues(FrequencyGHz)};
  usbCableTruncateAtFrequency(e.magnitude, e.freq, cut);
  return e;
}

Elements elementsOf(const PortNetworkPtr& network) {
  return Elements(network->getMatrix().getNumPorts());
}

void checkGrid(const QVector<PortNetworkPtr>& networks) {
  const std::vector<double> first = networks[0]->getMatrix().getFreqValues(FrequencyGHz);
  for (const PortNetworkPtr& network : networks) {
    const std::vector<double> freq = network->getMatrix().getFreqValues(FrequencyGHz);
    bool same = freq.size() == first.size();
    for (size_t i = 0; same && i < freq.size(); ++i)
      same = std::abs(freq[i] - first[i]) <= 1e-9 * std::max(std::abs(freq[i]), std::abs(first[i]));
    if (!same)
      fail(QObject::tr("The matrices do not share one frequency grid."), __LINE__);
  }
}

// The points below `cut` must reach `needed` GHz: the steps read their figures there.
void checkReach(const PortNetworkPtr& network, double cut, double needed) {
  Vector freq = network->getMatrix().getFreqValues(FrequencyGHz);
  Vector none(freq.size());
  usbCableTruncateAtFrequency(none, freq, cut);
  if (usbCableFindFrequencyIndex(freq, needed) >= static_cast<int>(freq.size()))
    fail(
        QObject::tr("The matrix \"%1\" does not reach %2 GHz.").arg(network->getName()).arg(needed),
        __LINE__);
}

void checkCoverage(const QVector<PortNetworkPtr>& networks, int compliance_type) {
  checkReach(networks[0], kCutGhz, 10.0);
  if (networks.size() == 1)
    return;
  checkReach(networks[1], kCutGhz, 10.0);
  checkReach(networks[2], kCutGhz, kDdCutGhz);
  if (compliance_type == 2) {
    checkReach(networks[8], kIddxtCutGhz, 1.0);
    checkReach(networks[12], kIddxtCutGhz, 1.0);
  }
}

// Steps of file index 0 and 1: a SuperSpeed pair's loss, fit, IMR, IRL and mode conversion.
void superSpeedPairStep(const PortNetworkPtr& network, int key, UsbCableResult& result) {
  const Elements el = elementsOf(network);
  const Extraction through = extract(network, el.sdd21());
  const Vector& f = through.freq;
  const Vector& m = through.magnitude;
  const UsbCableLossFit fit = usbCableInsertionLossFit(m, f);
  const int i2g5 = usbCableFindFrequencyIndex(f, 2.5);
  const int i5 = usbCableFindFrequencyIndex(f, 5.0);
  const int i10 = usbCableFindFrequencyIndex(f, 10.0);
  const double x5 = 20.0 * std::log10(fit.fit[i5]);
  result.setIlFitAt2G5(key, {2.5, rounded(20.0 * std::log10(std::abs(fit.fit[i2g5])))});
  result.setIlFitAt10G(key, {10.0, rounded(20.0 * std::log10(fit.fit[i10]))});
  result.setIlFitAtNyquist(key, {5.0, rounded(x5)});
  result.setIl(key, q(f), q(usbCableMagnitudeToDb(m)));
  result.setIlFit(key, q(f), q(usbCableMagnitudeToDb(fit.fit)));

  const UsbCableIntegrated imr = usbCableIntegratedMultiReflection(fit.ild, f, x5);
  result.setImrLimit(key, q(imr.limit_x), q(imr.limit_y));
  result.setImrValue(key, {x5, rounded(imr.value)});
  result.setImrPassValue(key, {x5, rounded(imr.limit)});

  const Vector sdd11 = extract(network, el.sdd11()).magnitude;
  const Vector sdd22 = extract(network, el.sdd22()).magnitude;
  const UsbCableIntegrated irl = usbCableIntegratedReturnLoss(m, sdd11, sdd22, f, x5);
  result.setIrlLimit(key, q(irl.limit_x), q(irl.limit_y));
  result.setIrlValue(key, {x5, rounded(irl.value)});
  result.setIrlPassValue(key, {x5, rounded(irl.limit)});

  result.setIlLimit(key, {0.1, 2.5, 5.0, 10.0}, {-2.0, -4.0, -6.0, -11.0});

  const Vector a = extract(network, el.d1c2()).magnitude;
  const Vector b = extract(network, el.d2c1()).magnitude;
  result.setConversionLimit(key, {0.01, 10.0}, {-20.0, -20.0});
  result.setConversion(key, q(f), q(usbCableMagnitudeToDb(a)), q(f), q(usbCableMagnitudeToDb(b)));
  const double worst_a = 20.0 * std::log10(*std::max_element(a.begin(), a.end()));
  const double worst_b = 20.0 * std::log10(*std::max_element(b.begin(), b.end()));
  result.setConversionWorst(key, {1e9, rounded(std::max(worst_a, worst_b))});
}

// Step of file index 2: the D+/D- pair's loss at four frequencies and its curves.
void usb2Step(const PortNetworkPtr& network, int key, UsbCableResult& result) {
  const Elements el = elementsOf(network);
  Extraction s12 = extract(network, el.sdd12());
  Extraction s21 = extract(network, el.sdd21());
  Vector& f = s21.freq;
  result.setUsb2IlLimit(key, {0.05, 0.1, 0.2, 0.4}, {-1.02, -1.43, -2.4, -4.35});
  using Setter = void (UsbCableResult::*)(int, const QPointF&);
  const std::pair<double, Setter> points[] = {{0.05, &UsbCableResult::setUsb2IlAt50M},
                                              {0.1, &UsbCableResult::setUsb2IlAt100M},
                                              {0.2, &UsbCableResult::setUsb2IlAt200M},
                                              {0.4, &UsbCableResult::setUsb2IlAt400M}};
  for (const auto& [frequency, set] : points) {
    const int i = usbCableFindFrequencyIndex(f, frequency);
    // The worse direction of the two.
    const double worse = 20.0 * std::log10(std::abs(s21.magnitude[i])) >
                                 20.0 * std::log10(std::abs(s12.magnitude[i]))
                             ? s12.magnitude[i]
                             : s21.magnitude[i];
    (result.*set)(key, {static_cast<double>(i), rounded(20.0 * std::log10(worse))});
  }
  Vector f12 = f;
  usbCableTruncateAtFrequency(s12.magnitude, f12, kDdCutGhz);
  usbCableTruncateAtFrequency(s21.magnitude, f, kDdCutGhz);
  result.setUsb2Il(key, q(f), q(usbCableMagnitudeToDb(s12.magnitude)),
                   q(usbCableMagnitudeToDb(s21.magnitude)));
}

const Vector kCrosstalkMaskFreq = {0.1, 5.0, 10.0, 15.000000000000002};
const Vector kCrosstalkMaskDb = {-37.0, -37.0, -32.0, -25.0};
const Vector kDdCrosstalkMaskFreq = {0.1, 5.0, 7.500000000000001};
const Vector kDdCrosstalkMaskDb = {-35.0, -35.0, -30.0};

Vector magnitude(const QVector<PortNetworkPtr>& n, int index, bool sdd21) {
  const Elements el = elementsOf(n[index]);
  return extract(n[index], sdd21 ? el.sdd21() : el.sdd12()).magnitude;
}

Vector conversion(const QVector<PortNetworkPtr>& n, int index, bool d1c2) {
  const Elements el = elementsOf(n[index]);
  return extract(n[index], d1c2 ? el.d1c2() : el.d2c1()).magnitude;
}

// The network's frequencies in GHz below `cut`.
Vector frequencies(const QVector<PortNetworkPtr>& n, int index, double cut = kCutGhz) {
  Vector freq = n[index]->getMatrix().getFreqValues(FrequencyGHz);
  Vector none;
  usbCableTruncateAtFrequency(none, freq, cut);
  return freq;
}

// Step of file index 3: the SuperSpeed near-end crosstalk and INEXT.
void nextStep(const QVector<PortNetworkPtr>& n, int key, UsbCableResult& result) {
  const Vector f = frequencies(n, 3);
  const Vector a1 = magnitude(n, 3, false), a2 = magnitude(n, 4, false);
  const double inext1 =
      usbCableIntegratedCrosstalk(a1, conversion(n, 0, false), magnitude(n, 5, false), f);
  const double inext2 =
      usbCableIntegratedCrosstalk(a2, conversion(n, 1, false), magnitude(n, 8, false), f);
  result.setNext(key, q(f), q(usbCableMagnitudeToDb(a1)), q(usbCableMagnitudeToDb(a2)));
  result.setNextLimit(key, q(kCrosstalkMaskFreq), q(kCrosstalkMaskDb));
  result.setInext(key, {static_cast<double>(usbCableFindFrequencyIndex(f, 5.0)),
                        rounded(std::max(inext1, inext2))});
}

// Step of file index 9: the SuperSpeed far-end crosstalk and IFEXT.
void fextStep(const QVector<PortNetworkPtr>& n, int key, UsbCableResult& result) {
  const Vector f = frequencies(n, 9);
  const Vector a1 = magnitude(n, 9, true), a2 = magnitude(n, 10, true);
  const double ifext1 =
      usbCableIntegratedCrosstalk(a1, conversion(n, 0, true), magnitude(n, 13, false), f);
  const double ifext2 =
      usbCableIntegratedCrosstalk(a2, conversion(n, 1, true), magnitude(n, 14, false), f);
  result.setFext(key, q(f), q(usbCableMagnitudeToDb(a1)), q(usbCableMagnitudeToDb(a2)));
  result.setFextLimit(key, q(kCrosstalkMaskFreq), q(kCrosstalkMaskDb));
  result.setIfext(key, {static_cast<double>(usbCableFindFrequencyIndex(f, 5.0)),
                        rounded(std::max(ifext1, ifext2))});
}

// Steps of file index 5 and 11: the curves of the SuperSpeed to D+/D- couplings.
void ddNextStep(const QVector<PortNetworkPtr>& n, int key, UsbCableResult& result) {
  result.setDdNext(key, q(frequencies(n, 5)), q(usbCableMagnitudeToDb(magnitude(n, 5, false))),
                   q(usbCableMagnitudeToDb(magnitude(n, 6, true))),
                   q(usbCableMagnitudeToDb(magnitude(n, 7, false))),
                   q(usbCableMagnitudeToDb(magnitude(n, 8, true))));
  result.setDdNextLimit(key, q(kDdCrosstalkMaskFreq), q(kDdCrosstalkMaskDb));
}

void ddFextStep(const QVector<PortNetworkPtr>& n, int key, UsbCableResult& result) {
  result.setDdFext(key, q(frequencies(n, 11)), q(usbCableMagnitudeToDb(magnitude(n, 11, false))),
                   q(usbCableMagnitudeToDb(magnitude(n, 12, false))),
                   q(usbCableMagnitudeToDb(magnitude(n, 13, false))),
                   q(usbCableMagnitudeToDb(magnitude(n, 14, false))));
  result.setDdFextLimit(key, q(kDdCrosstalkMaskFreq), q(kDdCrosstalkMaskDb));
}

// Step of file index 8 for legacy cables: IDDXT from the two D+/D- couplings below 1.2 GHz.
void iddxtStep(const QVector<PortNetworkPtr>& n, int key, UsbCableResult& result) {
  const Elements el8 = elementsOf(n[8]), el12 = elementsOf(n[12]);
  const Extraction a = extract(n[8], el8.sdd12(), kIddxtCutGhz);
  const Extraction b = extract(n[12], el12.sdd12(), kIddxtCutGhz);
  const double iddxt = usbCableIntegratedDdCrosstalk(a.magnitude, b.magnitude, b.freq);
  result.setIddxt(key,
                  {static_cast<double>(usbCableFindFrequencyIndex(b.freq, 1.0)), rounded(iddxt)});
}

// dB of a magnitude, with exact zeros (an ideal model's uncoupled ports) at a floor, not -inf.
double levelDb(double magnitude) {
  return magnitude > 0.0 && std::isfinite(magnitude)
             ? std::max(-200.0, 20.0 * std::log10(magnitude))
             : -200.0;
}

// The single-ended ports of differential port D(k + 1) of a 12-port converted in `port_order`:
// the conversion numbers the ports in sequential order and pairs neighbours.
QString differentialPortText(int k, int port_order) {
  auto port = [port_order](int j) {
    if (port_order == PortNetwork::PortOrderSequential)
      return j + 1;
    const int half = kSingleNetworkPorts / 2;
    return j < half ? 2 * j + 1 : 2 * (j - half) + 2;
  };
  return QObject::tr("ports %1 and %2").arg(port(2 * k)).arg(port(2 * k + 1));
}

// With one 12-port network the calculation reads the first SuperSpeed pair from D1 to D2 of
// the mixed-mode matrix. A file laid out otherwise (six lines paired by the port order put D1
// and D2 at the same end; the other port order mixes the lines of several pairs into each
// mode) would rate the cable on a crosstalk path or on a fraction of its through path. At the
// low end of the band a pair's through path carries nearly all that leaves its end, so there
// D1 -> D2 (and D2 -> D1) must carry more than every other path from that port together, modes
// of other ports and the pair's own conversion alike. A cable that carries next to nothing
// anywhere (below -40 dB in all) is not rated here.
void checkSingleNetworkLayout(const PortNetwork& mixed, int port_order) {
  const PelzoParameterMatrix& m = mixed.getMatrix();
  const int modes = kSingleNetworkPorts;
  const int pairs = modes / 2;
  const double floor = std::pow(10.0, kPortOrderNoTransmissionDb / 10.0);
  for (int from : {0, 1}) {
    const int to = 1 - from;
    const double through = std::norm(m.getComplex(to, from, 0));
    double others = 0.0;
    double strongest = 0.0;
    int strongest_row = 0;
    for (int row = 0; row < modes; ++row) {
      if (row == from || row == to || row == from + pairs)
        continue;
      const double power = std::norm(m.getComplex(row, from, 0));
      others += power;
      if (power > strongest) {
        strongest = power;
        strongest_row = row;
      }
    }
    if (!(others >= floor && through < others))
      continue;
    auto portName = [pairs](int index) {
      return index < pairs ? QStringLiteral("D%1").arg(index + 1)
                           : QStringLiteral("C%1").arg(index - pairs + 1);
    };
    fail(QObject::tr("\"%1\": the single 12-port file is read with the first SuperSpeed pair "
                     "from D1 (%2) to D2 (%3) in port order %4, but at %5 MHz the path from %6 "
                     "to %7 carries %8 dB while the other paths from %6 carry %9 dB together "
                     "(the strongest, to %10: %11 dB): the file's through paths are not where "
                     "this layout puts them. Please check the file's port layout and port "
                     "order.")
             .arg(mixed.getName(), differentialPortText(0, port_order),
                  differentialPortText(1, port_order),
                  portOrderPairsText(kSingleNetworkPorts, port_order),
                  QString::number(m.getFreq(0, FrequencyMHz), 'g', 4), portName(from), portName(to),
                  QString::number(levelDb(std::sqrt(through)), 'f', 1),
                  QString::number(levelDb(std::sqrt(others)), 'f', 1))
             .arg(portName(strongest_row), QString::number(levelDb(std::sqrt(strongest)), 'f', 1)),
         __LINE__);
  }
}

bool validNetwork(const PortNetworkPtr& network) {
  if (network.isNull() || network->getNumPorts() <= 0)
    return false;
  const PelzoParameterMatrix& matrix = network->getMatrix();
  const pelzo_uint64 points = matrix.getParameterType() == ParameterTime
                                  ? matrix.getTimePoints().size()
                                  : matrix.getNumFreqs();
  return matrix.getNumPorts() > 0 && points >= 2;
}

}  // namespace

void usbCableCalculate31TypeC(const QVector<PortNetworkPtr>& inputs,
                              const UsbCableSettings& settings, UsbCableResult& result) {
  for (const PortNetworkPtr& network : inputs)
    if (!validNetwork(network))
      fail(QObject::tr("Empty or invalid matrix supplied."), __LINE__);
  const int type = settings.getComplianceType();
  if (!UsbCable::numFilesValidForComplianceType(type, inputs.size()))
    fail(QObject::tr("Invalid number of matrices supplied."), __LINE__);
  // A single network is the whole cable in one file; the element positions read from it are
  // those of its 12 ports, and any other count reads unrelated elements.
  if (inputs.size() == 1 && inputs[0]->getNumPorts() != kSingleNetworkPorts)
    fail(QObject::tr("The single network must have 12 ports (it has %1).")
             .arg(inputs[0]->getNumPorts()),
         __LINE__);

  QVector<PortNetworkPtr> networks;
  if (type != UsbCable::kLowSpeedComplianceType) {
    // The limits and integrated figures are those of S-parameters at 50 ohm: a file stored as
    // Z, Y, T or ABCD, or at another reference, is read as that form of the same cable.
    for (const PortNetworkPtr& network : inputs) {
      networks.append(networkAsScatteringAt(network, kReferenceOhms));
      if (networks.back() != network)
        emitMessageOutput(MessageLevel::Info,
                          QObject::tr("\"%1\" holds %2; it is checked as S-parameters at 50 ohm "
                                      "(renormalised exactly).")
                              .arg(network->getName(), storedFormText(network->getMatrix())));
    }
    checkGrid(networks);
    checkCoverage(networks, type);
    // The first three files are through paths (two SuperSpeed pairs, the USB 2.0 pair): a port
    // order that misses them would rate the cable on its crosstalk. A single 12-port file is not
    // laid out as lines k -> k + 1 or k -> N + k: its layout is checked on its modes below.
    if (networks.size() > 1)
      for (int index = 0; index < 3; ++index)
        portOrderRequireTransmission(*networks[index], networks[index]->getPortOrder());
    const int single_port_order = networks[0]->getPortOrder();
    for (const PortNetworkPtr& network : networks)
      network->convertMatrixToDifferentialWithDefaultMapping(true);
    if (networks.size() == 1)
      checkSingleNetworkLayout(*networks[0], single_port_order);
    // With a single 12-port network only the first step runs, on that network.
    for (int index = 0; index < networks.size(); ++index) {
      const int key = UsbCable::getFileTypeByFileIndex(index, type);
      switch (index) {
        case 0:
        case 1:
          superSpeedPairStep(networks[index], key, result);
          break;
        case 2:
          usb2Step(networks[index], key, result);
          break;
        case 3:
          nextStep(networks, key, result);
          break;
        case 5:
          ddNextStep(networks, key, result);
          break;
        case 8:
          if (type == 2)
            iddxtStep(networks, key, result);
          break;
        case 9:
          fextStep(networks, key, result);
          break;
        case 11:
          ddFextStep(networks, key, result);
          break;
        default:
          break;  // read by the steps above
      }
    }
  }
  if (networks.size() == 1 && type != UsbCable::kLowSpeedComplianceType) {
    // One file gives the figures of the first SuperSpeed pair alone; the report names the
    // criteria it leaves unrated rather than judging them on values never computed.
    QStringList unrated;
    const UsbCableReportTable table = result.getReportTable(settings);
    for (int r = 1; r < table.size(); ++r)
      if (table[r].value(1).isEmpty())
        unrated << table[r].value(0);
    if (!unrated.isEmpty())
      emitMessageOutput(
          MessageLevel::Warning,
          QObject::tr("\"%1\" gives the figures of its first SuperSpeed pair only; not rated: "
                      "%2.")
              .arg(inputs[0]->getName(), unrated.join(QStringLiteral("; "))));
  }
  emitMessageOutput(MessageLevel::Info, QObject::tr("USB 3.1 Type C calculation complete."));
}

}  // namespace Core
