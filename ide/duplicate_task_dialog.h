#pragma once
// Copies one task of an open project into any open project under a new name. The copy is
// the task written to its project-file element and read back for the destination, with a
// fresh id; the destination is then saved and the copy becomes the active task. A name that
// a task of the destination already has (surrounding blanks aside) is refused.

#include "ide/public/project.h"
#include "ide/public/task_base.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QWidget;

class DuplicateTaskDialog : public QDialog {
  Q_OBJECT
 public:
  struct Form {
    QWidget* widget;
    QLabel* label;
    QComboBox* dest_project_combo;
    QLabel* label_2;
    QLineEdit* task_name_lineedit;
    QLabel* name_details_label;
    QDialogButtonBox* dialog_button_box;
  };

  // The window hosts the list of open projects, which gives the destinations.
  DuplicateTaskDialog(ProjectPtr project, TaskBasePtr task, QPointer<QMainWindow> window,
                      QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~DuplicateTaskDialog() override;

  const Form& form() const { return ui_; }

  // Copies, saves and closes; keeps the dialog open while the name is refused.
  void accept() override;

 public slots:
  void updateValid();

 private:
  void setupUi();
  bool isValid() const;

  Form ui_{};
  ProjectPtr project_;
  TaskBasePtr task_;
  QPointer<QMainWindow> window_;
  bool name_exists_ = false;
};
