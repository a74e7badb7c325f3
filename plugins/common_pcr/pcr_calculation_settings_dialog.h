#pragma once
// The modal "P/C/R Calculation Settings" dialog: edits a copy of one
// Core::PcrSettings (rise time in percent of a UI, data rate and unit,
// samples per UI, pulse shape, extrapolation method). The caller takes
// getSettings() only when exec() returned Accepted.

#include "core/pcr/pcr.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAbstractButton;

namespace Ui {
class PcrCalculationSettingsDialog;
}

class PcrCalculationSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // `settings_prefix` is the caller's settings-key prefix; nothing is stored
  // under it (the dialog opens at its smallest size every time).
  PcrCalculationSettingsDialog(const Core::PcrSettings& settings, const QString& settings_prefix,
                               QWidget* parent = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
  ~PcrCalculationSettingsDialog() override;

  // The accepted values after exec() returned Accepted, else those given.
  const Core::PcrSettings& getSettings() const { return settings_; }

  // Stores the widgets' values and closes with Accepted; with an invalid
  // number it stays open and changes nothing.
  void accept() override;

 public slots:
  // OK only while both numbers are acceptable (the offending edit in red).
  void updateWidgetStates();

 private slots:
  void onDialogButtonBoxButtonClicked(QAbstractButton* button);

 private:
  void loadSettings(const Core::PcrSettings& settings);
  bool isValid();

  std::unique_ptr<Ui::PcrCalculationSettingsDialog> ui_;
  QString settings_prefix_;
  Core::PcrSettings settings_;
};
