// Uniform grids for sweeps of bands of different steps.
#include "core/material_characterization/material_characterization_sweep.h"

#include "core/material_characterization/material_characterization_report_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

namespace {

using MaterialReport::fail;
using MaterialReport::tr;

constexpr double kSameStep = 0.01;        // relative: steps this close are one step
constexpr int kBandSteps = 3;             // a band's fewest steps to set the grid step
constexpr double kAnalysisStartHz = 1e8;  // the analysis band starts here
constexpr double kMostGridPoints = 1e6;

// A run of steps of one size: steps first … end − 1 (step i from f[i] to f[i + 1]).
struct Run {
  size_t first = 0;
  size_t end = 0;
  double step = 0.0;
};

std::vector<Run> runsOf(const std::vector<double>& f) {
  std::vector<Run> runs;
  for (size_t i = 0; i + 1 < f.size(); ++i) {
    const double step = f[i + 1] - f[i];
    if (!runs.empty() && std::abs(step - runs.back().step) <= kSameStep * runs.back().step) {
      runs.back().end = i + 1;
      continue;
    }
    runs.push_back({i, i + 1, step});
  }
  // The mean step of each run: the first may carry a rounding of the printed frequencies.
  for (Run& run : runs) run.step = (f[run.end] - f[run.first]) / double(run.end - run.first);
  return runs;
}

}  // namespace

SweepSteps materialCharacterizationSweepSteps(const std::vector<double>& f) {
  static const char kFunction[] = "Core::materialCharacterizationSweepSteps";
  for (size_t i = 0; i + 1 < f.size(); ++i)
    if (!(f[i + 1] > f[i]))
      fail(tr("The frequencies of the sweep must rise from point to point: %1 GHz follows %2 GHz.")
               .arg(f[i + 1] / 1e9, 0, 'g', 10)
               .arg(f[i] / 1e9, 0, 'g', 10),
           kFunction, __LINE__);
  SweepSteps steps;
  const std::vector<Run> runs = runsOf(f);
  if (runs.size() < 2)
    return steps;
  for (size_t r = 1; r < runs.size(); ++r)
    steps.changes.push_back({f[runs[r].first], runs[r - 1].step, runs[r].step});
  double finest = std::numeric_limits<double>::infinity();
  double finest_any = finest;
  for (const Run& run : runs) {
    finest_any = std::min(finest_any, run.step);
    if (run.end - run.first >= static_cast<size_t>(kBandSteps) && f[run.end] > kAnalysisStartHz)
      finest = std::min(finest, run.step);
  }
  steps.grid_step_hz = std::isfinite(finest) ? finest : finest_any;
  return steps;
}

PelzoParameterMatrix materialCharacterizationUniformSweep(const PelzoParameterMatrix& matrix) {
  static const char kFunction[] = "Core::materialCharacterizationUniformSweep";
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  const SweepSteps steps = materialCharacterizationSweepSteps(f);
  if (steps.uniform())
    return matrix;
  const double h = steps.grid_step_hz;
  const double count = std::floor((f.back() - f.front()) / h * (1.0 + 1e-12)) + 1.0;
  if (!(count <= kMostGridPoints))
    fail(tr("The sweep's step changes at %1 GHz, from %2 MHz to %3 MHz: a uniform grid of its "
            "%4 MHz steps would need %5 points. Measure with fewer, coarser bands.")
             .arg(steps.changes.front().at_hz / 1e9, 0, 'g', 6)
             .arg(steps.changes.front().from_hz / 1e6, 0, 'g', 6)
             .arg(steps.changes.front().to_hz / 1e6, 0, 'g', 6)
             .arg(h / 1e6, 0, 'g', 6)
             .arg(count, 0, 'f', 0),
         kFunction, __LINE__);
  // The grid ends at the last measured point, so that the sweep's end (and a truncation pulled
  // down to it) stays where it was.
  const size_t n = static_cast<size_t>(count);
  if (n < 3)
    return matrix;  // too few points for any average; the band checks refuse them
  std::vector<double> grid(n);
  for (size_t j = 0; j < n; ++j) grid[n - 1 - j] = f.back() - static_cast<double>(j) * h;

  PelzoParameterMatrix uniform = matrix;
  uniform.interpolate(grid);
  return uniform;
}

QString materialCharacterizationSweepNote(const SweepSteps& steps) {
  if (steps.uniform())
    return QString();
  QStringList joins;
  for (const SweepSteps::Change& change : steps.changes) {
    joins << tr("%1 GHz (%2 to %3 MHz)")
                 .arg(change.at_hz / 1e9, 0, 'g', 6)
                 .arg(change.from_hz / 1e6, 0, 'g', 6)
                 .arg(change.to_hz / 1e6, 0, 'g', 6);
    if (joins.size() == 3 && steps.changes.size() > 3) {
      joins << tr("%1 more").arg(steps.changes.size() - 3);
      break;
    }
  }
  return tr("The sweep's step changes at %1: the averages over frequency are taken on a uniform "
            "grid of %2 MHz steps interpolated from the measured points.")
      .arg(joins.join(QStringLiteral(", ")))
      .arg(steps.grid_step_hz / 1e6, 0, 'g', 6);
}

}  // namespace Core
