/*
 * Runs the page that turns one measured stripline into Dk, Df, a roughness level and model
 * matrices. Controls, inputs and results meet in a few shared members: the two input networks, the
 * result blocks with their table bytes, and the settings the results were computed with. A new
 * input goes through setInputPn1() or setInputPn2(), which drop the old results and redraw.
 * updateWidgetStates() then derives from the controls and those members what is enabled, visible
 * and marked, and refreshResults() shows the results. Both rely on the menus and plots that the
 * constructor builds, so neither may run before it has done so.
 */
#include "plugins/tool_material_characterization/material_characterization_widget.h"

#include "core/material_characterization/material_characterization_common.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_page_inputs.h"
#include "plugins/tool_material_characterization/material_characterization_jobs.h"
#include "ui_material_characterization_widget.h"

#include <QDropEvent>
#include <QMimeData>

#include <limits>

namespace {

// The smallest accepted length or frequency-free dimension: 0 is no dimension.
constexpr double kSmallestPositive = 2.220446049250313e-16;
// Serves as an open upper bound, and negated as an open lower one, so the validators limit only
// what has a real limit.
constexpr double kLargest = std::numeric_limits<double>::max();

const char kImagesFolder[] = "tool_material_characterization_images:";

}  // namespace

// The order of the steps matters: the form comes first because everything else reaches into it,
// the combos are filled before their signals are connected, and the export actions and plots exist
// before the first updateWidgetStates() and render calls, which use them without a null test.
MaterialCharacterizationWidget::MaterialCharacterizationWidget(const QString& settings_prefix,
                                                               IdeWindowInterface* ide_window)
    : ui_(std::make_unique<Ui_MaterialCharacterizationWidget>()),
      settings_prefix_(settings_prefix),
      ide_window_(ide_window) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  for (QPushButton* button : {ui_->input_pn1_browse_button, ui_->input_pn2_browse_button})
    setButtonIcon(button, QStringLiteral("document-open"));
  for (QPushButton* button :
       {ui_->input_pn1_plot_button, ui_->input_pn2_plot_button, ui_->smooth_block_plot_button,
        ui_->rough_block_plot_button, ui_->dut_result_block_plot_button})
    setButtonIcon(button, QStringLiteral("office-chart-line"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->recalculate_rough_block_button, QStringLiteral("edit-redo"));
  for (QPushButton* button : {ui_->smooth_block_export_button, ui_->rough_block_export_button,
                              ui_->dut_result_block_export_button})
    setButtonIcon(button, QStringLiteral("document-export"));

  setAcceptDrops(true);
  // Events of the page itself and of the three result labels pass through the one eventFilter()
  // before their own handlers see them.
  installEventFilter(this);
  for (QLabel* label :
       {ui_->smooth_block_label, ui_->rough_block_label, ui_->dut_result_block_label})
    label->installEventFilter(this);

  settings_ = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
  // Adding the first item to an empty combo moves its index from -1 to 0 and emits
  // currentIndexChanged. Were the slots connected already, updateWidgetStates() would run here and
  // use export actions that are still null.
  buildCombosAndValidators();
  connectControls();
  buildExportMenus();
  buildPlots();

  connect(ui_->input_pn1_browse_button, &QPushButton::clicked, this,
          &MaterialCharacterizationWidget::onBrowseInputPn1Clicked);
  connect(ui_->input_pn2_browse_button, &QPushButton::clicked, this,
          &MaterialCharacterizationWidget::onBrowseInputPn2Clicked);
  connect(ui_->input_pn_port_order_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &MaterialCharacterizationWidget::onPortOrderChanged);
  connect(ui_->calculate_button, &QPushButton::clicked, this,
          &MaterialCharacterizationWidget::onCalculateClicked);
  connect(ui_->recalculate_rough_block_button, &QPushButton::clicked, this,
          &MaterialCharacterizationWidget::onRecalculateRoughBlockButtonClicked);

  // The page also works without a window; the plot menus then get only the one load below. The
  // queued connection lets the reload run later from the event loop, not in the middle of the code
  // that changes the tool list.
  if (ide_window_ != nullptr) {
    if (ToolListInterface* list = ide_window_->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }
  reloadToolMenus();
  updateWidgetStates();
  renderInputPlot(false);
  renderComparisonPlot(false);
  renderDkdfPlot(false);
}

// The jobs and plots are released here, while the form and its child widgets still exist. The
// members go only after this body, and the child widgets last, in the QWidget base destructor.
MaterialCharacterizationWidget::~MaterialCharacterizationWidget() {
  // The picker's tab widget is a child of the form; the picker goes before the form.
  delete plot_button_matrix_;
  plot_button_matrix_ = nullptr;
  rough_job_.reset();
  calculate_job_.reset();
  input_plot_.reset();
  comparison_plot_.reset();
  dkdf_plot_.reset();
}

// Each item carries its enum or unit value as item data. Other code reads currentData() and not
// the index, so items may be reordered without changing what a choice means.
void MaterialCharacterizationWidget::buildCombosAndValidators() {
  // A truncation frequency of 0 is accepted, unlike the dimensions below, whose lower bound lies
  // just above 0.
  ui_->truncation_freq_lineedit->setValidator(
      createCLocaleDoubleValidator(0.0, kLargest, ui_->truncation_freq_lineedit));
  for (QLineEdit* edit :
       {ui_->dut_length_lineedit, ui_->trace_long_width_lineedit, ui_->trace_short_width_lineedit,
        ui_->trace_thickness_lineedit, ui_->trace_spacing_lineedit, ui_->above_height_lineedit,
        ui_->below_height_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(kSmallestPositive, kLargest, edit));
  // These three show computed values that can also be typed over, so the validator asks only for a
  // number and accepts negative ones.
  for (QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(-kLargest, kLargest, edit));

  addMaterialPortOrderItems(ui_->input_pn_port_order_combo);
  setUpCopperConductivityCombo(ui_->copper_conductivity_combo);

  ui_->algorithm_combo->addItem(tr("Standard"),
                                int(Core::MaterialCharacterizationAlgorithm::Standard));
  ui_->algorithm_combo->addItem(tr("2-Term Djordjevic"),
                                int(Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic));

  // The loops here and below need the unit enumerators to be consecutive: a unit added between the
  // two ends appears in the combo by itself, one added outside them does not.
  for (int unit = FrequencyHz; unit <= FrequencyGHz; ++unit)
    ui_->truncation_freq_unit_combo->addItem(EnumBase<Frequency>::getDisplayableName(unit), unit);
  for (QComboBox* combo : {ui_->dut_length_unit_combo, ui_->stackup_length_unit_combo})
    for (int unit = LengthM; unit <= LengthMil; ++unit)
      combo->addItem(EnumBase<Length>::getDisplayableName(unit), unit);

  // The algorithm comes only from settings files, defaults and the stored state.
  ui_->algorithm_label->hide();
  ui_->algorithm_combo->hide();
}

void MaterialCharacterizationWidget::connectControls() {
  const auto states = QOverload<>::of(&MaterialCharacterizationWidget::updateWidgetStates);
  // Qt calls slots in the order they were connected. onAlgorithmChanged() must come first because
  // it may select other radios, and updateWidgetStates(), connected next, reads them.
  connect(ui_->algorithm_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &MaterialCharacterizationWidget::onAlgorithmChanged);
  connect(ui_->algorithm_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, states);
  connect(ui_->dut_length_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          states);
  // textChanged also fires when code sets the text, so loading settings into these fields updates
  // the Calculate button just as typing does.
  for (QLineEdit* edit :
       {ui_->truncation_freq_lineedit, ui_->dut_length_lineedit, ui_->trace_long_width_lineedit,
        ui_->trace_short_width_lineedit, ui_->trace_thickness_lineedit, ui_->trace_spacing_lineedit,
        ui_->above_height_lineedit, ui_->below_height_lineedit,
        ui_->copper_conductivity_combo->lineEdit()})
    connect(edit, &QLineEdit::textChanged, this, states);

  // The option handlers follow the user's clicks; code that selects a radio itself brings the
  // dependent controls in line.
  const auto clicked = QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked);
  connect(ui_->mode_radiogroup, clicked, this, &MaterialCharacterizationWidget::onModeRadioToggled);
  connect(ui_->calc_from_radiogroup, clicked, this,
          &MaterialCharacterizationWidget::onCalcFromDutRadioToggled);
  connect(ui_->trace_type_radiogroup, clicked, this,
          &MaterialCharacterizationWidget::onTraceTypeRadioToggled);
  // toggled also fires when code checks the box, unlike the group signals above. This handler is
  // connected before the state update further down, so the update sees the box after single mode
  // has had its say.
  connect(ui_->input_stack_up_groupbox, &QGroupBox::toggled, this,
          &MaterialCharacterizationWidget::onInputStackUpGroupboxToggled);
  // activated fires only when the user picks an entry, so code that sets the combo does not apply
  // a preset over a stored value.
  connect(ui_->copper_conductivity_combo, QOverload<int>::of(&QComboBox::activated), this,
          &MaterialCharacterizationWidget::onCopperConductivityActivated);
  connect(ui_->stackup_length_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &MaterialCharacterizationWidget::onStackupLengthUnitChanged);
  connect(ui_->stackup_length_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &MaterialCharacterizationWidget::onTraceWidthUpdate);
  for (QLineEdit* edit : {ui_->trace_long_width_lineedit, ui_->trace_short_width_lineedit})
    connect(edit, &QLineEdit::textChanged, this,
            &MaterialCharacterizationWidget::onTraceWidthUpdate);

  // textEdited, not textChanged: refreshResults() writes these fields itself, and only the user's
  // typing should start a state update from here.
  for (QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
    connect(edit, &QLineEdit::textEdited, this, states);
  // The remaining settings a result depends on: the note under the results follows them.
  for (QComboBox* combo : {ui_->truncation_freq_unit_combo, ui_->stackup_length_unit_combo,
                           ui_->input_pn_port_order_combo})
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, states);
  connect(ui_->fixture_autocorrection_checkbox, &QAbstractButton::toggled, this, states);
  connect(ui_->input_stack_up_groupbox, &QGroupBox::toggled, this, states);
}

// The buttons own their menus. The actions are kept as members because updateWidgetStates()
// enables each one on its own condition; the DUT result has a single export and so needs no menu.
void MaterialCharacterizationWidget::buildExportMenus() {
  smooth_block_export_menu_ = new QMenu(ui_->smooth_block_export_button);
  export_smooth_block_action_ = smooth_block_export_menu_->addAction(
      tr("Export Matrix..."), this, &MaterialCharacterizationWidget::onExportSmoothBlockClicked);
  export_smooth_imp_action_ = smooth_block_export_menu_->addAction(
      tr("Export IMP File..."), this, &MaterialCharacterizationWidget::onExportSmoothImpClicked);
  export_smooth_tab_action_ = smooth_block_export_menu_->addAction(
      tr("Export TAB (W-Element) File..."), this,
      &MaterialCharacterizationWidget::onExportSmoothTabClicked);
  ui_->smooth_block_export_button->setMenu(smooth_block_export_menu_);

  rough_block_export_menu_ = new QMenu(ui_->rough_block_export_button);
  export_rough_block_action_ = rough_block_export_menu_->addAction(
      tr("Export Matrix..."), this, &MaterialCharacterizationWidget::onExportRoughBlockClicked);
  export_rough_imp_action_ = rough_block_export_menu_->addAction(
      tr("Export IMP File..."), this, &MaterialCharacterizationWidget::onExportRoughImpClicked);
  export_rough_tab_action_ =
      rough_block_export_menu_->addAction(tr("Export TAB (W-Element) File..."), this,
                                          &MaterialCharacterizationWidget::onExportRoughTabClicked);
  ui_->rough_block_export_button->setMenu(rough_block_export_menu_);

  connect(ui_->dut_result_block_export_button, &QPushButton::clicked, this,
          &MaterialCharacterizationWidget::onDutResultExportClicked);
}

// Each plot gets its own key below the page's prefix, which keeps the stored settings of the three
// apart.
void MaterialCharacterizationWidget::buildPlots() {
  input_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/input_plot")));
  ui_->input_plot_container_layout->addWidget(input_plot_->getWidget());

  plot_button_matrix_ = new PortNetworkMatrixWidget(ui_->plot_button_matrix_container);
  ui_->plot_button_matrix_container_layout->addWidget(plot_button_matrix_->tabWidget());
  // The picker chooses the matrix elements of the comparison plot only, so a toggle redraws that
  // plot and leaves the other two alone.
  connect(plot_button_matrix_, &PortNetworkMatrixWidget::buttonsToggled, this,
          QOverload<>::of(&MaterialCharacterizationWidget::renderComparisonPlot));

  comparison_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/comparison_plot")));
  ui_->comparison_plot_container_layout->addWidget(comparison_plot_->getWidget());
  dkdf_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/dkdf_plot")));
  ui_->dkdf_plot_container_layout->addWidget(dkdf_plot_->getWidget());

  for (const QSharedPointer<PlotWidget>& plot : {input_plot_, comparison_plot_, dkdf_plot_})
    plot->setFlags(PlotWidget::kFlagCurves);
  input_plot_->getWidget()->setSizeAtLeast(QSize(250, 0));
  comparison_plot_->getWidget()->setSizeAtLeast(QSize(250, 0));
  // A fixed height is in real pixels and has to be scaled by hand: at a factor of 1.5 the
  // container is 375 high.
  ui_->dkdf_plot_container->setFixedHeight(int(250 * getDpiFactor()));
}

// ---- Inputs ---------------------------------------------------------------------------------

PortNetworkChecker MaterialCharacterizationWidget::makeInputChecker(bool ignore_loaded_input1,
                                                                    bool allow_all) const {
  // The first matching case wins. With a 4-port input 1 loaded and not ignored the set is {4}, so
  // a THRU picked for input 2 has to have 4 ports too, whatever the trace type says. Drops and
  // networks from other tools pass true for both arguments and may have 2 or 4 ports, while
  // browsing for input 1 is bound to the selected trace type. The test of ui_ stands before the
  // first use of the form.
  QSet<int> counts;
  if (!ignore_loaded_input1 && input_pn1_)
    counts = {input_pn1_->getNumPorts()};
  else if (allow_all || !ui_)
    counts = {2, 4};
  else if (ui_->trace_type_se_radio->isChecked())
    counts = {2};
  else if (ui_->trace_type_diff_radio->isChecked())
    counts = {4};
  return PortNetworkChecker({}, {}, counts, 0);
}

// A refusal returns before anything is changed. After the check the order counts: the network is
// stored first, then the port order and radios follow it, then an input 2 that no longer fits
// goes, and only then are results cleared and the page redrawn. A null network skips the
// adjustments and simply empties the input.
QString MaterialCharacterizationWidget::setInputPn1(const PortNetworkPtr& pn, bool check) {
  // A network handed over by another tool meets the rule of a dropped one.
  if (pn && check) {
    const QString error = makeInputChecker(true, true).check(pn);
    if (!error.isEmpty())
      return error;
  }
  input_pn1_ = pn;
  nameMaterialInputAfterFile(pn);
  showMaterialInput(ui_->input_pn1_lineedit, pn);
  if (pn && pn->getNumPorts() >= 4) {
    // findData() gives -1 for an order the combo does not list, and the current choice then stays.
    // A changed index redraws the input plot at once, which is why input_pn1_ is already set by
    // now.
    const int index = ui_->input_pn_port_order_combo->findData(pn->getPortOrder());
    if (index >= 0)
      ui_->input_pn_port_order_combo->setCurrentIndex(index);
  }
  // Two ports can only be a single-ended line, which exists only in single mode. Checking a radio
  // from code does not emit buttonClicked, so the radio handlers stay silent; updateWidgetStates()
  // below brings the enabled controls and the picture in line.
  if (pn && pn->getNumPorts() == 2) {
    ui_->mode_single_radio->setChecked(true);
    ui_->trace_type_se_radio->setChecked(true);
  } else if (pn && pn->getNumPorts() == 4 && ui_->mode_single_radio->isChecked()) {
    ui_->trace_type_diff_radio->setChecked(true);
  }
  // Both inputs need the same port count: with 4-port networks in both, loading a 2-port input 1
  // drops input 2. The nested call ends there, since setInputPn2() never calls back into this
  // method.
  if (input_pn1_ && input_pn2_ && input_pn1_->getNumPorts() != input_pn2_->getNumPorts())
    setInputPn2(PortNetworkPtr());
  // The results belong to the former input. They go even when the same network is set again.
  clearResults();
  updateWidgetStates();
  renderInputPlot(false);
  refreshResults();
  return QString();
}

// Leaves the mode, trace type and port order controls alone: those follow input 1, and the one
// chosen port order is used for the copies of both inputs.
QString MaterialCharacterizationWidget::setInputPn2(const PortNetworkPtr& pn, bool check) {
  if (pn && check) {
    const QString error = makeInputChecker(true, true).check(pn);
    if (!error.isEmpty())
      return error;
  }
  input_pn2_ = pn;
  nameMaterialInputAfterFile(pn);
  showMaterialInput(ui_->input_pn2_lineedit, pn);
  clearResults();
  updateWidgetStates();
  renderInputPlot(false);
  refreshResults();
  return QString();
}

void MaterialCharacterizationWidget::onBrowseInputPn1Clicked() {
  const QList<PortNetworkPtr> loaded = showOpenTouchstoneFilesDialog(
      this, settings_prefix_ + QStringLiteral("/import_export/dialog_path"),
      makeInputChecker(true, false), false, QString());
  if (loaded.isEmpty())
    return;
  // A browsed file starts with the odd/even order. For a network of four or more ports
  // setInputPn1() then moves the combo to it, and the user can choose another order there. No
  // check is asked for because the dialog was already given the checker.
  loaded.first()->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  setInputPn1(loaded.first());
}

void MaterialCharacterizationWidget::onBrowseInputPn2Clicked() {
  // Passing false first ties the allowed port count to a loaded input 1. The path key is the one
  // input 1 uses, so both dialogs share it.
  const QList<PortNetworkPtr> loaded = showOpenTouchstoneFilesDialog(
      this, settings_prefix_ + QStringLiteral("/import_export/dialog_path"),
      makeInputChecker(false, false), false, QString());
  if (loaded.isEmpty())
    return;
  loaded.first()->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  setInputPn2(loaded.first());
}

// Called with perform false while the data is only being dragged, when nothing may be changed or
// shown, and with perform true for the drop itself. True means that the drop is handled, not that
// a network was taken.
bool MaterialCharacterizationWidget::acceptDrop(QDropEvent* event, bool perform) {
  const QMimeData* data = event ? event->mimeData() : nullptr;
  if (!data)
    return false;
  // This branch returns in every case, so data that holds both files and network blocks is treated
  // as files.
  if (data->hasUrls()) {
    const QStringList paths = touchstoneFilesOfUrls(data);
    // The page takes one network at a time. During the drag only the number of paths is tested;
    // whether the file can be read and has 2 or 4 ports shows only at the drop.
    if (paths.size() != 1)
      return false;
    if (perform) {
      const QList<PortNetworkPtr> loaded =
          loadTouchstoneFiles(paths, this, makeInputChecker(true, true), QString());
      // When loading fails the list is empty and the present input stays.
      if (loaded.size() == 1)
        setInputPn1(loaded.first());
    }
    return true;
  }
  if (!data->hasFormat(QString::fromLatin1(kPortNetworkBlocksMimeType)))
    return false;
  QList<QPair<PortNetworkPtr, QString>> refused;
  const QList<PortNetworkPtr> accepted =
      makeInputChecker(true, true).checkAll(decodePortNetworkBlocksMimeData(data), refused);
  // Refused networks count as well: a single 3-port network gives 0 + 1 = 1, so its drop is
  // accepted and the user is told the reason afterwards. Two networks are turned away during the
  // drag.
  if (accepted.size() + refused.size() != 1)
    return false;
  if (!perform)
    return true;
  if (!accepted.isEmpty()) {
    setInputPn1(accepted.first());
    return true;
  }
  QStringList lines;
  for (const auto& [pn, reason] : refused)
    lines << QStringLiteral("%1: %2").arg(pn ? pn->getName() : QString(), reason);
  modalQuestions().warning(
      this, tr("Couldn't Load Some Matrices"),
      tr("The following matrices could not be loaded:\n") + lines.join(QStringLiteral("\n")));
  return true;
}

// The two-term algorithm works with a differential pair in dual mode, so its choice selects both
// radios; updateWidgetStates() then disables the opposite ones. The standard algorithm leaves the
// radios as they are.
void MaterialCharacterizationWidget::onAlgorithmChanged() {
  if (ui_->algorithm_combo->currentData().toInt() ==
      int(Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic)) {
    ui_->mode_dual_radio->setChecked(true);
    ui_->trace_type_diff_radio->setChecked(true);
  }
}

// Single mode cannot do without the stack-up, so its box is checked along with it. A change to
// dual mode keeps the box as the user left it.
void MaterialCharacterizationWidget::onModeRadioToggled() {
  if (ui_->mode_single_radio->isChecked())
    ui_->input_stack_up_groupbox->setChecked(true);
  updateWidgetStates();
  renderInputPlot(false);
}

void MaterialCharacterizationWidget::onCalcFromDutRadioToggled() {
  const bool fixtures = ui_->calc_from_dut_fixtures->isChecked();
  ui_->input_pn1_label->setText(fixtures ? tr("Total structure:") : tr("DUT"));
  for (QWidget* widget : {static_cast<QWidget*>(ui_->input_pn2_label), ui_->input_pn2_container,
                          static_cast<QWidget*>(ui_->fixture_autocorrection_label),
                          static_cast<QWidget*>(ui_->fixture_autocorrection_checkbox)})
    widget->setVisible(fixtures);
  // A DUT measured directly has no THRU. Dropping input 2 also clears all results, whereas a
  // change to the 2-line structure keeps them.
  if (!fixtures)
    setInputPn2(PortNetworkPtr());
  updateWidgetStates();
  renderInputPlot(false);
}

// Checking the box again emits toggled once more, now with checked true, so the nested call does
// nothing and the chain ends.
void MaterialCharacterizationWidget::onInputStackUpGroupboxToggled(bool checked) {
  // Single mode needs the stack-up.
  if (!checked && ui_->mode_single_radio->isChecked())
    ui_->input_stack_up_groupbox->setChecked(true);
}

void MaterialCharacterizationWidget::onTraceTypeRadioToggled() {
  if (ui_->trace_type_se_radio->isChecked()) {
    ui_->mode_single_radio->setChecked(true);
    ui_->input_stack_up_groupbox->setChecked(true);
    updateWidgetStates();
    renderInputPlot(false);
  }
  // Input 1 has to be ignored as a source of the port count, or it would be measured against
  // itself and always pass. Example: with a 4-port network loaded, choosing single-ended gives
  // {2}, the check fails and both inputs are cleared.
  if (input_pn1_ && !makeInputChecker(true, false).check(input_pn1_).isEmpty()) {
    // Input 1 no longer fits the trace type.
    setInputPn1(PortNetworkPtr());
    // Clearing input 1 does not remove input 2 by itself, because the port counts are compared
    // only when both are loaded.
    setInputPn2(PortNetworkPtr());
  }
  updateWidgetStates();
  renderInputPlot(false);
}

void MaterialCharacterizationWidget::onCopperConductivityActivated(int index) {
  applyCopperConductivityPreset(ui_->copper_conductivity_combo, index);
}

void MaterialCharacterizationWidget::onStackupLengthUnitChanged() {
  // The numbers keep their values: a new unit gives them a new meaning.
  const QString unit =
      EnumBase<Length>::getDisplayableName(ui_->stackup_length_unit_combo->currentData().toInt());
  for (QLabel* label : {ui_->trace_short_width_unit_label, ui_->etch_factor_unit_label,
                        ui_->trace_thickness_unit_label, ui_->trace_spacing_unit_label,
                        ui_->above_height_unit_label, ui_->below_height_unit_label})
    label->setText(unit);
}

// The etch factor is what the trace loses on each side, half the difference of the widths: 5 and
// 4.4 give 0.3. It is in the stack-up unit like the widths and turns negative when the short width
// is the larger one.
void MaterialCharacterizationWidget::onTraceWidthUpdate() {
  const double long_width = materialFieldNumber(ui_->trace_long_width_lineedit->text());
  const double short_width = materialFieldNumber(ui_->trace_short_width_lineedit->text());
  ui_->etch_factor_lineedit->setText(QString::number((long_width - short_width) * 0.5, 'g', 3));
}

// The results stay, though they were computed with the former order; the note under them is
// brought up to date by the state update connected to the same combo.
void MaterialCharacterizationWidget::onPortOrderChanged() {
  renderInputPlot(false);
}

// ---- States and results ---------------------------------------------------------------------

void MaterialCharacterizationWidget::updateWidgetStates() {
  // Everything below is worked out anew from the controls and the result members, with nothing
  // remembered from the last call, so the method can be called after any change and as often as
  // needed.
  const bool differential = ui_->trace_type_diff_radio->isChecked();
  const bool fixtures = ui_->calc_from_dut_fixtures->isChecked();
  const bool two_term = ui_->algorithm_combo->currentData().toInt() ==
                        int(Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic);

  ui_->input_pn1_plot_button->setEnabled(bool(input_pn1_));
  ui_->input_pn2_plot_button->setEnabled(bool(input_pn2_));
  const bool port_order = input_pn1_ && input_pn1_->getNumPorts() >= 4;
  ui_->input_pn_port_order_label->setEnabled(port_order);
  ui_->input_pn_port_order_combo->setEnabled(port_order);
  // These lines keep impossible pairs out of reach: the two-term algorithm rules out single mode
  // and a single-ended trace, and dual mode needs a differential one.
  ui_->mode_single_radio->setEnabled(!two_term);
  ui_->mode_dual_radio->setEnabled(differential);
  ui_->trace_type_se_radio->setEnabled(!two_term);
  ui_->trace_spacing_label->setEnabled(differential);
  ui_->trace_spacing_container->setEnabled(differential);

  // Input 2 is required only for the 2-line structure; a DUT is complete with input 1.
  bool calculate = input_pn1_ && (input_pn2_ || !fixtures);
  // The first failing field turns red; the later ones keep their look until it is mended.
  for (QLineEdit* edit :
       {ui_->truncation_freq_lineedit, ui_->dut_length_lineedit, ui_->trace_long_width_lineedit,
        ui_->trace_short_width_lineedit, ui_->trace_thickness_lineedit, ui_->trace_spacing_lineedit,
        ui_->above_height_lineedit, ui_->below_height_lineedit,
        ui_->copper_conductivity_combo->lineEdit()}) {
    if (!setLineEditValidStyle(edit)) {
      calculate = false;
      break;
    }
  }
  ui_->calculate_button->setEnabled(calculate);

  // The three fields open for editing once there is a smooth matrix, the same condition under
  // which the rough matrix can be recalculated from them.
  const bool smooth = bool(smooth_block_);
  for (QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
    edit->setReadOnly(!smooth);
  bool recalculate = smooth;
  if (recalculate) {
    for (QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit}) {
      if (!setLineEditValidStyle(edit)) {
        recalculate = false;
        break;
      }
    }
  }
  ui_->recalculate_rough_block_button->setEnabled(recalculate);

  export_smooth_block_action_->setEnabled(smooth);
  // Each export has its own source: the matrix needs its block, the IMP file the result record,
  // and the TAB file the stored table bytes. One may therefore be available while another is
  // greyed out.
  export_smooth_imp_action_->setEnabled(bool(result_));
  export_smooth_tab_action_->setEnabled(!smooth_tab_data_.isEmpty());
  ui_->smooth_block_plot_button->setEnabled(smooth);
  export_rough_block_action_->setEnabled(bool(rough_block_));
  export_rough_imp_action_->setEnabled(bool(result_));
  export_rough_tab_action_->setEnabled(!rough_tab_data_.isEmpty());
  ui_->rough_block_plot_button->setEnabled(bool(rough_block_));

  // Only the 2-line structure yields a de-embedded DUT; otherwise input 1 already is the DUT and
  // this row would have nothing to show.
  ui_->dut_result_container->setVisible(fixtures);
  ui_->dut_result_block_export_button->setEnabled(fixtures && dut_block_);
  ui_->dut_result_block_plot_button->setEnabled(fixtures && dut_block_);

  // The note compares the result with the present controls, which is why settings that do not
  // affect any enabled state are connected to this method too.
  ui_->result_source_label->setText(resultSourceText());
  ui_->result_source_label->setVisible(bool(result_));

  ui_->stripline_image_container_label->setPixmap(getDpiSizedImage(
      QString::fromLatin1(kImagesFolder),
      differential ? QStringLiteral("stripline_diff.png") : QStringLiteral("stripline_se.png")));
}

// All result members are emptied before the display is touched, so no redraw sees half of an old
// result. result_imlcrun_ may keep its value because resultSourceText() reads it only when there
// is a result. The state update is a separate call, as refreshResults() does not make it.
void MaterialCharacterizationWidget::clearResults() {
  dut_block_.reset();
  result_.reset();
  smooth_block_.reset();
  rough_block_.reset();
  smooth_tab_data_.clear();
  rough_tab_data_.clear();
  result_warnings_.clear();
  result_settings_.reset();
  rough_recalculated_imlcrun_.reset();
  // The display follows, so that no label or plot shows a result the members no longer hold.
  refreshResults();
  updateWidgetStates();
}

void MaterialCharacterizationWidget::refreshResults() {
  const QString none = tr("Not calculated yet");
  ui_->smooth_block_label->setText(smooth_block_ ? tr("Smooth matrix calculated") : none);
  ui_->rough_block_label->setText(rough_block_ ? tr("Rough matrix calculated") : none);
  ui_->dut_result_block_label->setText(dut_block_ ? tr("DUT calculated") : none);

  // Rebuilding the picker toggles its buttons; one drawing follows below.
  showModelElementsInPicker(plot_button_matrix_, rough_block_);

  if (result_) {
    // Six significant digits are shown, so 3.6789123 reads 3.67891. Setting the text does not emit
    // textEdited and so is not taken for an edit by the user.
    ui_->dk_lineedit->setText(QString::number(result_->dk_, 'g', 6));
    ui_->df_lineedit->setText(QString::number(result_->df_, 'g', 6));
    // The roughness level is optional: a result without one leaves the field empty instead of
    // showing 0.
    ui_->roughness_level_lineedit->setText(
        result_->roughnessLevel_ ? QString::number(*result_->roughnessLevel_, 'g', 6) : QString());
  } else {
    for (QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
      edit->clear();
  }
  // The marks come after the texts because the Dk warning is judged by the value as the field
  // shows it.
  markMaterialResultField(ui_->dk_lineedit, dkFieldWarning());
  markMaterialResultField(ui_->df_lineedit, dfFieldWarning());
  renderInputPlot(false);
  renderComparisonPlot(false);
  renderDkdfPlot(false);
}

// Builds up to four lines, each on its own condition. Example: a result from IMLCRun whose rough
// matrix was recalculated with the built-in solver, with unchanged settings and the built-in
// solver chosen now, gives the first, second and fourth.
QString MaterialCharacterizationWidget::resultSourceText() const {
  if (!result_)
    return QString();
  const auto solver = [](bool imlcrun) {
    return imlcrun ? tr("IMLCRun") : tr("the built-in solver");
  };
  QStringList lines;
  lines << tr("Calculated with %1.").arg(solver(result_imlcrun_));
  // The value is empty until a recalculation has been recorded, and one made with the same solver
  // adds no line.
  if (rough_recalculated_imlcrun_ && *rough_recalculated_imlcrun_ != result_imlcrun_)
    lines << tr("The rough matrix was recalculated with %1.")
                 .arg(solver(*rough_recalculated_imlcrun_));
  if (result_settings_ && settingsOfUi() != *result_settings_)
    lines << tr(
        "The settings have changed since: calculate again for results of the current "
        "ones.");
  // The choice is read from the settings at each call, not kept in a member, because it can be
  // changed outside this page.
  const bool chosen = materialCharacterizationBoolSetting(ImlcSettings::kUseImlcrun, false);
  if (chosen != result_imlcrun_)
    lines << tr("%1 is chosen now: calculate again for its results.")
                 .arg(chosen ? tr("IMLCRun") : tr("The built-in solver"));
  return lines.join(QLatin1Char('\n'));
}

PortNetworkPtr MaterialCharacterizationWidget::cloneInputPn1(bool to_mixed_mode) const {
  return preparedMaterialInputCopy(
      input_pn1_, ui_->input_pn_port_order_combo->currentData().toInt(), to_mixed_mode);
}

// Gives null in DUT mode before looking at the input, so callers need not know the mode.
PortNetworkPtr MaterialCharacterizationWidget::cloneInputPn2() const {
  if (!ui_->calc_from_dut_fixtures->isChecked())
    return {};
  return preparedMaterialInputCopy(input_pn2_,
                                   ui_->input_pn_port_order_combo->currentData().toInt(), false);
}

// The list of refusals already told is changed through the pointer although this method is const,
// which is why that member is mutable.
PortNetworkPtr MaterialCharacterizationWidget::plotCopyOfInput(const PortNetworkPtr& input) const {
  return materialPlotCopy(input, ui_->input_pn_port_order_combo->currentData().toInt(), true,
                          &told_plot_refusals_);
}

// The DUT result passes no port order, as the combo describes the inputs and the result carries
// its own. It shares the list of told refusals with the inputs.
PortNetworkPtr MaterialCharacterizationWidget::cloneDutBlock() const {
  return materialPlotCopy(dut_block_, std::nullopt, true, &told_plot_refusals_);
}
