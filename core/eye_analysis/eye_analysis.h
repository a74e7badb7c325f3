#pragma once
// The eye calculation: a pseudo-random bit pattern with the settings' edges,
// sent through one transmission element of a port network (by FFT), folded
// into two-UI traces and measured.

#include "core/eye_analysis/eye_analysis_records.h"
#include "core/port_network/port_network.h"

#include <QVector>

namespace Core {

// Replaces result.plot_data_ with the one eye of the network's element
// (row 1, column 2). The network is not modified; every refusal is an
// ERuntimeError thrown before the result is touched.
void eyeAnalysisCalculate(const PortNetworkPtr& input_pn, const EyeAnalysisSettings& settings,
                          EyeAnalysisResult& result);

// The 2^bits + 2 ... breakpoints (levels 0 or 1, times in seconds) of the
// pattern: each bit held between its edges, edges of tr centred on the bit
// boundaries, 0 before the first and after the last bit.
void generateEyeBitPattern(double tr, double rate, int bits, QVector<double>& levels,
                           QVector<double>& times);

// Time (index times step) of the first strict sign change around the middle
// of the signal's range; 0 when there is none.
double findFirstMidLevelCrossing(const QVector<double>& signal, double step);

// Cuts the received signal into two-UI traces (two series half a UI apart)
// and measures them; lines is [eye width, eye height].
void foldEyeTraces(const QVector<double>& times, const QVector<double>& signal, double rate,
                   QVector<EyeTrace>& traces, QVector<QLineF>& lines, double& level1,
                   double& level0, double& snr);

// Appends the complete windows of `period` of a series, each restarted at 0.
void splitIntoWindows(const EyeTrace& series, double period, QVector<EyeTrace>& traces);

// Largest pattern exponent accepted: 2^20 bits are 52 M samples.
constexpr int kEyeMaxBits = 20;

}  // namespace Core
