#pragma once
// "Configure Material Characterization": chooses how both material tools build their smooth and
// rough model matrices, with the built-in 2-D cross-section solver or with IMLCRun, and where
// the IMLCRun executable is. OK stays disabled while IMLCRun is chosen without a path; OK
// stores both settings keys (the path also when the built-in solver is chosen, so it survives
// a switch), Cancel stores nothing. The browse button remembers its folder under the calling
// tool's prefix whatever the dialog's outcome.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class MaterialCharacterizationPreferencesDialog;
}

class MaterialCharacterizationPreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  MaterialCharacterizationPreferencesDialog(const QString& settings_prefix, QWidget* parent,
                                            Qt::WindowFlags flags = Qt::WindowFlags());
  ~MaterialCharacterizationPreferencesDialog() override;

  // False when IMLCRun is chosen and the path is empty.
  bool isValid() const;

  // Stores the settings and closes; refused (with an error log line) while invalid.
  void accept() override;

 private slots:
  void onImlcrunBinaryBrowseClicked();
  void updateWidgets();
  void updateValid();

 private:
  std::unique_ptr<Ui::MaterialCharacterizationPreferencesDialog> ui_;
  QString settings_prefix_;
};
