#pragma once
// The fake's result: an analytic coupled stripline for the deck, made of the shared RLGC test
// lines of the odd and the even mode.

#include "testing/fake_imlcrun/fake_imlcrun_deck.h"
#include "testing/synthetic_networks.h"

#include "libraries/sparameters/parameter_matrix.h"

#include <vector>

namespace fake_imlcrun {

// Mode Dk of the pair: the mean of core and prepreg, plus (odd) or minus (even)
// c·(prepreg − core), c = 0.1·e^(−S/H) with S the gap and H the stack height, so a pair
// 10000 mil apart is uncoupled.
double coupling(const Deck& deck);
double modeDk(const Deck& deck, bool odd);

// The line of one mode: 50 ohm, the mode's Dk, the mean Df of core and prepreg, the skin
// resistance of the deck's copper on the trace's mean width times the snowball factor of the
// deck's sphere count, the deck's length.
orim_test::RlgcLineSpec modeLine(const Deck& deck, bool odd);

// The frequencies of the result: the deck's linear sweep from 0, the first point being
// evaluated at 1 hertz (the line constants have no value at DC).
std::vector<double> sweep(const Deck& deck);

// The odd/even 4-port (trace 1 joins ports 1 and 2, trace 2 ports 3 and 4) at 50 ohm on the
// sweep, in hertz, real/imaginary: its differential mode is the odd line, its common mode the
// even line.
PelzoParameterMatrix coupledStripline(const Deck& deck);

}  // namespace fake_imlcrun
