/*
 * Edits a list of frequencies through a spin box for their count and a one-column table for their
 * values. The vector freq_points_ghz_ is the master copy: an edit changes it first, then the table
 * is refilled from it and validity is checked again, which drives the OK button and the line
 * explaining it. The settings are written only on accepting.
 */
#include "plugins/common_deltal/deltal_preferences_dialog.h"

#include "ui_deltal_preferences_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugins/common_deltal/deltal_preferences.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace {

// NaN fails the comparison and infinity fails isfinite, so neither passes.
bool acceptablePoint(double ghz) {
  return ghz > 0.0 && std::isfinite(ghz);
}

}  // namespace

DeltaLPreferencesDialog::DeltaLPreferencesDialog(const QString& settings_prefix, QWidget* parent)
    : QDialog(parent),
      ui_(new Ui::DeltaLPreferencesDialog()),
      settings_prefix_(settings_prefix),
      model_(new QStandardItemModel(this)) {
  ui_->setupUi(this);
  // Says, above the buttons, why OK is grey: a greyed button alone leaves the user guessing.
  why_label_ = new QLabel(this);
  why_label_->setObjectName(QStringLiteral("why_label"));
  why_label_->setWordWrap(true);
  why_label_->hide();
  // Inserting at the button box's own index puts the label directly above it.
  ui_->verticalLayout->insertWidget(ui_->verticalLayout->indexOf(ui_->dialog_button_box),
                                    why_label_);
  applyDpiScaling(this);

  connect(ui_->num_freq_points_spinbox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &DeltaLPreferencesDialog::onNumFreqPointsChanged);
  model_->setColumnCount(1);
  ui_->freq_points_tableview->setModel(model_);
  // The view connected its own commit slot to this delegate earlier, so the model already holds
  // the typed text when this slot runs.
  connect(ui_->freq_points_tableview->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          &DeltaLPreferencesDialog::onFreqPointsTableEditorCommit);

  // From here on the spin box's signal can reach updateValid, so the model and why_label_ must
  // exist by now.
  freq_points_ghz_ = deltaLReadFreqPointsGhz();
  reloadFreqPointsTable();

  connect(ui_->dialog_button_box, &QDialogButtonBox::clicked, this,
          &DeltaLPreferencesDialog::onDialogButtonBoxButtonClicked);
  updateWidgets();
  resize(minimumSizeHint());
}

DeltaLPreferencesDialog::~DeltaLPreferencesDialog() = default;

bool DeltaLPreferencesDialog::isValid() const {
  return std::all_of(freq_points_ghz_.begin(), freq_points_ghz_.end(), acceptablePoint);
}

QString DeltaLPreferencesDialog::whyNotValid() const {
  const auto bad =
      std::find_if_not(freq_points_ghz_.begin(), freq_points_ghz_.end(), acceptablePoint);
  if (bad == freq_points_ghz_.end())
    return QString();
  // Points are counted from 1, like the table's row headers: a zero in the second row reads "point
  // 2 is 0.00 GHz".
  return tr("Frequency points must be greater than 0 GHz: point %1 is %2 GHz.")
      .arg(bad - freq_points_ghz_.begin() + 1)
      .arg(QString::number(*bad, 'f', 2));
}

// Makes the spin box and the table show the vector. Setting the spin box can re-enter this method
// through onNumFreqPointsChanged; the nested call sets the same value again, which emits nothing,
// so the recursion ends there.
void DeltaLPreferencesDialog::reloadFreqPointsTable() {
  // The spin box caps the count at 100: its change signal then cuts the list.
  ui_->num_freq_points_spinbox->setValue(static_cast<int>(freq_points_ghz_.size()));
  // Read after setValue, since the nested call may have shortened the vector: 120 points become
  // 100.
  const int rows = static_cast<int>(freq_points_ghz_.size());
  if (model_->rowCount() > rows)
    model_->removeRows(rows, model_->rowCount() - rows);
  while (model_->rowCount() < rows) {
    const int row = model_->rowCount();
    model_->appendRow(new QStandardItem());
    model_->setVerticalHeaderItem(row, new QStandardItem(QString::number(row + 1)));
  }
  for (int row = 0; row < rows; ++row)
    model_->item(row, 0)->setText(QString::number(freq_points_ghz_[size_t(row)], 'f', 2));
}

void DeltaLPreferencesDialog::onNumFreqPointsChanged() {
  // Growing appends zeros, which are not acceptable points, so OK stays disabled until they are
  // filled in; shrinking drops points from the end.
  freq_points_ghz_.resize(size_t(ui_->num_freq_points_spinbox->value()), 0.0);
  reloadFreqPointsTable();
  updateValid();
}

void DeltaLPreferencesDialog::onFreqPointsTableEditorCommit() {
  // The signal carries the editor widget and not its cell, so the cell is taken from the view's
  // current index.
  const QModelIndex model_index = ui_->freq_points_tableview->currentIndex();
  if (!PELZO_SOFT_ASSERT(model_index.isValid()))
    return;
  QStandardItem* item = model_->itemFromIndex(model_index);
  if (!PELZO_SOFT_ASSERT(item))
    return;
  const int row = model_index.row();
  if (row < 0 || row >= static_cast<int>(freq_points_ghz_.size()))
    return;
  if (model_index.column() == 0)
    freq_points_ghz_[size_t(row)] = item->text().toDouble();  // not a number: 0
  // Refilling the table also tidies the typed text: "5" shows as "5.00" and "abc" as "0.00".
  reloadFreqPointsTable();
  updateValid();
}

void DeltaLPreferencesDialog::onDialogButtonBoxButtonClicked(QAbstractButton* button) {
  // The signal comes for every button of the box, and only Restore Defaults is handled here. The
  // defaults go into the vector alone, so the stored setting stays as it was until the dialog is
  // accepted.
  if (button != ui_->dialog_button_box->button(QDialogButtonBox::RestoreDefaults))
    return;
  freq_points_ghz_ = deltaLDefaultFreqPointsGhz();
  reloadFreqPointsTable();
  updateValid();
}

void DeltaLPreferencesDialog::updateWidgets() {
  updateValid();
}

void DeltaLPreferencesDialog::updateValid() {
  const QString why_not = whyNotValid();
  // One text drives both the button and the label, so the two cannot disagree.
  setEnabledOrSayWhy(ui_->dialog_button_box->button(QDialogButtonBox::Ok), why_not);
  why_label_->setText(why_not);
  why_label_->setVisible(!why_not.isEmpty());
}

void DeltaLPreferencesDialog::accept() {
  // This public slot can be called without the OK button, so validity is checked again; an invalid
  // list leaves the dialog open and the settings untouched.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  // Stored before the base class closes the dialog and emits accepted(), so a slot on that signal
  // reads the new points.
  deltaLWriteFreqPointsGhz(freq_points_ghz_);
  QDialog::accept();
}
