/*
 * Turns a few decibel figures into complete cable networks. Each set of values becomes a
 * mixed-mode 4-port matrix, which is converted to single-ended ports, reordered if asked and
 * wrapped in a named network. The resulting list can be merged into one 12-port or written out as
 * Touchstone files. The position in a list, 0 to 14, is the file type in every step, so the order
 * of the networks must not change on the way.
 */
#include "testing/usb_cable/usb_cable_cables.h"

#include "core/usb_cable/usb_cable.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "testing/synthetic_networks.h"

#include <QDir>

#include <cmath>

namespace orim_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude ratio, hence the divisor 20 instead of 10: -20 dB gives 0.1.
double fromDb(double db) {
  return std::pow(10.0, db / 20.0);
}

// The closure keeps the converted value and ignores the frequency. The imaginary part is zero, so
// a flat path has no delay.
std::function<std::complex<double>(double)> flat(double db) {
  const double value = fromDb(db);
  return [value](double) { return std::complex<double>(value, 0.0); };
}

// Files 0 and 1 follow the loss law, 2 takes dd_db, 3 and 4 take next_db, and 5 to 14 keep the -50
// dB set first. Only files 0 and 1 get reflection and conversion; elsewhere these stay 0.
UsbCableValues cable(const UsbCableLossLaw& law, double next_db, double dd_db, double d2c1_db) {
  UsbCableValues values;
  for (UsbCableFileValues& file : values) file.through = flat(-50.0);
  for (int pair : {0, 1}) {
    values[pair].through = law;
    values[pair].reflection = fromDb(-30.0);
    values[pair].conversion_d1c2 = fromDb(-30.0);
    values[pair].conversion_d2c1 = fromDb(d2c1_db);
  }
  values[2].through = flat(dd_db);
  values[3].through = flat(next_db);
  values[4].through = flat(next_db);
  return values;
}

}  // namespace

// Negative for a loss. With the default coefficients, 20 GHz gives -(1.5 * 4.472 + 0.4292 * 20),
// about -15.3 dB. The frequency must not be negative, or the square root is NaN.
double UsbCableLossLaw::lossDb(double ghz) const {
  return -(a * std::sqrt(ghz) + b * ghz);
}

std::complex<double> UsbCableLossLaw::operator()(double ghz) const {
  // The ripple scales the amplitude, not the decibels, and repeats every 1.3 GHz; 0.01 moves the
  // curve by about 0.09 dB either way.
  const double magnitude = fromDb(lossDb(ghz)) * (1.0 + ripple * std::sin(2.0 * kPi * ghz / 1.3));
  // GHz times ns cancel, so the last factor is the delay in ns: 0.25 GHz turns the phase by -90
  // degrees.
  return std::polar(magnitude, -2.0 * kPi * ghz * 1.0);
}

UsbCableLossLaw usbCableLawA() {
  return UsbCableLossLaw();
}

UsbCableLossLaw usbCableLawB() {
  UsbCableLossLaw law;
  // Scaling both coefficients scales the decibel loss equally at every frequency: -5.5 dB at 5 GHz
  // becomes -6.875 dB. The ripple is unchanged.
  law.a *= 1.25;
  law.b *= 1.25;
  return law;
}

UsbCableValues usbCableA() {
  return cable(usbCableLawA(), -50.0, -0.5, -30.0);
}

UsbCableValues usbCableB() {
  return cable(usbCableLawB(), -37.0, -1.2, -18.0);
}

std::vector<double> usbCableFrequencies(int points, double stop_ghz) {
  std::vector<double> freqs(points);
  // The i + 1 leaves out 0 Hz and lands the last point on the stop frequency: 4 points up to 20
  // GHz are 5, 10, 15 and 20 GHz.
  for (int i = 0; i < points; ++i) freqs[i] = stop_ghz * 1e9 * (i + 1) / points;
  return freqs;
}

// Elements not set below stay zero, among them the common-mode reflections and the conversion
// within one end (D1 to C1, D2 to C2). Each transmission is set with its transpose, so the matrix
// is reciprocal.
PelzoParameterMatrix usbCableMixedMatrix(const UsbCableFileValues& values,
                                         const std::vector<double>& freqs_hz) {
  const size_t n = 4, points = freqs_hz.size();
  std::vector<double> re(n * n * points, 0.0), im(re.size(), 0.0);
  for (size_t p = 0; p < points; ++p) {
    const std::complex<double> t = values.through(freqs_hz[p] * 1e-9);
    // Columns run fastest, then rows, then frequencies: with n = 4, row 1, column 0 of the first
    // point is index 4.
    auto set = [&](size_t r, size_t c, std::complex<double> v) {
      re[c + n * (r + n * p)] = v.real();
      im[c + n * (r + n * p)] = v.imag();
    };
    // D1, D2, C1, C2.
    set(1, 0, t);
    set(0, 1, t);
    set(3, 2, t);
    set(2, 3, t);
    set(0, 0, values.reflection);
    set(1, 1, values.reflection);
    set(0, 3, values.conversion_d1c2);
    set(3, 0, values.conversion_d1c2);
    set(1, 2, values.conversion_d2c1);
    set(2, 1, values.conversion_d2c1);
  }
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(static_cast<pelzo_int32>(n));
  matrix.setFreq(freqs_hz, FrequencyHz);
  matrix.setReIm(std::move(re), std::move(im));
  // The values are mixed-mode already, so the matrix is declared as such here; makeUsbCable starts
  // its conversion to single-ended from this state.
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(allPairsMixedModeMappings(4));
  return matrix;
}

QVector<Core::PortNetworkPtr> makeUsbCable(const UsbCableValues& values,
                                           const std::vector<double>& freqs_hz, int port_order) {
  QVector<Core::PortNetworkPtr> networks;
  for (int index = 0; index < 15; ++index) {
    PelzoParameterMatrix matrix = usbCableMixedMatrix(values[index], freqs_hz);
    // Single-ended with the pairs on adjacent ports, the sequential order.
    matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
    // Swapping the two middle ports moves the pairs from (1,2) and (3,4) to (1,3) and (2,4). The
    // swap is its own inverse, so old-to-new and new-to-old read the same.
    if (port_order == Core::PortNetwork::PortOrderOddEven)
      matrix.reorderPorts({1, 3, 2, 4});
    auto network = Core::PortNetworkPtr::create();
    network->setMatrix(std::move(matrix), true);
    network->setPortOrder(port_order);
    network->setName(Core::UsbCable::getFileTypeName(index));
    networks.append(network);
  }
  return networks;
}

Core::PortNetworkPtr makeUsbCable12Port(const QVector<Core::PortNetworkPtr>& cable,
                                        const UsbCablePortLayout& layout) {
  static const QStringList kPorts = {"Tx(L)", "Tx(R)", "Rx(L)", "Rx(R)", "DD(L)", "DD(R)"};
  int position[6] = {};
  // Inverts the layout, from cable port to place in the 12-port: {0, 2, 4, 1, 3, 5} gives {0, 3,
  // 1, 4, 2, 5}. The layout must hold each of 0 to 5 once.
  for (int k = 0; k < 6; ++k) position[layout[k]] = k;
  const int n = 12;
  const PelzoParameterMatrix& first = cable[0]->getMatrix();
  // The first file sets the frequencies for the whole result, so all networks must share its grid.
  const size_t points = first.getNumFreqs();
  std::vector<double> re(n * n * points, 0.0), im(re.size(), 0.0);
  // Crosstalk files first: the through files then set the reflections of their ports.
  const int order[15] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1, 2};
  // Six ports form 6 * 5 / 2 = 15 pairs, one per file. Each port occurs in several files, so its
  // own elements are written repeatedly and the last write stays.
  for (int file : order) {
    const QStringList name = Core::UsbCable::getFileTypeName(file).split('_');
    // Both port names must be found in kPorts; otherwise indexOf gives -1, which would index
    // outside position.
    if (name.size() != 3 || kPorts.indexOf(name[1]) < 0 || kPorts.indexOf(name[2]) < 0)
      PELZO_THROW_RUNTIME_ERROR(QStringLiteral("unexpected file type name"));
    const int a = position[kPorts.indexOf(name[1])];
    const int b = position[kPorts.indexOf(name[2])];
    // The conversion works on the network itself, so a clone keeps the caller's cable as it was.
    const Core::PortNetworkPtr mixed = cable[file]->clone();
    mixed->convertMatrixToDifferentialWithDefaultMapping(false);
    const PelzoParameterMatrix& m = mixed->getMatrix();
    // The six differential ports come first and the six common ones after them. With a = 0 and b =
    // 3 the file's block lands on rows and columns 0, 3, 6 and 9.
    const int to[4] = {a, b, 6 + a, 6 + b};  // the file's D1, D2, C1, C2
    for (size_t p = 0; p < points; ++p)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const std::complex<double> v = m.getComplex(r, c, p);
          re[to[c] + n * (to[r] + n * p)] = v.real();
          im[to[c] + n * (to[r] + n * p)] = v.imag();
        }
  }
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(n);
  matrix.setFreq(first.getFreqValues(FrequencyHz), FrequencyHz);
  matrix.setReIm(std::move(re), std::move(im));
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(allPairsMixedModeMappings(n));
  matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  auto network = Core::PortNetworkPtr::create();
  network->setMatrix(std::move(matrix), true);
  network->setPortOrder(Core::PortNetwork::PortOrderSequential);
  network->setName(QStringLiteral("cable.s12p"));
  return network;
}

QStringList writeUsbCableFiles(const QVector<Core::PortNetworkPtr>& networks, const QString& folder,
                               const std::function<QString(const QString&)>& rename) {
  QStringList paths;
  for (int index = 0; index < networks.size(); ++index) {
    QString name = Core::UsbCable::getFileTypeName(index) + QStringLiteral(".s4p");
    // The new name must keep the extension if it is wanted, since rename receives the name with
    // ".s4p" attached.
    if (rename)
      name = rename(name);
    const QString path = QDir(folder).filePath(name);
    const QString error = networks[index]->saveMatrixToTouchstone(
        path, false, Core::PortNetwork::ExportForceSingleEnded);
    // An empty text means success. The first failure throws, and files written before it stay in
    // the folder.
    if (!error.isEmpty())
      PELZO_THROW_RUNTIME_ERROR(error);
    paths << path;
  }
  return paths;
}

}  // namespace orim_test
