/*
 * Wires the controls of a page that compares a THRU and an EUL stripline, and holds the networks
 * going in and the results coming back. An input setter optionally checks a network, stores it,
 * lets it choose trace type and port order, and then drops the results, because they belonged to
 * the earlier inputs. Results enter through takeResults and leave through clearResults, and both
 * redraw through refreshResults and updateWidgetStates. updateWidgetStates works out afresh what
 * is enabled from the radios, fields and stored networks, so it can be called repeatedly. The
 * clone methods hand out copies, which keeps the stored networks apart from jobs and plots.
 */
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/material_characterization/material_characterization_warnings.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/solver_job.h"
#include "ide/public/tool_list_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_page_inputs.h"
#include "ui_eul_fext_widget.h"

#include <QDoubleValidator>
#include <QEvent>

#include <limits>
#include <optional>

namespace {

// The smallest accepted length or time: 0 is no dimension.
constexpr double kSmallestPositive = 2.220446049250313e-16;
// Also used negated as a lower bound: numeric_limits<double>::min() would be the smallest positive
// normal number, not the most negative one.
constexpr double kLargest = std::numeric_limits<double>::max();

// The trailing colon is the form of a Qt search-path prefix, so the image name is appended without
// a slash.
const char kImagesFolder[] = "tool_eul_fext_images:";

}  // namespace

// The order of steps matters. Combos are filled before connectControls, because adding the first
// item moves the index from -1 to 0 and would already call updateWidgetStates, which dereferences
// export actions that buildExportMenus creates later. The picker and the three plots must likewise
// exist before refreshResults runs at the end.
EulFextWidget::EulFextWidget(const QString& settings_prefix, IdeWindowInterface* ide_window)
    : ui_(std::make_unique<Ui_EulFextWidget>()),
      settings_prefix_(settings_prefix),
      ide_window_(ide_window) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  for (QPushButton* button : {ui_->thru_input_pn1_browse_button, ui_->thru_input_pn2_browse_button,
                              ui_->eul_input_pn1_browse_button, ui_->eul_input_pn2_browse_button})
    setButtonIcon(button, QStringLiteral("document-open"));
  for (QPushButton* button :
       {ui_->thru_input_pn1_plot_button, ui_->thru_input_pn2_plot_button,
        ui_->eul_input_pn1_plot_button, ui_->eul_input_pn2_plot_button,
        ui_->result_smooth_pn_plot_button, ui_->result_rough_pn_plot_button,
        ui_->result_thru_dut_pn_plot_button, ui_->result_eul_dut_pn_plot_button})
    setButtonIcon(button, QStringLiteral("office-chart-line"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->result_recalculate_rough_block_button, QStringLiteral("edit-redo"));
  for (QPushButton* button :
       {ui_->result_smooth_pn_export_button, ui_->result_rough_pn_export_button,
        ui_->result_thru_dut_pn_export_button, ui_->result_eul_dut_pn_export_button})
    setButtonIcon(button, QStringLiteral("document-export"));

  // The page filters its own events as well as those of the four result labels, so one eventFilter
  // handles them all; a press on a label can start a drag of its network.
  setAcceptDrops(true);
  installEventFilter(this);
  for (QLabel* label : {ui_->result_smooth_pn_label, ui_->result_rough_pn_label,
                        ui_->result_thru_dut_pn_label, ui_->result_eul_dut_pn_label})
    label->installEventFilter(this);

  settings_ = QSharedPointer<Core::EulFextSettings>::create();
  buildValidatorsAndCombos();
  connectControls();
  buildExportMenus();

  plot_button_matrix_ = new PortNetworkMatrixWidget(ui_->result_plot_button_matrix_container);
  ui_->result_plot_button_matrix_container_layout->addWidget(plot_button_matrix_->tabWidget());
  // renderComparisonPlot is overloaded, so the slot has to be picked explicitly; the version
  // without arguments renders with clear set to false.
  connect(plot_button_matrix_, &PortNetworkMatrixWidget::buttonsToggled, this,
          QOverload<>::of(&EulFextWidget::renderComparisonPlot));
  buildPlots();

  connect(ui_->thru_input_pn1_browse_button, &QPushButton::clicked, this,
          &EulFextWidget::onBrowseThruInputPn1Clicked);
  connect(ui_->thru_input_pn2_browse_button, &QPushButton::clicked, this,
          &EulFextWidget::onBrowseThruInputPn2Clicked);
  connect(ui_->eul_input_pn1_browse_button, &QPushButton::clicked, this,
          &EulFextWidget::onBrowseEulInputPn1Clicked);
  connect(ui_->eul_input_pn2_browse_button, &QPushButton::clicked, this,
          &EulFextWidget::onBrowseEulInputPn2Clicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this, &EulFextWidget::onCalculateClicked);
  connect(ui_->result_recalculate_rough_block_button, &QPushButton::clicked, this,
          &EulFextWidget::onRecalculateRoughBlockButtonClicked);

  if (ide_window_ != nullptr) {
    // The connection is made by name through the interface, so reloadToolMenus must remain a
    // declared slot. Queued delivery rebuilds the menus from the event loop, after the code that
    // changed the list has returned.
    if (ToolListInterface* list = ide_window_->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }
  reloadToolMenus();
  updateWidgetStates();
  refreshResults();
}

// Defined here, not in the header, because unique_ptr needs the complete Ui_EulFextWidget to
// delete it and the header only forward-declares that class.
EulFextWidget::~EulFextWidget() {
  // The picker's tab widget is a child of the form; the picker goes before the form.
  delete plot_button_matrix_;
  plot_button_matrix_ = nullptr;
  // The jobs go before the plots, and all of them go while the form still stands: QWidget's
  // destructor deletes the child widgets only after this body and the member destructors have run.
  rough_job_.reset();
  calculate_job_.reset();
  comparison_plot_.reset();
  fext_plot_.reset();
  dkdf_plot_.reset();
}

// Must run before connectControls, both to keep the filling of the combos silent and because the
// conductivity combo's line edit is connected there.
void EulFextWidget::buildValidatorsAndCombos() {
  // Each validator is a child of its line edit and is deleted with it. The C locale makes the
  // decimal separator a point whatever the system language is.
  for (QLineEdit* edit : {ui_->thru_dut_length_lineedit, ui_->thru_trace_long_width_lineedit,
                          ui_->thru_trace_short_width_lineedit, ui_->thru_trace_spacing_lineedit,
                          ui_->thru_prepreg_height_lineedit, ui_->thru_core_height_lineedit,
                          ui_->thru_trace_thickness_lineedit, ui_->eul_length_lineedit,
                          ui_->eul_rise_time_lineedit, ui_->eul_window_width_lineedit,
                          ui_->eul_trace_long_width_lineedit, ui_->eul_trace_short_width_lineedit,
                          ui_->eul_trace_spacing_lineedit, ui_->eul_pp_spacing_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(kSmallestPositive, kLargest, edit));
  // Result fields take zero and negative numbers too, unlike the dimensions above.
  for (QLineEdit* edit : {ui_->result_dk_prepreg_lineedit, ui_->result_dk_core_lineedit,
                          ui_->result_df_lineedit, ui_->result_roughness_level_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(-kLargest, kLargest, edit));

  for (QComboBox* combo : {ui_->thru_input_pn_port_order_combo, ui_->eul_input_pn_port_order_combo})
    addMaterialPortOrderItems(combo);
  setUpCopperConductivityCombo(ui_->thru_copper_conductivity_combo);

  // The enum value travels as item data, so code can read the unit without depending on the
  // displayed name or on the position in the list.
  for (QComboBox* combo : {ui_->eul_rise_time_unit_combo, ui_->eul_window_width_unit_combo})
    for (int unit : timeUnitComboValues())
      combo->addItem(EnumBase<Time>::getDisplayableName(unit), unit);
  // Counts through the enumerators, so the Length values from LengthM to LengthMil have to stay
  // consecutive; both ends are included.
  for (QComboBox* combo : {ui_->thru_dut_length_unit_combo, ui_->thru_stackup_length_unit_combo})
    for (int unit = LengthM; unit <= LengthMil; ++unit)
      combo->addItem(EnumBase<Length>::getDisplayableName(unit), unit);
}

void EulFextWidget::connectControls() {
  // The slot takes no arguments, so Qt drops the index or text that the signals below carry.
  const auto states = QOverload<>::of(&EulFextWidget::updateWidgetStates);
  for (QComboBox* combo : {ui_->thru_dut_length_unit_combo, ui_->thru_stackup_length_unit_combo,
                           ui_->eul_rise_time_unit_combo, ui_->eul_window_width_unit_combo})
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, states);
  // textChanged also fires for setText, so values filled in by code are validated like typed ones.
  // QComboBox::lineEdit() is null for a combo that is not editable, so the conductivity combo must
  // be editable by now.
  for (QLineEdit* edit :
       {ui_->thru_dut_length_lineedit, ui_->thru_trace_long_width_lineedit,
        ui_->thru_trace_short_width_lineedit, ui_->thru_trace_spacing_lineedit,
        ui_->thru_prepreg_height_lineedit, ui_->thru_core_height_lineedit,
        ui_->thru_trace_thickness_lineedit, ui_->eul_length_lineedit, ui_->eul_rise_time_lineedit,
        ui_->eul_window_width_lineedit, ui_->eul_trace_long_width_lineedit,
        ui_->eul_trace_short_width_lineedit, ui_->eul_trace_spacing_lineedit,
        ui_->eul_pp_spacing_lineedit, ui_->thru_copper_conductivity_combo->lineEdit()})
    connect(edit, &QLineEdit::textChanged, this, states);
  // activated fires for a choice by the user, even of the entry already shown, and not for
  // setCurrentIndex, so restoring a conductivity from code does not apply a preset over it.
  connect(ui_->thru_copper_conductivity_combo, QOverload<int>::of(&QComboBox::activated), this,
          &EulFextWidget::onCopperConductivityActivated);

  // The option handlers follow the user's clicks; code that selects a radio itself brings the
  // dependent controls in line (refreshDependentControls).
  connect(ui_->thru_calc_from_radiogroup,
          QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &EulFextWidget::onThruCalcFromDutRadioToggled);
  connect(ui_->thru_trace_type_radiogroup,
          QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &EulFextWidget::onThruTraceTypeRadioToggled);
  connect(ui_->eul_calc_from_radiogroup,
          QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &EulFextWidget::onEulCalcFromDutRadioToggled);
  connect(ui_->eul_trace_type_radiogroup,
          QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &EulFextWidget::onEulTraceTypeRadioToggled);
  // These two combos are connected twice: a change first runs updateWidgetStates and then
  // onUnitsChanged. Setting the index a combo already has emits nothing, which is why
  // refreshDependentControls calls onUnitsChanged itself.
  for (QComboBox* combo : {ui_->thru_dut_length_unit_combo, ui_->thru_stackup_length_unit_combo})
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EulFextWidget::onUnitsChanged);
}

// Creates the actions that updateWidgetStates enables and disables, so it must run before the
// first call of that method.
void EulFextWidget::buildExportMenus() {
  // The button is the menu's parent and owns it; QPushButton::setMenu does not take ownership.
  smooth_export_menu_ = new QMenu(ui_->result_smooth_pn_export_button);
  export_smooth_pn_action_ = smooth_export_menu_->addAction(
      tr("Export Matrix..."), this, &EulFextWidget::onExportSmoothPnClicked);
  export_smooth_imp_action_ = smooth_export_menu_->addAction(
      tr("Export IMP File..."), this, &EulFextWidget::onExportSmoothImpClicked);
  export_smooth_tab_action_ = smooth_export_menu_->addAction(
      tr("Export TAB (W-Element) File..."), this, &EulFextWidget::onExportSmoothTabClicked);
  ui_->result_smooth_pn_export_button->setMenu(smooth_export_menu_);

  rough_export_menu_ = new QMenu(ui_->result_rough_pn_export_button);
  export_rough_pn_action_ = rough_export_menu_->addAction(
      tr("Export Matrix..."), this, &EulFextWidget::onExportRoughBlockClicked);
  export_rough_imp_action_ = rough_export_menu_->addAction(tr("Export IMP File..."), this,
                                                           &EulFextWidget::onExportRoughImpClicked);
  export_rough_tab_action_ = rough_export_menu_->addAction(
      tr("Export TAB (W-Element) File..."), this, &EulFextWidget::onExportRoughTabClicked);
  ui_->result_rough_pn_export_button->setMenu(rough_export_menu_);

  // Each DUT result has a single export, so its button acts on the click instead of opening a
  // menu.
  connect(ui_->result_thru_dut_pn_export_button, &QPushButton::clicked, this,
          &EulFextWidget::onThruDutResultExportClicked);
  connect(ui_->result_eul_dut_pn_export_button, &QPushButton::clicked, this,
          &EulFextWidget::onEulDutResultExportClicked);
}

// Each plot keeps its settings under its own key below the page's prefix: with the prefix
// "eul_fext" the first one uses "eul_fext/comparison_plot".
void EulFextWidget::buildPlots() {
  comparison_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/comparison_plot")));
  fext_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/fext_plot")));
  dkdf_plot_.reset(new PlotWidget(settings_prefix_ + QStringLiteral("/dkdf_plot")));
  for (const QSharedPointer<PlotWidget>& plot : {comparison_plot_, fext_plot_, dkdf_plot_})
    plot->setFlags(PlotWidget::kFlagCurves);
  ui_->result_comparison_plot_container_layout->addWidget(comparison_plot_->getWidget());
  ui_->result_fext_plot_container_layout->addWidget(fext_plot_->getWidget());
  ui_->result_dkdf_plot_container_layout->addWidget(dkdf_plot_->getWidget());
  comparison_plot_->getWidget()->setSizeAtLeast(QSize(200, 0));
  fext_plot_->getWidget()->setSizeAtLeast(QSize(0, 200));
  // The fixed height follows the screen scaling: a factor of 1.5 gives 300 pixels, and a fraction
  // is cut off.
  ui_->result_dkdf_plot_container->setFixedHeight(int(200 * getDpiFactor()));
}

// ---- Inputs ---------------------------------------------------------------------------------

void EulFextWidget::showThruOption(bool two_line) {
  // Input 1 has one slot for both options and only its label changes, so a network loaded as DUT
  // stays in place when the user turns to the 2-line option. Nothing stored is touched here.
  ui_->thru_input_pn1_label->setText(two_line ? tr("Total structure:") : tr("DUT"));
  ui_->thru_input_pn2_label->setVisible(two_line);
  ui_->thru_input_pn2_container->setVisible(two_line);
}

void EulFextWidget::showEulOption(bool two_line) {
  ui_->eul_input_pn1_label->setText(two_line ? tr("Total structure:") : tr("DUT"));
  ui_->eul_input_pn2_label->setVisible(two_line);
  ui_->eul_input_pn2_container->setVisible(two_line);
}

// Reads the radio instead of the clicked button, so refreshDependentControls can call it without a
// click.
void EulFextWidget::onThruCalcFromDutRadioToggled() {
  const bool two_line = ui_->thru_calc_from_dut_fixtures_radio->isChecked();
  showThruOption(two_line);
  // The DUT option has no second input, so the 2x THRU is dropped. The last argument must be
  // false: true would select the 2-line radio again. The setter also clears the results, even if
  // there was no 2x THRU to drop.
  if (!two_line)
    setThru2xThruPn(PortNetworkPtr(), false, false);
  updateWidgetStates();
}

// The EUL side of onThruCalcFromDutRadioToggled; in DUT mode it clears the shared results too, not
// just the EUL ones.
void EulFextWidget::onEulCalcFromDutRadioToggled() {
  const bool two_line = ui_->eul_calc_from_dut_fixtures_radio->isChecked();
  showEulOption(two_line);
  if (!two_line)
    setEul2xThruPn(PortNetworkPtr(), false, false);
  updateWidgetStates();
}

void EulFextWidget::onThruTraceTypeRadioToggled() {
  updateWidgetStates();
}

void EulFextWidget::onEulTraceTypeRadioToggled() {
  updateWidgetStates();
}

// Builds the check from the present state of the page, so a checker goes stale once the trace type
// or input 1 changes; make a new one for each network.
PortNetworkChecker EulFextWidget::createInputChecker(int slot, bool any_trace_type) const {
  QSet<int> counts;
  switch (slot) {
    case kThruInput1:
    case kEulInput1: {
      const QRadioButton* se =
          slot == kThruInput1 ? ui_->thru_trace_type_se_radio : ui_->eul_trace_type_se_radio;
      // Without any_trace_type the selected trace type decides: single-ended accepts 2 ports only,
      // differential 4 only. With it, both counts pass whatever the radio says.
      if (any_trace_type)
        counts = {2, 4};
      else
        counts = {se->isChecked() ? 2 : 4};
      break;
    }
    case kThruInput2:
    case kEulInput2: {
      const PortNetworkPtr& first = slot == kThruInput2 ? input_thru_pn1_ : input_eul_pn1_;
      // The 2x THRU must have as many ports as the structure it belongs to: beside a 4-port input
      // 1 a 2-port network is refused. While input 1 is empty, 2 and 4 both pass.
      if (first)
        counts = {first->getNumPorts()};
      else
        counts = {2, 4};
      break;
    }
    // An unknown slot raises the soft assertion and goes on with an empty set of port counts.
    default:
      PELZO_SOFT_ASSERT(0);
      break;
  }
  return PortNetworkChecker({}, {}, counts, 0);
}

namespace {

// A loaded network sets its structure's trace type, and for 4 ports its port order.
void followTraceType(const PortNetworkPtr& pn, QRadioButton* se, QRadioButton* diff,
                     QComboBox* port_order) {
  // An emptied input leaves the trace type and port order as the user last saw them.
  if (!pn)
    return;
  // The port order combo is left alone here; updateWidgetStates disables it for networks with
  // fewer than 4 ports.
  if (pn->getNumPorts() < 4) {
    se->setChecked(true);
    return;
  }
  diff->setChecked(true);
  // The combo holds port orders as item data. findData gives -1 for an order it does not list, and
  // the previous choice then stays.
  const int index = port_order->findData(pn->getPortOrder());
  if (index >= 0)
    port_order->setCurrentIndex(index);
}

}  // namespace

// The page turns to the 2-line option before the check, so a refused network still leaves that
// option selected, with the previous networks and results in place. With check, a 4-port network
// is refused while single-ended is selected; without it, the network is taken and switches the
// radio to differential.
QString EulFextWidget::setThruTotalStructurePn(const PortNetworkPtr& pn, bool check) {
  // setChecked does not emit the group's buttonClicked, so the option handler stays quiet and the
  // rows must be switched by hand.
  ui_->thru_calc_from_dut_fixtures_radio->setChecked(true);
  showThruOption(true);
  if (pn && check) {
    const QString error = createInputChecker(kThruInput1, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  nameMaterialInputAfterFile(pn);
  input_thru_pn1_ = pn;
  showMaterialInput(ui_->thru_input_pn1_lineedit, pn);
  followTraceType(pn, ui_->thru_trace_type_se_radio, ui_->thru_trace_type_diff_radio,
                  ui_->thru_input_pn_port_order_combo);
  // A 2x THRU loaded earlier may no longer fit: a 2-port one is dropped when a 4-port total
  // structure arrives. Emptying input 1 with a null network keeps it.
  if (pn && input_thru_pn2_pn_ && input_thru_pn2_pn_->getNumPorts() != pn->getNumPorts())
    setThru2xThruPn(PortNetworkPtr(), false, false);
  // Comes last, because it redraws plots and control states from the inputs stored above.
  clearResults();
  return QString();
}

// Like setThruTotalStructurePn, but for a structure given as its DUT; here too the radio and rows
// change before the check can refuse the network.
QString EulFextWidget::setThruDutPn(const PortNetworkPtr& pn, bool check) {
  ui_->thru_calc_from_dut_radio->setChecked(true);
  showThruOption(false);
  if (pn && check) {
    const QString error = createInputChecker(kThruInput1, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  // Dropped only once the check has passed, so a refusal loses no input. Until then a 2x THRU can
  // be stored while DUT is selected, which cloneThruInputPn2 allows for by looking at the radio.
  setThru2xThruPn(PortNetworkPtr(), false, false);
  nameMaterialInputAfterFile(pn);
  input_thru_pn1_ = pn;
  showMaterialInput(ui_->thru_input_pn1_lineedit, pn);
  followTraceType(pn, ui_->thru_trace_type_se_radio, ui_->thru_trace_type_diff_radio,
                  ui_->thru_input_pn_port_order_combo);
  clearResults();
  return QString();
}

// Load input 1 first where both are given: the check compares against its port count, and a later
// input 1 with another count drops this network again. Unlike input 1, this network does not
// change the trace type or the port order.
QString EulFextWidget::setThru2xThruPn(const PortNetworkPtr& pn, bool check, bool select_two_line) {
  // Callers that only empty the slot pass false, so that the selected option stays as it is.
  if (select_two_line) {
    ui_->thru_calc_from_dut_fixtures_radio->setChecked(true);
    showThruOption(true);
  }
  if (pn && check) {
    const QString error = createInputChecker(kThruInput2, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  nameMaterialInputAfterFile(pn);
  input_thru_pn2_pn_ = pn;
  showMaterialInput(ui_->thru_input_pn2_lineedit, pn);
  clearResults();
  return QString();
}

// Works on the EUL radios, port order and slots alone; the THRU inputs stay, but the results go,
// since they come from both structures.
QString EulFextWidget::setEulTotalStructurePn(const PortNetworkPtr& pn, bool check) {
  ui_->eul_calc_from_dut_fixtures_radio->setChecked(true);
  showEulOption(true);
  if (pn && check) {
    const QString error = createInputChecker(kEulInput1, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  nameMaterialInputAfterFile(pn);
  input_eul_pn1_ = pn;
  showMaterialInput(ui_->eul_input_pn1_lineedit, pn);
  followTraceType(pn, ui_->eul_trace_type_se_radio, ui_->eul_trace_type_diff_radio,
                  ui_->eul_input_pn_port_order_combo);
  // The same port-count rule as on the THRU side, checked against the EUL 2x THRU only.
  if (pn && input_eul_pn2_pn_ && input_eul_pn2_pn_->getNumPorts() != pn->getNumPorts())
    setEul2xThruPn(PortNetworkPtr(), false, false);
  clearResults();
  return QString();
}

QString EulFextWidget::setEulDutPn(const PortNetworkPtr& pn, bool check) {
  ui_->eul_calc_from_dut_radio->setChecked(true);
  showEulOption(false);
  if (pn && check) {
    const QString error = createInputChecker(kEulInput1, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  // Passes false for select_two_line, otherwise the DUT option chosen above would be undone.
  setEul2xThruPn(PortNetworkPtr(), false, false);
  nameMaterialInputAfterFile(pn);
  input_eul_pn1_ = pn;
  showMaterialInput(ui_->eul_input_pn1_lineedit, pn);
  followTraceType(pn, ui_->eul_trace_type_se_radio, ui_->eul_trace_type_diff_radio,
                  ui_->eul_input_pn_port_order_combo);
  clearResults();
  return QString();
}

// Follows setThru2xThruPn, with the port count of EUL input 1 as the measure.
QString EulFextWidget::setEul2xThruPn(const PortNetworkPtr& pn, bool check, bool select_two_line) {
  if (select_two_line) {
    ui_->eul_calc_from_dut_fixtures_radio->setChecked(true);
    showEulOption(true);
  }
  if (pn && check) {
    const QString error = createInputChecker(kEulInput2, false).check(pn);
    if (!error.isEmpty())
      return error;
  }
  nameMaterialInputAfterFile(pn);
  input_eul_pn2_pn_ = pn;
  showMaterialInput(ui_->eul_input_pn2_lineedit, pn);
  clearResults();
  return QString();
}

void EulFextWidget::onCopperConductivityActivated(int index) {
  applyCopperConductivityPreset(ui_->thru_copper_conductivity_combo, index);
}

// The EUL side has no length unit combos of its own and shows the THRU choices. Only the unit
// labels change, not the numbers: a 5 entered under mil still reads 5 after switching to mm.
void EulFextWidget::onUnitsChanged() {
  ui_->eul_length_unit_label->setText(ui_->thru_dut_length_unit_combo->currentText());
  const QString stackup = ui_->thru_stackup_length_unit_combo->currentText();
  for (QLabel* label : {ui_->thru_trace_short_width_unit_label, ui_->thru_trace_spacing_unit_label,
                        ui_->thru_prepreg_height_unit_label, ui_->thru_core_height_unit_label,
                        ui_->thru_trace_thickness_unit_label, ui_->eul_trace_long_width_unit_label,
                        ui_->eul_trace_short_width_unit_label, ui_->eul_trace_spacing_unit_label,
                        ui_->eul_pp_spacing_unit_label, ui_->eul_prepreg_height_unit_label,
                        ui_->eul_core_height_unit_label, ui_->eul_trace_thickness_unit_label})
    label->setText(stackup);
}

// The one place that decides what is enabled; callers change the state first and then call it. It
// needs the export actions, so buildExportMenus must have run.
void EulFextWidget::updateWidgetStates() {
  const bool thru_diff = ui_->thru_trace_type_diff_radio->isChecked();
  const bool eul_diff = ui_->eul_trace_type_diff_radio->isChecked();
  const bool thru_two_line = ui_->thru_calc_from_dut_fixtures_radio->isChecked();
  const bool eul_two_line = ui_->eul_calc_from_dut_fixtures_radio->isChecked();

  ui_->thru_input_pn1_plot_button->setEnabled(bool(input_thru_pn1_));
  ui_->thru_input_pn2_plot_button->setEnabled(bool(input_thru_pn2_pn_));
  // The order of ports is a choice only from 4 ports on, and it depends on the loaded network, not
  // on the trace type radio.
  const bool thru_port_order = input_thru_pn1_ && input_thru_pn1_->getNumPorts() >= 4;
  ui_->thru_input_pn_port_order_label->setEnabled(thru_port_order);
  ui_->thru_input_pn_port_order_combo->setEnabled(thru_port_order);
  ui_->thru_trace_spacing_label->setEnabled(thru_diff);
  ui_->thru_trace_spacing_container->setEnabled(thru_diff);

  ui_->eul_input_pn1_plot_button->setEnabled(bool(input_eul_pn1_));
  ui_->eul_input_pn2_plot_button->setEnabled(bool(input_eul_pn2_pn_));
  const bool eul_port_order = input_eul_pn1_ && input_eul_pn1_->getNumPorts() >= 4;
  ui_->eul_input_pn_port_order_label->setEnabled(eul_port_order);
  ui_->eul_input_pn_port_order_combo->setEnabled(eul_port_order);
  // Only the pp spacing depends on the EUL trace type; the EUL trace spacing is not switched here.
  ui_->eul_pp_spacing_label->setEnabled(eul_diff);
  ui_->eul_pp_spacing_container->setEnabled(eul_diff);

  // A side needs its 2x THRU only as a 2-line structure: with THRU given as DUT and EUL as 2-line,
  // three networks are enough, and without the EUL 2x THRU the button stays disabled.
  bool calculate = input_thru_pn1_ && input_eul_pn1_ && (!thru_two_line || input_thru_pn2_pn_) &&
                   (!eul_two_line || input_eul_pn2_pn_);
  // The first failing field turns red; the later ones keep their look until it is mended.
  for (QLineEdit* edit :
       {ui_->thru_dut_length_lineedit, ui_->thru_trace_long_width_lineedit,
        ui_->thru_trace_short_width_lineedit, ui_->thru_trace_spacing_lineedit,
        ui_->thru_prepreg_height_lineedit, ui_->thru_core_height_lineedit,
        ui_->thru_trace_thickness_lineedit, ui_->thru_copper_conductivity_combo->lineEdit(),
        ui_->eul_length_lineedit, ui_->eul_rise_time_lineedit, ui_->eul_window_width_lineedit,
        ui_->eul_trace_long_width_lineedit, ui_->eul_trace_short_width_lineedit,
        ui_->eul_trace_spacing_lineedit, ui_->eul_pp_spacing_lineedit}) {
    if (!setLineEditValidStyle(edit)) {
      calculate = false;
      break;
    }
  }
  ui_->calculate_button->setEnabled(calculate);

  const bool has_result = bool(result_);
  ui_->main_tabwidget->setTabEnabled(ui_->main_tabwidget->indexOf(ui_->main_results_tab),
                                     has_result);
  // The four values can be edited as soon as there is a record, so that a rough recalculation can
  // start from changed numbers.
  for (QLineEdit* edit : {ui_->result_dk_core_lineedit, ui_->result_dk_prepreg_lineedit,
                          ui_->result_df_lineedit, ui_->result_roughness_level_lineedit})
    edit->setReadOnly(!has_result);
  ui_->result_recalculate_rough_block_button->setEnabled(has_result);

  // The matrix export and the plot need the network, while the IMP export needs just the record,
  // so the two can differ when a calculation delivers a record without a network.
  export_smooth_pn_action_->setEnabled(bool(result_smooth_pn_));
  export_smooth_imp_action_->setEnabled(has_result);
  // has_result comes first in the condition and keeps a null result_ from being dereferenced; a
  // record without TAB data leaves this action disabled.
  export_smooth_tab_action_->setEnabled(has_result && !result_->smoothTabData_.isEmpty());
  ui_->result_smooth_pn_plot_button->setEnabled(bool(result_smooth_pn_));
  export_rough_pn_action_->setEnabled(bool(result_rough_pn_));
  export_rough_imp_action_->setEnabled(has_result);
  export_rough_tab_action_->setEnabled(has_result && !result_->roughTabData_.isEmpty());
  ui_->result_rough_pn_plot_button->setEnabled(bool(result_rough_pn_));

  // A DUT result is shown only for a 2-line structure; otherwise the input already is the DUT.
  ui_->result_thru_dut_pn_container->setVisible(thru_two_line);
  ui_->result_thru_dut_pn_export_button->setEnabled(thru_two_line && result_thru_dut_pn_);
  ui_->result_thru_dut_pn_plot_button->setEnabled(thru_two_line && result_thru_dut_pn_);
  ui_->result_eul_dut_pn_container->setVisible(eul_two_line);
  ui_->result_eul_dut_pn_export_button->setEnabled(eul_two_line && result_eul_dut_pn_);
  ui_->result_eul_dut_pn_plot_button->setEnabled(eul_two_line && result_eul_dut_pn_);

  // Both structures share one stack-up, so these EUL fields mirror the THRU ones. They are not
  // among the fields connected to this slot, so setting them does not call it again.
  ui_->eul_prepreg_height_lineedit->setText(ui_->thru_prepreg_height_lineedit->text());
  ui_->eul_core_height_lineedit->setText(ui_->thru_core_height_lineedit->text());
  ui_->eul_trace_thickness_lineedit->setText(ui_->thru_trace_thickness_lineedit->text());
  ui_->eul_copper_conductivity_lineedit->setText(
      ui_->thru_copper_conductivity_combo->currentText());

  ui_->thru_stripline_image_container_label->setPixmap(getDpiSizedImage(
      QString::fromLatin1(kImagesFolder), thru_diff ? QStringLiteral("thru_stripline_diff.png")
                                                    : QStringLiteral("thru_stripline_se.png")));
  ui_->eul_stripline_image_container_label->setPixmap(getDpiSizedImage(
      QString::fromLatin1(kImagesFolder), eul_diff ? QStringLiteral("eul_stripline_diff.png")
                                                   : QStringLiteral("eul_stripline_se.png")));
}

// Needed after code has set radios or combos, since setChecked does not emit buttonClicked. With a
// DUT option selected, the option handlers call a 2x THRU setter with null, which clears the
// results, so results have to be set after this call, not before.
void EulFextWidget::refreshDependentControls() {
  updateWidgetStates();
  updateWidgetStates();
  onThruCalcFromDutRadioToggled();
  onEulCalcFromDutRadioToggled();
  onUnitsChanged();
  updateWidgetStates();
}

// ---- Results --------------------------------------------------------------------------------

void EulFextWidget::clearResults() {
  // Must work with nothing to clear: setThruDutPn comes through here twice, first from
  // setThru2xThruPn, while input 1 is still the previous network, and again at its own end.
  result_thru_dut_pn_.reset();
  result_eul_dut_pn_.reset();
  result_.reset();
  result_smooth_pn_.reset();
  result_rough_pn_.reset();
  result_warnings_.clear();
  refreshResults();
  updateWidgetStates();
}

// Does not touch result_warnings_, yet refreshResults reads them for the Df mark, so the warnings
// of a run have to be stored before this call.
void EulFextWidget::takeResults(const QSharedPointer<Core::EulFextResult>& result,
                                const PortNetworkPtr& thru_dut_pn, const PortNetworkPtr& eul_dut_pn,
                                const PortNetworkPtr& smooth_pn, const PortNetworkPtr& rough_pn) {
  result_ = result;
  result_thru_dut_pn_ = thru_dut_pn;
  result_eul_dut_pn_ = eul_dut_pn;
  result_smooth_pn_ = smooth_pn;
  result_rough_pn_ = rough_pn;
  refreshResults();
  updateWidgetStates();
}

void EulFextWidget::refreshResults() {
  // The labels go by the networks and the number fields by the record, so a record with a null
  // network shows filled fields beside "not calculated yet".
  ui_->result_smooth_pn_label->setText(result_smooth_pn_ ? tr("Smooth matrix calculated")
                                                         : tr("Smooth matrix not calculated yet"));
  ui_->result_rough_pn_label->setText(result_rough_pn_ ? tr("Rough matrix calculated")
                                                       : tr("Rough matrix not calculated yet"));
  ui_->result_thru_dut_pn_label->setText(result_thru_dut_pn_ ? tr("THRU DUT calculated")
                                                             : tr("THRU DUT not calculated yet"));
  ui_->result_eul_dut_pn_label->setText(result_eul_dut_pn_ ? tr("EUL DUT calculated")
                                                           : tr("EUL DUT not calculated yet"));

  // One comparison render after the picker is rebuilt, not one per button change.
  showModelElementsInPicker(plot_button_matrix_, result_rough_pn_);

  // Cleared first, so that neither a missing record nor a record without a roughness level leaves
  // an old number standing.
  for (QLineEdit* edit : {ui_->result_dk_prepreg_lineedit, ui_->result_dk_core_lineedit,
                          ui_->result_df_lineedit, ui_->result_roughness_level_lineedit})
    edit->clear();
  if (result_) {
    // Six significant digits: 3.4567891 is shown as 3.45679, and that is what reading the field
    // back gives. QString::number writes a decimal point in any locale, which matches the C-locale
    // validators.
    ui_->result_dk_prepreg_lineedit->setText(QString::number(result_->dkPrepregAt1GHz_, 'g', 6));
    ui_->result_dk_core_lineedit->setText(QString::number(result_->dkCoreAt1GHz_, 'g', 6));
    ui_->result_df_lineedit->setText(QString::number(result_->dfAt1GHz_, 'g', 6));
    if (result_->roughnessLevel_)
      ui_->result_roughness_level_lineedit->setText(
          QString::number(*result_->roughnessLevel_, 'g', 6));
  }
  // The 0.0 is a mere filler and is never judged: dkFieldWarning returns an empty text when there
  // is no result, which also removes an earlier mark.
  markMaterialResultField(ui_->result_dk_core_lineedit,
                          dkFieldWarning(result_ ? result_->dkCoreAt1GHz_ : 0.0));
  markMaterialResultField(ui_->result_dk_prepreg_lineedit,
                          dkFieldWarning(result_ ? result_->dkPrepregAt1GHz_ : 0.0));
  markMaterialResultField(ui_->result_df_lineedit, dfFieldWarning());
  renderFextPlot(false);
  renderComparisonPlot(false);
  renderDkdfPlot(false);
}

QString EulFextWidget::dkFieldWarning(double dk) const {
  return result_ ? Core::eulFextHighDkWarning(dk) : QString();
}

// The Df mark comes from the warnings of the run, whereas the Dk marks are judged from the value
// itself.
QString EulFextWidget::dfFieldWarning() const {
  return result_ ? materialDfFieldWarning(result_warnings_) : QString();
}

// The port order comes from the combo, not from the network: loading preselects the network's own
// order, but the user may have chosen another since. With no current item, toInt() gives 0.
PortNetworkPtr EulFextWidget::cloneThruInputPn1() const {
  return preparedMaterialInputCopy(
      input_thru_pn1_, ui_->thru_input_pn_port_order_combo->currentData().toInt(), false);
}

// A result has no port order control on the page, so nullopt is passed. The method is const but
// still records refusals, which is why told_plot_refusals_ is mutable.
PortNetworkPtr EulFextWidget::cloneThruDutPn() const {
  return materialPlotCopy(result_thru_dut_pn_, std::nullopt, true, &told_plot_refusals_);
}

// For drawing only: this copy is converted for the plot, so jobs must take cloneThruInputPn1
// instead.
PortNetworkPtr EulFextWidget::plotCopyOfThruInputPn1() const {
  return materialPlotCopy(input_thru_pn1_,
                          ui_->thru_input_pn_port_order_combo->currentData().toInt(), true,
                          &told_plot_refusals_);
}

// The radio decides, not the slot: a stored 2x THRU is withheld while the DUT option is selected.
// The port order is the one chosen for input 1, since a side has a single combo for both networks.
PortNetworkPtr EulFextWidget::cloneThruInputPn2() const {
  if (!ui_->thru_calc_from_dut_fixtures_radio->isChecked())
    return PortNetworkPtr();
  return preparedMaterialInputCopy(
      input_thru_pn2_pn_, ui_->thru_input_pn_port_order_combo->currentData().toInt(), false);
}

// Uses the EUL combo, so the two structures may have been measured with different port orders.
PortNetworkPtr EulFextWidget::cloneEulInputPn1() const {
  return preparedMaterialInputCopy(
      input_eul_pn1_, ui_->eul_input_pn_port_order_combo->currentData().toInt(), false);
}

// Null means either that the DUT option is selected or that no copy could be made; the return
// value does not tell these apart.
PortNetworkPtr EulFextWidget::cloneEulInputPn2() const {
  if (!ui_->eul_calc_from_dut_fixtures_radio->isChecked())
    return PortNetworkPtr();
  return preparedMaterialInputCopy(
      input_eul_pn2_pn_, ui_->eul_input_pn_port_order_combo->currentData().toInt(), false);
}
