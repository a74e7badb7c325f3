#pragma once
// De-embedding with error bounds: the full de-embedding that the workbench's
// de-embedding job runs in the solver, and the bounds that bracket the
// magnitude of every element of the de-embedded device at every point when
// the fixtures are known only within given errors.
//
// The bounds come by brute force: the outer reflection of one or two chosen
// fixtures is moved over a fixed set of error cases (3 magnitudes times 6
// angles single-ended, 10 angles modal, plus a frequency-drift pass), the
// other fixture terms follow from the fixture's 2x-thru, and every case is
// de-embedded in full; the largest and smallest magnitude seen form the upper
// and the lower bound. The error of a reflection is |S| (tier 2 + tier 1):
//   tier 1  |10^((c + d f_GHz) / 20) - 1|, the instrument error;
//   tier 2  a given fraction, or (negative value) the relative difference
//           between the fixture and one characterised from the total.
// A case whose derived inner reflection reaches magnitude 1 saturates its
// point: upper 20 and lower 1e-10 (modal 100 and 1e-10) on every element.
//
// Layouts: a 2-port total with 2-port fixtures (single-ended) or a 4-port
// total with 4-port fixtures (modal, in mixed-mode form D1, D2, C1, C2).
// Anything else, error sources outside the fixture list, error values that
// are no finite numbers (or tier errors beyond 60 dB and 1000 times the
// reflection, where the varied fixtures would be no numbers), a negative drift
// and fixtures whose 2x-thru is not on their block's points are refused
// (ERuntimeError) before the first case. A source listed many times costs
// what it costs once. The varied fixtures' networks hold their prepared
// matrices again after every run, throws included.

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QList>
#include <QVector>

#include <vector>

namespace Core {

// Auto-corrects the fixtures when the settings ask for it, de-embeds (the
// fixture blocks of the settings are prepared in place, as sfdDeembed does)
// and appends to `results` the device ("result_pn", the total's port order),
// then, with error bounds enabled, "upbound_block" and "bottombound_block":
// copies of the device matrix holding the bound magnitudes with the device's
// angles (modal: the magnitudes in mixed-mode element order). Emits the
// elapsed time of the bounds. The total and the fixture blocks are read as
// their S forms (blocks of another type are replaced by S clones), and a total
// and blocks of different references are refused by name (sfd_inputs.h).
void sfdCalculateFixtureDeembedding(const PortNetworkPtr& total,
                                    SmartFixtureDeembeddingSettings settings,
                                    QList<PortNetworkPtr>& results);

// The bounds of a 2-port de-embedding: `upper` and `lower` receive one
// magnitude per element and point of `result` (col + N (row + N point)). The
// fixtures must be prepared by a de-embedding of the same settings. An empty
// `error_sources` varies fixture 0; with two entries both are varied (every
// pair of their cases), with more only the first.
void sfdSingleEndedErrorBounds(const PelzoParameterMatrix& total,
                               const SmartFixtureDeembeddingSettings& settings,
                               const PortNetworkPtr& result, QVector<qint32> error_sources,
                               double tier2_reflection_error, double frequency_drift_mhz,
                               double tier1_constant_error_db,
                               double tier1_frequency_error_db_per_ghz, std::vector<double>& upper,
                               std::vector<double>& lower);

// The same for 4-port fixtures on a 4-port total, in mixed-mode form.
void sfdModalErrorBounds(const PelzoParameterMatrix& total,
                         const SmartFixtureDeembeddingSettings& settings,
                         const PortNetworkPtr& result, QVector<qint32> error_sources,
                         double tier2_reflection_error, double frequency_drift_mhz,
                         double tier1_constant_error_db, double tier1_frequency_error_db_per_ghz,
                         std::vector<double>& upper, std::vector<double>& lower);

// The computed tier-2 error of one fixture: the fixture's outer reflection
// against the one a characterisation of `pseudo_2x_thru` (the total's
// reflection on the fixture's side with the 2x-thru's transmission and far
// reflection) gives, |C11 - F(p,p)| / |F(p,p)| per point of `fixture`, p = 0
// with `first_port` (a left fixture), else 1. Modal: `fixture` is the
// mixed-mode 4-port and the reference impedance 100 ohm instead of 50.
void sfdRecharacterizeFixtureFromTotal(PelzoParameterMatrix pseudo_2x_thru,
                                       PelzoParameterMatrix fixture, std::vector<double>& errors,
                                       bool modal, bool first_port);

}  // namespace Core
