/*
 * Keeps one process-wide table of named factories and of weak references to what they made.
 * registerFacilityType fills it, create runs a factory and records the result, and createAll and
 * liveFacilities build on those records. Nothing here takes a lock, so callers must not use it
 * from several threads at once.
 */
#include "libraries/support/facility.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QHash>
#include <QPair>
#include <QVector>

namespace {

struct Registry {
  QVector<QPair<QString, FacilityBase::Factory>> types;
  QHash<QString, QWeakPointer<FacilityBase>> created;
  QList<QString> created_order;
};

Registry& registry() {
  // Built on first use, so types can be registered even while static objects are being
  // initialised.
  static Registry instance;
  return instance;
}

}  // namespace

void FacilityBase::registerFacilityType(const QString& type_name, Factory factory) {
  registry().types.append(qMakePair(type_name, std::move(factory)));
}

QWeakPointer<FacilityBase> FacilityBase::create(const QString& type_name) {
  Registry& r = registry();
  auto found = r.created.constFind(type_name);
  // The entry outlives its facility: once that has died, create returns the expired reference and
  // does not run the factory again.
  if (found != r.created.constEnd()) {
    debug_send_to_stream(DebugLevel::Warn,
                         QString::fromUtf8(formatFunctionName("FacilityBase::create", true)) +
                             "Attempted to create facility of type \"" + type_name +
                             "\" the second time.",
                         DebugDestination::Default);
    return found.value();
  }
  for (const auto& entry : r.types) {
    if (entry.first != type_name)
      continue;
    debug_send_to_stream(DebugLevel::Info, "Creating facility of type \"" + type_name + "\".",
                         DebugDestination::Default);
    QWeakPointer<FacilityBase> weak = entry.second();
    r.created.insert(type_name, weak);
    r.created_order.removeAll(type_name);
    r.created_order.append(type_name);
    if (QSharedPointer<FacilityBase> strong = weak.toStrongRef())
      strong->self_ = weak;
    return weak;
  }
  return QWeakPointer<FacilityBase>();
}

QList<QWeakPointer<FacilityBase>> FacilityBase::createAll() {
  QList<QWeakPointer<FacilityBase>> result;
  // Copy the names: a factory may register further types.
  QList<QString> names;
  for (const auto& entry : registry().types) names.append(entry.first);
  // A name registered twice is created once; its second turn logs the warning and returns the same
  // reference.
  for (const QString& name : names) result.append(create(name));
  return result;
}

QList<QSharedPointer<FacilityBase>> FacilityBase::liveFacilities() {
  QList<QSharedPointer<FacilityBase>> result;
  const Registry& r = registry();
  // The strong references keep the listed facilities alive for as long as the caller holds the
  // list.
  for (const QString& name : r.created_order)
    if (QSharedPointer<FacilityBase> strong = r.created.value(name).toStrongRef())
      result.append(strong);
  return result;
}
