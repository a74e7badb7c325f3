#pragma once
// Fixture auto-correction: replaces the block of every fixture of a settings
// value by a version corrected against the total structure. The single-ended
// driver corrects one 2-port per port entry with a fixture; the modal driver
// corrects each 4-port fixture in its differential and its common mode.
// Only fixtures extracted from a 2x-thru are corrected; each carries (or is
// given, as "block_2x_<index>") the 2x-thru it came from.

#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <vector>

namespace Core {

void FixtureAutoCorrectionSE(const PelzoParameterMatrix& total,
                             SmartFixtureDeembeddingSettings& settings);
void FixtureAutoCorrectionModal(const PelzoParameterMatrix& total,
                                SmartFixtureDeembeddingSettings& settings);

// The partner of total port `port` in the through path the single-ended
// correction uses: p + n/2 or p - n/2 in sequential order; in odd/even order
// the neighbour of the pair (on a 4-port, entries 1 and 2 first exchange
// their roles). `port` receives the port the correction reads from.
int sfdAutoCorrectionPartner(int& port, int total_ports, bool sequential);

// The target's data become the source's 2 x 2 sub-block of ports p and q
// (S(p,p), S(p,q), S(q,p), S(q,q) per point); every other property stays.
// With other than two ports the target is left as it is.
void sfdExtractPortPairMatrix(PelzoParameterMatrix& target, PelzoParameterMatrix source,
                              std::vector<int> ports);

}  // namespace Core
