#pragma once
// What a finished EUL FEXT calculation leaves on the page, made from closed forms: the THRU and
// EUL DUTs are single-ended odd/even pairs of uncoupled matched lines, the smooth and rough
// model matrices mixed-mode pairs of other lines on their own (fewer) points, and the record
// holds ramps, a FEXT pulse and W-element tables with mixed line ends.

#include "core/material_characterization/eul_fext.h"
#include "core/port_network/port_network.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include "testing/synthetic_networks.h"

#include <cmath>
#include <complex>
#include <vector>

namespace eul_fext_test {

// A matched 50-ohm line: S21 = exp(-loss_sqrt sqrt(f)) exp(-j 2 pi f delay).
struct Line {
  double delay_s;
  double loss_sqrt;

  std::complex<double> s21(double f_hz) const {
    return std::polar(std::exp(-loss_sqrt * std::sqrt(f_hz)), -2.0 * M_PI * f_hz * delay_s);
  }
  double s21Db(double f_hz) const { return 20.0 * std::log10(std::abs(s21(f_hz))); }
  double s21Degrees(double f_hz) const { return std::arg(s21(f_hz)) * 180.0 / M_PI; }
};

// The measured THRU (and EUL) DUT: 201 points up to 20 GHz.
constexpr Line kThruLine{200e-12, 2e-5};
// The rough model: 161 points, another loss and delay.
constexpr Line kRoughLine{210e-12, 3e-5};
constexpr Line kSmoothLine{210e-12, 1.5e-5};

inline std::vector<double> thruFreqs() {
  return orim_test::linearFreqs(1e8, 1e8, 201);
}
inline std::vector<double> modelFreqs() {
  return orim_test::linearFreqs(1.25e8, 1.25e8, 161);
}

// Two equal uncoupled lines, odd/even: ports 1-2 and 3-4.
inline PortNetworkPtr linePair(const Line& line, const std::vector<double>& freqs,
                               const QString& name, bool mixed_mode) {
  const orim_test::LineSpec spec{50.0, 50.0, line.delay_s, line.loss_sqrt, 0.0};
  const PelzoParameterMatrix two_port = orim_test::makeLine(spec, freqs);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::uncoupledPair(two_port, two_port, true), true);
  pn->setName(name);
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  if (mixed_mode)
    pn->convertMatrixToDifferentialWithDefaultMapping(false);
  return pn;
}

inline QSharedPointer<Core::EulFextResult> closedFormRecord() {
  auto result = QSharedPointer<Core::EulFextResult>::create();
  const std::size_t points = thruFreqs().size();
  for (std::size_t i = 0; i < points; ++i) {
    result->dkCoreVector_.push_back(3.9 - 0.001 * double(i));
    result->dkPrepregVector_.push_back(3.6 - 0.0005 * double(i));
    result->dfVector_.push_back(0.008 + 1e-5 * double(i));
  }
  result->dkCoreAt1GHz_ = 3.891;
  result->dkPrepregAt1GHz_ = 3.5955;
  result->dfAt1GHz_ = 0.00809;
  result->roughnessLevel_ = 2.5;
  for (int i = 0; i < 101; ++i) {
    const double t = 0.02 * i;
    result->fextTimeNs_.push_back(t);
    result->measuredFextMv_.push_back(-12.0 * std::exp(-std::pow((t - 1.0) / 0.2, 2)));
    result->simulatedFextMv_.push_back(-11.5 * std::exp(-std::pow((t - 1.02) / 0.2, 2)));
  }
  static const char smooth[] = "* smooth W-element\r\nRLGC 2\n0.1 0.2\r\n\n";
  static const char rough[] = "* rough W-element\nRLGC 2\r\n0.3\t0.4\n\0end\n";
  result->smoothTabData_ = QByteArray(smooth, sizeof(smooth) - 1);
  result->roughTabData_ = QByteArray(rough, sizeof(rough) - 1);
  return result;
}

struct Results {
  QSharedPointer<Core::EulFextResult> result;
  PortNetworkPtr thru_dut;
  PortNetworkPtr eul_dut;
  PortNetworkPtr smooth;
  PortNetworkPtr rough;
};

inline Results closedFormResults() {
  Results r;
  r.result = closedFormRecord();
  r.thru_dut = linePair(kThruLine, thruFreqs(), QStringLiteral("thru_dut"), false);
  r.eul_dut = linePair(kThruLine, thruFreqs(), QStringLiteral("eul_dut"), false);
  r.smooth = linePair(kSmoothLine, modelFreqs(), QStringLiteral("smooth_imlc"), true);
  r.rough = linePair(kRoughLine, modelFreqs(), QStringLiteral("rough_imlc"), true);
  return r;
}

}  // namespace eul_fext_test
