#include "core/sfd/sfd_error_bounds.h"

#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/fixture_characterization.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_algo_p.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <QElapsedTimer>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <exception>
#include <limits>

namespace Core {

using SfdDetail::kSfdSource;
using SfdDetail::trSfd;

namespace SfdDetail {

void updateBounds(const std::vector<double>& magnitudes, std::vector<double>& upper,
                  std::vector<double>& lower, double cap) {
  const size_t count = std::min({magnitudes.size(), upper.size(), lower.size()});
  for (size_t i = 0; i < count; ++i) {
    const double j = magnitudes[i];
    if (j > upper[i])
      upper[i] = j > cap ? cap : j;
    if (lower[i] > j)
      lower[i] = j;
  }
}

}  // namespace SfdDetail

namespace {

using Complex = std::complex<double>;

constexpr double kNoCap = std::numeric_limits<double>::infinity();
constexpr double kSaturatedLower = 1e-10;

[[noreturn]] void refuse(const QString& message, const char* function, int line) {
  throwRuntimeError(message, function, kSfdSource, line);
}

// What differs between the single-ended and the modal bounds.
struct BoundForm {
  bool modal = false;
  const char* function = "";
  int ports() const { return modal ? 4 : 2; }
  int angles() const { return modal ? 10 : 6; }
  double angleStep() const { return modal ? 0.6283185307179586 : 1.0471975511965976; }
  double saturatedUpper() const { return modal ? 100.0 : 20.0; }
  double mainPassCap() const { return modal ? 100.0 : kNoCap; }
  double driftPassCap() const { return modal ? kNoCap : 20.0; }
};

// Refuses a request the bounds cannot serve, before anything changes.
void checkBoundRequest(const SmartFixtureDeembeddingSettings& settings, int total_ports,
                       const QVector<qint32>& sources, double drift_mhz, int fixture_ports,
                       const char* function) {
  const QVector<SmartFixture>& fixtures = settings.fixtures_;
  if (fixtures.isEmpty())
    refuse(trSfd("Error bounds need at least one fixture."), function, __LINE__);
  for (int i = 0; i < fixtures.size(); ++i)
    if (!fixtures[i].getBlock())
      refuse(trSfd("Fixture %1 has no block.").arg(i), function, __LINE__);
  bool layout_ok = total_ports == fixture_ports && (fixture_ports == 2 || fixture_ports == 4);
  for (const SmartFixture& fixture : fixtures)
    layout_ok = layout_ok && fixture.getBlock()->getNumPorts() == fixture_ports;
  if (!layout_ok)
    refuse(trSfd("Error bounds need 2-port fixtures on a 2-port total or 4-port fixtures on a "
                 "4-port total."),
           function, __LINE__);
  for (int i = 0; i < sources.size(); ++i)
    if (sources[i] < 0 || sources[i] >= fixtures.size())
      refuse(trSfd("Error source %1 names fixture %2, but there are %3 fixtures.")
                 .arg(i)
                 .arg(sources[i])
                 .arg(fixtures.size()),
             function, __LINE__);
  if (!(drift_mhz >= 0.0))
    refuse(trSfd("The frequency drift of the error bounds must be 0 MHz or more, not %1 MHz.")
               .arg(drift_mhz),
           function, __LINE__);
}

bool sameFrequencies(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  if (a.getNumFreqs() != b.getNumFreqs())
    return false;
  const std::vector<double> fa = a.getFreqValues(0);
  const std::vector<double> fb = b.getFreqValues(0);
  for (size_t k = 0; k < fa.size(); ++k)
    if (!(std::abs(fa[k] - fb[k]) <= 1e-9 * std::max({std::abs(fa[k]), std::abs(fb[k]), 1.0})))
      return false;
  return true;
}

// The mixed-mode form (D1, D2, C1, C2) of a sequential 4-port.
PelzoParameterMatrix mixedMode(const PelzoParameterMatrix& matrix, PortNetwork& scratch) {
  scratch.setMatrix(matrix, true);
  scratch.setPortOrder(PortNetwork::PortOrderSequential);
  scratch.convertMatrixToDifferentialWithDefaultMapping(true);
  PelzoParameterMatrix converted = scratch.getMatrix();
  scratch.clearMatrix();
  return converted;
}

// One varied fixture: its outer reflection at port r, the other port o.
struct ErrorSource {
  int fixture = 0;
  int r = 0;
  int o = 1;
  PelzoParameterMatrix block;  // the varied form: single-ended, or mixed mode
  PelzoParameterMatrix thru;   // its 2x-thru in the same form
  std::vector<double> re, im;  // of `block`
  std::vector<double> tier2;   // relative error per point
};

struct Variation {
  double theta = 0.0;
  double g = 0.0;  // magnitude factor
  int h = 0;       // point shift of the drift pass
};

// The varied values of one source (real and imaginary, in the block's form);
// points where the derived inner reflection reaches magnitude 1 go to `marks`.
void vary(const ErrorSource& source, const Variation& v, const std::vector<double>& tier1,
          int drift_points, bool modal, std::vector<double>& re, std::vector<double>& im,
          std::vector<size_t>* marks) {
  re = source.re;
  im = source.im;
  const size_t n = static_cast<size_t>(source.block.getNumPorts());
  const size_t points = source.block.getNumFreqs();
  size_t begin = 0, end = points;
  if (v.h != 0) {
    const size_t d = static_cast<size_t>(drift_points);
    begin = 2 * d >= points ? 0 : d;
    end = 2 * d >= points ? 0 : points - d;
  }
  const size_t r = static_cast<size_t>(source.r), o = static_cast<size_t>(source.o);
  const Complex turn(std::cos(v.theta), std::sin(v.theta));
  auto at = [n](size_t row, size_t col, size_t p) { return col + n * (row + n * p); };
  for (size_t k = begin; k < end; ++k) {
    const size_t shifted = static_cast<size_t>(static_cast<long long>(k) + v.h);
    const size_t q = modal && v.h != 0 ? k : shifted;
    const Complex s_rr(source.re[at(r, r, shifted)], source.im[at(r, r, shifted)]);
    const double m = std::abs(s_rr) * (source.tier2[q] + tier1[q]) * v.g;
    const Complex varied = s_rr + m * turn;
    const Complex t_or = source.thru.getComplex(o, r, k);
    const Complex w = (source.thru.getComplex(r, r, k) - varied) / t_or;
    const Complex transmission = std::sqrt(t_or - t_or * w * w);
    auto set = [&](size_t row, size_t col, Complex value) {
      re[at(row, col, k)] = value.real();
      im[at(row, col, k)] = value.imag();
    };
    set(r, r, varied);
    set(o, o, w);
    set(r, o, transmission);
    set(o, r, transmission);
    if (modal)
      for (size_t row = 0; row < 4; ++row)
        for (size_t col = 0; col < 4; ++col)
          if ((row < 2) != (col < 2))
            set(row, col, 0.0);
    if (marks && std::abs(w) >= 1.0)
      marks->push_back(k);
  }
}

// The single-ended block matrix of a variation.
PelzoParameterMatrix variedBlock(const ErrorSource& source, std::vector<double> re,
                                 std::vector<double> im, bool modal) {
  PelzoParameterMatrix matrix = source.block;
  matrix.setReIm(std::move(re), std::move(im));
  if (modal) {
    matrix.setPortDefinitionType(PortDefinitionHybrid);
    matrix.convertToSingleEnded();
  }
  return matrix;
}

// Puts the prepared matrices of the varied fixtures back on every way out.
class PreparedMatrices {
 public:
  void save(const PortNetworkPtr& network) {
    if (network)
      saved_.push_back({network, network->getMatrix()});
  }
  ~PreparedMatrices() {
    for (const auto& [network, matrix] : saved_) {
      try {
        network->setMatrix(matrix, true);
      } catch (...) {
        // Nothing better can be done while another error unwinds.
      }
    }
  }

 private:
  std::vector<std::pair<PortNetworkPtr, PelzoParameterMatrix>> saved_;
};

// One de-embedding of the error cases: variation v1 of the first source and,
// with two sources, v2 of the second; the marks of v1 apply before the first
// case that uses it.
struct ErrorCase {
  int v1 = 0;
  int v2 = -1;
  double cap = kNoCap;
  bool first_of_v1 = true;
  bool progress = false;
};

void markPoint(std::vector<double>& upper, std::vector<double>& lower, size_t point,
               size_t elements, double saturated) {
  for (size_t e = elements * point; e < elements * (point + 1) && e < upper.size(); ++e) {
    upper[e] = saturated;
    lower[e] = kSaturatedLower;
  }
}

void errorBounds(const PelzoParameterMatrix& total, const SmartFixtureDeembeddingSettings& settings,
                 const PortNetworkPtr& result, QVector<qint32> sources,
                 double tier2_reflection_error, double drift_mhz, double tier1_constant_db,
                 double tier1_db_per_ghz, std::vector<double>& upper, std::vector<double>& lower,
                 const BoundForm& form) {
  PELZO_HARD_ASSERT(result);
  const int n = total.getNumPorts();
  if (sources.isEmpty())
    sources = {0};
  checkBoundRequest(settings, n, sources, drift_mhz, form.ports(), form.function);
  const QVector<SmartTotalStructurePortInfo>& infos = settings.port_infos_;

  // The working list shares the fixture networks; the total goes onto the
  // common grid once.
  QVector<SmartFixture> working = settings.fixtures_;
  PelzoParameterMatrix grid_total;
  SfdDetail::prepareFixtureBlocks(working, infos, total, grid_total, false);
  if (form.modal) {
    auto toSequential = [](const PortNetworkPtr& network) {
      if (!network || network->getNumPorts() != 4 ||
          network->getPortOrder() != PortNetwork::PortOrderOddEven)
        return;
      PelzoParameterMatrix matrix = network->getMatrix();
      matrix.reorderPorts({1, 3, 2, 4});
      network->setMatrix(std::move(matrix), true);
      network->setPortOrder(PortNetwork::PortOrderSequential);
    };
    for (const SmartFixture& fixture : working) {
      toSequential(fixture.getBlock());
      toSequential(fixture.getSource2xBlock());
    }
  }
  // A fixture's side decides its outer port: 0 on the left, 1 on the right
  // (the prepared block's inner port faces the device); parity decides for a
  // fixture no port entry names.
  auto outerPort = [&](int index) {
    const int side = SfdDetail::sideOfFixture(settings, index, n);
    return side == 0 ? index % 2 : side - 1;
  };
  for (int i = 0; i < working.size(); ++i) {
    if (working[i].getSource2xBlock())
      continue;
    // The 2x-thru of two mirrored copies, joined at their inner ports.
    const PelzoParameterMatrix& block = working[i].getBlock()->getMatrix();
    PelzoParameterMatrix mirror = block;
    if (form.modal)
      mirror.reorderPorts({3, 4, 1, 2});
    else
      mirror.reorderPorts({2, 1});
    const bool right = outerPort(i) == 1;
    const PelzoParameterMatrixPtr product(right
                                              ? pelzoCascadeTwoParameterMatrices(&mirror, &block)
                                              : pelzoCascadeTwoParameterMatrices(&block, &mirror));
    if (!product)
      throwLogicError(trSfd("Error performing de-embedding."), form.function, kSfdSource, __LINE__);
    PortNetworkPtr thru(new PortNetwork());
    thru->setName(QStringLiteral("block_2x_%1").arg(i));
    thru->setPortOrder(PortNetwork::PortOrderSequential);
    thru->setMatrix(*product, true);
    working[i].source_2x_block_ = thru;
  }

  // Refused before the first case: blocks off the common grid, and 2x-thrus
  // off their block's points (both are read with one point index).
  const size_t points = grid_total.getNumFreqs();
  for (const SmartTotalStructurePortInfo& info : infos) {
    const int f = info.getFixtureIndex();
    if (f >= 0 && working[f].getBlock()->getMatrix().getNumFreqs() != points)
      refuse(trSfd("The block of fixture %1 has %2 frequency points, but the total structure has "
                   "%3.")
                 .arg(f)
                 .arg(working[f].getBlock()->getMatrix().getNumFreqs())
                 .arg(points),
             form.function, __LINE__);
  }
  for (const qint32 x : sources) {
    if (working[x].getBlock()->getMatrix().getNumFreqs() != points)
      refuse(trSfd("The block of fixture %1 has %2 frequency points, but the total structure has "
                   "%3.")
                 .arg(x)
                 .arg(working[x].getBlock()->getMatrix().getNumFreqs())
                 .arg(points),
             form.function, __LINE__);
    if (!sameFrequencies(working[x].getSource2xBlock()->getMatrix(),
                         working[x].getBlock()->getMatrix()) ||
        working[x].getSource2xBlock()->getNumPorts() != form.ports())
      refuse(trSfd("The source 2x-thru of fixture %1 is not on the frequency points of its "
                   "block.")
                 .arg(x),
             form.function, __LINE__);
  }

  PreparedMatrices restore;
  for (const qint32 x : sources) {
    restore.save(working[x].getBlock());
    restore.save(working[x].getSource2xBlock());
  }

  std::vector<ErrorSource> error_sources;
  for (const qint32 x : sources) {
    ErrorSource source;
    source.fixture = x;
    source.r = outerPort(x);
    source.o = 1 - source.r;
    if (form.modal) {
      source.block = working[x].getDifferentialBlock()->getMatrix();
      source.thru = working[x].getDifferentialSource2xBlock()->getMatrix();
    } else {
      source.block = working[x].getBlock()->getMatrix();
      source.thru = working[x].getSource2xBlock()->getMatrix();
    }
    source.re = source.block.getReValues();
    source.im = source.block.getImValues();
    error_sources.push_back(std::move(source));
  }
  const ErrorSource& first = error_sources.front();
  const size_t first_points = first.block.getNumFreqs();

  // Nominal bounds; the modal ones in mixed mode from the sequential result.
  PortNetwork scratch;
  scratch.setName(QStringLiteral("result_pn_diff"));
  scratch.setPortOrder(PortNetwork::PortOrderSequential);
  PelzoParameterMatrix nominal = result->getMatrix();
  if (form.modal) {
    if (!settings.sequential_port_order_) {
      nominal.reorderPorts({1, 3, 2, 4});
      grid_total.reorderPorts({1, 3, 2, 4});
    }
    nominal = mixedMode(nominal, scratch);
  }
  upper = nominal.getMagnValues();
  lower = upper;

  // Tier 2 per source: given, or computed from a pseudo 2x-thru of the
  // total's reflection on the fixture's side and the 2x-thru's other terms.
  const PelzoParameterMatrix grid_form = form.modal ? mixedMode(grid_total, scratch) : grid_total;
  for (ErrorSource& source : error_sources) {
    if (tier2_reflection_error >= 0.0) {
      source.tier2.assign(first_points, tier2_reflection_error);
      continue;
    }
    std::vector<double> re(4 * points), im(4 * points);
    const size_t r = static_cast<size_t>(source.r), o = static_cast<size_t>(source.o);
    for (size_t k = 0; k < points; ++k) {
      const Complex values[4] = {grid_form.getComplex(r, r, k), source.thru.getComplex(1, 0, k),
                                 source.thru.getComplex(1, 0, k), source.thru.getComplex(o, o, k)};
      for (size_t e = 0; e < 4; ++e) {
        re[4 * k + e] = values[e].real();
        im[4 * k + e] = values[e].imag();
      }
    }
    PelzoParameterMatrix pseudo = grid_form;
    pseudo.setNumPorts(2);
    pseudo.setPortDefinitionType(PortDefinitionSingleEnded);
    pseudo.setPortDefinitionMappings({});
    pseudo.setReIm(std::move(re), std::move(im));
    sfdRecharacterizeFixtureFromTotal(std::move(pseudo), source.block, source.tier2, form.modal,
                                      source.r == 0);
  }
  std::vector<double> tier1(first_points);
  for (size_t k = 0; k < first_points; ++k)
    tier1[k] = std::abs(std::pow(10.0, (tier1_constant_db +
                                        tier1_db_per_ghz * first.block.getFreq(k, FrequencyGHz)) /
                                           20.0) -
                        1.0);
  int drift_points = 0;
  if (drift_mhz != 0.0) {
    const double step = first_points < 2 ? 0.0
                                         : first.block.getFreq(1, FrequencyMHz) -
                                               first.block.getFreq(0, FrequencyMHz);
    if (!(step > 0.0))
      refuse(trSfd("Error bounds with a frequency drift need two distinct first frequency "
                   "points."),
             form.function, __LINE__);
    // More than the points would vary nothing; the count stays an int.
    const double shift = std::floor(drift_mhz / step);
    drift_points = static_cast<int>(std::min(shift, static_cast<double>(first_points)));
    if (drift_points == 0)
      drift_points = 1;
  }

  // The variations (main pass: 3 magnitudes x A angles; drift pass: both
  // shifts x A angles) and the cases in their order.
  const int angles = form.angles();
  std::vector<Variation> variations;
  for (int b = 0; b < 3; ++b)
    for (int a = 0; a < angles; ++a) variations.push_back({a * form.angleStep(), (b + 1) / 3.0, 0});
  const int main_count = static_cast<int>(variations.size());
  if (drift_points != 0)
    for (const int h : {-drift_points, drift_points})
      for (int a = 0; a < angles; ++a) variations.push_back({a * form.angleStep(), 1.0, h});
  const bool two = error_sources.size() == 2;
  std::vector<ErrorCase> cases;
  auto addPass = [&](int from, int to, double single_cap, bool progress) {
    for (int v1 = from; v1 < to; ++v1) {
      if (!two) {
        cases.push_back({v1, -1, single_cap, true, progress});
        continue;
      }
      for (int v2 = from; v2 < to; ++v2)
        cases.push_back({v1, v2, kNoCap, v2 == from, progress && v2 == from});
    }
  };
  addPass(0, main_count, form.mainPassCap(), true);
  addPass(main_count, static_cast<int>(variations.size()), form.driftPassCap(), false);

  // Saturation marks depend on the variation alone.
  std::vector<std::vector<size_t>> first_marks(variations.size()), second_marks;
  {
    std::vector<double> re, im;
    for (size_t v = 0; v < variations.size(); ++v)
      vary(first, variations[v], tier1, drift_points, form.modal, re, im, &first_marks[v]);
    if (two) {
      second_marks.resize(variations.size());
      for (size_t v = 0; v < variations.size(); ++v)
        vary(error_sources[1], variations[v], tier1, drift_points, form.modal, re, im,
             &second_marks[v]);
    }
  }

  // The cases are de-embedded in parallel on private copies of the varied
  // fixtures; their magnitudes then enter the bounds in case order, so the
  // bounds are the same on any number of threads.
  const size_t elements = static_cast<size_t>(form.ports()) * form.ports();
  const size_t batch = std::max<size_t>(8, 4 * static_cast<size_t>(omp_get_max_threads()));
  std::vector<std::vector<double>> magnitudes(std::min(batch, cases.size()));
  int progress_steps = 0;
  for (size_t start = 0; start < cases.size(); start += batch) {
    const long long count = static_cast<long long>(std::min(batch, cases.size() - start));
    std::atomic<bool> failed(false);
    std::exception_ptr error;
#pragma omp parallel
    {
      // Read through at(): operator[] would detach the shared list.
      QVector<SmartFixture> local = working;
      for (const ErrorSource& source : error_sources)
        local[source.fixture].block_ = working.at(source.fixture).getBlock()->clone();
      PortNetwork local_scratch;
      local_scratch.setName(QStringLiteral("result_pn_diff"));
      int cached_v1 = -1;
      PelzoParameterMatrix first_block;
      std::vector<double> re, im;
#pragma omp for schedule(dynamic, 1)
      for (long long i = 0; i < count; ++i) {
        if (failed.load())
          continue;
        try {
          const ErrorCase& c = cases[start + static_cast<size_t>(i)];
          if (c.v1 != cached_v1) {
            vary(first, variations[c.v1], tier1, drift_points, form.modal, re, im, nullptr);
            first_block = variedBlock(first, std::move(re), std::move(im), form.modal);
            cached_v1 = c.v1;
          }
          local[first.fixture].getBlock()->setMatrix(first_block, true);
          if (c.v2 >= 0) {
            const ErrorSource& second = error_sources[1];
            vary(second, variations[c.v2], tier1, drift_points, form.modal, re, im, nullptr);
            local[second.fixture].getBlock()->setMatrix(
                variedBlock(second, std::move(re), std::move(im), form.modal), true);
          }
          PelzoParameterMatrix device = SfdDetail::deembedSequential(local, infos, grid_total);
          if (form.modal)
            device = mixedMode(device, local_scratch);
          magnitudes[static_cast<size_t>(i)] = device.getMagnValues();
        } catch (...) {
          failed.store(true);
#pragma omp critical
          error = std::current_exception();
        }
      }
    }
    if (error)
      std::rethrow_exception(error);
    for (long long i = 0; i < count; ++i) {
      const ErrorCase& c = cases[start + static_cast<size_t>(i)];
      if (c.progress)
        setGlobalProgress(ProgressState::Value,
                          static_cast<double>(++progress_steps) / (3.0 * angles), true,
                          QStringLiteral("%p%"));
      if (c.first_of_v1)
        for (const size_t k : first_marks[c.v1])
          markPoint(upper, lower, k, elements, form.saturatedUpper());
      if (c.v2 >= 0)
        for (const size_t k : second_marks[c.v2])
          markPoint(upper, lower, k, elements, form.saturatedUpper());
      SfdDetail::updateBounds(magnitudes[static_cast<size_t>(i)], upper, lower, c.cap);
    }
  }
}

}  // namespace

void sfdSingleEndedErrorBounds(const PelzoParameterMatrix& total,
                               const SmartFixtureDeembeddingSettings& settings,
                               const PortNetworkPtr& result, QVector<qint32> error_sources,
                               double tier2_reflection_error, double frequency_drift_mhz,
                               double tier1_constant_error_db,
                               double tier1_frequency_error_db_per_ghz, std::vector<double>& upper,
                               std::vector<double>& lower) {
  BoundForm form;
  form.function = "Core::sfdSingleEndedErrorBounds";
  errorBounds(total, settings, result, std::move(error_sources), tier2_reflection_error,
              frequency_drift_mhz, tier1_constant_error_db, tier1_frequency_error_db_per_ghz, upper,
              lower, form);
}

void sfdModalErrorBounds(const PelzoParameterMatrix& total,
                         const SmartFixtureDeembeddingSettings& settings,
                         const PortNetworkPtr& result, QVector<qint32> error_sources,
                         double tier2_reflection_error, double frequency_drift_mhz,
                         double tier1_constant_error_db, double tier1_frequency_error_db_per_ghz,
                         std::vector<double>& upper, std::vector<double>& lower) {
  BoundForm form;
  form.modal = true;
  form.function = "Core::sfdModalErrorBounds";
  errorBounds(total, settings, result, std::move(error_sources), tier2_reflection_error,
              frequency_drift_mhz, tier1_constant_error_db, tier1_frequency_error_db_per_ghz, upper,
              lower, form);
}

void sfdRecharacterizeFixtureFromTotal(PelzoParameterMatrix pseudo_2x_thru,
                                       PelzoParameterMatrix fixture, std::vector<double>& errors,
                                       bool modal, bool first_port) {
  const double z = modal ? 100.0 : 50.0;
  ImpedanceValue impedance(z, Ohm);
  const ImpedanceValue reference(z, Ohm);
  FixtureCharacterizationResult characterized;
  calculateS2pFixtureCharacterizationFromTotal(pseudo_2x_thru, impedance, reference, 0,
                                               TimeValue{0.0, TimeS}, characterized);
  PelzoParameterMatrix c = characterized.left_fixture_;
  // The fixture's own terms replace the characterised ones behind the outer
  // reflection, in the fixture's orientation (outer port p, inner port q).
  const size_t p = first_port ? 0 : 1, q = 1 - p;
  PelzoParameterMatrix on_c = fixture;
  if (!sameFrequencies(on_c, c))
    on_c.interpolate(c.getFreqValues(0));
  std::vector<double> re = c.getReValues();
  std::vector<double> im = c.getImValues();
  for (size_t j = 0; j < c.getNumFreqs(); ++j) {
    const Complex terms[3] = {on_c.getComplex(p, q, j), on_c.getComplex(q, p, j),
                              on_c.getComplex(q, q, j)};
    const size_t at[3] = {4 * j + 1, 4 * j + 2, 4 * j + 3};
    for (int e = 0; e < 3; ++e) {
      re[at[e]] = terms[e].real();
      im[at[e]] = terms[e].imag();
    }
  }
  c.setReIm(std::move(re), std::move(im));
  renormalizeFixtureImpedance(c, impedance.ohms(), z);
  c.interpolate(fixture.getFreqValues(0));
  errors.resize(fixture.getNumFreqs());
  for (size_t i = 0; i < errors.size(); ++i) {
    const Complex f = fixture.getComplex(p, p, i);
    errors[i] = std::abs(c.getComplex(0, 0, i) - f) / std::abs(f);
  }
}

void sfdCalculateFixtureDeembedding(const PortNetworkPtr& total,
                                    SmartFixtureDeembeddingSettings settings,
                                    QList<PortNetworkPtr>& results) {
  const char* function = "Core::sfdCalculateFixtureDeembedding";
  PELZO_HARD_ASSERT(total);
  PortNetworkPtr upper_network(new PortNetwork());
  upper_network->setName(QStringLiteral("upbound_block"));
  PortNetworkPtr lower_network(new PortNetwork());
  lower_network->setName(QStringLiteral("bottombound_block"));
  const SmartFixtureErrorBound bound = settings.error_bound_;
  QVector<qint32> sources = bound.error_source_fixtures_;
  if (sources.isEmpty())
    sources = {0};
  const PelzoParameterMatrix& total_matrix = total->getMatrix();
  const int n = total_matrix.getNumPorts();
  sfdCheckSettingsFit(settings, n);
  // The worker follows the first fixture as it was before any correction.
  const QVector<SmartFixture> fixtures = settings.fixtures_;
  const bool two_port_fixtures =
      !fixtures.isEmpty() && fixtures.first().getBlock()->getNumPorts() == 2;
  if (bound.enabled_)
    checkBoundRequest(settings, n, sources, bound.frequency_drift_mhz_, two_port_fixtures ? 2 : 4,
                      function);
  if (settings.auto_correction_ && !fixtures.isEmpty()) {
    if (two_port_fixtures)
      FixtureAutoCorrectionSE(total_matrix, settings);
    else
      FixtureAutoCorrectionModal(total_matrix, settings);
  }
  PortNetworkPtr result;
  sfdDeembed(total_matrix, settings, result);
  result->setPortOrder(total->getPortOrder());
  PelzoParameterMatrix nominal = result->getMatrix();
  results.append(result);
  if (!bound.enabled_)
    return;

  QElapsedTimer timer;
  timer.start();
  std::vector<double> upper, lower;
  const auto worker = two_port_fixtures ? sfdSingleEndedErrorBounds : sfdModalErrorBounds;
  worker(total_matrix, settings, result, sources, bound.tier2_reflection_error_,
         bound.frequency_drift_mhz_, bound.tier1_constant_error_db_,
         bound.tier1_frequency_error_db_per_ghz_, upper, lower);
  emitMessageOutput(
      MessageLevel::Info,
      trSfd("Error bound calculation time: %1.").arg(SfdDetail::elapsedText(timer.elapsed())));
  auto angles = [](const PelzoParameterMatrix& matrix) {
    if (matrix.getDataFormat() != FormatReIm)
      return matrix.getSecondValues();
    PelzoParameterMatrix converted = matrix;
    converted.convertDataFormat(FormatDbAngle);
    return converted.getSecondValues();
  };
  nominal.setMagnAngle(std::move(upper), angles(nominal));
  upper_network->setMatrix(nominal, true);
  results.append(upper_network);
  nominal.setMagnAngle(std::move(lower), angles(nominal));
  lower_network->setMatrix(nominal, true);
  results.append(lower_network);
}

}  // namespace Core
