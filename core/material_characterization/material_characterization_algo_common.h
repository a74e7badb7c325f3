#pragma once
// What the EUL FEXT method computes from measured and model matrices itself, without a model
// run:
//  - the far-end crosstalk (FEXT) step response of a coupled pair, its peak inside a time
//    window, and the effective Dk at 1 GHz of a line's transmission phase;
//  - the Dk/Df estimate of the THRU line and its roughness fit against a smooth model,
//    analysed from 0.1 GHz up to min(last frequency, 20 GHz), the last point excluded;
//  - the three fits these run, reporting failures under their own names.
// Measured matrices are read as S-parameters at 50 ohm, the reference of the models (the EUL
// FEXT entry renormalises them so). Matrices are taken as values or constant references and never
// changed; times in seconds, frequencies in hertz, lengths in metres. Failures are reported and
// thrown as ERuntimeError.

#include "core/material_characterization/eul_fext.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QStringList>

#include <vector>

namespace Core {

// The FEXT step response (in volts) for a step of `rise_time` whose edge is centred at
// 1.2 rise_time + delay. Measured mode reads the victim's far end for a step at the
// aggressor's near end: S21 of a 2-port, S41 of a 4-port in either port order, a mixed-mode
// matrix converted back to single-ended; half of it drives the step. Model mode (a 4-port
// whose ports 1–2 and 3–4 are two lines, e.g. the differential and common mode) drives it with
// a quarter of the difference of the two lines' transmissions exp(−γl). The spectrum lies on a
// grid from 0 Hz in steps of f[2] − f[1], extended with an exponential roll-off to at least
// 250 GHz; `time` and `response` receive 2n − 2 samples for the n extended points.
// Fails with "The S-parameters need at least three increasing frequency points for the FEXT
// step response." and, for another port count, "Parameter matrix not supported.".
void calculateFextStepResponse(PelzoParameterMatrix matrix, double rise_time,
                               std::vector<double>& time, std::vector<double>& response,
                               bool use_model, double delay);

// The sample of largest magnitude (sign kept, the earlier of equals) before the first time at
// or after `limit`, and its time. Nothing scanned (a limit at or before the first sample or past
// the last) gives peak 0 and leaves `peak_time` as it was.
void findFextPeak(std::vector<double> time, std::vector<double> response, double limit,
                  double& peak, double& peak_time);

// (β c / 2πf)² at the first point above 1 GHz (the first point when none is), β the unwrapped
// phase of S21 over `length`. Fails with "The THRU DUT length must be greater than zero.".
void calculateEffectiveDkAt1GHz(PelzoParameterMatrix matrix, double length, double& effective_dk);

// The THRU's Dk at 1 GHz (raw Dk fit, unrounded) into both Dk fields and its Df (loss-balance
// search) into `dfAt1GHz_`. The result changes only when every step succeeded. With
// `df_warnings`, the warnings about that Df: the search's start value, which the THRU's loss
// never moved; a Df below what the THRU's band resolves; a THRU that gains.
void calculateDkDfCommon(const PelzoParameterMatrix& thru_matrix, const EulFextSettings& settings,
                         EulFextResult& result, QStringList* df_warnings = nullptr);

// The bounded fit of Df, Dk and the roughness sphere count of the THRU against the smooth
// model, started from the result's `dkCoreAt1GHz_` and `dfAt1GHz_`; writes both Dk fields (two
// decimals), `dfAt1GHz_` (four) and `roughnessLevel_` (two). The result changes only when the
// fit succeeded.
void calculateRoughnessLevelCommon(const PelzoParameterMatrix& thru_matrix,
                                   const PelzoParameterMatrix& smooth_matrix,
                                   const EulFextSettings& settings, EulFextResult& result);

// The fits of the pipeline above: those of material_characterization_numerics.h under their
// own names (the Dk/Df/N fit always with three parameters).
void NonlinearFitting_alphaC_common(std::vector<double> y, std::vector<double> f,
                                    std::vector<double>& x, std::vector<double> tolerances,
                                    double initial_step_bound, double jacobian_step);
void NonlinearFitting_RawDk_common(std::vector<double> y, std::vector<double> f,
                                   std::vector<double>& x, std::vector<double> tolerances,
                                   double initial_step_bound, double jacobian_step);
void NonlinearFitting_DkDf_N_common(std::vector<double> omega, std::vector<double> alpha_m,
                                    std::vector<double> beta_m, std::vector<double> alpha_c_smooth,
                                    std::vector<double>& x, std::vector<double> lower,
                                    std::vector<double> upper, std::vector<double> tolerances,
                                    double initial_step_bound, double jacobian_step);

}  // namespace Core
