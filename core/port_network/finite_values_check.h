#pragma once
// Where a network's data stop being numbers.
//
// A value written as nan or inf in a file reads like any other; an analysis
// that inverts, fits or transforms the data then fails far from it ("Cannot
// calculate inverse complex matrix.") or shows nan as its result. The check
// names the first frequency or element value that is not finite, so that a
// refusal can say which file and point to repair.

#include <QString>

namespace Core {

class PortNetwork;

// Empty when every frequency and value of `network` is finite; otherwise the
// end of a sentence about the first one that is not, e.g. "holds a value that
// is not a number in S21 at 1.5 GHz (point 10 of 400)".
QString nonFiniteValueProblem(const PortNetwork& network);

}  // namespace Core
