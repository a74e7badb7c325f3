#pragma once
// Small networks for the envelope tests: mixed-mode 4-ports with chosen components, and their
// single-ended form as a file or a network would hold it.

#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <complex>
#include <functional>
#include <vector>

namespace cat_test {

using Element = std::function<std::complex<double>(int row, int col, double f)>;

// A mixed-mode 4-port (rows and columns: D1, D2, C1, C2) with the given elements.
inline PortNetworkPtr mixedNetwork(const std::vector<double>& freqs, const Element& element,
                                   const QString& name = QString("net")) {
  PelzoParameterMatrix matrix = orim_test::makeMatrix(4, freqs, element);
  matrix.setRefImpedance(ImpedanceValue(50.0, Ohm));
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(orim_test::allPairsMixedModeMappings(4));
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  network->setName(name);
  return network;
}

// The same network in single-ended form with sequential port order: converting it back with
// port order 1 gives the mixed-mode values.
inline PortNetworkPtr singleEnded(const PortNetworkPtr& mixed) {
  PortNetworkPtr copy = mixed->clone();
  copy->setPortOrder(Core::PortNetwork::PortOrderSequential);
  copy->convertMatrixToSingleEnded();
  return copy;
}

// A copy in `folder` of the Touchstone file `source` whose option line reads "# HZ" for
// "# GHz", the unit slip that puts a file of gigahertz below 100 Hz; the copy's path, or an
// empty text when either file cannot be opened.
inline QString unitSlipCopy(const QString& source, const QString& folder) {
  QFile in(source);
  const QString path = QDir(folder).filePath(QFileInfo(source).fileName());
  QFile out(path);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
    return QString();
  out.write(in.readAll().replace("# GHz", "# HZ"));
  return path;
}

// dB value as a magnitude.
inline double fromDb(double db) {
  return std::pow(10.0, db / 20.0);
}

}  // namespace cat_test

namespace cat_test {

// The single-ended file form of a mixed-mode network for the COM calculation's default
// "Port Order" [1 3 2 4] (which is its own inverse): the calculation swaps ports 2 and 3 back
// and converts with sequential port order.
inline PortNetworkPtr comFileNetwork(const std::vector<double>& freqs, const Element& element,
                                     const QString& name, bool default_port_order = true) {
  PortNetworkPtr se = singleEnded(mixedNetwork(freqs, element, name));
  if (!default_port_order)
    return se;
  PelzoParameterMatrix matrix = se->getMatrix();
  matrix.reorderPorts({1, 3, 2, 4});
  se->setMatrix(std::move(matrix), true);
  return se;
}

// A lossy differential line: loss 0.3 sqrt(x) + 0.05 x nepers (x in GHz), 1 ns delay, with
// `mismatch` on SDD11 and SDD22 and small mode conversion elsewhere.
inline Element lossyLine(double mismatch, double extra_db = 0.0) {
  return [mismatch, extra_db](int r, int c, double f) -> std::complex<double> {
    const double x = f / 1e9;
    const std::complex<double> line = std::exp(-(0.3 * std::sqrt(x) + 0.05 * x)) *
                                      std::polar(1.0, -2 * M_PI * f * 1e-9) *
                                      std::pow(10.0, extra_db / 20);
    if ((r == 1 && c == 0) || (r == 0 && c == 1))
      return line;
    if ((r == 3 && c == 2) || (r == 2 && c == 3))
      return 0.9 * line;
    if (r == c)
      return mismatch * std::polar(1.0, -2 * M_PI * f * 0.3e-9);
    return 0.0;
  };
}

// A matched, lossless pair of `delay` with a flat loss of `loss_db` (0 for none) on both its
// differential and its common mode.
inline Element idealPair(double loss_db = 0.0, double delay = 200e-12) {
  return [loss_db, delay](int r, int c, double f) -> std::complex<double> {
    if (r != c && r / 2 == c / 2)
      return std::pow(10.0, -loss_db / 20) * std::polar(1.0, -2 * M_PI * f * delay);
    return 0.0;
  };
}

// An aggressor whose differential transfer is `db` with a first-order roll-off and a delay.
inline Element crosstalk(double db, double delay) {
  return [db, delay](int r, int c, double f) -> std::complex<double> {
    if ((r == 1 && c == 0) || (r == 0 && c == 1))
      return std::pow(10.0, db / 20) / std::complex<double>(1.0, f / 20e9) *
             std::polar(1.0, -2 * M_PI * f * delay);
    return r == c ? 0.01 : 0.0;
  };
}

}  // namespace cat_test
