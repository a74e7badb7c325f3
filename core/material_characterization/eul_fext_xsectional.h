#pragma once
// The outside solver's input decks of the EUL FEXT method (the smooth and rough models of the
// THRU and the models of the Dk search) and the runs of IMLCRun that turn them into model
// matrices.

#include "core/material_characterization/material_characterization_common.h"
#include "core/port_network/port_network.h"

#include <QString>

#include <optional>

namespace Core {

class EulFextSettings;
class EulFextResult;

// The THRU's deck at a roughness level (-14.5 for the smooth model, the result's level for
// the rough one), Dk and Df from the result's values at 1 GHz, swept to 20 GHz.
QString fillEulFextImlcDeck(const EulFextSettings& settings, const EulFextResult& result,
                            double roughness_level);

// A smooth deck of the Dk search: the EUL structure (always a pair at its own spacing) when
// `eul_structure` is true, else the THRU.
QString fillEulFextImlcDeckForDk(const EulFextSettings& settings, const EulFextResult& result,
                                 bool eul_structure);

// The EUL FEXT models, computed by IMLCRun in imlc_info.tmp_dir. Each model request reports
// its start and end to the message output; every failure is an exception.
//
// Files per model in the temporary folder: the deck "dk.imp", "smooth.imp" or "rough.imp",
// the result "<kind>_imlc.s4p" and, for smooth and rough models, the W-element table
// "<kind>_imlc.tab". Files of the same kind are removed before a run; a Dk run removes its
// files after loading, a smooth or rough request after reading the table.

// Refuses in words (ERuntimeError "The EUL length must be greater than zero.", "... must be a
// finite number.") settings of which no model can be built: a length, trace dimension, height
// or conductivity that is not a positive finite number, or a prepreg no higher than the traces.
void checkEulFextModelSettings(const EulFextSettings& settings);

// The model of the THRU (eul_structure false) or of the EUL structure for the result's
// current Dk and Df values. use_imlcrun unset means the "use_imlcrun" setting; without
// IMLCRun the built-in solver is asked, which fails. The EUL structure's model comes back as
// the mixed-mode 4-port whatever its settings say, as the FEXT comparison needs both modes.
PortNetworkPtr eulFextCalculateMatrixForDk(const EulFextSettings& settings,
                                           const EulFextResult& result,
                                           std::optional<bool> use_imlcrun, ImlcRunInfo imlc_info,
                                           bool eul_structure);

// The smooth (is_smooth true) or rough model of the THRU, or null without IMLCRun (with a
// warning). Stores the W-element table's bytes in result's smoothTabData_ or roughTabData_
// (empty, with an error line in the log, when the table cannot be read).
PortNetworkPtr eulFextCalculateMatrixForSmoothRough(const EulFextSettings& settings,
                                                    EulFextResult& result,
                                                    std::optional<bool> use_imlcrun,
                                                    ImlcRunInfo imlc_info, bool is_smooth);

// One IMLCRun run of a Dk search model, and of a smooth or rough model (whose deck, result
// and table stay in the folder for the caller). The rough model needs the result's roughness
// level.
PortNetworkPtr eulFextRunImlcForDk(ImlcRunInfo imlc_info, const EulFextSettings& settings,
                                   const EulFextResult& result, bool eul_structure);
PortNetworkPtr eulFextRunImlcForSmoothRough(ImlcRunInfo imlc_info, const EulFextSettings& settings,
                                            const EulFextResult& result, bool is_smooth);

// The built-in alternative of the Dk model, which does not exist: always throws
// ERuntimeError "Built-in solver mode not implemented.".
[[noreturn]] PortNetworkPtr eulFextGetMatrixWithXsectionalSolverForDk();

}  // namespace Core
