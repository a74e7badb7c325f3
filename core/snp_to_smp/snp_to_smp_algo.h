#pragma once
// The assembly of one 16-port S-parameter network from the 4-port networks measured between
// the lanes of a two-lane link (TX0, RX0, TX1, RX1).
//
// Each input is read in sequential port order (its ports 1, 2 at one end, 3, 4 at the other;
// an input marked odd/even is converted first). Output ports 1-8 are the lanes' near ends in
// the order TX0, RX0, TX1, RX1, ports 9-16 their far ends in the same order, so the result is
// marked sequential: port k leads to port k + 8. Every later input is resampled onto the
// frequency points of IL_RX0, which must lie inside its band. The output is symmetric; blocks
// no input covers are zero.

namespace Core {

class SnpToSmpResult;
class SnpToSmpSettings;

// Stores the new network in `result` (not null), referred to the inputs' common reference
// impedance. Throws ERuntimeError (reported first) for a missing, empty or single-point input
// the method reads, for inputs whose bands do not cover the points of IL_RX0 (naming each with
// its band), for inputs of different references (naming each with its reference) and for an
// unknown method, and ELogicError for an input of fewer than four ports or data that cannot be
// resampled; the result is then unchanged. The settings' networks are never changed.
void snpToSmpCalculate(const SnpToSmpSettings& settings, SnpToSmpResult* result);

}  // namespace Core
