#pragma once
// "Configure Delta-L+ Tools": edits the report frequencies of the Delta-L
// tools (deltal_preferences.h). OK stays disabled while a point is 0 or
// below (or infinite), and a line above the buttons and OK's tool tip name
// the first such point; accepting stores the points, Cancel stores nothing.

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QStandardItemModel;
namespace Ui {
class DeltaLPreferencesDialog;
}

class DeltaLPreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  DeltaLPreferencesDialog(const QString& settings_prefix, QWidget* parent);
  ~DeltaLPreferencesDialog() override;

  // Every point above 0 and finite (an empty list too).
  bool isValid() const;
  // Empty while valid; else names the first point that is not, for the user.
  QString whyNotValid() const;
  const std::vector<double>& freqPointsGhz() const { return freq_points_ghz_; }

 public slots:
  void accept() override;
  void onNumFreqPointsChanged();
  void onFreqPointsTableEditorCommit();
  void onDialogButtonBoxButtonClicked(QAbstractButton* button);
  void updateWidgets();
  void updateValid();

 private:
  void reloadFreqPointsTable();

  std::unique_ptr<Ui::DeltaLPreferencesDialog> ui_;
  QString settings_prefix_;
  QStandardItemModel* model_;    // owned by the dialog
  QLabel* why_label_ = nullptr;  // owned by the dialog; shown while OK is disabled
  std::vector<double> freq_points_ghz_;
};
