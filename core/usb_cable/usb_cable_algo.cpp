#include "core/usb_cable/usb_cable_algo.h"

#include "core/port_network/port_order_check.h"
#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_metrics_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

constexpr double kCutGhz = 12.5;
constexpr double kDdCutGhz = 0.4;
constexpr double kIddxtCutGhz = 1.2;
constexpr int kSingleNetworkPorts = 12;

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

void usbCableCalculate31TypeC(const QVector<PortNetworkPtr>& networks,
                              const UsbCableSettings& settings, UsbCableResult& result) {
  for (const PortNetworkPtr& network : networks)
    if (!validNetwork(network))
      fail(QObject::tr("Empty or invalid matrix supplied."), __LINE__);
  const int type = settings.getComplianceType();
  if (!UsbCable::numFilesValidForComplianceType(type, networks.size()))
    fail(QObject::tr("Invalid number of matrices supplied."), __LINE__);
  // A single network is the whole cable in one file; the element positions read from it are
  // those of its 12 ports, and any other count reads unrelated elements.
  if (networks.size() == 1 && networks[0]->getNumPorts() != kSingleNetworkPorts)
    fail(QObject::tr("The single network must have 12 ports (it has %1).")
             .arg(networks[0]->getNumPorts()),
         __LINE__);

  if (type != UsbCable::kLowSpeedComplianceType) {
    checkGrid(networks);
    checkCoverage(networks, type);
    // The first three files are through paths (two SuperSpeed pairs, the USB 2.0 pair): a port
    // order that misses them would rate the cable on its crosstalk.
    for (int index = 0; index < std::min(3, int(networks.size())); ++index)
      portOrderRequireTransmission(*networks[index], networks[index]->getPortOrder());
    for (const PortNetworkPtr& network : networks)
      network->convertMatrixToDifferentialWithDefaultMapping(true);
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
  emitMessageOutput(MessageLevel::Info, QObject::tr("USB 3.1 Type C calculation complete."));
}

}  // namespace Core
