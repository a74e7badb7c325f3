#pragma once
// Synthetic USB Type-C cables: fifteen 4-port networks in file-type order, each built from chosen
// mixed-mode values (D1, D2, C1, C2) and turned single-ended for a port order.

#include "core/port_network/port_network.h"

#include <QString>
#include <QVector>

#include <array>
#include <complex>
#include <functional>
#include <vector>

namespace orim_test {

// The mixed-mode values of one file: the through (SDD21 = SDD12 and SCC21 = SCC12), flat
// reflections SDD11 = SDD22, and flat conversion (D1, C2) and (D2, C1) with their transposes.
struct UsbCableFileValues {
  std::function<std::complex<double>(double ghz)> through;
  double reflection = 0.0;
  double conversion_d1c2 = 0.0;
  double conversion_d2c1 = 0.0;
};

using UsbCableValues = std::array<UsbCableFileValues, 15>;

// The loss law of the SuperSpeed pairs: IL(f) = -(a sqrt(f) + b f) dB with f in GHz, times a
// ripple of 1 % that the fit cannot follow (so IMR has something to measure), delay 1 ns.
struct UsbCableLossLaw {
  double a = 1.5;
  double b = (5.5 - 1.5 * 2.2360679774997898) / 5.0;  // IL(5 GHz) = -5.5 dB
  double ripple = 0.01;
  double lossDb(double ghz) const;  // the smooth law, without ripple
  std::complex<double> operator()(double ghz) const;
};

// Cable A passes every criterion: the law above, reflections of -30 dB, conversion -30 dB,
// pair crosstalk -50 dB, the D+/D- pair flat at -0.5 dB. Cable B has 1.25 times A's loss, INEXT
// crosstalk of -37 dB, the D+/D- pair at -1.2 dB and (D2, C1) conversion of -18 dB.
UsbCableValues usbCableA();
UsbCableValues usbCableB();
UsbCableLossLaw usbCableLawA();
UsbCableLossLaw usbCableLawB();

// 10 MHz to 20 GHz in 10 MHz steps (2000 points), in hertz.
std::vector<double> usbCableFrequencies(int points = 2000, double stop_ghz = 20.0);

// The mixed-mode 4-port of one file on the frequencies (hertz).
PelzoParameterMatrix usbCableMixedMatrix(const UsbCableFileValues& values,
                                         const std::vector<double>& freqs_hz);
// Fifteen single-ended networks in file-type order, named by their file type, for the port order
// (Core::PortNetwork::PortOrderSequential or PortOrderOddEven).
QVector<Core::PortNetworkPtr> makeUsbCable(const UsbCableValues& values,
                                           const std::vector<double>& freqs_hz, int port_order);
// The six differential ports of a cable, as the file-type names call them: 0 Tx(L), 1 Tx(R),
// 2 Rx(L), 3 Rx(R), 4 DD(L), 5 DD(R).
using UsbCablePortLayout = std::array<int, 6>;
// D1 and D2 the two ends of the first SuperSpeed pair (the layout the single-file calculation
// reads), then the second pair and the D+/D- pair.
constexpr UsbCablePortLayout kUsbCablePairEndsLayout = {0, 1, 2, 3, 4, 5};
// Six lines, the left ends first: Tx(L), Rx(L), DD(L), then Tx(R), Rx(R), DD(R).
constexpr UsbCablePortLayout kUsbCableSixLineLayout = {0, 2, 4, 1, 3, 5};
// The fifteen networks (any port order) as one single-ended 12-port "cable.s12p": differential
// port D(k + 1) is cable port layout[k] on the single-ended ports 2k + 1 and 2k + 2, port order
// sequential; every element from the mixed-mode values of the file that joins its two ports,
// the reflections of a port from its through file (N1, N2 or N3).
Core::PortNetworkPtr makeUsbCable12Port(const QVector<Core::PortNetworkPtr>& cable,
                                        const UsbCablePortLayout& layout);

// Writes the fifteen files "<file type name>.s4p" (names passed through `rename`, e.g. to
// change their letter case) into the folder; returns the paths.
QStringList writeUsbCableFiles(const QVector<Core::PortNetworkPtr>& networks, const QString& folder,
                               const std::function<QString(const QString&)>& rename = nullptr);

}  // namespace orim_test
