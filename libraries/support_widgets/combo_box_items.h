#pragma once
// Greying out single entries of a combo box and keeping the selection on an enabled one. An
// entry is enabled while its item flags hold both the selectable and the enabled flag; the
// flags live in the combo box's model, so the drop-down list shows them. Entries given by a
// value are found by their user data (Qt::UserRole, exact match). Every function reports a
// missing combo box with the soft assertion "combo" and does nothing.

class QComboBox;
class QVariant;

void setComboBoxItemEnabled(QComboBox* combo, bool enabled, int index);
void setComboBoxItemEnabled(QComboBox* combo, bool enabled, const QVariant& data);
// False for an index without entry.
bool getComboBoxItemEnabled(QComboBox* combo, int index);
// Selects the entry when it is enabled, else the first enabled entry from the top; with no
// enabled entry the selection stays.
void setComboCurrentIndexOnEnabled(QComboBox* combo, int index);
void setComboCurrentIndexOnEnabled(QComboBox* combo, const QVariant& data);
// A disabled current entry gives way to the first enabled one.
void setComboCurrentIndexIfDisabled(QComboBox* combo);
