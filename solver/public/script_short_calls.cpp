#include "solver/public/script_short_calls.h"

#include "solver/public/script_argument_checks.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_object.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

namespace ScriptShortCalls {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptShortCalls", text);
}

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

}  // namespace

// The script's name of an object class: the name a data type was registered
// under, else the class name without our "Script" prefix and "Namespace"
// suffix ("ScriptFsNamespace" is Fs, the namespace a script knows).
QString scriptClassName(const QMetaObject* meta) {
  const QByteArray class_name = meta->className();
  {
    ObjectNames& registry = objectNames();
    QMutexLocker lock(&registry.mutex);
    const auto found = registry.names.constFind(class_name);
    if (found != registry.names.constEnd())
      return *found;
  }
  QString name = unqualified(class_name);
  if (name.startsWith(QLatin1String("Script")) && name.size() > 6)
    name.remove(0, 6);
  if (name.endsWith(QLatin1String("Namespace")) && name.size() > 9)
    name.chop(9);
  return name;
}

QString objectWords(const QMetaObject* meta) {
  return withArticle(tr("%1 object").arg(scriptClassName(meta)));
}

namespace {

// A QObject that answers with another class's meta-object. The script value
// of one gives the engine's functions of that class's methods without any
// object of the class behind them: a checked function hands them the object
// it is called on, and never calls them with anything else.
class MethodSource final : public QObject {
 public:
  MethodSource(const QMetaObject* meta, QObject* parent) : QObject(parent), meta_(meta) {}
  const QMetaObject* metaObject() const override { return meta_; }

 private:
  const QMetaObject* meta_;
};

struct CheckedClass;

// One checked function: a method name or one of its signatures.
struct CheckedMethod {
  const CheckedClass* owner = nullptr;
  QScriptValue method;  // the engine's function, of the method source
  int required = 0;
  int longest = -1;  // the meta index whose argument types name a missing argument
  // The one method a call of a script object's member invokes itself (-1:
  // the engine's function serves every call), with its meta types.
  int direct = -1;
  int return_type = QMetaType::Void;
  QVector<int> parameter_types;
};

// What the script values of one class share in one engine: the prototype
// with the checked methods, the properties, toString and clear().
struct CheckedClass {
  const QMetaObject* meta = nullptr;
  QString script_name;
  QScriptValue prototype;
  QScriptEngine::QObjectWrapOptions options;
  // Namespaces are single objects that a script may call methods of as plain
  // functions (var info = Out.info): such a call goes to the namespace. Not
  // held: the class's first object must not live as long as the engine.
  QPointer<QObject> fallback_object;
  std::vector<std::unique_ptr<CheckedMethod>> methods;
};

// The checked classes of one engine, deleted with it.
class EngineClasses final : public QObject {
 public:
  explicit EngineClasses(QScriptEngine* engine) : QObject(engine) {}
  QHash<const QMetaObject*, CheckedClass*> classes;
  std::vector<std::unique_ptr<CheckedClass>> owned;
};

EngineClasses* engineClasses(QScriptEngine* engine) {
  for (QObject* child : engine->children())
    if (auto* classes = dynamic_cast<EngineClasses*>(child))
      return classes;
  return new EngineClasses(engine);
}

const QScriptEngine::QObjectWrapOptions kWrapOptions =
    QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeDeleteLater;

// The engine's own value of the object behind `value` (a value made by
// newCheckedObjectValue keeps it as its data), when it is an object of the
// class; else an invalid value.
QScriptValue wrappedObject(const QScriptValue& value, const QMetaObject* meta) {
  QScriptValue object = value.data();
  if (!object.isQObject())
    object = value;
  const QObject* qobject = object.toQObject();
  return qobject != nullptr && meta->cast(qobject) != nullptr ? object : QScriptValue();
}

// `this` of a call on the class's prototype, or a refusal in words.
QScriptValue selfOf(QScriptContext* context, const CheckedClass& owner, QScriptValue& error) {
  QScriptValue self = wrappedObject(context->thisObject(), owner.meta);
  if (self.isValid())
    return self;
  if (owner.fallback_object)
    return context->engine()->newQObject(owner.fallback_object, QScriptEngine::QtOwnership,
                                         kWrapOptions);
  error =
      throwScriptError(context, tr("%1 is a member of %2 objects; it was used on something else.")
                                    .arg(calledScriptFunctionName(context), owner.script_name));
  return QScriptValue();
}

QScriptValue refuseShortCall(QScriptContext* context, const CheckedMethod& checked, int given) {
  const QString function = calledScriptFunctionName(context);
  const QString words =
      checked.longest < 0
          ? tr("a value")
          : argumentWords(
                checked.owner->meta->method(checked.longest).parameterTypes().value(given));
  return throwScriptError(
      context,
      tr("%1 expects %2 as its %3 argument; %4")
          .arg(function, words, ScriptArguments::ordinalWord(given + 1), calledWith(given)));
}

// What pointerData made the callee's data: its class.
template <class T>
const T* calleeData(QScriptContext* context) {
  return static_cast<const T*>(context->callee().data().toVariant().value<void*>());
}

// Invokes the method of `checked` on `object` as the engine's own function
// would: each argument by the engine's conversion to the parameter's type,
// the result by its conversion from the return type. False, with nothing
// done, when an argument does not convert that way: the engine's function
// then tries its other ways (a variant of another type, an enumeration key)
// and answers as it always has.
bool invokeDirectly(QScriptContext* context, QScriptEngine* engine, const CheckedMethod& checked,
                    ScriptObject* object, QScriptValue& result) {
  // An exception left over from an earlier evaluation would read as this
  // call's: the engine's function clears it first.
  if (engine->hasUncaughtException())
    return false;
  const int count = checked.parameter_types.size();
  QVarLengthArray<QVariant, 8> values(count + 1);
  QVarLengthArray<void*, 8> pointers(count + 1);
  pointers[0] = nullptr;
  if (checked.return_type != QMetaType::Void) {
    values[0] = QVariant(checked.return_type, nullptr);
    pointers[0] = values[0].data();
  }
  for (int i = 0; i < count; ++i) {
    values[i + 1] = QVariant(checked.parameter_types[i], nullptr);
    pointers[i + 1] = values[i + 1].data();
    const bool converted =
        qscriptvalue_cast_helper(context->argument(i), checked.parameter_types[i], pointers[i + 1]);
    // A conversion may refuse in words (a sparse array's made-up length).
    if (engine->hasUncaughtException()) {
      result = engine->uncaughtException();
      return true;
    }
    if (!converted)
      return false;
  }
  {
    const ScriptObjectCall call(object, engine);
    QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, checked.direct, pointers.data());
  }
  if (engine->hasUncaughtException())
    result = engine->uncaughtException();
  else if (checked.return_type == QMetaType::Void)
    result = engine->undefinedValue();
  else
    result = qScriptValueFromValue(engine, values[0]);
  return true;
}

// A checked method: refuses a call short of the method's arguments and a call
// on anything but an object of the class, hands every other call on. The
// words are found only for a refusal: most calls are complete.
QScriptValue callCheckedMethod(QScriptContext* context, QScriptEngine* engine, void* data) {
  const auto* checked = static_cast<const CheckedMethod*>(data);
  QScriptValue error;
  const QScriptValue self = selfOf(context, *checked->owner, error);
  if (!self.isValid())
    return error;
  const int given = context->argumentCount();
  if (given < checked->required)
    return refuseShortCall(context, *checked, given);
  // A script object's own method without overloads is invoked here, in the
  // one call the script made: handing the call on to the engine's function
  // costs a second call as dear as the first.
  if (checked->direct >= 0) {
    QScriptValue result;
    if (invokeDirectly(context, engine, *checked, static_cast<ScriptObject*>(self.toQObject()),
                       result))
      return result;
  }
  QScriptValue method = checked->method;
  const QScriptValue result = method.call(self, context->argumentsObject());
  return engine->hasUncaughtException() ? engine->uncaughtException() : result;
}

// The meta index of the one method a call of `name` can mean on an object of
// the class, when the checked function may invoke it itself: a ScriptObject
// (whose methods take their call from ScriptObjectCall), a name without
// overloads (no choice to make between them), and types the engine converts
// by meta type (not a QVariant, not a type or enumeration only the engine's
// function resolves by name). Else -1.
int directMethod(const QMetaObject* meta, const QByteArray& name) {
  if (!meta->inherits(&ScriptObject::staticMetaObject))
    return -1;
  int found = -1;
  for (int i = 0; i < meta->methodCount(); ++i) {
    if (meta->method(i).name() != name)
      continue;
    if (found >= 0)
      return -1;
    found = i;
  }
  if (found < 0)
    return -1;
  const QMetaMethod method = meta->method(found);
  const auto convertible = [](int type) {
    return type != QMetaType::UnknownType && type != QMetaType::QVariant &&
           !(QMetaType::typeFlags(type) & QMetaType::IsEnumeration);
  };
  if (method.returnType() != QMetaType::Void && !convertible(method.returnType()))
    return -1;
  for (int i = 0; i < method.parameterCount(); ++i)
    if (!convertible(method.parameterType(i)))
      return -1;
  return found;
}

// Reads, or with one argument writes, the property of the class that the
// function is named after, on the object.
QScriptValue accessProperty(QScriptContext* context, QScriptEngine* engine) {
  const auto* owner = calleeData<CheckedClass>(context);
  QScriptValue error;
  QScriptValue self = owner != nullptr ? selfOf(context, *owner, error) : QScriptValue();
  if (!self.isValid())
    return error;
  const QString name = calledScriptFunctionName(context);
  if (context->argumentCount() == 1) {
    self.setProperty(name, context->argument(0));
    return engine->undefinedValue();
  }
  return self.property(name);
}

QScriptValue printScriptObject(QScriptContext* context, QScriptEngine*) {
  return QScriptValue(QStringLiteral("[object %1]").arg(context->callee().data().toString()));
}

QScriptValue pointerData(QScriptEngine* engine, const void* pointer) {
  return engine->newVariant(QVariant::fromValue(const_cast<void*>(pointer)));
}

CheckedClass* buildClass(QScriptEngine* engine, EngineClasses& classes, const QMetaObject* meta,
                         QScriptEngine::FunctionSignature clear_function) {
  auto built = std::make_unique<CheckedClass>();
  CheckedClass& checked_class = *built;
  checked_class.meta = meta;
  checked_class.script_name = scriptClassName(meta);

  QScriptValue& prototype = checked_class.prototype;
  prototype = engine->newObject();
  const QScriptValue::PropertyFlags hidden = QScriptValue::SkipInEnumeration;
  QScriptValue print = engine->newFunction(&printScriptObject, 0);
  print.setData(QScriptValue(checked_class.script_name));
  prototype.setProperty(QStringLiteral("toString"), print, hidden);
  if (clear_function != nullptr)
    prototype.setProperty(QStringLiteral("clear"), engine->newFunction(clear_function, 0), hidden);

  // The methods come from a value of their own, not from an object of the
  // class: the functions outlive any one object.
  auto* source = new MethodSource(meta, &classes);
  const QScriptValue source_value =
      engine->newQObject(source, QScriptEngine::QtOwnership, kWrapOptions);

  // A signature of a method without overloads is served by the method's own
  // function: the engine names a function by the property it was read from,
  // and errors of the method should carry its name, not its signature.
  QHash<QByteArray, int> overloads;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    ++overloads[meta->method(i).name()];
  const auto add = [&](const QString& property, const QString& function_name, int required,
                       int longest, QScriptValue::PropertyFlags flags) {
    if (prototype.property(property).isValid())
      return;
    const QScriptValue method = source_value.property(
        overloads.value(function_name.toLatin1()) == 1 ? function_name : property);
    if (!method.isFunction())
      return;
    auto checked = std::make_unique<CheckedMethod>();
    checked->owner = &checked_class;
    checked->method = method;
    checked->required = required;
    checked->longest = longest;
    checked->direct = directMethod(meta, function_name.toLatin1());
    if (checked->direct >= 0) {
      const QMetaMethod direct = meta->method(checked->direct);
      checked->return_type = direct.returnType();
      for (int i = 0; i < direct.parameterCount(); ++i)
        checked->parameter_types.append(direct.parameterType(i));
    }
    QScriptValue function =
        newScriptFunction(engine, function_name, &callCheckedMethod, checked.get());
    prototype.setProperty(property, function, flags);
    checked_class.methods.push_back(std::move(checked));
  };
  // The methods by name, the fewest arguments any overload takes required.
  const QVector<Guarded> guarded = guardedMethods(meta);
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.access() == QMetaMethod::Private)
      continue;
    const QString name = QString::fromLatin1(method.name());
    const auto found = std::find_if(guarded.begin(), guarded.end(),
                                    [&name](const Guarded& g) { return g.name == name; });
    if (found != guarded.end())
      add(name, name, found->fewest, found->longest, QScriptValue::PropertyFlags());
    else
      add(name, name, 0, -1, QScriptValue::PropertyFlags());
  }
  // And by signature ("calculateAll(ScriptPortNetwork*,...)"), which the
  // engine also answers to: each is checked as the one method it names.
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.access() == QMetaMethod::Private)
      continue;
    add(QString::fromLatin1(method.methodSignature()), QString::fromLatin1(method.name()),
        method.parameterCount(), i, hidden);
  }
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (!property.isScriptable())
      continue;
    const QString name = QString::fromLatin1(property.name());
    QScriptValue access = newScriptFunction(engine, name, &accessProperty);
    access.setData(pointerData(engine, &checked_class));
    QScriptValue::PropertyFlags flags = QScriptValue::PropertyGetter;
    if (property.isWritable())
      flags |= QScriptValue::PropertySetter;
    prototype.setProperty(name, access, flags);
  }
  classes.classes.insert(meta, built.get());
  classes.owned.push_back(std::move(built));
  return &checked_class;
}

}  // namespace

namespace {

QScriptValue newCheckedValue(QScriptEngine* engine, QObject* object,
                             QScriptEngine::ValueOwnership ownership,
                             QScriptEngine::FunctionSignature clear_function, bool is_namespace) {
  EngineClasses* classes = engineClasses(engine);
  const QMetaObject* meta = object->metaObject();
  CheckedClass* checked_class = classes->classes.value(meta);
  if (checked_class == nullptr)
    checked_class = buildClass(engine, *classes, meta, clear_function);
  // The object is the engine's own value of it, which owns it as asked; what
  // the script holds is a value of the object with the class's prototype, so
  // that nothing needs to be made per object.
  const QScriptValue wrapped = engine->newQObject(object, ownership, kWrapOptions);
  QScriptValue value = engine->newVariant(QVariant::fromValue(object));
  value.setData(wrapped);
  value.setPrototype(checked_class->prototype);
  if (is_namespace && !checked_class->fallback_object)
    checked_class->fallback_object = object;
  return value;
}

}  // namespace

QScriptValue newCheckedObjectValue(QScriptEngine* engine, QObject* object,
                                   QScriptEngine::ValueOwnership ownership,
                                   QScriptEngine::FunctionSignature clear_function) {
  return newCheckedValue(engine, object, ownership, clear_function, false);
}

QScriptValue newCheckedNamespaceValue(QScriptEngine* engine, QObject* object,
                                      QScriptEngine::ValueOwnership ownership) {
  return newCheckedValue(engine, object, ownership, nullptr, true);
}

}  // namespace ScriptShortCalls
