/*
 * Takes in two networks and hands out prepared clones of them for comparison. A network enters
 * through setInputPn, from the browse buttons or a direct call, and is stored after a check
 * against the other input. Reads then go through preparedCopy, which clones and, in differential
 * mode, converts, so later processing never alters the stored input. Changes are announced by
 * inputChanged, after updateWidgetStates has settled the type choice and the report button when an
 * input was replaced. Saving a report tests the pair first, asks for a file and then passes on new
 * clones.
 */
#include "plugins/tool_parameter_comparison/parameter_comparison_dock_widget.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_report.h"
#include "ui_parameter_comparison_dock_widget.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

// These are suffixes, put after a settings prefix to form the full key. Renaming one makes values
// saved under the old key unreachable.
const char kDialogPathKey[] = "/import_export/dialog_path";
const char kTypeKey[] = "/input_type_radiogroup";
const char kRelativeKey[] = "/show_relative_error_checkbox";
const char kAbsoluteKey[] = "/show_absolute_error_checkbox";

}  // namespace

ParameterComparisonDockWidget::ParameterComparisonDockWidget(const QString& settings_prefix)
    : QWidget(nullptr),
      ui_(new Ui::ParameterComparisonDockWidget),
      settings_prefix_(settings_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->input1_block_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->input2_block_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->save_report_button, QStringLiteral("document-save-as"));

  matrix_widget_.reset(new PortNetworkMatrixWidget(ui_->components_container_widget));
  ui_->components_container_layout->addWidget(matrix_widget_->tabWidget());

  connect(ui_->input1_block_browse_button, &QAbstractButton::clicked, this,
          &ParameterComparisonDockWidget::onBlockBrowseButtonClicked);
  connect(ui_->input2_block_browse_button, &QAbstractButton::clicked, this,
          &ParameterComparisonDockWidget::onBlockBrowseButtonClicked);
  connect(ui_->save_report_button, &QAbstractButton::clicked, this,
          &ParameterComparisonDockWidget::onSaveReportButtonClicked);
  // idClicked answers user clicks, not setChecked, so code that switches the radio itself does not
  // run these two slots.
  connect(ui_->input_type_radiogroup, &QButtonGroup::idClicked, this,
          &ParameterComparisonDockWidget::onInputTypeChanged);
  // onInputTypeChanged returns early without Input 1. This connection still announces the change
  // then, for example when just Input 2 is loaded.
  connect(ui_->input_type_radiogroup, &QButtonGroup::idClicked, this,
          &ParameterComparisonDockWidget::inputChanged);
  connect(ui_->show_relative_error_checkbox, &QAbstractButton::toggled, this,
          &ParameterComparisonDockWidget::inputChanged);
  connect(ui_->show_absolute_error_checkbox, &QAbstractButton::toggled, this,
          &ParameterComparisonDockWidget::inputChanged);
  updateWidgetStates();
}

// Defined here because the header only forward-declares the types held by the two unique_ptr
// members, and deleting them needs the full types. The picker goes first, while the ui object and
// the container it was built in still exist.
ParameterComparisonDockWidget::~ParameterComparisonDockWidget() {
  matrix_widget_.reset();
}

PortNetworkPtr ParameterComparisonDockWidget::preparedCopy(const PortNetworkPtr& input) const {
  if (!input)
    return PortNetworkPtr();
  // A failed clone or conversion becomes a message and a null result, so callers test for null
  // instead of catching.
  try {
    PortNetworkPtr copy = input->clone();
    if (ui_->input_type_diff_radio->isChecked())
      copy->convertMatrixToDifferentialWithDefaultMapping(true);
    return copy;
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
  return PortNetworkPtr();
}

PortNetworkPtr ParameterComparisonDockWidget::getInputPn1() const {
  return preparedCopy(input1_);
}

PortNetworkPtr ParameterComparisonDockWidget::getInputPn2() const {
  return preparedCopy(input2_);
}

PortNetworkChecker ParameterComparisonDockWidget::createPortNetworkChecker(int which) const {
  // The limit comes from the opposite input: with a 4-port Input 2 loaded, the checker for Input 1
  // gets the set {4}. A value of which other than 1 counts as Input 2.
  const PortNetworkPtr& other = which == 1 ? input2_ : input1_;
  if (other)
    return PortNetworkChecker({}, {}, QSet<int>{other->getNumPorts()},
                              PortNetworkChecker::NamePortCounts);
  return PortNetworkChecker();
}

// A null network is ignored and does not clear the input. A refused one leaves the previous
// network in place, since the check comes before any change.
void ParameterComparisonDockWidget::setInputPn(int which, const PortNetworkPtr& pn) {
  if (!pn)
    return;
  if (!checkPortNetworkOrWarn(createPortNetworkChecker(which), pn, this))
    return;
  // The file name is written into the caller's network itself, not into a copy.
  if (pn->getName().isEmpty())
    pn->setName(QFileInfo(pn->getMatrixFile()).fileName());
  // This and other_size must be worked out before the assignment below replaces the old Input 1.
  const bool first_input1 = which == 1 && !input1_;
  // A new Input 1 of another port count needs a picker of its own size: elements outside the
  // new matrix must not stay checked.
  const bool other_size = which == 1 && input1_ && input1_->getNumPorts() != pn->getNumPorts();
  QLineEdit* edit = which == 1 ? ui_->input1_block_lineedit : ui_->input2_block_lineedit;
  (which == 1 ? input1_ : input2_) = pn;
  edit->setText(pn->getName());
  edit->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  // A replacement of the same size keeps the checked elements: 4 ports over 4 leaves the picker
  // alone, 4 over 2 rebuilds it. Loading Input 2 never touches it.
  if (first_input1 || other_size) {
    matrix_widget_->setTabNames({tr("Components to Plot")});
    reloadPicker();
  }
  updateWidgetStates();
  emit inputChanged();
}

void ParameterComparisonDockWidget::reloadPicker() {
  const PortNetworkPtr copy = getInputPn1();
  matrix_widget_->reloadTabWidgetMatrices(copy);
  // Row and column count from 0, so 1, 0 is S21. A one-port has no such element, and the copy may
  // be null.
  if (copy && copy->getNumPorts() >= 2)
    matrix_widget_->setButtonChecked(0, 1, 0, true);
}

void ParameterComparisonDockWidget::onBlockBrowseButtonClicked() {
  // sender() is null when the slot is called directly, which then means Input 1.
  const int which = sender() == ui_->input2_block_browse_button ? 2 : 1;
  const QList<PortNetworkPtr> loaded =
      showOpenTouchstoneFilesDialog(this, settings_prefix_ + QLatin1String(kDialogPathKey),
                                    createPortNetworkChecker(which), false, QString());
  if (!loaded.isEmpty())
    setInputPn(which, loaded.first());
}

void ParameterComparisonDockWidget::onInputTypeChanged() {
  if (!getInputPn1())
    return;
  reloadPicker();
  emit inputChanged();
}

void ParameterComparisonDockWidget::updateWidgetStates() {
  // Either input can serve, since the checker holds the second one loaded to the port count of the
  // first.
  const PortNetworkPtr& reference = input1_ ? input1_ : input2_;
  const bool type_choice = !reference || reference->getNumPorts() >= 4;
  ui_->input_type_label->setEnabled(type_choice);
  ui_->input_type_container->setEnabled(type_choice);
  if (!type_choice && ui_->input_type_diff_radio->isChecked())
    ui_->input_type_se_radio->setChecked(true);
  // A pair that cannot be compared gets no report: the button says so before any file dialog.
  const PortNetworkPtr a = getInputPn1();
  // Without a first copy the second is not attempted, which saves a clone and a possible second
  // error message.
  const PortNetworkPtr b = a ? getInputPn2() : PortNetworkPtr();
  // comparisonRefusal returns an empty string for a pair that can be compared, otherwise the
  // reason.
  setEnabledOrSayWhy(ui_->save_report_button,
                     a && b ? comparisonRefusal(a, b) : tr("Load Input 1 and Input 2 first."));
}

void ParameterComparisonDockWidget::onSaveReportButtonClicked() {
  const PortNetworkPtr a = getInputPn1();
  const PortNetworkPtr b = a ? getInputPn2() : PortNetworkPtr();
  if (!PELZO_SOFT_ASSERT(a && b))
    return;
  // The button is grey for such a pair; a call that comes all the same is refused before the
  // file dialog, not after it.
  const QString refusal = comparisonRefusal(a, b);
  if (!refusal.isEmpty()) {
    modalQuestions().critical(this, tr("Cannot Save Report"), refusal, QMessageBox::Ok);
    return;
  }
  const QString file = showSaveDialog(
      this, tr("Export to File"), tr("SNP Comparison Report", "filename"),
      settings_prefix_ + QStringLiteral("/import_export"),
      {tr("PDF Files") + QStringLiteral(" (*.pdf)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".pdf"), QString()});
  if (file.isEmpty())
    return;
  OverrideCursorGuard cursor;
  try {
    // New clones are passed because the comparison rewrites its second network:
    // computeComparisonErrorSeries may resample or convert it to match the first.
    const QString error =
        saveComparisonReport(settings_prefix_, file, getInputPn1(), getInputPn2());
    // The wait cursor must go before a message box opens, or it would stay over the box. The
    // exception path restores it for itself.
    cursor.restore();
    if (!error.isEmpty()) {
      modalQuestions().critical(this, tr("Cannot Save Report"), error, QMessageBox::Ok);
      return;
    }
    emitMessageOutput(
        MessageLevel::Info,
        tr("SNP Comparison report saved to \"%1\".").arg(QDir::toNativeSeparators(file)));
  } catch (const std::exception& e) {
    cursor.restore();
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void ParameterComparisonDockWidget::saveUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // The stored value is the button's id in the group, so renumbering the buttons changes what
  // saved settings select.
  AppSettings::setValue(prefix + QLatin1String(kTypeKey), ui_->input_type_radiogroup->checkedId());
  AppSettings::setValue(prefix + QLatin1String(kRelativeKey),
                        ui_->show_relative_error_checkbox->isChecked());
  AppSettings::setValue(prefix + QLatin1String(kAbsoluteKey),
                        ui_->show_absolute_error_checkbox->isChecked());
}

void ParameterComparisonDockWidget::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // The fallback applies when the key does not exist: type id 0, relative error on, absolute error
  // off.
  const auto stored = [&](const char* key, const QVariant& fallback) {
    const QString full = prefix + QLatin1String(key);
    return AppSettings::valueExists(full) ? AppSettings::getValue(full) : fallback;
  };
  // An id with no button leaves the current choice as it is. Checking the radio here emits no
  // idClicked, while a checkbox that flips below emits toggled and so inputChanged.
  if (QAbstractButton* button = ui_->input_type_radiogroup->button(stored(kTypeKey, 0).toInt()))
    button->setChecked(true);
  ui_->show_relative_error_checkbox->setChecked(stored(kRelativeKey, true).toBool());
  ui_->show_absolute_error_checkbox->setChecked(stored(kAbsoluteKey, false).toBool());
}
