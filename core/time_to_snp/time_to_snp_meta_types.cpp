/*
 * Registers both records once per process: the atomic exchange lets exactly one caller through,
 * even when several threads arrive together, and sends the others back with false.
 */
#include "core/time_to_snp/time_to_snp_meta_types.h"

#include "core/records/record_meta_type.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"

#include <atomic>

bool registerTimeToSnpMetaTypes() {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true))
    return false;
  registerRecordMetaType<Core::TimeToSnpSettings>("Core::TimeToSnpSettings", "TimeToSnpSettings");
  registerRecordMetaType<Core::TimeToSnpResult>("Core::TimeToSnpResult", "TimeToSnpResult");
  return true;
}
