#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptEngine>

#include "libraries/support/errors.h"
#include "solver/script_base/script_base.h"
#include "solver/script_base/script_ops_p.h"

using namespace ScriptBaseDetail;

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptBase", text);
}

// Raises "Invalid number of arguments." unless the count is in [low, high].
bool argumentCountInRange(QScriptContext* context, int low, int high) {
  const int count = context->argumentCount();
  if (count >= low && count <= high)
    return true;
  throwScriptError(context, tr("Invalid number of arguments."));
  return false;
}

bool exactly(QScriptContext* context, int count) {
  return !checkScriptArgumentCount(context, count).isValid();
}

bool atLeast(QScriptContext* context, int count) {
  return !checkScriptMinArgumentCount(context, count).isValid();
}

QString text(QScriptContext* context, int index) {
  return context->argument(index).toString();
}

template <MessageLevel::Type level>
QScriptValue printMessage(QScriptContext* context, QScriptEngine* engine) {
  if (!argumentCountInRange(context, 1, 2))
    return engine->undefinedValue();
  const QString message = text(context, 0);
  const bool marked = context->argumentCount() > 1 && context->argument(1).toBoolean();
  publishMessage(
      level, marked && !scriptRunsInClientMode ? QStringLiteral("<script> ") + message : message);
  return engine->undefinedValue();
}

QScriptValue msleepFunction(QScriptContext* context, QScriptEngine* engine) {
  if (exactly(context, 1))
    sleepForArgument(context);
  return engine->undefinedValue();
}

QScriptValue exitFunction(QScriptContext* context, QScriptEngine* engine) {
  if (argumentCountInRange(context, 0, 1))
    engine->abortEvaluation(
        scriptExitValue(context->argumentCount() == 1 ? context->argument(0) : QScriptValue()));
  return engine->undefinedValue();
}

QScriptValue parseBooleanFunction(QScriptContext* context, QScriptEngine*) {
  if (!argumentCountInRange(context, 1, 1))
    return QScriptValue(false);
  bool result = false;
  runGuarded(context, [&] { result = parseBoolean(context, text(context, 0)); });
  return QScriptValue(result);
}

QScriptValue appVersionFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 0))
    return engine->undefinedValue();
  return QScriptValue(appVersionText());
}

QScriptValue runGcFunction(QScriptContext* context, QScriptEngine* engine) {
  if (exactly(context, 0))
    engine->collectGarbage();
  return engine->undefinedValue();
}

QScriptValue filesFromFolderFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!atLeast(context, 1))
    return engine->undefinedValue();
  const QString filter = context->argumentCount() > 1 ? text(context, 1) : QString();
  return engine->toScriptValue<QList<QString> >(
      listDirectory(text(context, 0), QDir::Files, filter));
}

template <QDir::Filters::Int filters>
QScriptValue listingFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!atLeast(context, 1))
    return engine->undefinedValue();
  return engine->toScriptValue<QList<QString> >(
      listDirectory(text(context, 0), QDir::Filters(filters)));
}

// A text or a truth about the path in the first argument.
template <auto query>
QScriptValue pathQueryFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!atLeast(context, 1))
    return engine->undefinedValue();
  return QScriptValue(query(text(context, 0)));
}

template <bool (*query)(const QString&)>
QScriptValue existsFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  return QScriptValue(query(text(context, 0)));
}

QScriptValue readFileContentsFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  QString result;
  runGuarded(context, [&] { result = readFileContents(context, text(context, 0)); });
  return QScriptValue(result);
}

template <void (*operation)(QScriptContext*, const QString&)>
QScriptValue fileOperationFunction(QScriptContext* context, QScriptEngine* engine) {
  if (exactly(context, 1))
    runGuarded(context, [&] { operation(context, text(context, 0)); });
  return engine->undefinedValue();
}

QScriptValue appendToFileFunction(QScriptContext* context, QScriptEngine* engine) {
  if (exactly(context, 2))
    runGuarded(context, [&] { appendToFile(context, text(context, 0), text(context, 1)); });
  return engine->undefinedValue();
}

QScriptValue copyFileFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!atLeast(context, 2))
    return engine->undefinedValue();
  const bool overwrite = context->argumentCount() > 2 && context->argument(2).toBoolean();
  runGuarded(context, [&] { copyFile(context, text(context, 0), text(context, 1), overwrite); });
  return engine->undefinedValue();
}

// The contents of the CSV file the one argument names, as `load` reads them.
template <auto load>
QScriptValue loadCsvFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  decltype(load(context, QString())) result;
  runGuarded(context, [&] { result = load(context, text(context, 0)); });
  return engine->toScriptValue(result);
}

QScriptValue createDoubleVectorFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  QList<double> data;
  if (!doubleArrayArgument(context, 0, &data))
    return engine->undefinedValue();
  return engine->toScriptValue(QVector<double>(data.begin(), data.end()));
}

QScriptValue createArrayFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  QVector<double> data;
  if (!doubleVectorArgument(context, 0, &data))
    return engine->undefinedValue();
  return engine->toScriptValue(QList<double>(data.begin(), data.end()));
}

QScriptValue saveDoubleVectorFunction(QScriptContext* context, QScriptEngine* engine) {
  QVector<double> data;
  if (exactly(context, 2) && doubleVectorArgument(context, 1, &data))
    runGuarded(context, [&] { saveDoubleColumnsToCsvFile(context, text(context, 0), {data}); });
  return engine->undefinedValue();
}

QScriptValue exportDoubleVectorFunction(QScriptContext* context, QScriptEngine* engine) {
  QVector<double> data;
  if (!exactly(context, 1) || !doubleVectorArgument(context, 0, &data))
    return engine->undefinedValue();
  return QScriptValue(exportDoubleColumnsToCsvString({data}));
}

QScriptValue saveDoubleVectorArrayFunction(QScriptContext* context, QScriptEngine* engine) {
  QList<QVector<double> > data;
  if (exactly(context, 2) && doubleVectorArrayArgument(context, 1, &data))
    runGuarded(context, [&] { saveDoubleColumnsToCsvFile(context, text(context, 0), data); });
  return engine->undefinedValue();
}

QScriptValue exportDoubleVectorArrayFunction(QScriptContext* context, QScriptEngine* engine) {
  QList<QVector<double> > data;
  if (!exactly(context, 1) || !doubleVectorArrayArgument(context, 0, &data))
    return engine->undefinedValue();
  return QScriptValue(exportDoubleColumnsToCsvString(data));
}

QScriptValue cliArgumentCountFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 0))
    return engine->undefinedValue();
  return QScriptValue(cliArguments(engine).size());
}

QScriptValue cliArgumentFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 1))
    return engine->undefinedValue();
  return QScriptValue(cliArgument(context, engine, context->argument(0).toInt32()));
}

QScriptValue cliArgumentsFunction(QScriptContext* context, QScriptEngine* engine) {
  if (!exactly(context, 0))
    return engine->undefinedValue();
  return engine->toScriptValue<QList<QString> >(cliArguments(engine));
}

void setGlobal(QScriptEngine* engine, const char* name, QScriptEngine::FunctionSignature function) {
  const QString text = QString::fromLatin1(name);
  engine->globalObject().setProperty(text, newScriptFunction(engine, text, function));
}

}  // namespace

void setupScriptCompatibilityBaseFunctions(QPointer<QScriptEngine> engine) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  setGlobal(engine, "info", &printMessage<MessageLevel::Info>);
  setGlobal(engine, "warn", &printMessage<MessageLevel::Warning>);
  setGlobal(engine, "error", &printMessage<MessageLevel::Error>);
  setGlobal(engine, "msleep", &msleepFunction);
  setGlobal(engine, "exit", &exitFunction);
  setGlobal(engine, "parseBoolean", &parseBooleanFunction);
  setGlobal(engine, "appVersion", &appVersionFunction);
  setGlobal(engine, "runGc", &runGcFunction);
  // One native function under two names; each name reports itself in errors.
  setGlobal(engine, "getFilesFromFolder", &filesFromFolderFunction);
  setGlobal(engine, "getFilenamesFromDirectory", &filesFromFolderFunction);
  setGlobal(engine, "getSubdirsFromDirectory", &listingFunction<QDir::Dirs | QDir::NoDotAndDotDot>);
  setGlobal(engine, "getEntriesFromDirectory",
            &listingFunction<QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot>);
  setGlobal(engine, "getAbsolutePath", &pathQueryFunction<&absolutePath>);
  setGlobal(engine, "getAbsoluteFilePath", &pathQueryFunction<&absoluteFilePath>);
  setGlobal(engine, "getPathFilename", &pathQueryFunction<&pathFilename>);
  setGlobal(engine, "pathIsAbsolute", &pathQueryFunction<&pathIsAbsolute>);
  setGlobal(engine, "readFileContents", &readFileContentsFunction);
  setGlobal(engine, "clearFileContents", &fileOperationFunction<&clearFileContents>);
  setGlobal(engine, "appendToFile", &appendToFileFunction);
  setGlobal(engine, "fileExists", &existsFunction<&fileExists>);
  setGlobal(engine, "directoryExists", &existsFunction<&directoryExists>);
  setGlobal(engine, "isDirectory", &existsFunction<&directoryExists>);
  setGlobal(engine, "copyFile", &copyFileFunction);
  setGlobal(engine, "deleteFile", &fileOperationFunction<&deleteFile>);
  setGlobal(engine, "createDirectory", &fileOperationFunction<&createDirectory>);
  setGlobal(engine, "deleteEmptyDirectory", &fileOperationFunction<&deleteEmptyDirectory>);
  setGlobal(engine, "loadDoubleVectorFromCsvFile", &loadCsvFunction<&loadDoubleVectorFromCsvFile>);
  setGlobal(engine, "createDoubleVectorFromArray", &createDoubleVectorFunction);
  setGlobal(engine, "createArrayFromDoubleVector", &createArrayFunction);
  setGlobal(engine, "saveDoubleVectorToCsvFile", &saveDoubleVectorFunction);
  setGlobal(engine, "exportDoubleVectorToCsvString", &exportDoubleVectorFunction);
  setGlobal(engine, "loadDoubleVectorArrayFromCsvFile",
            &loadCsvFunction<&loadDoubleVectorArrayFromCsvFile>);
  setGlobal(engine, "saveDoubleVectorArrayToCsvFile", &saveDoubleVectorArrayFunction);
  setGlobal(engine, "exportDoubleVectorArrayToCsvString", &exportDoubleVectorArrayFunction);
  setGlobal(engine, "loadString2DArrayFromCsvFile",
            &loadCsvFunction<&loadString2DArrayFromCsvFile>);
}

void setupScriptCompatibilityCliFunctions(QPointer<QScriptEngine> engine,
                                          const QStringList& arguments) {
  if (!PELZO_SOFT_ASSERT(engine))
    return;
  setCliArgumentsGlobal(engine, arguments);
  setGlobal(engine, "getCliArgumentCount", &cliArgumentCountFunction);
  setGlobal(engine, "getCliArgument", &cliArgumentFunction);
  setGlobal(engine, "getCliArguments", &cliArgumentsFunction);
}
