#pragma once
// Named process-wide service objects (facilities), created on demand and at most once per
// type name.
//
// A facility type is registered with a factory that creates the facility, keeps the owning
// shared pointer itself and returns a weak reference; the registry never owns a facility.
// The system as shipped registers no facility types, so create() yields null for every name
// and createAll() an empty list.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <functional>

class FacilityBase : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<QWeakPointer<FacilityBase>()>;

  explicit FacilityBase(QObject* parent = nullptr) : QObject(parent) {}
  ~FacilityBase() override = default;

  // Called once on every live facility during the workbench's quit sequence, before the
  // settings are saved.
  virtual void shutdown() {}

  // A strong reference to this facility; null when it was not created through the registry.
  QSharedPointer<FacilityBase> sharedFromThis() const { return self_.toStrongRef(); }

  // Appends a facility type to the registry (registry order is the order of createAll()).
  static void registerFacilityType(const QString& type_name, Factory factory);
  // The facility of that type: created now (info line), or the one created before (warning
  // line, "the second time"); null for a type that is not registered.
  static QWeakPointer<FacilityBase> create(const QString& type_name);
  // create() for every registered type, in registry order.
  static QList<QWeakPointer<FacilityBase>> createAll();
  // The facilities created through create() that are still alive.
  static QList<QSharedPointer<FacilityBase>> liveFacilities();

 private:
  QWeakPointer<FacilityBase> self_;
};
