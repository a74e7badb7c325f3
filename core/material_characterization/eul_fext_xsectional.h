#pragma once
// The outside solver's input decks of the EUL FEXT method: the smooth and rough models of the
// THRU and the models of the Dk search. Text only; the callers write and run them.

#include <QString>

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

}  // namespace Core
