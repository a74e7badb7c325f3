#include "testing/fake_imlcrun/fake_imlcrun_model.h"

#include "testing/synthetic_networks.h"

#include <cmath>

namespace fake_imlcrun {

namespace {

constexpr double kC0 = 2.99792458e8;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4e-7 * kPi;
constexpr double kMetrePerMil = 25.4e-6;

}  // namespace

double coupling(const Deck& deck) {
  const double height = deck.stackHeight();
  return height > 0.0 ? 0.1 * std::exp(-deck.gap() / height) : 0.0;
}

double oddModeDk(const Deck& deck) {
  return 0.5 * (deck.core.dk + deck.above.dk) + coupling(deck) * (deck.above.dk - deck.core.dk);
}

double evenModeDk(const Deck& deck) {
  return 0.5 * (deck.core.dk + deck.above.dk) - coupling(deck) * (deck.above.dk - deck.core.dk);
}

PelzoParameterMatrix coupledStripline(const Deck& deck) {
  std::vector<double> freqs(size_t(deck.points));
  for (int i = 0; i < deck.points; ++i) freqs[size_t(i)] = deck.end_hz * i / (deck.points - 1);
  const double length = deck.length_mil * kMetrePerMil;
  const double width = std::max(deck.meanWidth(), 0.1) * kMetrePerMil;
  const double df = 0.5 * (deck.core.df + deck.above.df);
  // Skin-effect resistance per metre per square root of hertz: both faces of the trace.
  const double r_sqrt = deck.sigma > 0.0 ? std::sqrt(kPi * kMu0 / deck.sigma) / width : 0.0;
  const auto mode_line = [&](double dk) {
    orim_test::LineSpec line;
    line.delay_s = length * std::sqrt(dk) / kC0;
    line.loss_sqrt = r_sqrt / (2.0 * line.impedance) * length * (1.0 + deck.numsph / 50.0);
    line.loss_linear = kPi * std::sqrt(dk) * df / kC0 * length;
    return orim_test::makeLine(line, freqs);
  };
  return orim_test::uncoupledPair(mode_line(oddModeDk(deck)), mode_line(evenModeDk(deck)), true);
}

}  // namespace fake_imlcrun
