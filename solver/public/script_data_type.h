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
#include "solver/public/script_conversions.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_short_calls.h"
#include "solver/public/solver_interface.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaType>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>
#include <QSharedPointer>
#include <QString>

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

// The read and send pattern shared by every getData.../sendData... global,
// whatever the value type.
namespace ScriptData {

// Body of a one-argument read function getDataX(id): the argument count, the
// chunk the session received under the id (ToInt32 of argument 0), then
// `read(chunk)` for the result. A chunk that does not decode raises
// `decode_error` with "%1" the id; nothing unwinds through the engine.
template <class Read>
QScriptValue readReceivedData(QScriptContext* context, QScriptEngine* engine,
                              const QString& decode_error, Read read) {
  if (checkScriptArgumentCount(context, 1).isValid())
    return engine->nullValue();
  const int data_id = context->argument(0).toInt32();
  QSharedPointer<DataChunkMessage> chunk;
  if (solverApplicationInstance != nullptr)
    chunk = solverApplicationInstance->getReceivedData(data_id);
  else
    logError(QStringLiteral("There is no received data with ID: %1.").arg(data_id));
  if (!chunk)
    return throwNoSuchDataId(context, data_id);
  try {
    return read(static_cast<const DataChunkMessage&>(*chunk));
  } catch (const LocalMessageError&) {
    return throwScriptError(context, decode_error.arg(data_id));
  } catch (...) {
    return throwScriptError(
        context,
        ScriptDataTypeDetail::tr("Unknown exception caught while receiving message with ID %1.")
            .arg(data_id));
  }
}

// Hands a value to the solver's channel with `send(comm)`; a refusal (no
// session, no connection, an exception) raises "Error sending message with
// data ID %1." with the id. Undefined on success.
template <class Send>
QScriptValue sendThroughChannel(QScriptContext* context, QScriptEngine* engine, int data_id,
                                Send send) {
  bool sent = false;
  try {
    if (solverApplicationInstance != nullptr) {
      const QSharedPointer<LocalMessageComm> comm =
          solverApplicationInstance->getLocalMessageComm();
      sent = comm && send(*comm);
    }
  } catch (...) {
    sent = false;
  }
  if (!sent)
    return throwScriptError(
        context, ScriptDataTypeDetail::tr("Error sending message with data ID %1.").arg(data_id));
  return engine->undefinedValue();
}

}  // namespace ScriptData

// The conversion pair bound to W*: a QObject value with automatic ownership
// (null for a null pointer), and back the wrapped object when it is a W.
template <class W>
QScriptValue scriptObjectToValue(QScriptEngine* engine, W* const& object) {
  return ScriptConversion::pointerToScript<W>(engine, object);
}

template <class W>
void scriptObjectFromValue(const QScriptValue& value, W*& object) {
  ScriptConversion::pointerFromScript<W>(value, object);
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
  return newScriptObjectValue(engine, wrapper, QScriptEngine::ScriptOwnership);
}

template <class W, class R>
QScriptValue getScriptData(QScriptContext* context, QScriptEngine* engine) {
  using namespace ScriptDataTypeDetail;
  return ScriptData::readReceivedData(
      context, engine, tr("Error receiving a message with data ID %1."),
      [engine](const DataChunkMessage& chunk) {
        const QSharedPointer<R> record = Transfer<R>::read(chunk);
        W* wrapper = new W();
        wrapper->setData(record);
        return newScriptObjectValue(engine, wrapper, QScriptEngine::AutoOwnership);
      });
}

template <class W, class R>
QScriptValue sendScriptData(QScriptContext* context, QScriptEngine* engine) {
  using namespace ScriptDataTypeDetail;
  if (checkScriptArgumentCount(context, 2).isValid())
    return engine->nullValue();
  W* wrapper = qscriptvalue_cast<W*>(context->argument(0));
  // Held for the whole call: the wrapper may be cleared or collected meanwhile.
  const QSharedPointer<R> record = wrapper != nullptr ? wrapper->getData() : QSharedPointer<R>();
  if (wrapper == nullptr)
    return throwScriptError(
        context,
        tr("Argument 1 is not %1.").arg(ScriptShortCalls::objectWords(&W::staticMetaObject)));
  if (record.isNull())
    return throwScriptError(
        context, tr("Condition failed. Argument 1 is %1 that holds nothing, as after clear().")
                     .arg(ScriptShortCalls::objectWords(&W::staticMetaObject)));
  const int data_id = context->argument(1).toInt32();
  return ScriptData::sendThroughChannel(context, engine, data_id,
                                        [&record, data_id](LocalMessageComm& comm) {
                                          return Transfer<R>::send(comm, record, data_id);
                                        });
}

template <class W, class R>
void registerScriptDataType(QScriptEngine* engine, const QString& name) {
  if (engine == nullptr)
    return;
  qScriptRegisterMetaType<W*>(engine, &scriptObjectToValue<W>, &scriptObjectFromValue<W>);
  ScriptShortCalls::nameObjectClass(W::staticMetaObject.className(), name);
  // Script arrays of wrappers; an element that is no W becomes a null entry.
  ScriptConversion::registerListType<QList<W*>>(engine);
  QScriptValue global = engine->globalObject();
  global.setProperty(name, engine->newFunction(&constructScriptObject<W, R>, 0));
  global.setProperty(QStringLiteral("getData") + name,
                     engine->newFunction(&getScriptData<W, R>, 0));
  global.setProperty(QStringLiteral("sendData") + name,
                     engine->newFunction(&sendScriptData<W, R>, 0));
}
