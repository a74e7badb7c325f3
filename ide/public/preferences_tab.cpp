/*
 * Out-of-line constructor and destructor of the preferences page base.
 */
#include "ide/public/preferences_tab.h"

PreferencesTab::PreferencesTab(QWidget* parent) : QWidget(parent) {}

PreferencesTab::~PreferencesTab() = default;
