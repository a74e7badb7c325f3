/*
 * Fills, reads and marks the widgets that the material pages share. The conductivity combo keeps a
 * plain number text as the data behind each labelled preset, and picking an entry copies that text
 * into the edit field. Warnings of a run are filtered into one newline-joined text per field,
 * which is shown as a mark on the field and later split again to be repeated in the message
 * output.
 */
#include "plugins/common_material_characterization/material_characterization_page_controls.h"

#include "core/material_characterization/material_characterization_warnings.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/port_network_matrix_widget.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>

#include <limits>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("MaterialCharacterizationPageControls", text);
}

}  // namespace

double materialFieldNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  // The check on `ok` matters for overflow: "1e999" fails to convert but yields infinity, which
  // must count as 0 as well.
  return ok ? value : 0.0;
}

void selectMaterialComboData(QComboBox* combo, int data) {
  const int index = combo->findData(data);
  // findData gives -1 when nothing matches, and setting that index would clear the selection.
  if (index >= 0)
    combo->setCurrentIndex(index);
}

void addMaterialPortOrderItems(QComboBox* combo) {
  combo->addItem(tr("1->2, 3->4, ... , 2N-1->2N"), int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(tr("1->N+1, 2->N+2, ... , N->2N"), int(Core::PortNetwork::PortOrderSequential));
}

void setUpCopperConductivityCombo(QComboBox* combo) {
  const QString room = copperConductivityText(4.7e7);
  const QString ideal = copperConductivityText(5.8e7);
  combo->addItem(tr("%1 (Room temp.)").arg(room), room);
  combo->addItem(tr("%1 (Ideal copper)").arg(ideal), ideal);
  combo->addItem(tr("Custom"), QString());
  // The default completer of an editable combo would complete typed digits to a label such as
  // "4.70e+07 (Room temp.)".
  combo->setCompleter(nullptr);
  // Needs an editable combo, since lineEdit() is null otherwise. The combo owns the validator.
  combo->lineEdit()->setValidator(
      createCLocaleDoubleValidator(0.0, std::numeric_limits<double>::max(), combo));
}

// Replaces the label "4.70e+07 (Room temp.)", which is no number, with its data "4.70e+07". An
// index of -1, meaning no selection, leaves the text alone.
void applyCopperConductivityPreset(QComboBox* combo, int index) {
  if (index >= 0)
    combo->setEditText(combo->itemData(index).toString());
}

QString copperConductivityText(double conductivity) {
  return QString::number(conductivity, 'e', 2);
}

void showModelElementsInPicker(PortNetworkMatrixWidget* picker, const PortNetworkPtr& rough_model) {
  // Blocks the picker's signals until the function returns, on both branches.
  const QSignalBlocker blocker(picker);
  if (rough_model) {
    picker->setTabNames({tr("Magnitude"), tr("Phase")});
    picker->reloadTabWidgetMatrices(rough_model);
    picker->setButtonChecked(0, 1, 0, true);
  } else {
    picker->clearMatrices();
  }
}

void markMaterialResultField(QLineEdit* edit, const QString& warning) {
  // The object name finds the mark again among the field's actions, so repeated calls update one
  // icon instead of adding more, and other actions stay untouched.
  static const char kMark[] = "result_warning_mark";
  QAction* mark = nullptr;
  for (QAction* action : edit->actions())
    if (action->objectName() == QLatin1String(kMark))
      mark = action;
  edit->setToolTip(warning);
  if (warning.isEmpty()) {
    if (mark) {
      edit->removeAction(mark);
      delete mark;
    }
    return;
  }
  if (!mark) {
    mark = new QAction(edit);
    mark->setObjectName(QLatin1String(kMark));
    mark->setIcon(edit->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    edit->addAction(mark, QLineEdit::TrailingPosition);
  }
  mark->setToolTip(warning);
}

// Keeps the order of first appearance and drops exact repeats of a text.
QString materialDfFieldWarning(const QStringList& run_warnings) {
  QStringList concerning;
  for (const QString& warning : run_warnings)
    if (Core::materialCharacterizationWarningConcernsDf(warning) && !concerning.contains(warning))
      concerning << warning;
  return concerning.join(QLatin1Char('\n'));
}

void repeatMaterialResultWarnings(const QStringList& field_warnings) {
  // Undoes the newline join, so each warning becomes its own message; skipping empty parts keeps
  // fields without a warning silent.
  for (const QString& warnings : field_warnings)
    for (const QString& warning : warnings.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      emitMessageOutput(MessageLevel::Warning, warning);
}
