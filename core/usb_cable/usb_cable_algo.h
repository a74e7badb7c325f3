#pragma once
// The USB Type-C cable compliance calculation: fifteen networks (one per file type, in file
// index order) or one 12-port network holding every pair go in; the result receives the measured
// curves, the insertion-loss fit, the integrated figures with their limits and limit lines, and
// the limit masks. Judging them is the report table's work (UsbCableResult::getReportTable).

#include "core/port_network/port_network.h"
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"

#include <QVector>

namespace Core {

// Reads every network as S-parameters at 50 ohm (networkAsScatteringAt: one already stored so
// is converted to mixed mode in place, any other through an exactly renormalised clone, the
// caller's network staying as it is; a network of two or an odd number of ports stays single-
// ended) and fills the result; entries under other keys stay. The low-speed compliance type
// computes nothing. Fails with ERuntimeError, reported to the error library first:
//   "Empty or invalid matrix supplied."     a null network, no ports or fewer than two points;
//   "Invalid number of matrices supplied."  neither 15 nor 1 networks, or an unknown type;
//   "The matrices do not share one frequency grid.";
//   "The matrix \"<name>\" does not reach <f> GHz."  an insertion-loss input below 10 GHz,
//     the D+/D- pair below 0.4 GHz or, for legacy cables, a D+/D- coupling below 1 GHz;
//   the port-order check's message for a through file whose order misses its through paths;
//   "\"<name>\": the single 12-port file is read with the first SuperSpeed pair from D1 ...
//     to D2 ...": a single network whose differential ports D1 and D2 are not the two ends of
//     one pair (checked once it is mixed mode).
// With a single network only the first pair's figures exist; a warning names the report's
// criteria left unrated. The fit's own failure ("Cannot perform polynomial fitting.") and
// element assertions pass through.
void usbCableCalculate31TypeC(const QVector<PortNetworkPtr>& networks,
                              const UsbCableSettings& settings, UsbCableResult& result);

}  // namespace Core
