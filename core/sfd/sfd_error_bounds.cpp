#include "core/sfd/sfd_error_bounds.h"

#include "core/port_network/scattering_reference.h"
#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/fixture_characterization.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/one_x_fixture_characterization.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_algo_p.h"
#include "core/sfd/sfd_inputs.h"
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
#include <memory>

namespace Core {

using SfdDetail::kSfdSource;
using SfdDetail::trSfd;

namespace SfdDetail {

namespace {

// The update rule of one element.
inline void updateBound(double j, double& upper, double& lower, double cap) {
  if (j > upper)
    upper = j > cap ? cap : j;
  if (lower > j)
    lower = j;
}

}  // namespace

void updateBounds(const std::vector<double>& magnitudes, std::vector<double>& upper,
                  std::vector<double>& lower, double cap) {
  const size_t count = std::min({magnitudes.size(), upper.size(), lower.size()});
  for (size_t i = 0; i < count; ++i) updateBound(magnitudes[i], upper[i], lower[i], cap);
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

// The error values of one bound request, as the workers take them.
struct BoundErrors {
  double tier1_constant_db = 0.0;
  double tier1_db_per_ghz = 0.0;
  double tier2_reflection = 0.0;
  double drift_mhz = 0.0;
};

// The largest error factor the cases vary a reflection by: tier 2 at most 1000 times the
// reflection, tier 1 at most 60 dB (10^(60/20) - 1 = 999). Far beyond any instrument or
// manufacturing error, and small enough that the derived fixture terms stay finite numbers.
constexpr double kLargestTier2Error = 1000.0;
constexpr double kLargestTier1Db = 60.0;

// Refuses error values the cases cannot use, naming the setting: not finite, or so large that
// the varied fixtures would be no numbers. The tier-1 error is linear in the frequency, so its
// largest value over the total's points is at the first or the last of them.
void checkBoundErrors(const BoundErrors& errors, const PelzoParameterMatrix& total,
                      const char* function) {
  if (!std::isfinite(errors.tier1_constant_db))
    refuse(trSfd("The tier-1 constant error of the error bounds must be a finite number of dB, "
                 "not %1.")
               .arg(errors.tier1_constant_db),
           function, __LINE__);
  if (!std::isfinite(errors.tier1_db_per_ghz))
    refuse(trSfd("The tier-1 frequency-dependent error of the error bounds must be a finite "
                 "number of dB/GHz, not %1.")
               .arg(errors.tier1_db_per_ghz),
           function, __LINE__);
  const size_t points = total.getNumFreqs();
  for (const size_t k : {size_t(0), points - 1}) {
    if (points == 0)
      break;
    const double ghz = total.getFreq(k, FrequencyGHz);
    const double db = errors.tier1_constant_db + errors.tier1_db_per_ghz * ghz;
    if (!(db <= kLargestTier1Db))
      refuse(trSfd("The tier-1 error of the error bounds (%1 dB and %2 dB/GHz) reaches %3 dB at "
                   "%4 GHz; it must stay at or below %5 dB.")
                 .arg(errors.tier1_constant_db)
                 .arg(errors.tier1_db_per_ghz)
                 .arg(db)
                 .arg(ghz)
                 .arg(kLargestTier1Db),
             function, __LINE__);
  }
  // A negative reflection error asks for the computed one; NaN is no request at all.
  if (std::isnan(errors.tier2_reflection) || !(errors.tier2_reflection <= kLargestTier2Error))
    refuse(trSfd("The tier-2 reflection error of the error bounds must be a number up to %1 "
                 "(a negative one asks for the computed error), not %2.")
               .arg(kLargestTier2Error)
               .arg(errors.tier2_reflection),
           function, __LINE__);
  if (!(errors.drift_mhz >= 0.0))
    refuse(trSfd("The frequency drift of the error bounds must be 0 MHz or more, not %1 MHz.")
               .arg(errors.drift_mhz),
           function, __LINE__);
  if (std::isinf(errors.drift_mhz))
    refuse(trSfd("The frequency drift of the error bounds must be a finite number of MHz, not %1 "
                 "MHz.")
               .arg(errors.drift_mhz),
           function, __LINE__);
}

// Refuses a request the bounds cannot serve, before anything changes.
void checkBoundRequest(const SmartFixtureDeembeddingSettings& settings,
                       const PelzoParameterMatrix& total, const QVector<qint32>& sources,
                       const BoundErrors& errors, int fixture_ports, const char* function) {
  const int total_ports = total.getNumPorts();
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
  checkBoundErrors(errors, total, function);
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
  PelzoParameterMatrix block;            // the varied form: single-ended, or mixed mode
  PelzoParameterMatrix thru;             // its 2x-thru in the same form
  std::vector<double> re, im;            // of `block`
  std::vector<double> thru_re, thru_im;  // of `thru`
  std::vector<double> tier2;             // relative error per point
};

struct Variation {
  double theta = 0.0;
  double g = 0.0;  // magnitude factor
  int h = 0;       // point shift of the drift pass
};

// The mixed-mode transform of a sequential 4-port (pairs (1, 2) and (3, 4)):
// row m of M, at most two entries, in the order D1, D2, C1, C2.
struct ModeRow {
  size_t col[2];
  double value[2];
};
constexpr double kHalfRoot = 0.7071067811865476;
constexpr ModeRow kModeRows[4] = {{{0, 1}, {kHalfRoot, -kHalfRoot}},
                                  {{2, 3}, {kHalfRoot, -kHalfRoot}},
                                  {{0, 1}, {kHalfRoot, kHalfRoot}},
                                  {{2, 3}, {kHalfRoot, kHalfRoot}}};

// Y = M X M^T of one point (the default differential conversion, summed in
// its order).
void toMixedMode(const double* x_re, const double* x_im, double* y_re, double* y_im) {
  for (size_t r = 0; r < 4; ++r)
    for (size_t j = 0; j < 4; ++j) {
      double sum_re = 0.0, sum_im = 0.0;
      for (size_t b = 0; b < 2; ++b) {
        const size_t c = kModeRows[j].col[b];
        double t_re = 0.0, t_im = 0.0;
        for (size_t a = 0; a < 2; ++a) {
          const size_t at = c + 4 * kModeRows[r].col[a];
          t_re += kModeRows[r].value[a] * x_re[at];
          t_im += kModeRows[r].value[a] * x_im[at];
        }
        sum_re += t_re * kModeRows[j].value[b];
        sum_im += t_im * kModeRows[j].value[b];
      }
      y_re[j + 4 * r] = sum_re;
      y_im[j + 4 * r] = sum_im;
    }
}

// X = M^T Y M of one point, in place (M is orthogonal): the single-ended
// form of a mixed-mode point.
void toSingleEnded(double* re, double* im) {
  double y_re[16], y_im[16];
  std::copy(re, re + 16, y_re);
  std::copy(im, im + 16, y_im);
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = 0; b < 4; ++b) {
      double sum_re = 0.0, sum_im = 0.0;
      for (size_t r = 0; r < 4; ++r)
        for (size_t ra = 0; ra < 2; ++ra) {
          if (kModeRows[r].col[ra] != a)
            continue;
          for (size_t j = 0; j < 4; ++j)
            for (size_t jb = 0; jb < 2; ++jb) {
              if (kModeRows[j].col[jb] != b)
                continue;
              const double m = kModeRows[r].value[ra] * kModeRows[j].value[jb];
              sum_re += m * y_re[j + 4 * r];
              sum_im += m * y_im[j + 4 * r];
            }
        }
      re[b + 4 * a] = sum_re;
      im[b + 4 * a] = sum_im;
    }
}

// One source under one variation at point k, single-ended, into re/im (one
// point, n x n): the outer reflection moved by its error, the inner
// reflection and the transmission derived from the 2x-thru, modal mode
// conversion removed. Points the drift pass does not reach keep the block's
// values. True where the derived inner reflection reaches magnitude 1.
bool varyPoint(const ErrorSource& source, const Variation& v, const std::vector<double>& tier1,
               int drift_points, bool modal, size_t k, double* re, double* im) {
  const size_t n = modal ? 4 : 2;
  const size_t nn = n * n;
  const size_t points = source.block.getNumFreqs();
  std::copy(source.re.begin() + nn * k, source.re.begin() + nn * (k + 1), re);
  std::copy(source.im.begin() + nn * k, source.im.begin() + nn * (k + 1), im);
  bool saturated = false;
  bool reached = true;
  if (v.h != 0) {
    const size_t d = static_cast<size_t>(drift_points);
    reached = 2 * d < points && k >= d && k < points - d;
  }
  if (reached) {
    const size_t r = static_cast<size_t>(source.r), o = static_cast<size_t>(source.o);
    const size_t shifted = static_cast<size_t>(static_cast<long long>(k) + v.h);
    const size_t q = modal && v.h != 0 ? k : shifted;
    auto at = [n](size_t row, size_t col) { return col + n * row; };
    const size_t rr = at(r, r) + nn * shifted;
    const Complex s_rr(source.re[rr], source.im[rr]);
    const double m = std::abs(s_rr) * (source.tier2[q] + tier1[q]) * v.g;
    const Complex varied = s_rr + m * Complex(std::cos(v.theta), std::sin(v.theta));
    auto thru = [&](size_t row, size_t col) {
      const size_t i = at(row, col) + nn * k;
      return Complex(source.thru_re[i], source.thru_im[i]);
    };
    const Complex t_or = thru(o, r);
    const Complex w = (thru(r, r) - varied) / t_or;
    const Complex transmission = std::sqrt(t_or - t_or * w * w);
    auto set = [&](size_t row, size_t col, Complex value) {
      re[at(row, col)] = value.real();
      im[at(row, col)] = value.imag();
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
    saturated = std::abs(w) >= 1.0;
  }
  if (modal)
    toSingleEnded(re, im);
  return saturated;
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
};

// What the cases read at every point: the total, the fixture on each side
// (a source's variation, or a fixed block), the sources and variations.
struct CaseInputs {
  bool modal = false;
  size_t ports = 2;
  int drift_points = 0;
  double saturated = 20.0;
  const double* total_re = nullptr;
  const double* total_im = nullptr;
  // Per side (0 left, 1 right): used at all, the source that varies it (-1:
  // the fixed block below).
  bool used[2] = {false, false};
  int source[2] = {-1, -1};
  const double* fixed_re[2] = {nullptr, nullptr};
  const double* fixed_im[2] = {nullptr, nullptr};
  const std::vector<ErrorSource>* sources = nullptr;
  const std::vector<Variation>* variations = nullptr;
  const std::vector<double>* tier1 = nullptr;
  const std::vector<ErrorCase>* cases = nullptr;
};

// The buffers of one thread, sized once: every source under every variation
// at the current point, the total without its right fixture per variation of
// that side, one device point.
struct CaseWorkspace {
  explicit CaseWorkspace(const CaseInputs& in)
      : nn(in.ports * in.ports),
        variations(in.variations->size()),
        varied_re(in.sources->size() * variations * nn),
        varied_im(varied_re.size()),
        saturated(in.sources->size() * variations),
        without_right_re((in.source[1] >= 0 ? variations : 1) * nn),
        without_right_im(without_right_re.size()),
        device_re(nn),
        device_im(nn),
        mixed_re(nn),
        mixed_im(nn),
        steps(static_cast<pelzo_int32>(in.ports)) {}
  size_t at(size_t source, size_t variation) const {
    return (source * variations + variation) * nn;
  }
  size_t nn, variations;
  std::vector<double> varied_re, varied_im;
  std::vector<char> saturated;
  std::vector<double> without_right_re, without_right_im;
  std::vector<double> device_re, device_im, mixed_re, mixed_im;
  PelzoPointDeembedding steps;
};

// |re + i im| without the cost of hypot, which guards against overflow and
// underflow of the squares: where those could happen it takes over.
inline double magnitude(double re, double im) {
  const double squares = re * re + im * im;
  if (squares > 1e-290 && squares < 1e290)
    return std::sqrt(squares);
  return std::hypot(re, im);
}

// Every case at point k, in case order, into the bounds of that point; false
// where a de-embedding step is singular. Each point is independent of the
// others, so the bounds are the same however the points are shared out.
bool boundsAtPoint(const CaseInputs& in, CaseWorkspace& ws, size_t k, double* upper,
                   double* lower) {
  const size_t nn = ws.nn;
  const std::vector<ErrorSource>& sources = *in.sources;
  for (size_t s = 0; s < sources.size(); ++s)
    for (size_t v = 0; v < ws.variations; ++v)
      ws.saturated[s * ws.variations + v] =
          varyPoint(sources[s], (*in.variations)[v], *in.tier1, in.drift_points, in.modal, k,
                    ws.varied_re.data() + ws.at(s, v), ws.varied_im.data() + ws.at(s, v));
  const double* total_re = in.total_re + nn * k;
  const double* total_im = in.total_im + nn * k;
  auto fixture = [&](int side, size_t variation, const double*& re, const double*& im) {
    if (in.source[side] < 0) {
      re = in.fixed_re[side] + nn * k;
      im = in.fixed_im[side] + nn * k;
    } else {
      re = ws.varied_re.data() + ws.at(static_cast<size_t>(in.source[side]), variation);
      im = ws.varied_im.data() + ws.at(static_cast<size_t>(in.source[side]), variation);
    }
  };
  // The right fixture comes off first, as in a centre de-embedding; it
  // depends on one source at most, so once per variation of that source.
  if (in.used[1]) {
    const size_t keys = in.source[1] >= 0 ? ws.variations : 1;
    for (size_t key = 0; key < keys; ++key) {
      const double *re = nullptr, *im = nullptr;
      fixture(1, key, re, im);
      if (!ws.steps.left(total_re, total_im, re, im, ws.without_right_re.data() + nn * key,
                         ws.without_right_im.data() + nn * key))
        return false;
    }
  }
  auto variationOf = [](const ErrorCase& c, int source) {
    return static_cast<size_t>(source == 0 ? c.v1 : c.v2);
  };
  auto mark = [&](size_t source, int variation) {
    if (!ws.saturated[source * ws.variations + static_cast<size_t>(variation)])
      return;
    std::fill(upper, upper + nn, in.saturated);
    std::fill(lower, lower + nn, kSaturatedLower);
  };
  for (const ErrorCase& c : *in.cases) {
    const double* t_re = total_re;
    const double* t_im = total_im;
    if (in.used[1]) {
      const size_t key = in.source[1] >= 0 ? variationOf(c, in.source[1]) : 0;
      t_re = ws.without_right_re.data() + nn * key;
      t_im = ws.without_right_im.data() + nn * key;
    }
    const double* d_re = t_re;
    const double* d_im = t_im;
    if (in.used[0]) {
      const double *re = nullptr, *im = nullptr;
      fixture(0, in.source[0] >= 0 ? variationOf(c, in.source[0]) : 0, re, im);
      if (!ws.steps.right(t_re, t_im, re, im, ws.device_re.data(), ws.device_im.data()))
        return false;
      d_re = ws.device_re.data();
      d_im = ws.device_im.data();
    }
    if (in.modal) {
      toMixedMode(d_re, d_im, ws.mixed_re.data(), ws.mixed_im.data());
      d_re = ws.mixed_re.data();
      d_im = ws.mixed_im.data();
    }
    if (c.first_of_v1)
      mark(0, c.v1);
    if (c.v2 >= 0)
      mark(1, c.v2);
    for (size_t e = 0; e < nn; ++e)
      SfdDetail::updateBound(magnitude(d_re[e], d_im[e]), upper[e], lower[e], c.cap);
  }
  return true;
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
  checkBoundRequest(settings, total, sources,
                    {tier1_constant_db, tier1_db_per_ghz, tier2_reflection_error, drift_mhz},
                    form.ports(), form.function);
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
  // Each listed fixture once: a list may name one fixture many times.
  QVector<qint32> listed;
  std::vector<char> seen(static_cast<size_t>(working.size()), 0);
  for (const qint32 x : sources)
    if (!seen[static_cast<size_t>(x)]) {
      seen[static_cast<size_t>(x)] = 1;
      listed.append(x);
    }
  for (const qint32 x : listed) {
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
  for (const qint32 x : listed) {
    restore.save(working[x].getBlock());
    restore.save(working[x].getSource2xBlock());
  }

  std::vector<ErrorSource> error_sources;
  // With more than two entries only the first varies.
  if (sources.size() > 2)
    sources.resize(1);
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
  auto addPass = [&](int from, int to, double single_cap) {
    for (int v1 = from; v1 < to; ++v1) {
      if (!two) {
        cases.push_back({v1, -1, single_cap, true});
        continue;
      }
      for (int v2 = from; v2 < to; ++v2) cases.push_back({v1, v2, kNoCap, v2 == from});
    }
  };
  addPass(0, main_count, form.mainPassCap());
  addPass(main_count, static_cast<int>(variations.size()), form.driftPassCap());

  // The fixture on each side: the last port entry of a side names it (as
  // the side's cascade takes it); a source varies it, the second over the
  // first when both name one fixture.
  CaseInputs in;
  in.modal = form.modal;
  in.ports = static_cast<size_t>(form.ports());
  in.drift_points = drift_points;
  in.saturated = form.saturatedUpper();
  in.sources = &error_sources;
  in.variations = &variations;
  in.tier1 = &tier1;
  in.cases = &cases;
  int side_fixture[2] = {-1, -1};
  for (const SmartTotalStructurePortInfo& info : infos)
    if (info.getFixtureIndex() >= 0)
      side_fixture[SfdDetail::placedLeft(info.port_, form.ports(), n) ? 0 : 1] =
          info.getFixtureIndex();
  PelzoParameterMatrix fixed[2];
  for (int side = 0; side < 2; ++side) {
    const int f = side_fixture[side];
    if (f < 0)
      continue;
    in.used[side] = true;
    for (int s = static_cast<int>(error_sources.size()) - 1; s >= 0 && in.source[side] < 0; --s)
      if (error_sources[static_cast<size_t>(s)].fixture == f)
        in.source[side] = s;
    if (in.source[side] >= 0)
      continue;
    fixed[side] = working[f].getBlock()->getMatrix();
    fixed[side].convertToSingleEnded();
    fixed[side].convertDataFormat(FormatReIm);
    in.fixed_re[side] = fixed[side].getFirstValues().data();
    in.fixed_im[side] = fixed[side].getSecondValues().data();
  }
  for (ErrorSource& source : error_sources) {
    source.thru_re = source.thru.getReValues();
    source.thru_im = source.thru.getImValues();
  }
  PelzoParameterMatrix total_values = grid_total;
  total_values.convertToSingleEnded();
  total_values.convertDataFormat(FormatReIm);
  in.total_re = total_values.getFirstValues().data();
  in.total_im = total_values.getSecondValues().data();

  // The points are shared out over the threads, each point running every
  // case in case order into its own bounds: the same bounds on any number of
  // threads, no matrix copied per case. The points go in as many runs as
  // there are progress steps.
  std::vector<std::unique_ptr<CaseWorkspace>> workspaces(
      static_cast<size_t>(std::max(1, omp_get_max_threads())));
  for (std::unique_ptr<CaseWorkspace>& workspace : workspaces)
    workspace.reset(new CaseWorkspace(in));
  const size_t elements = in.ports * in.ports;
  // The result holds the bounds: points beyond it have none.
  const size_t bounded = std::min(points, upper.size() / elements);
  const int steps = 3 * angles;
  for (int step = 0; step < steps; ++step) {
    const long long from = static_cast<long long>(bounded * static_cast<size_t>(step) / steps);
    const long long to = static_cast<long long>(bounded * static_cast<size_t>(step + 1) / steps);
    std::atomic<bool> singular(false);
#pragma omp parallel for schedule(dynamic, 4) if (to - from > 1)
    for (long long k = from; k < to; ++k) {
      if (singular.load(std::memory_order_relaxed))
        continue;
      const size_t thread = static_cast<size_t>(omp_get_thread_num());
      const size_t point = static_cast<size_t>(k);
      if (!boundsAtPoint(in, *workspaces[thread % workspaces.size()], point,
                         upper.data() + elements * point, lower.data() + elements * point))
        singular.store(true);
    }
    if (singular.load())
      throwLogicError(trSfd("Error performing de-embedding."), form.function, kSfdSource, __LINE__);
    setGlobalProgress(ProgressState::Value, static_cast<double>(step + 1) / steps, true,
                      QStringLiteral("%p%"));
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
  // The recharacterisation works in a 50 ohm system (100 ohm for the
  // differential mode); networks of another reference are the same networks
  // renormalised there, and the modes of a pair move by the same factor.
  renormalizeReference(pseudo_2x_thru, 50.0);
  renormalizeReference(fixture, 50.0);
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
  // The fixtures are removed from the total, and the bounds rated, by their
  // S-parameters at one reference (a network of another stored type is taken
  // as its S form, the device comes back as S).
  const PortNetworkPtr scattering_total = networkScatteringForm(total);
  const PelzoParameterMatrix& total_matrix = scattering_total->getMatrix();
  const int n = total_matrix.getNumPorts();
  sfdCheckTotalFit(total_matrix);
  sfdCheckSettingsFit(settings, n);
  sfdRequireCommonReference(settings, *total);
  sfdFixturesToScatteringForm(settings);
  // The worker follows the first fixture as it was before any correction.
  const QVector<SmartFixture> fixtures = settings.fixtures_;
  const bool two_port_fixtures =
      !fixtures.isEmpty() && fixtures.first().getBlock()->getNumPorts() == 2;
  if (bound.enabled_)
    checkBoundRequest(settings, total_matrix, sources,
                      {bound.tier1_constant_error_db_, bound.tier1_frequency_error_db_per_ghz_,
                       bound.tier2_reflection_error_, bound.frequency_drift_mhz_},
                      two_port_fixtures ? 2 : 4, function);
  if (settings.auto_correction_ && !fixtures.isEmpty()) {
    if (two_port_fixtures)
      FixtureAutoCorrectionSE(total_matrix, settings);
    else
      FixtureAutoCorrectionModal(total_matrix, settings);
  }
  PortNetworkPtr result;
  sfdDeembed(total_matrix, settings, result);
  result->setPortOrder(total->getPortOrder());
  const bool one_x = std::any_of(fixtures.begin(), fixtures.end(), [](const SmartFixture& f) {
    return f.fixture_type_ != SmartFixture2xThru;
  });
  if (one_x)
    warnIfOneXDutActive(result->getMatrix());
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
