#pragma once
// What both material tools do the same way: around the outside field solver the start-up check
// of the IMLCRun binary and the Configure action with its preferences dialog; the Restore
// Defaults question and the box that shows a network a public action refused.

#include <QString>

class QWidget;

// When the user chose IMLCRun but its binary (a relative path taken from the program's folder)
// is no file: a warning parented to `parent`, then the Configure action. Nothing otherwise.
void checkImlcrunBinaryAtStartup(const QString& settings_prefix, QWidget* parent);

// The preferences dialog; on accept the choice is written to the settings file and the solver
// restarted, as it reads the choice when it starts. True when accepted.
bool configureMaterialCharacterization(const QString& settings_prefix, QWidget* parent);

// Asks "Do you wish to restore defaults?" (Yes, No), parented to `parent`; true for Yes.
bool confirmMaterialRestoreDefaults(QWidget* parent);

// Shows why a public action refused a network in the "Error Setting Matrix" box (Close),
// parented to `parent`; nothing for an empty reason.
void showMaterialSetMatrixError(QWidget* parent, const QString& error);
