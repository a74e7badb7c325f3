#pragma once
// A second, deliberately plain computation of the channel operating margin, kept apart from the
// production calculation so that tests can compare the two. Everything is straight loops over
// std::vector; only the inverse real FFT comes from the math library.

#include <complex>
#include <vector>

namespace com_reference {

using cplx = std::complex<double>;

// One differential channel on the common frequency list: its SDD11, SDD21 and SDD22.
struct Channel {
  int kind = 0;  // 0 thru, 1 far-end aggressor, 2 near-end aggressor
  std::vector<cplx> s11, s21, s22;
};

// The parameter values the calculation reads, in calculation units (Hz, s, V, F, mm), with the
// defaults of the parameter table.
struct Table {
  double f_b = 12.890625e9;
  int L = 2;
  int M = 32;
  double n_b = 14;
  double b_max_1 = 1, b_max_rest = 1;
  double c0_min = 0.62;
  std::vector<double> c_minus1 = {-0.18, -0.12, -0.06, 0.0};
  std::vector<double> c_plus1 = {-0.38, -0.19, 0.0};
  std::vector<double> g_dc = {-12, -6, 0};
  double a_v = 0.4, a_fe = 0.4, a_ne = 0.6;
  double r_0 = 50, r_d_tx = 55, r_d_rx = 55;
  double c_d_tx = 0.25e-12, c_d_rx = 0.25e-12, c_p_tx = 0.18e-12, c_p_rx = 0.18e-12;
  double z_p_tx = 12, z_p_next = 12, z_p_fext = 12, z_p_rx = 12;
  double f_r = 0.75;
  double sigma_rj = 0.01, a_dd = 0.05, eta_0 = 5.2e-8, snr_tx_db = 27, r_lm = 1, der_0 = 1e-5;
  double pkg_tau = 0.006141, pkg_z_c = 78.2;
  double pkg_gamma[3] = {0, 0.001734, 0.0001455};
};

struct Outcome {
  double com_db = 0;
  double fom_db = 0;
  double g_dc_db = 0;
  double c_minus1 = 0;
  double c_plus1 = 0;
  double signal_v = 0;
  double interference_v = 0;
};

// COM of a thru and its aggressors (thru first) on the frequency list `freqs` (Hz, ascending,
// above 0, uniform).
Outcome computeCom(const std::vector<double>& freqs, const std::vector<Channel>& channels,
                   const Table& table);

}  // namespace com_reference
