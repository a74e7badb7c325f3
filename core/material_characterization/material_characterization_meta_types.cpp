/*
 * A function-local flag lets the first call through to register the settings and result records of
 * both methods; later calls change nothing.
 */
#include "core/material_characterization/material_characterization_meta_types.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization.h"
#include "core/records/record_meta_type.h"

#include <atomic>

bool registerMaterialCharacterizationMetaTypes() {
  static std::atomic<bool> registered{false};
  // Reading the old value and setting the flag is one atomic step, so of two threads calling
  // together exactly one sees false and registers.
  if (registered.exchange(true))
    return false;
  registerRecordMetaType<Core::MaterialCharacterizationSettings>(
      "Core::MaterialCharacterizationSettings", "MaterialCharacterizationSettings");
  registerRecordMetaType<Core::MaterialCharacterizationResult>(
      "Core::MaterialCharacterizationResult", "MaterialCharacterizationResult");
  registerRecordMetaType<Core::EulFextSettings>("Core::EulFextSettings", "EulFextSettings");
  registerRecordMetaType<Core::EulFextResult>("Core::EulFextResult", "EulFextResult");
  return true;
}
