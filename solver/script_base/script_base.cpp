#include "solver/script_base/script_base.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QMetaMethod>
#include <QScriptContext>

#include "common/comm/data_chunk.h"
#include "libraries/support/common_types.h"
#include "libraries/support/errors.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/solver_interface.h"
#include "solver/script_base/script_namespaces_p.h"
#include "solver/script_base/script_ops_p.h"
#include "solver/script_base/script_project.h"

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptBase", text);
}

const char kMethodProperty[] = "__method";
const char kRequiredCountProperty[] = "__requiredArguments";

// Calls the namespace method kept on the callee. The engine's own refusal of
// a short call would carry no function name; this one has the usual prefix.
QScriptValue callNamespaceMethod(QScriptContext* context, QScriptEngine* engine) {
  const QScriptValue callee = context->callee();
  const int required = callee.property(kRequiredCountProperty).toInt32();
  if (context->argumentCount() < required)
    return checkScriptMinArgumentCount(context, required);
  QScriptValue method = callee.property(kMethodProperty);
  const QScriptValue result = method.call(context->thisObject(), context->argumentsObject());
  return engine->hasUncaughtException() ? engine->uncaughtException() : result;
}

template <typename Namespace>
void installNamespace(QScriptEngine* engine, const char* pointerTypeName, const QString& name) {
  ScriptConversion::registerPointerType<Namespace>(engine, pointerTypeName);
  // No parent: the global object keeps the object alive for the engine's lifetime.
  Namespace* object = new Namespace();
  QScriptValue value = newScriptNamespaceValue(engine, object);
  const QMetaObject* meta = object->metaObject();
  const QScriptValue::PropertyFlags hidden =
      QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    const QString methodName = QString::fromLatin1(method.name());
    QScriptValue checked = newScriptFunction(engine, methodName, &callNamespaceMethod);
    checked.setProperty(kMethodProperty, value.property(methodName), hidden);
    checked.setProperty(kRequiredCountProperty, QScriptValue(method.parameterCount()), hidden);
    value.setProperty(methodName, checked);
  }
  engine->globalObject().setProperty(name, value);
}

template <typename Boxed>
struct BoxedTraits;
template <>
struct BoxedTraits<BoxedInt64> {
  static constexpr const char* name = "BoxedInt64";
};
template <>
struct BoxedTraits<BoxedUInt64> {
  static constexpr const char* name = "BoxedUInt64";
};

template <typename Boxed>
QScriptValue getDataBoxed(QScriptContext* context, QScriptEngine* engine) {
  return ScriptData::readReceivedData(context, engine, tr("Error receiving a message with ID %1."),
                                      [engine](const DataChunkMessage& chunk) {
                                        Boxed value;
                                        DataChunkMessage::getData(chunk, value);
                                        return engine->toScriptValue(value);
                                      });
}

template <typename Boxed>
QScriptValue sendDataBoxed(QScriptContext* context, QScriptEngine* engine) {
  if (checkScriptArgumentCount(context, 2).isValid())
    return engine->undefinedValue();
  const QScriptValue argument = context->argument(0);
  const int dataId = context->argument(1).toInt32();
  // Sending 0 in place of a value of another kind would pass as success.
  if (!argument.isVariant() || argument.toVariant().userType() != qMetaTypeId<Boxed>())
    return throwScriptError(
        context, tr("Argument 1 is not a %1 value.").arg(QLatin1String(BoxedTraits<Boxed>::name)));
  const Boxed value = qscriptvalue_cast<Boxed>(argument);
  return ScriptData::sendThroughChannel(
      context, engine, dataId,
      [&value, dataId](LocalMessageComm& comm) { return comm.sendDataAuto(value, dataId); });
}

template <typename Boxed>
QString boxedText(const Boxed& boxed) {
  return QString::number(boxed.value);
}

// The engine turns a variant into text (Out.info, "" + value, String(value)) through the
// variant's own conversion to QString; without one a boxed value reads as the placeholder
// "QVariant(BoxedInt64)". The decimal text is exact, where a script number would round past
// 2^53. Converters are process-wide and refuse a second registration, hence once.
template <typename Boxed>
void registerBoxedText() {
  static const bool registered = QMetaType::hasRegisteredConverterFunction<Boxed, QString>() ||
                                 QMetaType::registerConverter<Boxed, QString>(&boxedText<Boxed>);
  Q_UNUSED(registered);
}

template <typename Boxed>
void registerBoxed(QScriptEngine* engine, const char* listName) {
  qRegisterMetaType<Boxed>(BoxedTraits<Boxed>::name);
  registerBoxedText<Boxed>();
  // In variant form, like the vectors: a variant of the boxed type converts,
  // anything else gives 0.
  ScriptConversion::registerVectorType<Boxed>(engine);
  qRegisterMetaType<QList<Boxed> >(listName);
  ScriptConversion::registerListType<QList<Boxed> >(engine);
}

}  // namespace

void registerBoxedScriptTypes(QScriptEngine* engine) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  registerBoxed<BoxedInt64>(engine, "QList<BoxedInt64>");
  registerBoxed<BoxedUInt64>(engine, "QList<BoxedUInt64>");
  QScriptValue global = engine->globalObject();
  global.setProperty(
      QStringLiteral("getDataBoxedInt64"),
      newScriptFunction(engine, QStringLiteral("getDataBoxedInt64"), &getDataBoxed<BoxedInt64>));
  global.setProperty(
      QStringLiteral("getDataBoxedUInt64"),
      newScriptFunction(engine, QStringLiteral("getDataBoxedUInt64"), &getDataBoxed<BoxedUInt64>));
  global.setProperty(
      QStringLiteral("sendDataBoxedInt64"),
      newScriptFunction(engine, QStringLiteral("sendDataBoxedInt64"), &sendDataBoxed<BoxedInt64>));
  global.setProperty(QStringLiteral("sendDataBoxedUInt64"),
                     newScriptFunction(engine, QStringLiteral("sendDataBoxedUInt64"),
                                       &sendDataBoxed<BoxedUInt64>));
}

void setupScriptBaseSymbols(QPointer<QScriptEngine> engine) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  registerBoxedScriptTypes(engine);
  registerScriptContainerConversions(engine);
  installNamespace<ScriptOutNamespace>(engine, "ScriptOutNamespace*", QStringLiteral("Out"));
  installNamespace<ScriptSystemNamespace>(engine, "ScriptSystemNamespace*",
                                          QStringLiteral("System"));
  installNamespace<ScriptUtilNamespace>(engine, "ScriptUtilNamespace*", QStringLiteral("Util"));
  installNamespace<ScriptFsNamespace>(engine, "ScriptFsNamespace*", QStringLiteral("Fs"));
}

void setupScriptCliSymbols(QPointer<QScriptEngine> engine, const QStringList& arguments) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  registerLoadProjectFromFile(engine);
  ScriptBaseDetail::setCliArgumentsGlobal(engine, arguments);
  installNamespace<ScriptCliNamespace>(engine, "ScriptCliNamespace*", QStringLiteral("Cli"));
}
