#pragma once
// Fixture characterisation: splits one measured fixture standard into a left
// and a right fixture half. A 2x-thru (two halves back to back) goes through
// the time-domain extraction; a 1x standard (one half terminated in a short,
// an open, or both) through the 1x method. A 2-port standard gives 2-port
// halves; a 4-port standard of a differential fixture is characterised in its
// differential and common mode apart and gives 4-port halves without mode
// conversion, in the standard's port numbering. Halves have port 1 on the
// instrument side.
//
// Refusals are reported and thrown (ERuntimeError, ELogicError for a failed
// precondition) before the result is written; failures of the matrix library
// pass through.

#include "core/sfd/fixture_characterization_records.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

namespace Core {

// The standard (at least 3 points) by fixture type: 1 "1x Short", 2 "1x Open"
// and 3 "1x Short_Open" take the 1x method, every other type the 2x-thru
// extraction. The halves come on the standard's own frequency points.
void calculateFixtureCharacterization(const PelzoParameterMatrix& standard,
                                      const FixtureCharacterizationSettings& settings,
                                      FixtureCharacterizationResult& result, qint32 fixture_type,
                                      bool tdr_method);

// The 2x-thru extraction of a 2-port S-parameter standard, which is resampled
// and extended in place (pass a copy). The halves are renormalised at their
// inner port from `used_impedance` (or, with `estimate_impedance`, the
// impedance estimated from the standard) to `reference_impedance`. After the
// time-gated run (`reflection_run` false) S21 is corrected: with the TDR
// method from the halves' clamped S22, otherwise S21 and S22 from the
// standard's reflections. The halves are on the extended grid, less its last
// points.
void calculateS2pFixtureCharacterization(PelzoParameterMatrix& standard,
                                         const ImpedanceValue& used_impedance,
                                         const ImpedanceValue& reference_impedance,
                                         qint32 response_source, const TimeValue& ideal_line_delay,
                                         bool ideal_line, bool estimate_impedance,
                                         FixtureCharacterizationResult& result, bool reflection_run,
                                         bool tdr_method);

// The lean time-gated extraction of the error bounds: fills the frequencies
// and both halves only, renormalised from the entry value of `impedance`, and
// returns the impedance estimated from the standard in `impedance`.
// `delay` has no effect.
void calculateS2pFixtureCharacterizationFromTotal(PelzoParameterMatrix& standard,
                                                  ImpedanceValue& impedance,
                                                  const ImpedanceValue& reference_impedance,
                                                  qint32 response_source, const TimeValue& delay,
                                                  FixtureCharacterizationResult& result);

// Converts a single-ended 4-port in place to mixed mode (D1, D2, C1, C2; pair
// k = ports 2k - 1, 2k) and gives its differential and common-mode 2-ports.
void splitModalParts(PelzoParameterMatrix& four_port, PelzoParameterMatrix& differential,
                     PelzoParameterMatrix& common);

// The single-ended 4-port of a differential and a common-mode 2-port without
// mode conversion, written into `target` (a mixed-mode 4-port carrying the
// mappings) on the differential part's frequencies.
void combineModalFixtures(const PelzoParameterMatrix& differential,
                          const PelzoParameterMatrix& common, PelzoParameterMatrix& target);

// A matched ideal line of `impedance_ohm` and `delay_s` cascaded in front of
// port 1 of a 2-port.
PelzoParameterMatrix addIdealLine(const PelzoParameterMatrix& matrix, double impedance_ohm,
                                  double delay_s);

// How many points past its top the 2x-thru extraction extends a standard of
// `points` points up to `top_hz`: 7.5 %, and for a standard below 12 GHz up
// to about 250 GHz.
int fixtureExtensionPoints(int points, double top_hz);

}  // namespace Core
