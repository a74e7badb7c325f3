/*
 * Turns a deck into a 4-port. The sweep sets the frequencies, modeLine derives one line
 * description per mode from the deck's geometry and materials, and coupledStripline builds both
 * lines on the same frequencies and joins them. The two modes differ only in Dk, so modeDk is
 * where the coupling enters.
 */
#include "testing/fake_imlcrun/fake_imlcrun_model.h"

#include <algorithm>
#include <cmath>

namespace fake_imlcrun {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4e-7 * kPi;
constexpr double kMetrePerMil = 25.4e-6;

}  // namespace

double coupling(const Deck& deck) {
  const double height = deck.stackHeight();
  return height > 0.0 ? 0.1 * std::exp(-deck.gap() / height) : 0.0;
}

double modeDk(const Deck& deck, bool odd) {
  // For core 3.6, prepreg 4.0 and a gap equal to the stack height, the factor is 0.1/e = 0.0368
  // and the shift 0.0147, so odd gives 3.8147 and even 3.7853.
  const double shift = coupling(deck) * (deck.above.dk - deck.core.dk);
  return 0.5 * (deck.core.dk + deck.above.dk) + (odd ? shift : -shift);
}

orim_test::RlgcLineSpec modeLine(const Deck& deck, bool odd) {
  orim_test::RlgcLineSpec line;
  line.z0 = 50.0;
  line.dk = modeDk(deck, odd);
  line.df = 0.5 * (deck.core.df + deck.above.df);
  // Surface resistance sqrt(pi f mu0 / sigma) over the trace's mean width.
  const double width = std::max(deck.meanWidth(), 0.1) * kMetrePerMil;
  line.skin_k = deck.sigma > 0.0 ? std::sqrt(kPi * kMu0 / deck.sigma) / width : 0.0;
  line.sphere_count = deck.numsph;
  line.length_m = deck.length_mil * kMetrePerMil;
  return line;
}

std::vector<double> sweep(const Deck& deck) {
  std::vector<double> freqs(size_t(deck.points));
  // Needs at least two points, as the step divides by points - 1; 401 points to 20 GHz are 50 MHz
  // apart.
  for (int i = 0; i < deck.points; ++i) freqs[size_t(i)] = deck.end_hz * i / (deck.points - 1);
  freqs[0] = 1.0;
  return freqs;
}

PelzoParameterMatrix coupledStripline(const Deck& deck) {
  const std::vector<double> freqs = sweep(deck);
  PelzoParameterMatrix pair =
      orim_test::modalPair(orim_test::makeRlgcLine(modeLine(deck, true), freqs),
                           orim_test::makeRlgcLine(modeLine(deck, false), freqs), true);
  // The 1-hertz point stands for DC, as IMLCRun's own results start at 0.
  std::vector<double> labels = freqs;
  labels[0] = 0.0;
  pair.setFreq(std::move(labels), 0);
  return pair;
}

}  // namespace fake_imlcrun
