#pragma once
// Synthetic parameter matrices, frequency sweeps and message capture for the
// matrix-operation tests.

#include "core/records/frequency_sweeper.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <complex>
#include <exception>
#include <string>
#include <vector>

using Complex = std::complex<double>;

using orim_test::linearFreqs;
using orim_test::makeMatrix;
using orim_test::MessageLog;

// Linear sweep from start to stop in steps of step, in frequency unit `unit`.
inline FrequencySweeper linearSweep(double start, double stop, double step, int unit) {
  FrequencySweeper s;
  s.sweep_type_ = 0;
  s.start_ = start;
  s.stop_ = stop;
  s.step_ = step;
  s.freq_unit_ = unit;
  return s;
}

// Logarithmic sweep from start to stop with per_decade points a decade, in unit `unit`.
inline FrequencySweeper logSweep(double start, double stop, int per_decade, int unit) {
  FrequencySweeper s;
  s.sweep_type_ = 1;
  s.start_ = start;
  s.stop_ = stop;
  s.points_per_decade_ = per_decade;
  s.freq_unit_ = unit;
  return s;
}

// what() of the outermost exception, then of each nested one, joined by " | ".
inline std::string nestedMessages(const std::exception& error) {
  std::string text = error.what();
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    text += " | " + nestedMessages(inner);
  } catch (...) {
    text += " | unknown";
  }
  return text;
}

template <typename F>
std::string errorText(F&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return nestedMessages(error);
  }
  return "no error";
}
