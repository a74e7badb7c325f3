#pragma once
// The working folder of one IMLCRun job of the two material tools. IMLCRun reads and writes its
// decks and results there and the system temporary folder is shared, so each job gets a fresh,
// unpredictable folder that only this user may enter.

#include <QString>

// Makes the folder: the system temporary folder, "/orim-temp-", the workbench's instance id,
// "-" and a random suffix, private (makePrivateMaterialCharacterizationTempDir). Its path, and
// in `error` the reason for the user, empty on success.
QString createMaterialCharacterizationWorkingFolder(QString& error);

// After the job: the model files go (removeMaterialCharacterizationTempDir with its default
// pattern, which only reports when the settings keep temporary folders); then, unless they do,
// the folder with whatever else is left in it. Nothing for an empty path.
void removeMaterialCharacterizationWorkingFolder(const QString& dir);
