#pragma once
// Point-by-point passivity enforcement of a parameter matrix.

#include "libraries/sparameters/parameter_matrix.h"

namespace Core {
namespace Utilities {

// Clips the singular values of every frequency point's S-matrix at 1 (the
// matrix becomes single-ended), publishing progress and announcing
// "Passivity enforced successfully.". A Z, Y, T or ABCD matrix is clipped in
// its S form and stays of its type; its points that needed no clipping keep
// their values. Returns true; failures (among them H, G and time parameters,
// which have no S form here) arrive as EWrapperMessageError nested around the
// cause ("Error enforcing passivity.").
bool passivityEnforce(PelzoParameterMatrix& matrix);

}  // namespace Utilities
}  // namespace Core
