#include "core/gating/gating.h"

#include "core/gating/gating_settings.h"
#include "core/gating/gating_window.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Gating", text);
}

// A hard assertion reported with the expression as written in the gate's
// contract, whatever the integer types compared here.
#define GATING_HARD_ASSERT(cond, text)                                   \
  do {                                                                   \
    if (!(cond))                                                         \
      ::hardAssertFailed(text, __PRETTY_FUNCTION__, __FILE__, __LINE__); \
  } while (false)

constexpr double kSecondsPerNs = 1e-9;

bool affects(const Core::GatingSingleGate& gate, const PortIndexPair& element) {
  return gate.all_affected_ ||
         std::find(gate.affected_components_.begin(), gate.affected_components_.end(), element) !=
             gate.affected_components_.end();
}

}  // namespace

namespace Core {

void gatingGetIntervalIndices(const std::vector<double>& t, double start, double stop,
                              int& start_index, int& stop_index) {
  PELZO_HARD_ASSERT(!t.empty());
  if (!(start < stop))
    PELZO_THROW_LOGIC_ERROR(tr("Start point must be less than stop point."));
  const int n = static_cast<int>(t.size());
  int first = 0;
  int last = n - 1;
  for (int i = 0; i < n; ++i) {
    if (start >= t[i])
      first = i;
    if (stop <= t[i]) {
      last = i;
      break;
    }
  }
  if (first >= last)
    PELZO_THROW_LOGIC_ERROR(tr("Invalid start and stop points given."));
  start_index = first;
  stop_index = last;
}

void gatingApplyFunctionToVector(std::vector<double>& output, const std::vector<double>& x_original,
                                 const std::vector<double>& window, int start_index, int stop_index,
                                 bool inside, double dt) {
  const int n = static_cast<int>(x_original.size());
  GATING_HARD_ASSERT(!x_original.empty(), "!x_original.empty()");
  GATING_HARD_ASSERT(start_index < stop_index, "start_index < stop_index");
  GATING_HARD_ASSERT(start_index >= 0 && start_index < n,
                     "start_index >= 0 && start_index < x_original.size()");
  GATING_HARD_ASSERT(stop_index >= 0 && stop_index < n,
                     "stop_index >= 0 && stop_index < x_original.size()");
  // The window is read at 0 .. stop - start; a shorter one would be read past its end.
  GATING_HARD_ASSERT(static_cast<int>(window.size()) == stop_index - start_index + 1,
                     "window.size() == stop_index - start_index + 1");

  const std::vector<double>& x = x_original;
  const size_t size = static_cast<size_t>(n);
  const size_t s = static_cast<size_t>(start_index);
  const size_t e = static_cast<size_t>(stop_index);

  // Running integral by the trapezoidal rule, starting at the first sample itself.
  std::vector<double> y(size);
  y[0] = x[0];
  const double half_dt = 0.5 * dt;
  for (size_t k = 1; k < size; ++k) y[k] = (x[k - 1] + x[k]) * half_dt + y[k - 1];

  // The gated integral, in place. The bandpass keeps the integral of the windowed response
  // x w from the gate's start on, written as the plain integral (y[k] - y[s]) less the
  // integral d of what the window takes away, x (1 - w); after the gate it holds its last
  // value. A notch value is always y[k] minus the bandpass value. Weighting the integral
  // itself by the window instead would leave a jump of y[e] (1 - w[N-1]) after any gate
  // whose window ends below 1, and the derivative turns a jump into an alternating train.
  // For the rectangular window d stays exactly 0.
  const double ys = y[s];
  const double ye = y[e];
  double d = 0.0;
  double taken_prev = 0.0;
  for (size_t k = s; k <= e; ++k) {
    const double taken = (1.0 - window[k - s]) * x[k];
    if (k > s)
      d = (taken_prev + taken) * half_dt + d;
    taken_prev = taken;
    y[k] = inside ? (y[k] - ys) - d : ys + d;
  }
  if (inside) {
    for (size_t k = 0; k < s; ++k) y[k] = 0.0;
    for (size_t k = e + 1; k < size; ++k) y[k] = (ye - ys) - d;
  } else {
    for (size_t k = e + 1; k < size; ++k) y[k] = ((y[k] + ys) - ye) + d;
  }

  // Differentiation, the exact inverse of the integral above.
  std::vector<double> r(size);
  r[0] = y[0];
  const double two_over_dt = 2.0 / dt;
  for (size_t k = 1; k < size; ++k) r[k] = two_over_dt * (y[k] - y[k - 1]) - r[k - 1];
  output = std::move(r);
}

void gatingApplyFunctionToSignal(std::vector<double>& output, const std::vector<double>& x_original,
                                 const std::vector<double>& t, double start, double stop,
                                 bool inside, int window_function) {
  PELZO_HARD_ASSERT(!x_original.empty());
  PELZO_HARD_ASSERT(t.size() == x_original.size());
  int start_index = 0;
  int stop_index = 0;
  gatingGetIntervalIndices(t, start, stop, start_index, stop_index);
  const GatingWindowGenerator generator = gatingGetWindowFunction(window_function);
  if (generator == nullptr)
    PELZO_THROW_LOGIC_ERROR(tr("Unknown window function %1.").arg(window_function));
  const int count = stop_index - start_index + 1;
  std::vector<double> window(static_cast<size_t>(count), 0.0);
  generator(window, count);
  const double dt = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
  gatingApplyFunctionToVector(output, x_original, window, start_index, stop_index, inside, dt);
}

}  // namespace Core

namespace {

// One gate on several elements of a time-parameter value block at once.
// Element offset o holds its sample k at data[o + stride * k]; the samples of
// one time point lie side by side, so the sweep over k reads and writes
// contiguous memory instead of one element's strided column at a time. Per
// element it runs exactly the operations of gatingApplyFunctionToVector, in
// the same order, in one pass: integral, gated integral and derivative.
class ElementSweep {
 public:
  ElementSweep(double* data, size_t stride, const std::vector<size_t>& offsets, double dt)
      : data_(data),
        stride_(stride),
        offsets_(offsets),
        contiguous_(isContiguous(offsets)),
        count_(offsets.size()),
        prev_x_(count_),
        y_prev_(count_),
        g_prev_(count_),
        r_prev_(count_),
        half_dt_(0.5 * dt),
        two_over_dt_(2.0 / dt) {}

  // Time point k with the gated integral g(x, y, j) of element j (its sample x and integral y);
  // `first` for k = 0.
  template <class Gate>
  void step(size_t k, bool first, Gate gate) {
    if (contiguous_)
      stepOn<true>(k, first, gate);
    else
      stepOn<false>(k, first, gate);
  }

 private:
  // Neighbouring elements (offsets o, o + 1, ...), the usual block of a gate on every element.
  static bool isContiguous(const std::vector<size_t>& offsets) {
    for (size_t j = 0; j < offsets.size(); ++j)
      if (offsets[j] != offsets[0] + j)
        return false;
    return true;
  }

  // The same operations per element in every form; after the first time point, neighbouring
  // elements run as vectors (the elements are independent, and each keeps its own order of
  // operations).
  template <bool kContiguous, class Gate>
  void stepOn(size_t k, bool first, Gate gate) {
    double* row = data_ + stride_ * k;
    const size_t* offsets = offsets_.data();
    double* prev_x = prev_x_.data();
    double* y_prev = y_prev_.data();
    double* g_prev = g_prev_.data();
    double* r_prev = r_prev_.data();
    const double half_dt = half_dt_;
    const double two_over_dt = two_over_dt_;
    const size_t base = kContiguous && count_ > 0 ? offsets[0] : 0;
    if (kContiguous && !first) {
      double* cells = row + base;
#pragma omp simd
      for (size_t j = 0; j < count_; ++j) {
        const double x = cells[j];
        const double y = (prev_x[j] + x) * half_dt + y_prev[j];
        const double g = gate(x, y, j);
        const double r = two_over_dt * (g - g_prev[j]) - r_prev[j];
        cells[j] = r;
        prev_x[j] = x;
        y_prev[j] = y;
        g_prev[j] = g;
        r_prev[j] = r;
      }
      return;
    }
    for (size_t j = 0; j < count_; ++j) {
      double& cell = row[kContiguous ? base + j : offsets[j]];
      const double x = cell;
      const double y = first ? x : (prev_x[j] + x) * half_dt + y_prev[j];
      const double g = gate(x, y, j);
      const double r = first ? g : two_over_dt * (g - g_prev[j]) - r_prev[j];
      cell = r;
      prev_x[j] = x;
      y_prev[j] = y;
      g_prev[j] = g;
      r_prev[j] = r;
    }
  }

  double* data_;
  size_t stride_;
  const std::vector<size_t>& offsets_;
  bool contiguous_;
  size_t count_;
  std::vector<double> prev_x_, y_prev_, g_prev_, r_prev_;
  double half_dt_, two_over_dt_;
};

// Elements per block of the parallel gate loop, and the least number of values worth
// waking the threads for.
constexpr size_t kElementsPerBlock = 16;
constexpr size_t kParallelValues = size_t(1) << 16;

// One gate as a fused sweep applies it: its window over the samples s .. e, and whether it
// keeps the inside (bandpass) or the outside (notch).
struct GateStep {
  const std::vector<double>* window;
  size_t s, e;
  bool inside;
  double dt;
};

// Per element of a sweep, what one gate keeps between time points: the integral at the start
// and the stop index (known once the sweep got there), the integral of what the window takes
// away and the last value taken.
struct GateState {
  explicit GateState(size_t elements)
      : ys(elements), ye(elements), d(elements), taken_prev(elements) {}
  std::vector<double> ys, ye, d, taken_prev;
};

// Time point k of one gate on the sweep's elements, the operations of
// gatingApplyFunctionToVector in its order.
void stepGate(ElementSweep& sweep, const GateStep& gate, size_t k, GateState& state) {
  const bool first = k == 0;
  const size_t s = gate.s, e = gate.e;
  const bool inside = gate.inside;
  const double* y_s = state.ys.data();
  const double* y_e = state.ye.data();
  const double* d = state.d.data();
  if (k < s) {
    if (inside)
      sweep.step(k, first, [](double, double, size_t) { return 0.0; });
    else
      sweep.step(k, first, [](double, double y, size_t) { return y; });
  } else if (k <= e) {
    const double taken_share = 1.0 - (*gate.window)[k - s];
    double* record_s = k == s ? state.ys.data() : nullptr;
    double* record_e = k == e ? state.ye.data() : nullptr;
    double* d_out = state.d.data();
    double* taken_prev = state.taken_prev.data();
    const double half_dt = 0.5 * gate.dt;
    const auto gated = [=](double x, double y, size_t j) {
      if (record_s != nullptr)
        record_s[j] = y;
      if (record_e != nullptr)
        record_e[j] = y;
      const double taken = taken_share * x;
      const double d_k = record_s != nullptr ? 0.0 : (taken_prev[j] + taken) * half_dt + d_out[j];
      d_out[j] = d_k;
      taken_prev[j] = taken;
      return inside ? (y - y_s[j]) - d_k : y_s[j] + d_k;
    };
    sweep.step(k, first, gated);
  } else if (inside) {
    sweep.step(k, first,
               [y_s, y_e, d](double, double, size_t j) { return (y_e[j] - y_s[j]) - d[j]; });
  } else {
    sweep.step(k, first, [y_s, y_e, d](double, double y, size_t j) {
      return ((y + y_s[j]) - y_e[j]) + d[j];
    });
  }
}

// Several gates in list order on elements that all of them affect, in one pass over the
// samples: at each time point every gate takes what the gate before it just wrote. Each gate's
// recurrence only looks back in time, so the values equal those of one whole pass per gate,
// while the matrix is read and written once instead of once per gate.
void gateElements(double* data, size_t stride, size_t samples, const std::vector<size_t>& offsets,
                  const std::vector<GateStep>& gates, double dt) {
  std::vector<ElementSweep> sweeps;
  sweeps.reserve(gates.size());
  for (size_t g = 0; g < gates.size(); ++g) sweeps.emplace_back(data, stride, offsets, dt);
  std::vector<GateState> states(gates.size(), GateState(offsets.size()));
  for (size_t k = 0; k < samples; ++k)
    for (size_t g = 0; g < gates.size(); ++g) stepGate(sweeps[g], gates[g], k, states[g]);
}

}  // namespace

void gatingApplyToParameterMatrix(const PortNetworkPtr& network,
                                  const Core::GatingSettings& settings,
                                  const QVector<PortIndexPair>& components) {
  PELZO_HARD_ASSERT(network);
  const QVector<Core::GatingSingleGate>& gates = settings.gates_;
  // A damaged record could carry any window id; refuse it before any element changes.
  for (int i = 0; i < gates.size(); ++i) {
    if (gatingGetWindowFunction(gates[i].window_function_) == nullptr)
      PELZO_THROW_LOGIC_ERROR(tr("Gate %1 has an unknown window function (%2).")
                                  .arg(i + 1)
                                  .arg(static_cast<int>(gates[i].window_function_)));
  }

  const int ports = network->getNumPorts();
  const size_t n = static_cast<size_t>(std::max(ports, 0));
  const size_t stride = n * n;
  // Which elements each gate takes and where it starts and stops, all found before any value
  // changes: a gate that cannot apply leaves the network as it was.
  struct Plan {
    std::vector<size_t> offsets;
    int start_index = 0, stop_index = 0;
  };
  std::vector<Plan> plans;
  const std::vector<double>& times = network->getMatrix().getTimePoints();
  for (const Core::GatingSingleGate& gate : gates) {
    Plan plan;
    for (int row = 0; row < ports; ++row) {
      for (int col = 0; col < ports; ++col) {
        const PortIndexPair element(row, col);
        if ((components.isEmpty() || components.contains(element)) && affects(gate, element))
          plan.offsets.push_back(static_cast<size_t>(col) + n * static_cast<size_t>(row));
      }
    }
    if (!plan.offsets.empty()) {
      PELZO_HARD_ASSERT(!times.empty());
      PELZO_HARD_ASSERT(network->getMatrix().getFirstValues().size() >= stride * times.size());
      Core::gatingGetIntervalIndices(times, gate.start_ * kSecondsPerNs, gate.stop_ * kSecondsPerNs,
                                     plan.start_index, plan.stop_index);
    }
    plans.push_back(std::move(plan));
  }
  if (std::all_of(plans.begin(), plans.end(), [](const Plan& p) { return p.offsets.empty(); }))
    return;

  // The values are gated in place, taken out of the network and given back, without a copy
  // of the whole matrix.
  PelzoParameterMatrix matrix = network->takeMatrix();
  const std::vector<double>& t = matrix.getTimePoints();
  std::vector<double> values, second;
  matrix.swapDataVectors(values, second);
  const double dt = (t.back() - t.front()) / static_cast<double>(t.size() - 1);
  std::vector<std::vector<double>> windows(static_cast<size_t>(gates.size()));
  for (int g = 0; g < gates.size(); ++g) {
    const Plan& plan = plans[static_cast<size_t>(g)];
    if (plan.offsets.empty())
      continue;
    const int count = plan.stop_index - plan.start_index + 1;
    windows[static_cast<size_t>(g)].assign(static_cast<size_t>(count), 0.0);
    gatingGetWindowFunction(gates[g].window_function_)(windows[static_cast<size_t>(g)], count);
  }
  // Elements are grouped by the gates that affect them (in list order); each group takes all
  // its gates in one pass. Offsets come in ascending order from the plans, and stay so.
  std::map<std::vector<int>, std::vector<size_t>> groups;
  {
    std::vector<std::vector<int>> gates_of(stride);
    for (int g = 0; g < gates.size(); ++g)
      for (size_t offset : plans[static_cast<size_t>(g)].offsets) gates_of[offset].push_back(g);
    for (size_t offset = 0; offset < stride; ++offset)
      if (!gates_of[offset].empty())
        groups[gates_of[offset]].push_back(offset);
  }
  // Elements are independent: blocks of neighbouring elements of one group (whole cache lines
  // of each sample row) go to the threads; a small matrix stays on the calling thread.
  struct Block {
    const std::vector<int>* gates;
    const std::vector<size_t>* offsets;
    size_t first;
  };
  std::vector<Block> blocks;
  size_t gated_elements = 0;
  for (const auto& group : groups) {
    gated_elements += group.second.size();
    for (size_t first = 0; first < group.second.size(); first += kElementsPerBlock)
      blocks.push_back({&group.first, &group.second, first});
  }
  const long long block_count = static_cast<long long>(blocks.size());
  const bool parallel = gated_elements * t.size() >= kParallelValues && block_count > 1;
  std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
  for (long long b = 0; b < block_count; ++b) {
    try {
      const Block& block = blocks[static_cast<size_t>(b)];
      const std::vector<size_t>& offsets = *block.offsets;
      const std::vector<size_t> elements(
          offsets.begin() + static_cast<std::ptrdiff_t>(block.first),
          offsets.begin() + static_cast<std::ptrdiff_t>(
                                std::min(offsets.size(), block.first + kElementsPerBlock)));
      std::vector<GateStep> steps;
      for (int g : *block.gates) {
        const Plan& plan = plans[static_cast<size_t>(g)];
        steps.push_back({&windows[static_cast<size_t>(g)], static_cast<size_t>(plan.start_index),
                         static_cast<size_t>(plan.stop_index), gates[g].inside_, dt});
      }
      gateElements(values.data(), stride, t.size(), elements, steps, dt);
    } catch (...) {
#pragma omp critical(gating_apply_failure)
      if (!failure)
        failure = std::current_exception();
    }
  }
  // The matrix goes back also when a thread failed (only an allocation can), so the network
  // never stays without one.
  matrix.swapDataVectors(values, second);
  network->setMatrix(std::move(matrix), true);
  if (failure)
    std::rethrow_exception(failure);
}
