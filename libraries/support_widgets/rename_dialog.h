#pragma once
// Asks for a new name, optionally restricted by a pattern and compared with names already
// taken. OK is enabled only while the name is valid; a taken name shows a red warning whose
// place stays reserved while it is hidden.

#include <QDialog>
#include <QSet>
#include <QString>

namespace Ui {
class RenameDialog;
}

class RenameDialog : public QDialog {
  Q_OBJECT

 public:
  // An empty title keeps "Rename"; an empty pattern installs no validator.
  RenameDialog(QWidget* parent, const QString& title, const QString& current_name,
               const QString& pattern, const QSet<QString>& taken_names,
               Qt::WindowFlags flags = Qt::WindowFlags());
  ~RenameDialog() override;

  // Runs the dialog modally: the accepted name as typed, or "" when cancelled.
  static QString askForName(QWidget* parent, const QString& title, const QString& current_name,
                            const QString& pattern, const QSet<QString>& taken_names);
  static QString askForName(QWidget* parent, const QString& title, const QString& current_name,
                            const QString& pattern);

  // The trimmed text is not empty and not a taken name (the opening name always counts as
  // free).
  bool isValid() const;
  QString newName() const { return new_name_; }

  // Keeps the dialog open, with a failed soft assertion, while the name is not valid.
  void accept() override;

 private slots:
  void checkName();
  void updateValid();

 private:
  Ui::RenameDialog* ui_;
  QString current_name_;
  QSet<QString> taken_names_;
  QString new_name_;
};
