#pragma once
// Conversions between script values and the container and pointer types of
// the solver's script interface:
//   QVector<T>  an opaque variant object that scripts hand on unchanged;
//   QList<E>    an ordinary script array (nested lists become nested arrays);
//   X*          a QObject value owned by the engine (deleted on collection
//               when it has no parent).
// Registration is per engine and must be repeated for every new engine.
#include "solver/public/script_object.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QScriptEngine>
#include <QScriptValue>
#include <QVariant>
#include <QVector>
#include <limits>
#include <type_traits>

namespace ScriptConversion {

// Every double entering the engine goes through this: a NaN with a payload
// would be taken for one of the engine's own tagged values and crash it.
inline double canonicalNumber(double value) {
  return value != value ? std::numeric_limits<double>::quiet_NaN() : value;
}

// A script value of a variant, with every number canonical; lists become
// arrays and maps objects, other values go through the engine's conversion.
QScriptValue variantToScript(QScriptEngine* engine, const QVariant& value);

// The script's name of a value of meta type `type_id` that scripts hold in
// variant form: "DoubleVector" for QVector<double> (the name Util's functions
// use), "Int64Vector" for QVector<qint64>, and for a record the type's name
// without its namespace ("SmartFixtureDeembeddingSettings").
QString variantScriptName(int type_id);

// Whether the array-like `value` really holds its `length` of `count`
// elements. A sparse array or an object with a made-up length would make a
// conversion read and allocate billions of holes (minutes of work, then an
// out-of-memory abort), so a large count is checked against the index
// properties actually present; when they fall short, a script error is raised
// in the engine's current context and false is returned.
bool arrayLengthIsPresent(const QScriptValue& value, quint32 count);

// The engine's single-value conversion to E, falling back on the value's
// variant and then on E's default value.
template <typename E>
E elementFromScript(const QScriptValue& value) {
  return qscriptvalue_cast<E>(value);
}

template <typename V>
QScriptValue vectorToScript(QScriptEngine* engine, const V& vector) {
  return engine->newVariant(QVariant::fromValue(vector));
}

template <typename V>
void vectorFromScript(const QScriptValue& value, V& vector) {
  QVariant variant = value.toVariant();
  if (variant.userType() == qMetaTypeId<V>()) {
    vector = variant.value<V>();
    return;
  }
  if (variant.convert(qMetaTypeId<V>())) {
    vector = variant.value<V>();
    return;
  }
  vector = V();
}

template <typename L>
QScriptValue listToScript(QScriptEngine* engine, const L& list) {
  QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
  for (int i = 0; i < list.size(); ++i) {
    if constexpr (std::is_same<typename L::value_type, double>::value)
      array.setProperty(static_cast<quint32>(i), QScriptValue(canonicalNumber(list.at(i))));
    else
      array.setProperty(static_cast<quint32>(i), engine->toScriptValue(list.at(i)));
  }
  return array;
}

template <typename L>
void listFromScript(const QScriptValue& value, L& list) {
  list.clear();
  if (!value.isObject())
    return;
  const QScriptValue length = value.property(QStringLiteral("length"));
  if (!length.isValid() || length.isUndefined())
    return;
  const quint32 count = length.toUInt32();
  // A QList cannot hold more; such a length can only come from a crafted object.
  if (count > static_cast<quint32>(std::numeric_limits<int>::max()))
    return;
  if (!arrayLengthIsPresent(value, count))
    return;
  list.reserve(static_cast<int>(qMin<quint32>(count, 1u << 20)));
  for (quint32 i = 0; i < count; ++i)
    list.append(elementFromScript<typename L::value_type>(value.property(i)));
}

template <typename X>
QScriptValue pointerToScript(QScriptEngine* engine, X* const& object) {
  return newScriptObjectValue(engine, object, QScriptEngine::AutoOwnership);
}

template <typename X>
void pointerFromScript(const QScriptValue& value, X*& object) {
  object = qobject_cast<X*>(value.toQObject());
}

// Registers V (a QVector of numbers, or another value that scripts hand on
// unchanged) in variant form.
template <typename V>
void registerVectorType(QScriptEngine* engine) {
  qScriptRegisterMetaType<V>(engine, &vectorToScript<V>, &vectorFromScript<V>);
}

// Registers L (a QList) in array form.
template <typename L>
void registerListType(QScriptEngine* engine) {
  qScriptRegisterMetaType<L>(engine, &listToScript<L>, &listFromScript<L>);
}

// Registers the pointer form of the QObject class X under the name "X*" and
// its script conversion on the engine.
template <typename X>
void registerPointerType(QScriptEngine* engine, const char* pointerTypeName) {
  qRegisterMetaType<X*>(pointerTypeName);
  qScriptRegisterMetaType<X*>(engine, &pointerToScript<X>, &pointerFromScript<X>);
}

}  // namespace ScriptConversion

// Registers the meta types and engine conversions of the number and string
// containers (vectors of double, qint8, quint8, int, quint32, qint64 and
// quint64, each with its list; lists of double, int, quint32 and QString; lists
// of lists of double, qint32, quint32 and QString). Every value the engine
// holds in variant form and that has no text of its own then prints as
// "[object DoubleVector]" (its variantScriptName), as script objects print
// "[object PortNetwork]", where the engine would print the C++ type
// ("QVariant(QVector<double>)").
void registerScriptContainerConversions(QScriptEngine* engine);
