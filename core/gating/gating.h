#pragma once
// Gates on time-domain responses. A gate keeps (inside, "Bandpass") or
// removes (notch) the part of a response between a start and a stop time,
// with a window that softens its edges. The gate acts on the running
// integral of the response (its step response): the bandpass keeps the
// integral of the response weighted by the window from the gate's start on
// and holds its value after the gate, the notch keeps the rest. The gated
// integral is then differentiated back, and the two steps are exact inverses
// of each other, so a gate over a stretch where the response is empty
// changes nothing and no window leaves a step in the integral.
//
// The functions here work in seconds on a uniform time axis; gate records
// hold their limits in nanoseconds. Failures are hard assertions or
// ELogicError with a message for the user; nothing is changed on failure.

#include "core/port_network/port_network.h"
#include "libraries/support/port_index_pair.h"

#include <QVector>

#include <vector>

namespace Core {

class GatingSettings;

// The sample interval of a gate: from the last sample at or before `start`
// to the first at or after `stop`, clamped to the ends of `t`. Refuses
// start >= stop (NaN too) with "Start point must be less than stop point."
// and an interval of fewer than two samples with "Invalid start and stop
// points given."
void gatingGetIntervalIndices(const std::vector<double>& t, double start, double stop,
                              int& start_index, int& stop_index);

// One windowed gate over samples start_index .. stop_index of x_original
// (spaced dt seconds); `window` holds stop_index - start_index + 1 values.
// `output` is resized to the input's length (it may be the input itself).
void gatingApplyFunctionToVector(std::vector<double>& output, const std::vector<double>& x_original,
                                 const std::vector<double>& window, int start_index, int stop_index,
                                 bool inside, double dt);

// The same gate given in seconds on the axis `t` with a window id
// (GatingWindowFunction); an unknown id is refused.
void gatingApplyFunctionToSignal(std::vector<double>& output, const std::vector<double>& x_original,
                                 const std::vector<double>& t, double start, double stop,
                                 bool inside, int window_function);

}  // namespace Core

// Applies the gates of `settings` in list order to the time-parameter matrix
// of `network`, in place. Only the elements listed in `components` are
// touched (an empty list: every element), and each of them only by the gates
// that affect it (all-affected, or listed). A gate with an unknown window is
// refused, naming the gate, before anything changes; on any failure the
// network keeps its matrix.
void gatingApplyToParameterMatrix(const PortNetworkPtr& network,
                                  const Core::GatingSettings& settings,
                                  const QVector<PortIndexPair>& components);
