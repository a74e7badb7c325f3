#pragma once
// The networks a de-embedding joins, as it reads them: scattering parameters
// of one reference. The fixture halves are removed from the total by their S
// values and the correction rates both by theirs, so a network stored as Z, Y,
// T or ABCD is taken as its S form at its own reference; a total and fixtures
// of different references would be joined as if they shared one, so such a
// set is refused, naming every network with its reference.

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"

namespace Core {

// Every fixture block of `settings`, and the 2x-thru it came from, that holds
// other parameters than S is replaced by a clone holding its S form; the
// caller's networks are not changed.
void sfdFixturesToScatteringForm(SmartFixtureDeembeddingSettings& settings);

// Refuses (ERuntimeError, "Converting reference impedance is not implemented:
// the networks do not share one reference impedance (...).") a fixture
// standard whose reference differs from the total structure's.
void sfdRequireCommonReference(const PortNetwork& standard, const PortNetwork& total);

// The same for the settings' fixture blocks: each must have the total's
// reference. Fixtures without a block are left to the settings checks.
void sfdRequireCommonReference(const SmartFixtureDeembeddingSettings& settings,
                               const PortNetwork& total);

}  // namespace Core
