/*
 * Declares the QObject classes whose invokable methods scripts call through Qt's meta-object
 * system. Each class also derives from QScriptable, through which a method reaches the context and
 * engine of the running call. Failures reach the script as script errors, so a returned empty
 * value alone does not tell failure from an empty result.
 */
#pragma once
// The namespace objects that the base set-up places on the global object.
// They hold no data; every invokable method is a script function.
#include <QList>
#include <QObject>
#include <QScriptValue>
#include <QScriptable>
#include <QString>
#include <QVector>

// In this class and the ones below QObject has to stay the first base, as moc demands under
// multiple inheritance.
class ScriptOutNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE void info(QString message);
  Q_INVOKABLE void important(QString message);
  Q_INVOKABLE void warning(QString message);
  Q_INVOKABLE void error(QString message);
};

class ScriptSystemNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // Accepts 0 to 4294967295, judged on the value the script passed and not on the converted msec.
  Q_INVOKABLE void msleep(uint msec);
  Q_INVOKABLE void exit(QScriptValue return_value);
  Q_INVOKABLE QString appVersion();
  Q_INVOKABLE void runGc();
};

class ScriptUtilNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE bool parseBoolean(QString value);
  Q_INVOKABLE QVector<double> loadDoubleVectorFromCsvFile(QString input_file);
  // A plain script array is refused where a vector is expected, as in the save and export methods;
  // this is the way from one to the other, and createArrayFromDoubleVector leads back.
  Q_INVOKABLE QVector<double> createDoubleVectorFromArray(QList<double> data);
  Q_INVOKABLE QList<double> createArrayFromDoubleVector(QVector<double> data);
  Q_INVOKABLE void saveDoubleVectorToCsvFile(QString file, QVector<double> data);
  Q_INVOKABLE QString exportDoubleVectorToCsvString(QVector<double> data);
  Q_INVOKABLE QList<QVector<double> > loadDoubleVectorArrayFromCsvFile(QString input_file);
  Q_INVOKABLE void saveDoubleVectorArrayToCsvFile(QString file, QList<QVector<double> > data);
  Q_INVOKABLE QString exportDoubleVectorArrayToCsvString(QList<QVector<double> > data);
  // Row first, unlike the numeric loaders, which return columns: result[2][0] is the first cell of
  // the third row.
  Q_INVOKABLE QList<QList<QString> > loadString2DArrayFromCsvFile(QString input_file);
};

class ScriptFsNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE QList<QString> getFilenamesFromDirectory(QString path);
  Q_INVOKABLE QList<QString> getSubdirsFromDirectory(QString path);
  Q_INVOKABLE QList<QString> getEntriesFromDirectory(QString path);
  Q_INVOKABLE QString getAbsolutePath(QString path);
  Q_INVOKABLE QString getAbsoluteFilePath(QString path);
  Q_INVOKABLE QString getPathFilename(QString path);
  Q_INVOKABLE bool pathIsAbsolute(QString path);
  Q_INVOKABLE QString readFileContents(QString input_file);
  Q_INVOKABLE void clearFileContents(QString file);
  Q_INVOKABLE void appendToFile(QString file, QString contents);
  Q_INVOKABLE bool fileExists(QString file);
  Q_INVOKABLE bool directoryExists(QString path);
  Q_INVOKABLE void copyFile(QString source, QString destination, bool overwrite_if_exists);
  Q_INVOKABLE void deleteFile(QString file);
  Q_INVOKABLE void createDirectory(QString path);
  Q_INVOKABLE void deleteEmptyDirectory(QString path);
};

class ScriptCliNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE int getArgumentCount();
  Q_INVOKABLE QString getArgument(int arg_num);
  Q_INVOKABLE QList<QString> getArguments();
};
