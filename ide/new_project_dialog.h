#pragma once
// Asks for what a new project needs before anything is written: its type, name and
// location, whether a directory named after it is made there, and optionally the type and
// name of a first task. In the save-as mode it asks only for a new name and location of an
// existing project. Input is checked as it is typed (OK is enabled only while it may be
// accepted); the last location and type choices are remembered on OK only. The caller
// creates the directory, the project and its task from the results.

#include "ide/public/project.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class NewProjectDialog : public QDialog {
  Q_OBJECT
 public:
  enum Mode { NewProject = 0, SaveProjectAs = 1 };

  struct Form {
    QWidget* project_form_widget;
    QGroupBox* project_form_groupbox;
    QLabel* project_type_label;
    QLabel* project_type_value_label;
    QComboBox* project_type_combo_box;
    QLabel* projectNameLabel;
    QLineEdit* project_name_line_edit;
    QLabel* projectDirectoryLabel;
    QLineEdit* project_directory_line_edit;
    QPushButton* project_directory_choose_button;
    QCheckBox* create_directory_checkbox;
    QLabel* Label;
    QLabel* project_directory_error_label;
    QWidget* task_form_widget;
    QGroupBox* task_form_groupbox;
    QLabel* addInitialTaskLabel;
    QComboBox* add_initial_task_combo_box;
    QLabel* taskNameLabel;
    QLineEdit* task_name_line_edit;
    QDialogButtonBox* button_box;
  };

  // 1 to 127 characters of letters, digits, blanks, points and `!@%^&()_+=;,- with
  // neither a blank nor a point first or last; also the rule of project renames.
  static QString projectNamePattern();

  // The project is used only in the save-as mode and is not kept. An empty or missing
  // location falls back to the folder above the last project directory, then to the
  // user's documents.
  NewProjectDialog(Mode mode, ProjectPtr project, const QString& name, const QString& location,
                   QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~NewProjectDialog() override;

  const Form& form() const { return ui_; }

  // The trimmed name is not empty, the location is usable and, for a new project with a
  // first task, the trimmed task name is not empty.
  bool isValid() const;
  // Keeps the dialog open, with a failed soft assertion, while the input is not valid.
  void accept() override;

  // Valid after acceptance.
  QString getProjectName() const { return project_name_; }
  // The location, or the location, separator and name when a directory is to be made.
  QString getProjectDir() const { return project_dir_; }
  bool getCreateDirectory() const { return create_directory_; }
  QString getProjectTypeId() const { return project_type_id_; }
  // Empty for no first task.
  QString getTaskTypeId() const { return task_type_id_; }
  QString getTaskName() const { return task_name_; }

 public slots:
  void onValuesChange();
  void updateLocation();
  void onProjectTypeChange();
  void onTaskTypeChange();
  void onChooseDirectoryClicked();

 private:
  void setupUi();

  Form ui_{};
  Mode mode_;
  QString location_;  // native separators
  bool location_valid_ = false;

  QString project_name_;
  QString project_dir_;
  bool create_directory_ = false;
  QString project_type_id_;
  QString task_type_id_;
  QString task_name_;
};
