#pragma once
// Registers the four records of both material methods with the meta-type system: under their
// qualified names, with the short names ("MaterialCharacterizationSettings", ...) as aliases
// and stream operators in their binary form. True on the call that registers, false on every
// later call. Every plugin of the two methods calls it when it starts.

bool registerMaterialCharacterizationMetaTypes();
