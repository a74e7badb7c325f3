#include "solver/public/script_short_calls.h"

#include "solver/public/script_argument_checks.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace ScriptShortCalls {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptShortCalls", text);
}

const char kMethodProperty[] = "__method";
const char kRequiredProperty[] = "__requiredArguments";

const QScriptValue::PropertyFlags kHidden =
    QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration;

struct ObjectNames {
  QMutex mutex;
  QHash<QByteArray, QString> names;
};

ObjectNames& objectNames() {
  static ObjectNames instance;
  return instance;
}

// "an EyeAnalysisSettings value", "a UsbCableSettings object".
QString withArticle(const QString& noun) {
  const QChar first = noun.isEmpty() ? QChar() : noun.at(0).toLower();
  const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o';
  return (vowel ? tr("an %1") : tr("a %1")).arg(noun);
}

// The last part of a qualified name: "Core::FittingOptions" gives "FittingOptions".
QString unqualified(const QByteArray& name) {
  const int colons = name.lastIndexOf("::");
  return QString::fromLatin1(colons < 0 ? name : name.mid(colons + 2));
}

// The script's name of the object class behind "ScriptX*", or "" when it has none.
QString objectName(const QByteArray& pointer_type) {
  if (!pointer_type.endsWith('*'))
    return QString();
  ObjectNames& registry = objectNames();
  QMutexLocker lock(&registry.mutex);
  return registry.names.value(pointer_type.left(pointer_type.size() - 1));
}

QString calledWith(int count) {
  if (count == 0)
    return tr("it was called with no arguments.");
  if (count == 1)
    return tr("it was called with 1 argument.");
  return tr("it was called with %1 arguments.").arg(count);
}

}  // namespace

void nameObjectClass(const char* class_name, const QString& script_name) {
  ObjectNames& registry = objectNames();
  QMutexLocker lock(&registry.mutex);
  registry.names.insert(QByteArray(class_name), script_name);
}

QString argumentWords(const QByteArray& type_name) {
  static const struct {
    const char* type;
    const char* words;
  } kKnown[] = {
      {"ScriptPortNetwork*", QT_TRANSLATE_NOOP("ScriptShortCalls", "a network")},
      {"QList<ScriptPortNetwork*>", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of networks")},
      {"bool", QT_TRANSLATE_NOOP("ScriptShortCalls", "true or false")},
      {"int", QT_TRANSLATE_NOOP("ScriptShortCalls", "a whole number")},
      {"uint", QT_TRANSLATE_NOOP("ScriptShortCalls", "a whole number")},
      {"qlonglong", QT_TRANSLATE_NOOP("ScriptShortCalls", "a whole number")},
      {"qulonglong", QT_TRANSLATE_NOOP("ScriptShortCalls", "a whole number")},
      {"double", QT_TRANSLATE_NOOP("ScriptShortCalls", "a number")},
      {"float", QT_TRANSLATE_NOOP("ScriptShortCalls", "a number")},
      {"QString", QT_TRANSLATE_NOOP("ScriptShortCalls", "a text")},
      {"QStringList", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of texts")},
      {"QList<QString>", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of texts")},
      {"QList<int>", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of whole numbers")},
      {"QList<double>", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of numbers")},
      {"QVector<double>", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of numbers")},
      {"QList<QVector<double> >", QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of number lists")},
      {"PelzoParameterMatrix::PortDefinitionMappings",
       QT_TRANSLATE_NOOP("ScriptShortCalls", "a list of port mappings")},
      {"DeltaL1LDutMap", QT_TRANSLATE_NOOP("ScriptShortCalls", "a DUT map")},
  };
  for (const auto& known : kKnown)
    if (type_name == known.type)
      return tr(known.words);
  if (type_name.startsWith("QList<") && type_name.endsWith("*>")) {
    const QString element = objectName(type_name.mid(6, type_name.size() - 7));
    if (!element.isEmpty())
      return tr("a list of %1 objects").arg(element);
  }
  const QString object = objectName(type_name);
  if (!object.isEmpty())
    return withArticle(tr("%1 object").arg(object));
  // A record the script hands on as it got it (settings from the workbench,
  // fitting options): named without its namespace.
  QByteArray bare = type_name;
  if (bare.endsWith('*')) {
    bare.chop(1);
    // A script object class no data type names: its name without our prefix.
    if (bare.startsWith("Script"))
      return withArticle(tr("%1 object").arg(unqualified(bare.mid(6))));
  }
  return withArticle(tr("%1 value").arg(unqualified(bare)));
}

namespace {

// A method name that calls need arguments for: the fewest any overload takes,
// and the meta index of the longest overload (whose types name the arguments).
struct Guarded {
  QString name;
  int fewest = 0;
  int longest = -1;
};

QVector<Guarded> guardedMethodsOf(const QMetaObject* meta) {
  struct Shape {
    QByteArray name;
    int fewest = 0;
    int longest = -1;
    int longest_count = -1;
  };
  QVector<Shape> shapes;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.access() != QMetaMethod::Public ||
        (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot))
      continue;
    const QByteArray name = method.name();
    const int count = method.parameterCount();
    auto found = std::find_if(shapes.begin(), shapes.end(),
                              [&name](const Shape& shape) { return shape.name == name; });
    if (found == shapes.end()) {
      shapes.append({name, count, i, count});
      continue;
    }
    found->fewest = std::min(found->fewest, count);
    if (count > found->longest_count) {
      found->longest = i;
      found->longest_count = count;
    }
  }
  QVector<Guarded> guarded;
  for (const Shape& shape : shapes)
    if (shape.fewest > 0)
      guarded.append({QString::fromLatin1(shape.name), shape.fewest, shape.longest});
  return guarded;
}

// The guarded methods of a class, found once: wrappers are made by the thousand.
QVector<Guarded> guardedMethods(const QMetaObject* meta) {
  static QMutex mutex;
  static QHash<const QMetaObject*, QVector<Guarded>> known;
  QMutexLocker lock(&mutex);
  auto found = known.constFind(meta);
  if (found == known.constEnd())
    found = known.insert(meta, guardedMethodsOf(meta));
  return *found;
}

// The checked stand-in of a method: refuses a call short of the method's
// arguments, hands every other call on. The words are found only for a
// refusal: most calls are complete.
QScriptValue callCheckedMethod(QScriptContext* context, QScriptEngine* engine) {
  const QScriptValue callee = context->callee();
  const int given = context->argumentCount();
  if (given < callee.property(QLatin1String(kRequiredProperty)).toInt32()) {
    const QString function = calledScriptFunctionName(context);
    QString words = tr("a value");
    if (const QObject* object = context->thisObject().toQObject()) {
      const QMetaObject* meta = object->metaObject();
      for (const Guarded& guarded : guardedMethods(meta))
        if (guarded.name == function)
          words = argumentWords(meta->method(guarded.longest).parameterTypes().value(given));
    }
    return throwScriptError(
        context,
        tr("%1 expects %2 as its %3 argument; %4")
            .arg(function, words, ScriptArguments::ordinalWord(given + 1), calledWith(given)));
  }
  QScriptValue method = callee.property(QLatin1String(kMethodProperty));
  const QScriptValue result = method.call(context->thisObject(), context->argumentsObject());
  return engine->hasUncaughtException() ? engine->uncaughtException() : result;
}

}  // namespace

void guardMethods(QScriptEngine* engine, QScriptValue& value, const QObject* object) {
  if (engine == nullptr || object == nullptr)
    return;
  for (const Guarded& guarded : guardedMethods(object->metaObject())) {
    const QScriptValue method = value.property(guarded.name);
    if (!method.isFunction())
      continue;
    QScriptValue checked = newScriptFunction(engine, guarded.name, &callCheckedMethod);
    checked.setProperty(QLatin1String(kMethodProperty), method, kHidden);
    checked.setProperty(QLatin1String(kRequiredProperty), guarded.fewest, kHidden);
    value.setProperty(guarded.name, checked);
  }
}

}  // namespace ScriptShortCalls
