#pragma once
// The equaliser search of the COM calculation: transmitter taps and CTLE entry with the best
// figure of merit, and the DFE coefficients for that choice.

#include "core/cat/cat_com_algo.h"

#include <QString>

namespace Core {

struct CatComEqualizerResult {
  // c(-1), c0, c(1) of the best setting.
  std::vector<double> tx_taps;
  // Relative to the cursor value.
  std::vector<double> dfe_coefficients;
  std::vector<double> dfe_tap_indices;
  // Thru impulse after the best CTLE and transmitter equaliser.
  std::vector<double> equalized_impulse_response;
  std::vector<double> jitter_slopes;
  double ctle_index = 0.0;
  double signal_amplitude = 0.0;
  double fom_db = -std::numeric_limits<double>::infinity();
  double noise_sigma = 0.0;
  qint32 cursor_index = 0;
  // The best pulse response (the DFE taps and the figures read it).
  std::vector<double> pulse_response;
};

namespace CatComAlgo {

// Searches g_DC, then c(-1), then c(1); the first of equal figures wins, and a figure that is
// NaN or -inf never does. Throws ERuntimeError when the thru's pulse is too short for the
// equaliser, no setting could be evaluated, or none of them has a figure that can win.
CatComEqualizerResult findBestEqualizer(CatComParameters parameters,
                                        std::vector<CatComChannel> channels);
// The impulse through the bilinear-mapped CTLE.
Reals applyCtle(Reals impulse, double f_b, double f_z, double f_p1, double f_p2, double g_dc,
                int samples_per_ui);
// RMS crosstalk of the aggressors of one kind with the transmitter equaliser tx_fir.
double crosstalkSigma(const Reals& tx_fir, qint32 kind, const CatComParameters& parameters,
                      const std::vector<CatComChannel>& channels);
// value when limit - value > epsilon, otherwise limit.
double clipMagnitude(double limit, double value);
// 2M + 1 zeros with the three taps at 0, M and 2M.
Reals transmitterFir(const Reals& taps, int samples_per_ui);

}  // namespace CatComAlgo
}  // namespace Core
