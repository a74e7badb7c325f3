/*
 * Forwards script calls on the namespace objects to the worker functions in ScriptBaseDetail,
 * passing on the context() and engine() that QScriptable supplies for the running call. Workers
 * that can raise a script error run inside runGuarded, and the result declared before it stays
 * default-constructed if they fail. Number containers come in as unnamed parameters: the wrapper
 * fetches the raw script value again by its position and checks its kind, which the converted
 * parameter no longer shows.
 */
#include "solver/script_base/script_namespaces_p.h"

#include <QScriptEngine>

#include "solver/script_base/script_ops_p.h"

using namespace ScriptBaseDetail;

// Out

void ScriptOutNamespace::info(QString message) {
  publishMessage(MessageLevel::Info, message);
}
void ScriptOutNamespace::important(QString message) {
  publishMessage(MessageLevel::Important, message);
}
void ScriptOutNamespace::warning(QString message) {
  publishMessage(MessageLevel::Warning, message);
}
void ScriptOutNamespace::error(QString message) {
  publishMessage(MessageLevel::Error, message);
}

// System

void ScriptSystemNamespace::msleep(uint) {
  // The uint parameter stays unused because it is already converted: a script's -1 would arrive as
  // 4294967295. The worker reads argument 0 in its raw form and can refuse it.
  runGuarded(context(), [&] { sleepForArgument(context()); });
}

// Ends the running evaluation, which then yields the value that scriptExitValue makes of the
// argument. engine() is null when C++ code calls the method outside a script, and the call then
// does nothing.
void ScriptSystemNamespace::exit(QScriptValue return_value) {
  if (engine() != nullptr)
    engine()->abortEvaluation(scriptExitValue(return_value));
}

QString ScriptSystemNamespace::appVersion() {
  return appVersionText();
}

void ScriptSystemNamespace::runGc() {
  if (engine() != nullptr)
    engine()->collectGarbage();
}

// Util

bool ScriptUtilNamespace::parseBoolean(QString value) {
  bool result = false;
  // The namespace has to be spelled out: the member function of the same name hides the free one
  // inside this class.
  runGuarded(context(), [&] { result = ScriptBaseDetail::parseBoolean(context(), value); });
  return result;
}

QVector<double> ScriptUtilNamespace::loadDoubleVectorFromCsvFile(QString input_file) {
  QVector<double> result;
  runGuarded(context(), [&] {
    result = ScriptBaseDetail::loadDoubleVectorFromCsvFile(context(), input_file);
  });
  return result;
}

QVector<double> ScriptUtilNamespace::createDoubleVectorFromArray(QList<double>) {
  QVector<double> result;
  runGuarded(context(), [&] {
    QList<double> data;
    // The result is filled only after the check, so a lone number such as 5 gives a script error
    // and not a vector of some length.
    if (doubleArrayArgument(context(), 0, &data))
      result = QVector<double>(data.begin(), data.end());
  });
  return result;
}

QList<double> ScriptUtilNamespace::createArrayFromDoubleVector(QVector<double>) {
  QList<double> result;
  runGuarded(context(), [&] {
    QVector<double> data;
    if (doubleVectorArgument(context(), 0, &data))
      result = QList<double>(data.begin(), data.end());
  });
  return result;
}

void ScriptUtilNamespace::saveDoubleVectorToCsvFile(QString file, QVector<double>) {
  runGuarded(context(), [&] {
    QVector<double> data;
    // Index 1, because the file name is argument 0; the error message counts from 1 and says
    // "Argument 2". The braces make a table of one column, so that single vectors and arrays of
    // vectors share one writer.
    if (doubleVectorArgument(context(), 1, &data))
      saveDoubleColumnsToCsvFile(context(), file, {data});
  });
}

QString ScriptUtilNamespace::exportDoubleVectorToCsvString(QVector<double>) {
  QString result;
  runGuarded(context(), [&] {
    QVector<double> data;
    if (doubleVectorArgument(context(), 0, &data))
      result = exportDoubleColumnsToCsvString({data});
  });
  return result;
}

QList<QVector<double> > ScriptUtilNamespace::loadDoubleVectorArrayFromCsvFile(QString input_file) {
  QList<QVector<double> > result;
  runGuarded(context(), [&] {
    result = ScriptBaseDetail::loadDoubleVectorArrayFromCsvFile(context(), input_file);
  });
  return result;
}

void ScriptUtilNamespace::saveDoubleVectorArrayToCsvFile(QString file, QList<QVector<double> >) {
  runGuarded(context(), [&] {
    QList<QVector<double> > data;
    // The whole array is checked before the file is touched: one wrong element and nothing is
    // written.
    if (doubleVectorArrayArgument(context(), 1, &data))
      saveDoubleColumnsToCsvFile(context(), file, data);
  });
}

QString ScriptUtilNamespace::exportDoubleVectorArrayToCsvString(QList<QVector<double> >) {
  QString result;
  runGuarded(context(), [&] {
    QList<QVector<double> > data;
    if (doubleVectorArrayArgument(context(), 0, &data))
      result = exportDoubleColumnsToCsvString(data);
  });
  return result;
}

QList<QList<QString> > ScriptUtilNamespace::loadString2DArrayFromCsvFile(QString input_file) {
  QList<QList<QString> > result;
  runGuarded(context(), [&] {
    result = ScriptBaseDetail::loadString2DArrayFromCsvFile(context(), input_file);
  });
  return result;
}

// Fs

QList<QString> ScriptFsNamespace::getFilenamesFromDirectory(QString path) {
  return listDirectory(path, QDir::Files);
}
QList<QString> ScriptFsNamespace::getSubdirsFromDirectory(QString path) {
  // Without NoDotAndDotDot the list would also hold "." and "..", and a script that walks down the
  // tree would never end.
  return listDirectory(path, QDir::Dirs | QDir::NoDotAndDotDot);
}
QList<QString> ScriptFsNamespace::getEntriesFromDirectory(QString path) {
  return listDirectory(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
}
QString ScriptFsNamespace::getAbsolutePath(QString path) {
  return absolutePath(path);
}
QString ScriptFsNamespace::getAbsoluteFilePath(QString path) {
  return absoluteFilePath(path);
}
QString ScriptFsNamespace::getPathFilename(QString path) {
  return pathFilename(path);
}
bool ScriptFsNamespace::pathIsAbsolute(QString path) {
  // Unqualified, this would call the method itself without end, as the signatures are the same.
  // The same holds for fileExists and directoryExists below.
  return ScriptBaseDetail::pathIsAbsolute(path);
}

QString ScriptFsNamespace::readFileContents(QString input_file) {
  QString result;
  runGuarded(context(),
             [&] { result = ScriptBaseDetail::readFileContents(context(), input_file); });
  return result;
}

void ScriptFsNamespace::clearFileContents(QString file) {
  runGuarded(context(), [&] { ScriptBaseDetail::clearFileContents(context(), file); });
}

void ScriptFsNamespace::appendToFile(QString file, QString contents) {
  runGuarded(context(), [&] { ScriptBaseDetail::appendToFile(context(), file, contents); });
}

bool ScriptFsNamespace::fileExists(QString file) {
  return ScriptBaseDetail::fileExists(file);
}
bool ScriptFsNamespace::directoryExists(QString path) {
  return ScriptBaseDetail::directoryExists(path);
}

void ScriptFsNamespace::copyFile(QString source, QString destination, bool overwrite_if_exists) {
  runGuarded(context(), [&] {
    ScriptBaseDetail::copyFile(context(), source, destination, overwrite_if_exists);
  });
}

void ScriptFsNamespace::deleteFile(QString file) {
  runGuarded(context(), [&] { ScriptBaseDetail::deleteFile(context(), file); });
}

void ScriptFsNamespace::createDirectory(QString path) {
  runGuarded(context(), [&] { ScriptBaseDetail::createDirectory(context(), path); });
}

void ScriptFsNamespace::deleteEmptyDirectory(QString path) {
  runGuarded(context(), [&] { ScriptBaseDetail::deleteEmptyDirectory(context(), path); });
}

// Cli

int ScriptCliNamespace::getArgumentCount() {
  // No guard and no error here: when the global holds no usable list, the count is 0.
  return cliArguments(engine()).size();
}

// Counts from 1, unlike the array of getArguments: getArgument(1) is getArguments()[0], and
// getArgument(getArgumentCount()) is the last one.
QString ScriptCliNamespace::getArgument(int arg_num) {
  QString result;
  runGuarded(context(), [&] { result = cliArgument(context(), engine(), arg_num); });
  return result;
}

QList<QString> ScriptCliNamespace::getArguments() {
  return cliArguments(engine());
}
