#include "solver/public/script_conversions.h"

#include "solver/public/script_short_calls.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptString>
#include <QScriptValueIterator>
#include <QString>

using namespace ScriptConversion;

namespace {

template <typename T>
void declare(const char* name) {
  qRegisterMetaType<T>(name);
}

// Marks a variant prototype whose toString prints in the script's terms.
const char kPrintsScriptNames[] = "__orimPrintsScriptNames";

// toString of the engine's variant prototype: a variant without text of its
// own (a vector, a record) by its script name; every other one (a string, a
// number, a boxed integer with its decimal text) as the engine prints it,
// through its own function kept as this one's data.
QScriptValue printVariant(QScriptContext* context, QScriptEngine*) {
  const QScriptValue self = context->thisObject();
  if (self.isVariant()) {
    const QVariant value = self.toVariant();
    if (value.isValid() && !value.canConvert<QString>())
      return QScriptValue(QStringLiteral("[object %1]").arg(variantScriptName(value.userType())));
  }
  QScriptValue engine_print = context->callee().data();
  return engine_print.call(self, context->argumentsObject());
}

// Every variant object the engine makes, whether a registered conversion or
// the engine itself made it (a record a method returns), has the one variant
// prototype of the engine unless its type has a prototype of its own.
void printVariantsInScriptTerms(QScriptEngine* engine) {
  QScriptValue prototype = engine->newVariant(QVariant()).prototype();
  if (!prototype.isObject() || prototype.property(QLatin1String(kPrintsScriptNames)).isValid())
    return;
  const QScriptValue::PropertyFlags hidden =
      QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;
  QScriptValue print = engine->newFunction(&printVariant, 0);
  print.setData(prototype.property(QStringLiteral("toString")));
  prototype.setProperty(QStringLiteral("toString"), print, QScriptValue::SkipInEnumeration);
  prototype.setProperty(QLatin1String(kPrintsScriptNames), QScriptValue(true), hidden);
}

// "Double" for "double", "Int64" for "qint64" or "qlonglong": the element word
// of a vector's script name; empty for an element of another kind.
QString elementWord(const QByteArray& element) {
  static const struct {
    const char* type;
    const char* word;
  } kWords[] = {
      {"double", "Double"},       {"float", "Float"},       {"qint8", "Int8"},
      {"signed char", "Int8"},    {"quint8", "UInt8"},      {"uchar", "UInt8"},
      {"unsigned char", "UInt8"}, {"int", "Int32"},         {"qint32", "Int32"},
      {"uint", "UInt32"},         {"quint32", "UInt32"},    {"unsigned int", "UInt32"},
      {"qint64", "Int64"},        {"qlonglong", "Int64"},   {"long long", "Int64"},
      {"quint64", "UInt64"},      {"qulonglong", "UInt64"}, {"unsigned long long", "UInt64"},
  };
  for (const auto& known : kWords)
    if (element == known.type)
      return QString::fromLatin1(known.word);
  return QString();
}

}  // namespace

namespace ScriptConversion {

bool arrayLengthIsPresent(const QScriptValue& value, quint32 count) {
  // Up to this many elements a conversion is cheap whatever the array holds.
  constexpr quint32 kFreeCount = 1u << 20;
  if (count <= kFreeCount)
    return true;
  quint32 present = 0;
  QScriptValueIterator it(value);
  while (it.hasNext() && present < count) {
    it.next();
    bool is_index = false;
    const quint32 index = it.scriptName().toArrayIndex(&is_index);
    if (is_index && index < count)
      ++present;
  }
  if (present >= count)
    return true;
  // A plain error: the converter runs while the engine binds a call's
  // arguments, when asking the engine for the called function's name would
  // convert the arguments once more.
  QScriptEngine* engine = value.engine();
  if (engine != nullptr && engine->currentContext() != nullptr)
    engine->currentContext()->throwError(
        QCoreApplication::translate("ScriptBase", "Cannot convert a sparse array of length %1.")
            .arg(count));
  return false;
}

}  // namespace ScriptConversion

void registerScriptContainerConversions(QScriptEngine* engine) {
  // Names under which slot and method signatures refer to these types; the
  // framework's own names for the others serve as they are.
  declare<QVector<qint8> >("QVector<qint8>");
  declare<QVector<quint8> >("QVector<quint8>");
  declare<QVector<quint32> >("QVector<quint32>");
  declare<QVector<qint64> >("QVector<qint64>");
  declare<QVector<quint64> >("QVector<quint64>");
  declare<QList<QVector<double> > >("QList< QVector<double> >");
  declare<QList<QVector<qint8> > >("QList< QVector<qint8> >");
  declare<QList<QVector<quint8> > >("QList< QVector<quint8> >");
  declare<QList<QVector<qint32> > >("QList< QVector<qint32> >");
  declare<QList<QVector<quint32> > >("QList< QVector<quint32> >");
  declare<QList<QVector<qint64> > >("QList< QVector<qint64> >");
  declare<QList<QVector<quint64> > >("QList< QVector<quint64> >");
  declare<QList<quint32> >("QList<quint32>");
  declare<QList<QString> >("QList<QString>");
  declare<QList<QList<double> > >("QList<QList<double>>");
  declare<QList<QList<qint32> > >("QList<QList<qint32>>");
  declare<QList<QList<quint32> > >("QList<QList<quint32>>");
  declare<QList<QList<QString> > >("QList<QList<QString>>");

  registerVectorType<QVector<double> >(engine);
  registerListType<QList<QVector<double> > >(engine);
  registerVectorType<QVector<qint8> >(engine);
  registerListType<QList<QVector<qint8> > >(engine);
  registerVectorType<QVector<quint8> >(engine);
  registerListType<QList<QVector<quint8> > >(engine);
  registerVectorType<QVector<int> >(engine);
  registerListType<QList<QVector<qint32> > >(engine);
  registerVectorType<QVector<quint32> >(engine);
  registerListType<QList<QVector<quint32> > >(engine);
  registerVectorType<QVector<qint64> >(engine);
  registerListType<QList<QVector<qint64> > >(engine);
  registerVectorType<QVector<quint64> >(engine);
  registerListType<QList<QVector<quint64> > >(engine);
  registerListType<QList<double> >(engine);
  registerListType<QList<int> >(engine);
  registerListType<QList<quint32> >(engine);
  registerListType<QList<QString> >(engine);
  registerListType<QList<QList<double> > >(engine);
  registerListType<QList<QList<qint32> > >(engine);
  registerListType<QList<QList<quint32> > >(engine);
  registerListType<QList<QList<QString> > >(engine);
  printVariantsInScriptTerms(engine);
}

namespace ScriptConversion {

QString variantScriptName(int type_id) {
  QByteArray name = QMetaType::typeName(type_id);
  if (name.startsWith("QVector<") && name.endsWith('>')) {
    const QString word = elementWord(name.mid(8, name.size() - 9).trimmed());
    if (!word.isEmpty())
      return word + QStringLiteral("Vector");
  }
  const QMetaObject* meta = QMetaType::metaObjectForType(type_id);
  if (meta != nullptr && (QMetaType::typeFlags(type_id) & QMetaType::PointerToQObject))
    return ScriptShortCalls::scriptClassName(meta);
  // A template the script has no name for is just a value.
  if (name.isEmpty() || name.contains('<'))
    return QStringLiteral("Value");
  const int colons = name.lastIndexOf("::");
  return QString::fromLatin1(colons < 0 ? name : name.mid(colons + 2));
}

QScriptValue variantToScript(QScriptEngine* engine, const QVariant& value) {
  switch (value.userType()) {
    case QMetaType::Double:
      return QScriptValue(canonicalNumber(value.toDouble()));
    case QMetaType::Float:
      return QScriptValue(canonicalNumber(double(value.toFloat())));
    case QMetaType::QVariantList: {
      const QVariantList list = value.toList();
      QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
      for (int i = 0; i < list.size(); ++i)
        array.setProperty(static_cast<quint32>(i), variantToScript(engine, list.at(i)));
      return array;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      QScriptValue object = engine->newObject();
      for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.setProperty(it.key(), variantToScript(engine, it.value()));
      return object;
    }
    case QMetaType::QVariantHash: {
      const QVariantHash hash = value.toHash();
      QScriptValue object = engine->newObject();
      for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        object.setProperty(it.key(), variantToScript(engine, it.value()));
      return object;
    }
    default:
      return engine->toScriptValue(value);
  }
}

}  // namespace ScriptConversion
