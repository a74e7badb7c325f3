#pragma once
// Base of the item delegates that edit a table cell with a combo box. Subclasses fill the
// combo box for the cell and store the chosen value; the delegate stores only a changed value
// (compared in its role, the user role unless set otherwise) and then emits one
// changedValueCommited.

#include <QStyledItemDelegate>

class QComboBox;

class ComboBoxDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ComboBoxDelegate(QObject* parent = nullptr, int compared_role = Qt::UserRole);
  ~ComboBoxDelegate() override;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // Adds the items (text, value in the user role) for the cell and selects its current value.
  virtual void fillComboBox(QComboBox* combo, const QModelIndex& index) const = 0;
  // Writes the chosen item's value into the model.
  virtual void storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                               const QModelIndex& index) const = 0;

  int comparedRole() const { return compared_role_; }

 signals:
  void changedValueCommited() const;
  void comboIndexChanged(int current_index) const;

 private:
  int compared_role_;
};
