/*
 * Installs the global script functions that exchange single typed values over the message channel,
 * plus setProgress and its Progress constants. The templates getDataValue and sendDataValue are
 * instantiated per C++ type, and ClientValue<T> tells them how that type crosses the border.
 * Receiving goes through ScriptData::readReceivedData and toScript, sending through fromScript and
 * ScriptData::sendThroughChannel. A fromScript that returns false has already raised the script
 * error, so its caller just returns.
 */
#include "solver/script_client_functions.h"

#include "common/comm/data_chunk.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_functions.h"
#include "solver/solver_application.h"

#include <QCoreApplication>
#include <QScriptContext>

#include <cmath>
#include <type_traits>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptClientFunctions", text);
}

// Tests the kind of value, not its worth: the text "5" is refused, while NaN passes because it is
// a number.
bool requireNumber(QScriptContext* context, const QScriptValue& value) {
  if (value.isNumber())
    return true;
  // A conversion would send 0 (or NaN) for a value of another kind as if it
  // had been meant.
  throwScriptError(context, tr("Argument 1 is not a number."));
  return false;
}

// Collects into a local list and assigns it at the end, so the caller's list stays untouched on
// failure. For [1, "2", 3] the loop stops at index 1 and one error is raised. A hole in the array
// reads as undefined and is refused as well; an empty array gives an empty list.
template <class E>
bool numberListFromScript(QScriptContext* context, const QScriptValue& value, QList<E>& list,
                          E (*convert)(const QScriptValue&)) {
  bool ok = value.isArray();
  const quint32 count = ok ? value.property(QStringLiteral("length")).toUInt32() : 0;
  QList<E> result;
  for (quint32 i = 0; ok && i < count; ++i) {
    const QScriptValue element = value.property(i);
    ok = element.isNumber();
    if (ok)
      result.append(convert(element));
  }
  if (!ok) {
    throwScriptError(context, tr("Argument 1 is not an array of numbers."));
    return false;
  }
  list = result;
  return true;
}

template <class E>
E canonical(E value) {
  // Doubles alone go through canonicalNumber; integers are returned as they are.
  if constexpr (std::is_same<E, double>::value)
    return ScriptConversion::canonicalNumber(value);
  else
    return value;
}

template <class E>
QScriptValue numberListToScript(QScriptEngine* engine, const QList<E>& list) {
  QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
  for (int i = 0; i < list.size(); ++i)
    array.setProperty(static_cast<quint32>(i), QScriptValue(canonical(list.at(i))));
  return array;
}

// Keeps the low eight bits and reads them as signed: 200 becomes -56, and -1 stays -1.
qint8 toInt8(const QScriptValue& value) {
  return static_cast<qint8>(static_cast<quint8>(value.toInt32() & 0xff));
}
// Wraps around instead of clamping: 300 becomes 44, and -1 becomes 255.
quint8 toUInt8(const QScriptValue& value) {
  return static_cast<quint8>(value.toInt32() & 0xff);
}
// These thin wrappers give the conversions one common signature, because the templates below take
// the converter as a function pointer argument.
qint32 toInt32(const QScriptValue& value) {
  return value.toInt32();
}
// Negative numbers wrap around as well: -1 becomes 4294967295.
quint32 toUInt32(const QScriptValue& value) {
  return value.toUInt32();
}
double toNumber(const QScriptValue& value) {
  return value.toNumber();
}

// How each chunk value type crosses into and out of the script.
template <class T>
struct ClientValue;

// A number of the script, converted on the way in; read back as the script
// number of type Wide.
template <class T, class Wide, T (*convert)(const QScriptValue&)>
struct NumberValue {
  // out is written after the check has passed, so a refused value leaves it as it was.
  static bool fromScript(QScriptContext* context, const QScriptValue& value, T& out) {
    if (!requireNumber(context, value))
      return false;
    out = convert(value);
    return true;
  }
  static QScriptValue toScript(QScriptEngine*, T value) {
    // Doubles take the same canonical form here as in the lists. The other types are widened to
    // Wide, which matches one of QScriptValue's own number constructors.
    if constexpr (std::is_same<T, double>::value)
      return QScriptValue(ScriptConversion::canonicalNumber(value));
    else
      return QScriptValue(Wide(value));
  }
};
// ClientValue has no general definition, so instantiating the send or get template for a type
// without a specialization fails to compile.
template <>
struct ClientValue<qint8> : NumberValue<qint8, int, &toInt8> {};
template <>
struct ClientValue<quint8> : NumberValue<quint8, uint, &toUInt8> {};
template <>
struct ClientValue<qint32> : NumberValue<qint32, int, &toInt32> {};
template <>
struct ClientValue<quint32> : NumberValue<quint32, uint, &toUInt32> {};
template <>
struct ClientValue<double> : NumberValue<double, qsreal, &toNumber> {};

template <class E, E (*convert)(const QScriptValue&)>
struct NumberListValue {
  static bool fromScript(QScriptContext* context, const QScriptValue& value, QList<E>& out) {
    // The converter is applied per element, so an out-of-range element wraps just as a single
    // value does.
    return numberListFromScript<E>(context, value, out, convert);
  }
  static QScriptValue toScript(QScriptEngine* engine, const QList<E>& value) {
    return numberListToScript(engine, value);
  }
};
template <>
struct ClientValue<QList<qint32>> : NumberListValue<qint32, &toInt32> {};
template <>
struct ClientValue<QList<quint32>> : NumberListValue<quint32, &toUInt32> {};
template <>
struct ClientValue<QList<double>> : NumberListValue<double, &toNumber> {};

// Every script value has a truth value, a text and a variant form: these
// three take whatever they are given.
template <>
struct ClientValue<bool> {
  // The script rules for truth apply: the text "false" is sent as true, since an empty text is the
  // one text that counts as false.
  static bool fromScript(QScriptContext*, const QScriptValue& value, bool& out) {
    out = value.toBool();
    return true;
  }
  static QScriptValue toScript(QScriptEngine*, bool value) { return QScriptValue(value); }
};

template <>
struct ClientValue<QVariant> {
  static bool fromScript(QScriptContext*, const QScriptValue& value, QVariant& out) {
    out = value.toVariant();
    return true;
  }
  static QScriptValue toScript(QScriptEngine* engine, const QVariant& value) {
    return ScriptConversion::variantToScript(engine, value);
  }
};

template <>
struct ClientValue<QString> {
  // undefined and null are sent as the texts "undefined" and "null".
  static bool fromScript(QScriptContext*, const QScriptValue& value, QString& out) {
    out = value.toString();
    return true;
  }
  static QScriptValue toScript(QScriptEngine*, const QString& value) { return QScriptValue(value); }
};

template <class T>
QScriptValue getDataValue(QScriptContext* context, QScriptEngine* engine) {
  return ScriptData::readReceivedData(context, engine, tr("Error receiving a message with ID %1."),
                                      [engine](const DataChunkMessage& chunk) {
                                        // The braces give numbers a defined zero start value
                                        // before getData receives the variable.
                                        T value{};
                                        DataChunkMessage::getData(chunk, value);
                                        return ClientValue<T>::toScript(engine, value);
                                      });
}

template <class T>
QScriptValue sendDataValue(QScriptContext* context, QScriptEngine* engine) {
  // A valid result means that the count was wrong, so the function stops before it reads the
  // arguments.
  if (checkScriptArgumentCount(context, 2).isValid())
    return engine->nullValue();
  T value{};
  // The value is converted before the channel is used, so one of the wrong kind sends nothing.
  if (!ClientValue<T>::fromScript(context, context->argument(0), value))
    return engine->nullValue();
  const int data_id = context->argument(1).toInt32();
  // The lambda refers to the local value, so it must run before this function returns and must not
  // be stored. The type of value is T, fixed by the template argument and not by what the script
  // passed.
  return ScriptData::sendThroughChannel(
      context, engine, data_id,
      [&value, data_id](LocalMessageComm& comm) { return comm.sendDataAuto(value, data_id); });
}

QScriptValue progressStateToScript(QScriptEngine*, const ProgressState::Type& state) {
  return QScriptValue(static_cast<uint>(state));
}

// The counterpart of progressStateToScript; the two are registered together as a pair.
void progressStateFromScript(const QScriptValue& value, ProgressState::Type& state) {
  state = static_cast<ProgressState::Type>(value.toInt32());
}

// Takes a state and up to three optional arguments: the progress, whether its text is shown, and
// the text itself.
QScriptValue setProgressFunction(QScriptContext* context, QScriptEngine*) {
  const int count = context->argumentCount();
  if (count < 1 || count > 4)
    return throwScriptError(context, tr("Invalid number of arguments."));
  // An argument passed as undefined counts as left out, so a script can skip one in the middle:
  // setProgress(s, undefined, false) uses progress 0, hides the text and keeps the default "%p%".
  const auto given = [context, count](int index) {
    return index < count && !context->argument(index).isUndefined();
  };
  const auto state = static_cast<ProgressState::Type>(context->argument(0).toInt32());
  // The check below is written as a negated "less than" because comparisons with NaN are false:
  // NaN is therefore refused along with the infinities. 50 passes, and the bound 2.0e7 itself does
  // not.
  const double progress = given(1) ? context->argument(1).toNumber() : 0.0;
  // The whole percentage is taken as an int: NaN, infinities and values
  // beyond its range have none.
  if (!(std::fabs(progress) < 2.0e7))
    return throwScriptError(context,
                            tr("Invalid progress value: %1").arg(context->argument(1).toString()));
  const bool text_displayed = given(2) ? context->argument(2).toBool() : true;
  const QString text = given(3) ? context->argument(3).toString() : QStringLiteral("%p%");
  setGlobalProgress(state, progress, text_displayed, text, true);
  return QScriptValue(true);
}

// Setting the property replaces a global already stored under the same name.
void install(QScriptEngine* engine, const char* name, QScriptEngine::FunctionSignature function) {
  engine->globalObject().setProperty(QLatin1String(name), engine->newFunction(function));
}

}  // namespace

// With a null engine the assertion fails and nothing is installed.
void setupScriptClientFunctions(QPointer<QScriptEngine> engine) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  // newFunction takes a plain function pointer that carries no state, so the value type has to be
  // fixed in the template argument. The script name and that argument must agree, as nothing else
  // ties them together.
  install(engine, "getDataInt8", &getDataValue<qint8>);
  install(engine, "getDataUInt8", &getDataValue<quint8>);
  install(engine, "getDataInt32", &getDataValue<qint32>);
  install(engine, "getDataInt32Array", &getDataValue<QList<qint32>>);
  install(engine, "getDataUInt32", &getDataValue<quint32>);
  install(engine, "getDataUInt32Array", &getDataValue<QList<quint32>>);
  install(engine, "getDataDouble", &getDataValue<double>);
  install(engine, "getDataDoubleArray", &getDataValue<QList<double>>);
  install(engine, "getDataBool", &getDataValue<bool>);
  install(engine, "getDataVariant", &getDataValue<QVariant>);
  install(engine, "getDataString", &getDataValue<QString>);
  // The sending names mirror the receiving ones type for type; a new value type needs a
  // ClientValue specialization and an entry in both groups.
  install(engine, "sendDataInt8", &sendDataValue<qint8>);
  install(engine, "sendDataUInt8", &sendDataValue<quint8>);
  install(engine, "sendDataInt32", &sendDataValue<qint32>);
  install(engine, "sendDataInt32Array", &sendDataValue<QList<qint32>>);
  install(engine, "sendDataUInt32", &sendDataValue<quint32>);
  install(engine, "sendDataUInt32Array", &sendDataValue<QList<quint32>>);
  install(engine, "sendDataDouble", &sendDataValue<double>);
  install(engine, "sendDataDoubleArray", &sendDataValue<QList<double>>);
  install(engine, "sendDataBool", &sendDataValue<bool>);
  install(engine, "sendDataVariant", &sendDataValue<QVariant>);
  install(engine, "sendDataString", &sendDataValue<QString>);
  // Exposes the enum constants of ProgressState as properties of a global Progress object, so
  // scripts can name a state instead of writing its number.
  engine->globalObject().setProperty(QStringLiteral("Progress"),
                                     engine->newQMetaObject(&ProgressState::staticMetaObject));
  // Lets the engine carry ProgressState::Type between C++ and script as a plain number, the form
  // in which setProgress reads its first argument.
  qScriptRegisterMetaType<ProgressState::Type>(engine, &progressStateToScript,
                                               &progressStateFromScript);
  install(engine, "setProgress", &setProgressFunction);
}
