/*
 * Moves a value from a model cell into a combo box editor and back. createEditor makes an empty
 * combo box, setEditorData has the subclass fill it and then forwards its index changes, and
 * setModelData hands the choice to the subclass only when it differs from the cell's value.
 */
#include "libraries/support_widgets/combo_box_delegate.h"

#include <QAbstractItemModel>
#include <QComboBox>

ComboBoxDelegate::ComboBoxDelegate(QObject* parent, int compared_role)
    : QStyledItemDelegate(parent), compared_role_(compared_role) {}

ComboBoxDelegate::~ComboBoxDelegate() = default;

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (combo == nullptr)
    return;
  fillComboBox(combo, index);
  // Connecting after the fill keeps the first fill's own index changes from being forwarded.
  // setEditorData can run again for the same editor, and the unique connection then still gives
  // one signal per change.
  connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ComboBoxDelegate::comboIndexChanged, Qt::UniqueConnection);
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (combo == nullptr || model == nullptr)
    return;
  if (combo->currentData(Qt::UserRole) == index.data(compared_role_))
    return;
  storeComboValue(combo, model, index);
  emit changedValueCommited();
}

void ComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  editor->setGeometry(option.rect);
}
