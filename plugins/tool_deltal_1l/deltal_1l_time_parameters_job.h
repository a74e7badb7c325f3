#pragma once
// The solver job of the Delta-L+ (1L) tool is the time-parameter job the fixture tools use:
// every measurement goes out (data ids 1 to n in the tool's flat order) and its time-domain
// network comes back (ids 0 to n - 1), in order of arrival.

#include "plugins/common_fixture_characterization/common_fixture_characterization_t_parameters_job.h"

using DeltaL1LTimeParametersJob = CommonFixtureCharacterizationTParametersJob;
