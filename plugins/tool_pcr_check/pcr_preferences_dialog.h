#pragma once
// "Configure PCR": the limits that turn a time-domain quality estimate (mV) into a quality
// level, either the IEEE P370 ranges (5, 10 and 15 mV) or three limits of the user's own. It
// shows each level as a half-open interval that starts where the one before ends; accepting
// stores the choice under the global PCR keys. User limits that are not finite or that would
// make a level run backwards (an upper limit below the one before) are refused with a message
// in the dialog, and the stored ranges stay as they were.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class PcrPreferencesDialog;
}

class PcrPreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  // The prefix is the opening tool's settings prefix; the limits themselves are global.
  explicit PcrPreferencesDialog(const QString& key_prefix, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
  ~PcrPreferencesDialog() override;

 public slots:
  void accept() override;
  void onRangeRadioToggled();
  void onValuesChanged();
  void updateWidgetStates();

 private:
  // Why the user limits cannot be stored, or empty when they can (or the IEEE ranges apply).
  QString rangeProblem() const;

  std::unique_ptr<Ui::PcrPreferencesDialog> ui_;
  QString key_prefix_;
};
