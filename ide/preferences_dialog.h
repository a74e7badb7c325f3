#pragma once
// "Application Preferences": project auto-save, tooltip ids, the solver's debug mode and the
// pages that plugins register. The main window keeps one dialog for the process and loads
// the stored values each time it shows it; accepting writes everything, saves the settings
// file and restarts the solver system so that the next solver process sees the new values.

#include <QDialog>
#include <QList>
#include <QWeakPointer>

class PreferencesTab;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QWidget;

class PreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  struct Form {
    QTabWidget* main_tab_widget;
    QWidget *tab_projects, *tab_solver;
    QCheckBox* interface_autosave_projects_periodically_checkbox;
    QLabel* interface_autosave_period_label;
    QSpinBox* interface_autosave_period_spinbox;
    QCheckBox* interface_show_ids_checkbox;
    QCheckBox* solver_debug_mode_checkbox;
    QDialogButtonBox* dialog_button_box;
  };

  // The pages are copied; pages registered later do not appear. Without the projects flag
  // the Projects tab and its three settings do not exist.
  PreferencesDialog(const QList<QWeakPointer<PreferencesTab>>& tabs, bool projects_enabled,
                    QWidget* parent);
  ~PreferencesDialog() override;

  const Form& form() const { return ui_; }

  void loadValues();
  void saveValues();
  void accept() override;

 public slots:
  void updateWidgetStates();

 private:
  void setupUi();

  Form ui_{};
  QList<QWeakPointer<PreferencesTab>> tabs_;
  bool projects_enabled_;
};
