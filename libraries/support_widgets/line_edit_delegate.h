#pragma once
// Base of the item delegates that edit a table cell with a line edit. A changed value is
// stored in the edit role with one changedValueCommited; an unchanged one writes nothing.
// Subclasses create the editor and may give a validator, which fixes up the text on commit.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QValidator>

class QLineEdit;

class LineEditDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit LineEditDelegate(QObject* parent = nullptr);
  ~LineEditDelegate() override;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override = 0;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // Installs the validator on the edit while it is set and alive.
  virtual void applyValidator(QLineEdit* edit) const;

  void setValidator(QValidator* validator) { validator_ = validator; }
  QValidator* validator() const { return validator_; }

 signals:
  void changedValueCommited() const;

 private:
  QPointer<QValidator> validator_;
};
