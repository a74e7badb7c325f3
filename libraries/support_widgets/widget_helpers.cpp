/*
 * Helpers for the wait cursor, line edits, disabled widgets and item views. The red marking and
 * the disabled tool tip each keep the widget's own value in a dynamic property, saved before the
 * first change, so repeated calls build on that value and additions do not pile up. The functions
 * that work on a widget return early when it is null.
 */
#include "libraries/support_widgets/widget_helpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTreeView>
#include <QVariant>

namespace {

const char kOriginalStyleSheet[] = "orig_stylesheet";

}  // namespace

OverrideCursorGuard::OverrideCursorGuard() : active_(true) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

OverrideCursorGuard::~OverrideCursorGuard() {
  restore();
}

void OverrideCursorGuard::restore() {
  // Each override cursor that was set may be restored once only; another restore would take away a
  // cursor set by other code.
  if (!active_)
    return;
  QApplication::restoreOverrideCursor();
  active_ = false;
}

QDoubleValidator* createCLocaleDoubleValidator(double bottom, double top, QObject* parent) {
  auto* validator = new QDoubleValidator(bottom, top, 1000, parent);
  validator->setLocale(QLocale::c());
  return validator;
}

bool setLineEditValidStyle(QLineEdit* edit) {
  if (edit == nullptr)
    return false;
  const QValidator* validator = edit->validator();
  if (validator == nullptr)
    return true;
  bool valid = true;
  // An edit that the user cannot change counts as valid whatever it contains, and so loses its red
  // marking.
  if (edit->isEnabled() && !edit->isReadOnly()) {
    // validate() takes both arguments by non-const reference and may alter them, so it works on
    // copies.
    QString text = edit->text();
    int position = edit->cursorPosition();
    valid = validator->validate(text, position) == QValidator::Acceptable;
  }
  const QVariant property = edit->property(kOriginalStyleSheet);
  QString saved = property.isValid() ? property.toString() : QString();
  if (valid) {
    edit->setStyleSheet(saved);
  } else {
    // Saved at the first invalid call only: by the second, the current sheet already holds the red
    // line. An empty sheet still makes a valid property, so it is not taken for an unsaved one.
    if (!property.isValid()) {
      saved = edit->styleSheet();
      edit->setProperty(kOriginalStyleSheet, saved);
    }
    edit->setStyleSheet(saved + "\n" + "color: red;");
  }
  return valid;
}

void setEnabledOrSayWhy(QWidget* widget, const QString& why_disabled) {
  if (widget == nullptr)
    return;
  static const char kOwnToolTip[] = "orim_own_tool_tip";
  QVariant own = widget->property(kOwnToolTip);
  // Later calls must not read the current tip, which may already include a reason.
  if (!own.isValid()) {
    own = widget->toolTip();
    widget->setProperty(kOwnToolTip, own);
  }
  const QString own_tip = own.toString();
  widget->setEnabled(why_disabled.isEmpty());
  if (why_disabled.isEmpty())
    widget->setToolTip(own_tip);
  else
    widget->setToolTip(own_tip.isEmpty() ? why_disabled
                                         : own_tip + QLatin1Char('\n') + why_disabled);
}

void resizeTreeColumnsToContents(QTreeView* view) {
  if (view == nullptr)
    return;
  // Read first, so that a view whose updates the caller had already turned off stays that way.
  const bool updates = view->updatesEnabled();
  view->setUpdatesEnabled(false);
  const int columns = view->model() != nullptr ? view->model()->columnCount() : 0;
  for (int column = 0; column < columns; ++column) view->resizeColumnToContents(column);
  view->setUpdatesEnabled(updates);
}

void resizeTableToContents(QTableView* view, bool rows_too) {
  if (view == nullptr)
    return;
  const bool updates = view->updatesEnabled();
  view->setUpdatesEnabled(false);
  // Columns go before rows, because with word wrap the height of a row depends on the column
  // widths.
  view->resizeColumnsToContents();
  if (rows_too)
    view->resizeRowsToContents();
  view->setUpdatesEnabled(updates);
}
