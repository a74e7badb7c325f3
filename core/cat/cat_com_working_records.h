#pragma once
// The plain value records one COM calculation works on: the parameters read once from the
// table in working units, the fixed options, and one record per channel of the system.
// Units: frequencies in Hz, times in s, voltages in V, package lengths in mm, capacitances in F.

#include "core/cat/cat_com_amplitude_distribution.h"

#include <QtGlobal>

#include <array>
#include <complex>
#include <vector>

namespace Core {

class CatComSettings;

struct CatComParameters {
  double baud_rate = 0.0;
  double r_0 = 0.0;
  double f_r = 0.0;
  double b_max_1 = 0.0;
  double b_max_rest = 0.0;
  double ctle_zero = 0.0;
  double ctle_pole1 = 0.0;
  double ctle_pole2 = 0.0;
  double a_v = 0.0;
  double a_fe = 0.0;
  double a_ne = 0.0;
  double n_b = 0.0;
  double sigma_rj = 0.0;
  double a_dd = 0.0;
  double eta_0 = 0.0;
  double snr_tx_db = 0.0;
  double r_lm = 0.0;
  double der_0 = 0.0;
  double package_tl_tau = 0.0;
  double package_z_c = 0.0;
  double z_p_tx_mm = 0.0;
  double z_p_next_mm = 0.0;
  double z_p_fext_mm = 0.0;
  double z_p_rx_mm = 0.0;
  double ui_s = 0.0;
  double samples_per_ui = 0.0;
  double sample_interval_s = 0.0;
  double sigma_x = 0.0;
  double levels = 0.0;
  double c_0 = 0.0;
  // Per channel kind: thru, FEXT, NEXT.
  std::array<qint32, 3> crosstalk_corner_multiple{{0, 0, 0}};
  std::vector<double> package_tl_gamma;
  std::vector<double> r_d;
  std::vector<double> z_p_tx_list;
  std::vector<double> z_p_next_list;
  std::vector<double> z_p_fext_list;
  std::vector<double> z_p_rx_list;
  std::vector<double> c_p;
  std::vector<double> c_d;
  std::vector<double> ctle_pole1_list;
  std::vector<double> ctle_pole2_list;
  std::vector<double> ctle_zero_list;
  std::vector<qint32> z_p_select;
  std::vector<double> g_dc_list;
  std::vector<double> c_minus1_list;
  std::vector<double> c_plus1_list;
  std::vector<double> b_max_list;
};

struct CatComAlgoOptions {
  double apply_causal_impulse = 0.0;
  double causality_rel_tolerance = 0.01;
  double causality_step_tolerance = 0.001;
  double impulse_start_threshold = 0.01;
  double impulse_truncation_threshold = 0.001;
  qint32 interp_magnitude_mode = 0;
  qint32 interp_phase_mode = 3;
};

enum CatComChannelKind : qint32 { CatComThru = 0, CatComFext = 1, CatComNext = 2 };

struct CatComChannel {
  using Complexes = std::vector<std::complex<double>>;
  using Reals = std::vector<double>;

  double amplitude = 0.0;
  double crosstalk_corner = 0.0;
  qint32 kind = CatComThru;
  double frequency_step = 0.0;
  double noise_rms_v = 0.0;
  double fitted_loss_nyquist_db = 0.0;
  double loss_nyquist_db = 0.0;
  qint32 band_point_count = 0;
  Complexes transfer_function;
  Complexes s11;
  Complexes s12;
  Complexes s21;
  Complexes s22;
  Complexes packaged_s21;
  Complexes measured_s21;
  Complexes fitted_deviation;
  Complexes fitted_transfer_function;
  Reals frequencies_nonzero;
  Reals frequencies;
  Reals time_axis;
  Reals impulse_response;
  Reals ctle_impulse_response;
  Reals pulse_response;
  Reals equalized_impulse_response;
  Reals equalized_pulse_response;
  Reals noise_weights;
  double causality_error_db = 0.0;
  double truncation_error_db = 0.0;
  CatComAmplitudeDistribution amplitude_distribution;
};

// Reads the table into working units and expands the sweeps. A table the calculation cannot
// use is refused before anything is expanded: ERuntimeError
// "Invalid COM parameter \"<name>\": <reason>.".
CatComParameters catComReadParameters(const CatComSettings& settings);

// The largest count of values a sweep may expand to.
constexpr int kCatComMaxSweepValues = 10000;
// The most equalizer settings (c(-1) x c(1) x g_DC values) one calculation evaluates.
constexpr int kCatComMaxEqualizerSettings = 10000;
// The bounds of the integer parameters "L" (signal levels), "M" (samples per UI) and of the
// entry count of "z_p select" (package cases, each a whole calculation).
constexpr int kCatComMaxLevels = 16;
constexpr int kCatComMaxSamplesPerUi = 256;
constexpr int kCatComMaxPackageCases = 16;

}  // namespace Core
