#pragma once
// The fake's result: an analytic coupled stripline for the deck.

#include "testing/fake_imlcrun/fake_imlcrun_deck.h"

#include "libraries/sparameters/parameter_matrix.h"

namespace fake_imlcrun {

// Mode Dk of the pair: the mean of core and prepreg, plus (odd) or minus (even)
// c·(prepreg − core), c = 0.1·e^(−S/H) with S the gap and H the stack height, so a pair
// 10000 mil apart is uncoupled.
double coupling(const Deck& deck);
double oddModeDk(const Deck& deck);
double evenModeDk(const Deck& deck);

// The odd/even 4-port (line 1 joins ports 1 and 2, line 2 ports 3 and 4) at 50 ohm on the
// deck's sweep, in hertz, real/imaginary.
PelzoParameterMatrix coupledStripline(const Deck& deck);

}  // namespace fake_imlcrun
