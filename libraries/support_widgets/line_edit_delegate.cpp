/*
 * Carries text between a model's edit role and a line edit. setEditorData loads the stored value;
 * setModelData fixes up the edited text, compares it with that value and writes it back only when
 * the two differ.
 */
#include "libraries/support_widgets/line_edit_delegate.h"

#include <QAbstractItemModel>
#include <QLineEdit>

LineEditDelegate::LineEditDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

LineEditDelegate::~LineEditDelegate() = default;

void LineEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    edit->setText(index.data(Qt::EditRole).toString());
}

void LineEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (edit == nullptr || model == nullptr)
    return;
  QString text = edit->text();
  // Runs on a local copy and before the comparison, so that text which the fixup turns back into
  // the stored value counts as unchanged.
  if (validator_)
    validator_->fixup(text);
  if (text == index.data(Qt::EditRole).toString())
    return;
  model->setData(index, text, Qt::EditRole);
  emit changedValueCommited();
}

void LineEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

void LineEditDelegate::applyValidator(QLineEdit* edit) const {
  if (edit != nullptr && validator_)
    edit->setValidator(validator_);
}
