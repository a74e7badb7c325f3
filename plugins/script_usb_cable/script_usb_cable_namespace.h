#pragma once
// The "UsbCable" namespace: the fifteen files of a cable from a folder, and the Type-C
// compliance calculation. A failure raises a script error "<function>: <messages>".

#include <QList>
#include <QObject>
#include <QScriptable>
#include <QString>

class ScriptPortNetwork;
class ScriptUsbCableResult;
class ScriptUsbCableSettings;

class ScriptUsbCableNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The files "<file type name>.s4p" (any letter case) of the settings' compliance type, in
  // file-type order, one per file type; a file that does not load, or a FIFO or folder under
  // a file's name, fails the load and is named.
  Q_INVOKABLE QList<ScriptPortNetwork*> loadPortNetworksFromDirectory(
      QString dir, ScriptUsbCableSettings* settings);
  // Fifteen networks in file-type order, or one 12-port network; they come back mixed mode.
  Q_INVOKABLE ScriptUsbCableResult* calculateUsb31TypeC(QList<ScriptPortNetwork*> input_pns,
                                                        ScriptUsbCableSettings* settings);
};
