// How close the one-call de-embedding with 1x standards comes on closed-form skin-lossy
// halves, and whether it says so where it does not. Each case de-embeds a 42 ohm line of
// 180 ps of the same loss from the total half, line, reversed half with the half's open, short,
// or open and short (halves of 25 to 100 ohm, 20 to 400 ps, bands of 10 and 40 GHz in 10 MHz
// steps), and prints the worst |S21| difference in dB below 0.8 and 0.95 of the band and over
// the whole band with the warnings the run gave; a summary per loss scale closes. Run by hand:
//   build/bench/orim_sfd_one_x_sweep [loss scale ...] [--rising]
// Loss scale 1 is 0.35 dB per 400 ps at 10 MHz (k sqrt(f) (1 + j), scaled with length);
// --rising gives the lines the impedance of an RLGC line's skin loss, rising toward DC.
#include "core/port_network/port_network.h"
#include "core/sfd/sfd_algo.h"

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Complex = std::complex<double>;
using Core::PortNetwork;
using Core::PortNetworkPtr;

PelzoParameterMatrix skinLine(double impedance, double delay, double scale, bool rising,
                              const std::vector<double>& freqs) {
  orim_test::LineSpec spec;
  spec.impedance = impedance;
  spec.delay_s = delay;
  spec.skin_sqrt = scale * 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
  spec.skin_impedance = rising;
  return orim_test::makeLine(spec, freqs);
}

PortNetworkPtr network(const PelzoParameterMatrix& matrix) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setPortOrder(1);
  return pn;
}

struct Outcome {
  bool lone;
  double db[3];  // worst |S21| difference below 0.8 and 0.95 of the band, and over all of it
  bool uncertain;
  bool active;
};

Outcome run(const PelzoParameterMatrix& half, const PelzoParameterMatrix& device, int type,
            bool& refused) {
  const std::vector<double> freqs = half.getFreqValues(0);
  const PelzoParameterMatrix total =
      orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
  PortNetworkPtr result(new PortNetwork());
  PortNetworkPtr left(new PortNetwork()), right(new PortNetwork());
  refused = false;
  const QStringList messages = orim_test::collectMessages([&] {
    try {
      Core::sfdCalculate(network(orim_test::makeOneXStandard(half, type)), network(total), result,
                         left, right, false, false, type);
    } catch (const std::exception&) {
      refused = true;
    }
  });
  Outcome o{type != 3, {0.0, 0.0, 0.0}, false, false};
  for (const QString& text : messages) {
    o.uncertain |= text.startsWith("The fixture half from the lone 1x standard is uncertain");
    o.active |= text.startsWith("The de-embedded DUT is not passive");
  }
  if (refused)
    return o;
  const PelzoParameterMatrix& x = result->getMatrix();
  const double limits[3] = {0.8, 0.95, 1.0};
  for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
    const double db = std::abs(
        20.0 * std::log10(std::abs(x.getComplex(1, 0, p)) / std::abs(device.getComplex(1, 0, p))));
    for (int b = 0; b < 3; ++b)
      if (freqs[p] <= limits[b] * freqs.back() + 1.0 && std::isfinite(db))
        o.db[b] = std::max(o.db[b], db);
  }
  return o;
}

// Per band: lone cases more than 1 dB off (said uncertain, said only not passive, silent), and
// those within 0.5 dB (of them said uncertain: false alarms); open-and-short cases more than
// 1 dB off and within 0.5 dB.
void summarize(double scale, const std::vector<Outcome>& outcomes) {
  const char* names[3] = {"below 0.8", "below 0.95", "whole band"};
  for (int b = 0; b < 3; ++b) {
    int lone = 0, off = 0, uncertain = 0, active_only = 0, good = 0, false_alarms = 0;
    int pair = 0, pair_off = 0, pair_good = 0;
    for (const Outcome& o : outcomes) {
      if (!o.lone) {
        ++pair;
        pair_off += o.db[b] > 1.0;
        pair_good += o.db[b] < 0.5;
        continue;
      }
      ++lone;
      if (o.db[b] > 1.0) {
        ++off;
        uncertain += o.uncertain;
        active_only += !o.uncertain && o.active;
      }
      if (o.db[b] < 0.5) {
        ++good;
        false_alarms += o.uncertain;
      }
    }
    std::printf(
        "scale %.2f %-10s: lone %d: >1 dB %d (uncertain %d, only not passive %d, silent %d), "
        "<0.5 dB %d (uncertain %d) | open+short %d: >1 dB %d, <0.5 dB %d\n",
        scale, names[b], lone, off, uncertain, active_only, off - uncertain - active_only, good,
        false_alarms, pair, pair_off, pair_good);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<double> scales;
  bool rising = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rising") == 0)
      rising = true;
    else
      scales.push_back(std::atof(argv[i]));
  }
  if (scales.empty())
    scales.push_back(1.0);
  std::printf("scale ohm ps GHz type | dB<0.8 dB<0.95 dB_all | uncertain not_passive\n");
  for (double scale : scales) {
    std::vector<Outcome> accepted;
    for (double ghz : {10.0, 40.0}) {
      const std::vector<double> freqs =
          orim_test::linearFreqs(1e7, 1e7, static_cast<int>(std::lround(ghz * 100)));
      const PelzoParameterMatrix device = skinLine(42.0, 180e-12, scale, rising, freqs);
      for (double ohm : {25.0, 35.0, 50.0, 75.0, 100.0})
        for (double ps : {20.0, 50.0, 100.0, 150.0, 250.0, 400.0}) {
          const PelzoParameterMatrix half = skinLine(ohm, ps * 1e-12, scale, rising, freqs);
          for (int type : {1, 2, 3}) {
            bool refused = false;
            const Outcome o = run(half, device, type, refused);
            if (refused) {
              std::printf("%.2f %3.0f %3.0f %2.0f %d | refused\n", scale, ohm, ps, ghz, type);
              continue;
            }
            accepted.push_back(o);
            std::printf("%.2f %3.0f %3.0f %2.0f %d | %6.3f %6.3f %6.3f | %d %d\n", scale, ohm, ps,
                        ghz, type, o.db[0], o.db[1], o.db[2], o.uncertain, o.active);
          }
        }
    }
    summarize(scale, accepted);
    std::fflush(stdout);
  }
  return 0;
}
