#include "core/time_to_snp/time_to_snp_meta_types.h"

#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

#include <atomic>

namespace {

template <class Record>
void saveRecord(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const Record*>(value)->encode(safe);
}

template <class Record>
void loadRecord(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<Record*>(value)->unserialize(safe);
}

template <class Record>
void registerRecord(const char* name, const char* alias) {
  const int id = qRegisterMetaType<Record>(name);
  QMetaType::registerTypedef(alias, id);
  QMetaType::registerStreamOperators(alias, &saveRecord<Record>, &loadRecord<Record>);
}

}  // namespace

bool registerTimeToSnpMetaTypes() {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true))
    return false;
  registerRecord<Core::TimeToSnpSettings>("Core::TimeToSnpSettings", "TimeToSnpSettings");
  registerRecord<Core::TimeToSnpResult>("Core::TimeToSnpResult", "TimeToSnpResult");
  return true;
}
