#pragma once
// Makes one record type usable from solver scripts. A script plugin calls,
// from its setupScriptObjects, once per type:
//
//   registerScriptDataType<ScriptGatingSettings, Core::GatingSettings>(engine, "GatingSettings");
//
// which installs the globals
//   GatingSettings            constructor (with "new" only): a default record
//   getDataGatingSettings(id) the record the workbench sent under the id
//   sendDataGatingSettings(object, id)  sends the object's record back
// and the engine conversions of ScriptGatingSettings* and of
// QList<ScriptGatingSettings*> (script arrays), so that namespace functions
// can take and return wrappers.
//
// The wrapper W derives from ScriptObject, is default-constructible without
// parent and offers
//   void setData(QSharedPointer<R>);     replaces the record
//   QSharedPointer<R> getData() const;   the record, null after clear()
// R is a default-constructible record that data chunks carry; a port network
// travels as its shared pointer (PortNetworkPtr).
//
// The functions carry no name of their own, so their errors reach the script
// as the bare message.

#include "common/comm/data_chunk_core.h"
#include "solver/public/script_functions.h"
#include "solver/public/solver_application.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>
#include <QSharedPointer>
#include <QString>

#include <limits>

namespace ScriptDataTypeDetail {

inline QString tr(const char* text) {
  return QCoreApplication::translate("ScriptDataType", text);
}

// How a record is read from a chunk and sent: by value, or for the port
// network as its shared pointer.
template <class R>
struct Transfer {
  static QSharedPointer<R> read(const DataChunkMessage& chunk) {
    QSharedPointer<R> record(new R());
    DataChunkMessage::getData(chunk, *record);
    return record;
  }
  static bool send(LocalMessageComm& comm, const QSharedPointer<R>& record, int data_id) {
    return comm.sendDataAuto(*record, data_id);
  }
};

template <>
struct Transfer<Core::PortNetwork> {
  static PortNetworkPtr read(const DataChunkMessage& chunk) {
    PortNetworkPtr network;
    DataChunkMessage::getData(chunk, network);
    return network;
  }
  static bool send(LocalMessageComm& comm, const PortNetworkPtr& network, int data_id) {
    return comm.sendDataAuto(network, data_id);
  }
};

}  // namespace ScriptDataTypeDetail

// The conversion pair bound to W*: a QObject value with automatic ownership
// (null for a null pointer), and back the wrapped object when it is a W.
template <class W>
QScriptValue scriptObjectToValue(QScriptEngine* engine, W* const& object) {
  if (object == nullptr)
    return engine->nullValue();
  return engine->newQObject(object, QScriptEngine::AutoOwnership);
}

template <class W>
void scriptObjectFromValue(const QScriptValue& value, W*& object) {
  object = qobject_cast<W*>(value.toQObject());
}

template <class W, class R>
QScriptValue constructScriptObject(QScriptContext* context, QScriptEngine* engine) {
  using namespace ScriptDataTypeDetail;
  if (!context->isCalledAsConstructor())
    return throwScriptError(context, tr("The specified object can be called with \"new\" only."));
  W* wrapper = new W();
  try {
    wrapper->setData(QSharedPointer<R>(new R()));
  } catch (...) {
    delete wrapper;
    return throwScriptError(context, tr("Cannot create the object."));
  }
  return engine->newQObject(wrapper, QScriptEngine::ScriptOwnership);
}

template <class W, class R>
QScriptValue getScriptData(QScriptContext* context, QScriptEngine* engine) {
  using namespace ScriptDataTypeDetail;
  if (checkScriptArgumentCount(context, 1).isValid())
    return engine->nullValue();
  const int data_id = context->argument(0).toInt32();
  QSharedPointer<DataChunkMessage> chunk;
  if (solverApplicationInstance != nullptr)
    chunk = solverApplicationInstance->getReceivedData(data_id);
  if (!chunk)
    return throwNoSuchDataId(context, data_id);
  QSharedPointer<R> record;
  try {
    record = Transfer<R>::read(*chunk);
  } catch (const LocalMessageError&) {
    return throwScriptError(context, tr("Error receiving a message with data ID %1.").arg(data_id));
  } catch (...) {
    // Nothing may unwind through the script engine.
    return throwScriptError(
        context, tr("Unknown exception caught while receiving message with ID %1.").arg(data_id));
  }
  W* wrapper = new W();
  wrapper->setData(record);
  return engine->newQObject(wrapper, QScriptEngine::AutoOwnership);
}

template <class W, class R>
QScriptValue sendScriptData(QScriptContext* context, QScriptEngine* engine) {
  using namespace ScriptDataTypeDetail;
  if (checkScriptArgumentCount(context, 2).isValid())
    return engine->nullValue();
  W* wrapper = qscriptvalue_cast<W*>(context->argument(0));
  // Held for the whole call: the wrapper may be cleared or collected meanwhile.
  const QSharedPointer<R> record = wrapper != nullptr ? wrapper->getData() : QSharedPointer<R>();
  if (record.isNull())
    return throwScriptError(context, tr("Condition failed."));
  const int data_id = context->argument(1).toInt32();
  bool sent = false;
  try {
    if (solverApplicationInstance != nullptr) {
      const QSharedPointer<LocalMessageComm> comm =
          solverApplicationInstance->getLocalMessageComm();
      sent = comm && Transfer<R>::send(*comm, record, data_id);
    }
  } catch (...) {
    sent = false;
  }
  if (!sent)
    return throwScriptError(context, tr("Error sending message with data ID %1.").arg(data_id));
  return engine->undefinedValue();
}

// Script arrays of wrappers: an element that is no W becomes a null entry.
template <class W>
QScriptValue scriptObjectListToValue(QScriptEngine* engine, const QList<W*>& list) {
  QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
  for (int i = 0; i < list.size(); ++i)
    array.setProperty(static_cast<quint32>(i), scriptObjectToValue<W>(engine, list.at(i)));
  return array;
}

template <class W>
void scriptObjectListFromValue(const QScriptValue& value, QList<W*>& list) {
  list.clear();
  if (!value.isObject())
    return;
  const quint32 count = value.property(QStringLiteral("length")).toUInt32();
  // A QList holds at most an int's worth; a larger length is a crafted object.
  if (count > static_cast<quint32>(std::numeric_limits<int>::max()))
    return;
  for (quint32 i = 0; i < count; ++i) {
    W* object = nullptr;
    scriptObjectFromValue<W>(value.property(i), object);
    list.append(object);
  }
}

template <class W, class R>
void registerScriptDataType(QScriptEngine* engine, const QString& name) {
  if (engine == nullptr)
    return;
  qScriptRegisterMetaType<W*>(engine, &scriptObjectToValue<W>, &scriptObjectFromValue<W>);
  qScriptRegisterMetaType<QList<W*>>(engine, &scriptObjectListToValue<W>,
                                     &scriptObjectListFromValue<W>);
  QScriptValue global = engine->globalObject();
  global.setProperty(name, engine->newFunction(&constructScriptObject<W, R>, 0));
  global.setProperty(QStringLiteral("getData") + name,
                     engine->newFunction(&getScriptData<W, R>, 0));
  global.setProperty(QStringLiteral("sendData") + name,
                     engine->newFunction(&sendScriptData<W, R>, 0));
}
