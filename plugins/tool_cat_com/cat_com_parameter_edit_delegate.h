#pragma once
// The editor of the COM parameter table's value column: real-valued parameters take numbers
// with a decimal point whatever the user's locale; the other kinds take free text, which the
// parameter table parses by the parameter's own kind.

#include "core/cat/cat_com_settings.h"
#include "libraries/support_widgets/line_edit_delegate.h"

#include <QSharedPointer>

class CatComParameterEditDelegate : public LineEditDelegate {
  Q_OBJECT
 public:
  CatComParameterEditDelegate(const QSharedPointer<Core::CatComSettings>& settings,
                              QObject* parent);
  ~CatComParameterEditDelegate() override;

  // The parameter's name is the column-0 item's Qt::UserRole + 1 data of the same row.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 private:
  QSharedPointer<Core::CatComSettings> settings_;
};
