#pragma once
// The work behind the base globals, shared by the namespace objects and the
// flat compatibility globals so that both give the same results and messages.
// Functions that can fail raise a script error in `context` and then return
// an empty result.
#include <QDir>
#include <QList>
#include <QScriptContext>
#include <QScriptEngine>
#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>

#include "libraries/support/log.h"
#include "solver/public/script_functions.h"

namespace ScriptBaseDetail {

// Runs `work`, turning any exception that escapes it into a script error:
// no exception may unwind through the script engine.
template <typename Work>
void runGuarded(QScriptContext* context, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    throwScriptError(context, QString::fromUtf8(e.what()));
  } catch (...) {
    throwScriptError(context, QStringLiteral("Unknown exception caught."));
  }
}

// Out and System
void publishMessage(MessageLevel::Type level, const QString& message);
QString appVersionText();
// Sleeps for the time in argument 0. A negative or non-numeric time is refused:
// read as an unsigned number it would block the solver for weeks.
void sleepForArgument(QScriptContext* context);

// Argument checks: a wrong kind of value is refused with a script error
// instead of being read as an empty container.
bool doubleVectorArgument(QScriptContext* context, int index, QVector<double>* out);
bool doubleArrayArgument(QScriptContext* context, int index, QList<double>* out);
bool doubleVectorArrayArgument(QScriptContext* context, int index, QList<QVector<double> >* out);

// Util
bool parseBoolean(QScriptContext* context, const QString& value);
QVector<double> loadDoubleVectorFromCsvFile(QScriptContext* context, const QString& file);
QList<QVector<double> > loadDoubleVectorArrayFromCsvFile(QScriptContext* context,
                                                         const QString& file);
void saveDoubleColumnsToCsvFile(QScriptContext* context, const QString& file,
                                const QList<QVector<double> >& columns);
QString exportDoubleColumnsToCsvString(const QList<QVector<double> >& columns);
QList<QList<QString> > loadString2DArrayFromCsvFile(QScriptContext* context, const QString& file);

// Fs
QStringList listDirectory(const QString& path, QDir::Filters filters,
                          const QString& nameFilter = QString());
QString absolutePath(const QString& path);
QString absoluteFilePath(const QString& path);
QString pathFilename(const QString& path);
bool pathIsAbsolute(const QString& path);
QString readFileContents(QScriptContext* context, const QString& file);
void clearFileContents(QScriptContext* context, const QString& file);
void appendToFile(QScriptContext* context, const QString& file, const QString& contents);
bool fileExists(const QString& file);
bool directoryExists(const QString& path);
void copyFile(QScriptContext* context, const QString& source, const QString& destination,
              bool overwrite);
void deleteFile(QScriptContext* context, const QString& file);
void createDirectory(QScriptContext* context, const QString& path);
void deleteEmptyDirectory(QScriptContext* context, const QString& path);

// Cli: the arguments as the global _cli_arguments holds them at this moment.
QStringList cliArguments(QScriptEngine* engine);
QString cliArgument(QScriptContext* context, QScriptEngine* engine, int position);
void setCliArgumentsGlobal(QScriptEngine* engine, const QStringList& arguments);

}  // namespace ScriptBaseDetail
