#pragma once
// The TDR/TDT calculation: the step responses that a two-source, four-channel
// step instrument would record on an S-parameter matrix.

#include <complex>
#include <vector>

class PelzoParameterMatrix;

namespace Core {

class TdrTdtResult;
class TdrTdtSettings;

// Fills `result` from the matrix (not modified) and the settings. A matrix of
// another parameter type is read as its S form at its own reference, taken
// before the resampling onto the uniform grid. Every refusal is an
// ERuntimeError raised before anything is stored in the result; settings with
// the fitting path on are refused, the responses come from sampling the
// spectrum only.
void calculateTdrTdt(const PelzoParameterMatrix& matrix, const TdrTdtSettings& settings,
                     TdrTdtResult& result);

// The source pulse: rising over tr, flat at amplitude, falling over the last
// tr of the period; where the edges overlap the falling one wins. Samples 1 to
// n - 1 are written at out[first + k] from time[k]; sample 0 is left alone.
void tdrTdtTrapezoidPulse(int first, int n, double amplitude, double rise_time, double period,
                          const std::vector<double>& time, std::vector<double>& out);

// Spectra larger than this are refused: 2^22 points is a 64 MB transform
// buffer per response and far beyond what any measured band needs.
constexpr long long kTdrTdtMaxSpectrumPoints = 1LL << 22;

}  // namespace Core
