#pragma once
// The pieces that the material characterization method and the EUL FEXT method's shared
// pipeline both run: the fits under the name their failures report, the band copy, and the
// roughness helpers.

#include "core/material_characterization/material_characterization_numerics.h"

#include <vector>

namespace Core {

namespace MaterialFits {

// The function and source unit a fit's failure names.
struct FitName {
  const char* function;
  const char* source;
};

// The fits of material_characterization_numerics.h, reporting under `name`.
void rawDk(const FitName& name, std::vector<double> y, double initial_step_bound,
           double jacobian_step, const std::vector<double>& tolerances, std::vector<double>& x,
           std::vector<double> f);
void alphaC(const FitName& name, std::vector<double> y, double initial_step_bound,
            double jacobian_step, const std::vector<double>& tolerances, std::vector<double>& x,
            std::vector<double> f);
void dkDfN(const FitName& name, std::vector<double> omega, std::vector<double> y,
           std::vector<double> unused, std::vector<double> alpha_smooth, int n,
           double initial_step_bound, double jacobian_step, const std::vector<double>& tolerances,
           std::vector<double>& x, const std::vector<double>& upper,
           const std::vector<double>& lower);

}  // namespace MaterialFits

namespace MaterialSteps {

// The stopping tolerances of the two unbounded fits of the Dk estimate, and of the bounded
// roughness fit.
extern const std::vector<double> kUnboundedTolerances;
extern const std::vector<double> kRoughnessTolerances;

double omegaOf(double f);

// A copy of `matrix` holding only the band's points: frequencies in GHz, the values of those
// points in real/imaginary form.
PelzoParameterMatrix bandCopy(const PelzoParameterMatrix& matrix, const AnalysisBand& band);

std::vector<double> interpolated(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<double>& new_x);

// The snowball roughness shape of one point.
double snowball(double omega);

// N0 = Σ s (R − 1) / Σ s² over all band points but the last.
double leastSquaresSphereCount(const std::vector<double>& ratio, const std::vector<double>& s);

// Roughness level of a sphere count, to two decimals.
double roughnessLevelOf(double count);

// The conductor attenuation replaced by its fitted power law, and Dk at 1 GHz from the raw Dk
// of (β − α), with the two fits reporting under the names given.
double fitConductorLossAndRawDk(const std::vector<double>& f, const std::vector<double>& alpha,
                                const std::vector<double>& beta, std::vector<double>& alpha_c,
                                const MaterialFits::FitName& alpha_c_fit,
                                const MaterialFits::FitName& raw_dk_fit);

// Refuses a Dk below 1 (or not a number) in words that point to the length and port order of
// `line` (the DUT, or the EUL FEXT THRU), reported under `function` and `source`.
void refuseImpossibleDk(double dk, const char* function, const char* source,
                        MeasuredLine line = MeasuredLine::Dut);

}  // namespace MaterialSteps

}  // namespace Core
