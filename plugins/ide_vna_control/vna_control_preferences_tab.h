#pragma once
// The "VNA Control" page of the preferences: where the analyser vendor's remote-control
// program lies.

#include "ide/public/preferences_tab.h"

#include <memory>

namespace Ui {
class VnaControlPreferencesTab;
}

class VnaControlPreferencesTab : public PreferencesTab {
  Q_OBJECT
 public:
  VnaControlPreferencesTab();
  ~VnaControlPreferencesTab() override;

  void setupTab() override;
  // The stored location, or the default one, with the platform's separators.
  void loadValues() override;
  // Stores the text as it stands.
  void saveValues() override;

  Ui::VnaControlPreferencesTab* ui() const { return ui_.get(); }

 public slots:
  void onRemoteToolBinaryBrowseClicked();

 private:
  std::unique_ptr<Ui::VnaControlPreferencesTab> ui_;
};
