#pragma once
// Measurements of a folded eye: the opening (eye-width and eye-height lines),
// the two levels with their spreads and the SNR, the rise and fall times from
// the 10 % and 90 % crossings, and the peak-to-peak jitter of the mid-level
// crossings. x is time within the two-UI window, y the received level.

#include "core/eye_analysis/eye_analysis_records.h"

#include <QLineF>
#include <QVector>

namespace Core {

// Positions at which the segments of the traces cross each level strictly,
// one list per level in trace and segment order (not sorted). Each segment is
// visited once and adds its crossing to every level it spans.
QVector<QVector<double>> collectEyeLevelCrossings(const QVector<EyeTrace>& traces,
                                                  const QVector<double>& levels);

// The eye opening, the levels and the SNR. Throws when the traces are too
// short to tell the levels or the edges apart.
void getEyeParameters(const QVector<EyeTrace>& traces, QLineF& eye_width, QLineF& eye_height,
                      double& level1, double& level0, double& snr);

// Rise and fall time in seconds (NaN when a group of crossings is empty).
void calculateEyeRiseFallTime(const QVector<EyeTrace>& traces, double level0, double level1,
                              double x_centre, double rate, double& rise, double& fall);

// Peak-to-peak jitter in seconds.
double calculateEyeJitter(const QVector<EyeTrace>& traces, const QLineF& eye_width);

}  // namespace Core
