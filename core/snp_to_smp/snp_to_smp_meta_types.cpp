/*
 * Registers the settings and result records once per process: the atomic exchange lets just the
 * first caller through, even when several threads call at once.
 */
#include "core/snp_to_smp/snp_to_smp_meta_types.h"

#include "core/records/record_meta_type.h"
#include "core/snp_to_smp/snp_to_smp.h"

#include <atomic>

bool registerSnpToSmpMetaTypes() {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true))
    return false;
  registerRecordMetaType<Core::SnpToSmpSettings>("Core::SnpToSmpSettings", "SnpToSmpSettings");
  registerRecordMetaType<Core::SnpToSmpResult>("Core::SnpToSmpResult", "SnpToSmpResult");
  return true;
}
