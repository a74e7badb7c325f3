// How far the quality figures of a network move when its data move in their last bits. Each
// network is rated as it stands and with every stored value multiplied by (1 + eps n), n complex
// Gaussian noise, for a few seeds. Printed per network: the largest change of the port network's
// causality, pulse causality, passivity and reciprocity percentages, of the PCR check's
// percentages (the matrix's and its elements' causality), levels and passivity, causality and
// reciprocity estimates (mV) at the default settings or another data rate, each with the figure
// that moved most. Besides the files named it rates two uncoupled lossless 60 ohm lines (200 and
// 210 ps, 50 MHz .. 40 GHz) stored as S and as Z, whose forms must read alike. Run by hand:
//   build/bench/orim_last_bit_sweep [--eps 1e-12] [--seeds 3] [--gbps 20] [--values]
//       [--files-only] [--realistic] file.snp ...
// --values prints the figures themselves too; --files-only leaves the lines out; --realistic
// rates skin-lossy lines with launches and noise floors on fine to coarse grids instead, with
// their figures (levels 0 Good .. 4 Undetermined), to compare two builds.
#include "core/pcr/pcr_algo.h"
#include "core/port_network/port_network.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/sparameters/scattering_form.h"

#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/synthetic_networks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;

struct Figure {
  std::string group;  // the figures compared together
  std::string name;
  double value;
};

double gbps = 20.0;

std::vector<Figure> rate(const PortNetworkPtr& network) {
  std::vector<Figure> out;
  const auto add = [&](const char* group, std::string name, double value) {
    out.push_back({group, std::move(name), value});
  };
  // The port network's fractions as the script shows them (causal, not acausal, energy).
  add("causality %", "", 100.0 * (1.0 - network->calculateCausality()));
  add("pulse causal. %", "", 100.0 * (1.0 - network->calculateCausalityPulse(30e-12, 10e9)));
  add("passivity %", "", 100.0 * network->calculatePassivityPercent());
  add("reciprocity %", "", 100.0 * network->calculateReciprocityPercent());

  Core::PcrCheckInfo info;
  Core::PcrSettings settings;
  settings.data_rate_ = {gbps, DataRateGbps};
  Core::pcrCalculateAll(network, settings, info);
  add("PCR %", "passivity", info.passivity_info_.percentage_);
  add("PCR %", "causality", info.causality_info_.percentage_);
  add("PCR %", "reciprocity", info.reciprocity_info_.percentage_);
  const int n = network->getNumPorts();
  const Core::PcrQualityRanges ranges;
  const Core::PcrCommonInfo* infos[] = {&info.passivity_info_, &info.causality_info_,
                                        &info.reciprocity_info_};
  for (const Core::PcrCommonInfo* check : infos)
    add("check level", "", double(check->getQualityLevel(ranges)));
  const char* checks[] = {"passivity mV", "causality mV", "reciprocity mV"};
  for (int check = 0; check < 3; ++check)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const std::string element = "S" + std::to_string(r + 1) + std::to_string(c + 1);
        const auto estimate = info.getQualityEstimation(check, r, c);
        add(checks[check], element, estimate ? estimate->value * 1e3 : NAN);
        const Core::PcrComponentInfo* component = infos[check]->findComponentInfo(r, c);
        add("element level", element, component ? double(component->getQualityLevel(ranges)) : NAN);
        if (check == 1)
          add("PCR element %", element, component ? component->percentage_ : NAN);
      }
  return out;
}

PortNetworkPtr perturbed(const PortNetworkPtr& network, double eps, unsigned seed) {
  PortNetworkPtr copy = network->clone();
  copy->setMatrix(orim_test::withLastBitsMoved(copy->getMatrix(), eps, seed), true);
  return copy;
}

struct Change {
  double largest = 0.0;
  std::string where;
};

void sweep(const std::string& name, const PortNetworkPtr& network, double eps, int seeds,
           bool values, const std::vector<Figure>* reference = nullptr) {
  std::vector<Figure> base;
  orim_test::collectMessages([&] { base = rate(network); });
  std::vector<std::string> groups;
  for (const Figure& f : base)
    if (std::find(groups.begin(), groups.end(), f.group) == groups.end())
      groups.push_back(f.group);
  std::vector<Change> changes(groups.size());
  const auto compare = [&](const std::vector<Figure>& other, const std::string& label) {
    for (size_t i = 0; i < base.size() && i < other.size(); ++i) {
      const size_t g =
          size_t(std::find(groups.begin(), groups.end(), base[i].group) - groups.begin());
      const double d = std::isnan(base[i].value) && std::isnan(other[i].value)
                           ? 0.0
                           : std::fabs(other[i].value - base[i].value);
      if (!(d <= changes[g].largest)) {
        changes[g].largest = d;
        char text[160];
        std::snprintf(text, sizeof text, "%s %.4f->%.4f%s", base[i].name.c_str(), base[i].value,
                      other[i].value, label.c_str());
        changes[g].where = text;
      }
    }
  };
  const auto print = [&](const char* title) {
    std::printf("%s%s\n", name.c_str(), title);
    for (size_t g = 0; g < groups.size(); ++g)
      std::printf("  %-15s %10.4g  %s\n", groups[g].c_str(), changes[g].largest,
                  changes[g].where.c_str());
    changes.assign(groups.size(), Change());
  };
  for (int s = 0; s < seeds; ++s) {
    std::vector<Figure> other;
    const PortNetworkPtr p = perturbed(network, eps, unsigned(1000 + s));
    orim_test::collectMessages([&] { other = rate(p); });
    compare(other, "");
  }
  print("");
  if (reference != nullptr) {
    compare(*reference, "");
    print(", against the S form");
  }
  if (values)
    for (const Figure& f : base)
      std::printf("    %s %s %.6f\n", f.group.c_str(), f.name.c_str(), f.value);
  std::fflush(stdout);
}

PortNetworkPtr networkOf(const PelzoParameterMatrix& m, const QString& name, bool odd_even) {
  PortNetworkPtr network(new PortNetwork);
  network->setMatrix(m, true);
  network->setName(name);
  network->setPortOrder(odd_even ? PortNetwork::PortOrderOddEven
                                 : PortNetwork::PortOrderSequential);
  return network;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pelzoThrowOnError = true;
  double eps = 1e-12;
  int seeds = 3;
  bool values = false;
  bool files_only = false;
  bool realistic = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--eps") == 0 && i + 1 < argc)
      eps = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
      seeds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--gbps") == 0 && i + 1 < argc)
      gbps = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--values") == 0)
      values = true;
    else if (std::strcmp(argv[i], "--files-only") == 0)
      files_only = true;
    else if (std::strcmp(argv[i], "--realistic") == 0)
      realistic = true;
    else
      files.push_back(argv[i]);
  }
  std::printf("largest change under (1 + %g n), %d seeds, PCR at %g Gbps\n", eps, seeds, gbps);
  for (const std::string& file : files) {
    PortNetworkPtr network(new PortNetwork);
    const QString error = network->loadMatrixFromTouchstone(QString::fromStdString(file));
    if (!error.isEmpty()) {
      std::printf("%s: %s\n", file.c_str(), qPrintable(error));
      continue;
    }
    try {
      sweep(file, network, eps, seeds, values);
    } catch (const std::exception& e) {
      std::printf("%s: %s\n", file.c_str(), e.what());
    }
  }

  if (realistic) {
    // Lines as measurements give them: skin loss, launches, a noise floor, coarse and fine
    // grids; printed with their figures, for a comparison of two builds.
    int index = 0;
    for (double step : {10e6, 50e6, 250e6})
      for (double delay : {0.2e-9, 1e-9, 3e-9})
        for (double noise_db : {0.0, -80.0, -50.0}) {
          const std::vector<double> f =
              orim_test::linearFreqs(step, step, int(std::lround(20e9 / step)));
          orim_test::LineSpec spec;
          spec.impedance = 46.0 + 2.0 * (index % 4);
          spec.delay_s = delay;
          spec.skin_sqrt = 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
          PelzoParameterMatrix m =
              orim_test::withLaunches(orim_test::makeLine(spec, f), f, 47.0, 20e-12);
          if (noise_db < 0.0)
            m = orim_test::withNoiseFloor(m, noise_db, unsigned(index + 1));
          char name[128];
          std::snprintf(name, sizeof name, "line %.1f ns, %.0f MHz steps, noise %.0f dB",
                        delay * 1e9, step / 1e6, noise_db);
          sweep(name, networkOf(m, name, true), eps, seeds, true);
          ++index;
        }
    return 0;
  }
  if (files_only)
    return 0;
  // Two uncoupled lines of 60 ohm, as a 4-port in either order: 200 ps on 50 MHz .. 40 GHz
  // (its Z form has poles at the grid's multiples of 2.5 GHz) and 210 ps (none on the grid).
  for (double delay : {200e-12, 210e-12}) {
    orim_test::LineSpec spec;
    spec.impedance = 60.0;
    spec.delay_s = delay;
    const PelzoParameterMatrix line =
        orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800));
    for (bool odd_even : {true, false}) {
      const PelzoParameterMatrix pair = orim_test::uncoupledPair(line, line, odd_even);
      const PortNetworkPtr s = networkOf(pair, "lines.s4p", odd_even);
      std::vector<Figure> s_figures;
      orim_test::collectMessages([&] { s_figures = rate(s); });
      char name[96];
      std::snprintf(name, sizeof name, "two 60 ohm lines of %.0f ps, %s", delay * 1e12,
                    odd_even ? "odd/even" : "sequential");
      sweep(std::string(name) + ", as S", s, eps, seeds, values);
      const PortNetworkPtr z =
          networkOf(orim_test::storedAs(pair, orim_test::StoredForm::Z), "lines.s4p", odd_even);
      std::printf("S forms of the Z and S files differ by %.3g\n",
                  orim_test::largestSDifference(scatteringForm(z->getMatrix()), pair));
      double moved = 0.0;
      for (int seed = 0; seed < seeds; ++seed)
        moved = std::max(
            moved,
            orim_test::largestSDifference(
                scatteringForm(perturbed(z, eps, unsigned(1000 + seed))->getMatrix()), pair));
      std::printf("S forms of the perturbed Z files differ from the S file by up to %.3g\n", moved);
      sweep(std::string(name) + ", as Z", z, eps, seeds, values, &s_figures);
    }
  }
  return 0;
}
