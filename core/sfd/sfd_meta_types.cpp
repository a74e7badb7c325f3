/*
 * Ties three record types to Qt's QDataStream machinery. For each one registerRecord obtains a
 * type id, gives that id its second name and attaches saveRecord and loadRecord, which wrap Qt's
 * stream in a SafeDataStream and pass the untyped value on to the record's own encode() or
 * unserialize().
 */
#include "core/sfd/sfd_meta_types.h"

#include "core/sfd/fixture_characterization_records.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

#include <atomic>

namespace {

template <class T>
void saveRecord(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const T*>(value)->encode(safe);
}

template <class T>
void loadRecord(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<T*>(value)->unserialize(safe);
}

template <class T>
void registerRecord(const char* qualified_name, const char* alias) {
  const int id = qRegisterMetaType<T>(qualified_name);
  QMetaType::registerTypedef(alias, id);
  // Qt finds the type by this name, so the typedef above has to exist before the operators can be
  // attached to its id.
  QMetaType::registerStreamOperators(alias, &saveRecord<T>, &loadRecord<T>);
}

}  // namespace

bool registerSfdMetaTypes() {
  static std::atomic<bool> registered{false};
  // exchange() sets the flag and returns its old value in one step, so two threads calling at once
  // cannot both register.
  if (registered.exchange(true))
    return false;
  registerRecord<Core::FixtureCharacterizationSettings>("Core::FixtureCharacterizationSettings",
                                                        "FixtureCharacterizationSettings");
  registerRecord<Core::FixtureCharacterizationResult>("Core::FixtureCharacterizationResult",
                                                      "FixtureCharacterizationResult");
  registerRecord<Core::SmartFixtureDeembeddingSettings>("Core::SmartFixtureDeembeddingSettings",
                                                        "SmartFixtureDeembeddingSettings");
  return true;
}
