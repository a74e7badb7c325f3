#include "core/gating/gating.h"

#include "core/gating/gating_settings.h"
#include "core/gating/gating_window.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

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

  // The gated integral, in place. A notch value is always y[k] minus the
  // bandpass value.
  const double ys = y[s];
  const double ye = y[e];
  if (inside) {
    for (size_t k = 0; k < s; ++k) y[k] = 0.0;
    for (size_t k = s; k <= e; ++k) y[k] = y[k] * window[k - s] - ys;
    for (size_t k = e + 1; k < size; ++k) y[k] = ye - ys;
  } else {
    for (size_t k = s; k <= e; ++k) y[k] = (1.0 - window[k - s]) * y[k] + ys;
    for (size_t k = e + 1; k < size; ++k) y[k] = (y[k] + ys) - ye;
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
  PelzoParameterMatrix matrix = network->getMatrix();
  const std::vector<double>& t = matrix.getTimePoints();
  std::vector<double> samples;
  for (int row = 0; row < ports; ++row) {
    for (int col = 0; col < ports; ++col) {
      const PortIndexPair element(row, col);
      if (!components.isEmpty() && !components.contains(element))
        continue;
      // Each gate works on what the gates before it left; the element is read
      // once and written once.
      bool read = false;
      for (const Core::GatingSingleGate& gate : gates) {
        if (!affects(gate, element))
          continue;
        if (!read) {
          samples = matrix.getTimeData(row, col);
          read = true;
        }
        Core::gatingApplyFunctionToSignal(samples, samples, t, gate.start_ * kSecondsPerNs,
                                          gate.stop_ * kSecondsPerNs, gate.inside_,
                                          gate.window_function_);
      }
      if (read)
        matrix.setTimeData(row, col, samples);
    }
  }
  network->setMatrix(std::move(matrix), true);
}
