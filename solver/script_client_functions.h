#pragma once
// The globals of a workbench job script (IDE-client mode only):
//   getDataInt8 .. getDataString     read the chunk the workbench sent under an id
//   sendDataInt8 .. sendDataString   send a value back under an id
//   Progress, setProgress            publish progress to the workbench
// Record types get their own get/send pair through registerScriptDataType
// (script_data_type.h).

#include <QPointer>
#include <QScriptEngine>

void setupScriptClientFunctions(QPointer<QScriptEngine> engine);
