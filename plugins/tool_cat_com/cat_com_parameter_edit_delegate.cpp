/*
 * Creates the line editors of the parameter table and decides by the row's parameter whether input
 * is limited to numbers.
 */
#include "plugins/tool_cat_com/cat_com_parameter_edit_delegate.h"

#include "libraries/support_widgets/widget_helpers.h"

#include <QLineEdit>

#include <limits>

CatComParameterEditDelegate::CatComParameterEditDelegate(
    const QSharedPointer<Core::CatComSettings>& settings, QObject* parent)
    : LineEditDelegate(parent), settings_(settings) {
  // The bounds span the whole finite range of a double, so the validator restricts the notation
  // and not the size of a value.
  const double largest = std::numeric_limits<double>::max();
  setValidator(createCLocaleDoubleValidator(-largest, largest, this));
}

CatComParameterEditDelegate::~CatComParameterEditDelegate() = default;

QWidget* CatComParameterEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex& index) const {
  const QString name = index.sibling(index.row(), 0).data(Qt::UserRole + 1).toString();
  auto* editor = new QLineEdit(parent);
  // Without settings, or for a parameter of another kind, the editor gets no validator and accepts
  // any text.
  if (settings_ && settings_->isParameterValueType(name))
    applyValidator(editor);
  return editor;
}
