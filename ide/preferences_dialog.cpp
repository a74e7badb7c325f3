/*
 * Builds the preferences window, fills its widgets from the stored settings and writes them back
 * on acceptance. The constructor makes the built-in tabs, then appends the registered pages that
 * are still alive; it holds these weakly, and the destructor hands them back. loadValues and
 * saveValues work on the same keys and pass the call on to the pages. The owner has to call
 * loadValues before showing the dialog, or accepting would write the widgets' initial state over
 * the stored settings. accept saves first and restarts the solver system afterwards.
 */
#include "ide/preferences_dialog.h"

#include "ide/public/ide_application_interface.h"
#include "ide/public/preferences_tab.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The two auto-save keys are spelled the same in project_controller.cpp, where
// applyAutoSaveSettings reads them; a key changed here alone would leave the timer on the old
// setting.
const QString kAutoSaveKey = QStringLiteral("ide/interface_autosave_projects_periodically");
const QString kAutoSavePeriodKey = QStringLiteral("ide/interface_autosave_period_min");
const QString kShowIdsKey = QStringLiteral("common/interface_show_ids");
const QString kDebugModeKey = QStringLiteral("ide/solver_runner/solver_debug_mode");
const QString kCurrentTabKey =
    QStringLiteral("ide/preferences_dialog") + QStringLiteral("/current_tab");

// A stored boolean, or the stored text read as one; false when absent or not convertible.
bool readBool(const QString& key) {
  if (!AppSettings::valueExists(key))
    return false;
  const QVariant value = AppSettings::getValue(key);
  if (value.type() == QVariant::Bool)
    return value.toBool();
  // Text is compared without outer blanks and letter case, then tried as a number: " True " and
  // "2" give true; "0", "yes" and an empty text give false.
  const QString text = value.toString().trimmed().toLower();
  if (text == QLatin1String("true"))
    return true;
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok && number != 0;
}

}  // namespace

PreferencesDialog::PreferencesDialog(const QList<QWeakPointer<PreferencesTab>>& tabs,
                                     bool projects_enabled, QWidget* parent)
    : QDialog(parent), tabs_(tabs), projects_enabled_(projects_enabled) {
  setupUi();
  applyDpiScaling(this);
  resize(minimumSizeHint());

  // setupUi builds the Projects page in any case and removeTab does not delete it, so its widgets
  // still exist; the flag keeps loadValues and saveValues away from them.
  if (!projects_enabled_)
    ui_.main_tab_widget->removeTab(ui_.main_tab_widget->indexOf(ui_.tab_projects));
  for (const QWeakPointer<PreferencesTab>& weak : tabs_) {
    // The strong reference keeps the page alive while it is set up; a page that has already been
    // destroyed is skipped.
    const QSharedPointer<PreferencesTab> tab = weak.toStrongRef();
    if (tab.isNull())
      continue;
    tab->setupTab();
    ui_.main_tab_widget->addTab(tab.data(), tab->getTitle());
  }
  ui_.main_tab_widget->setCurrentIndex(0);

  connect(ui_.interface_autosave_projects_periodically_checkbox, &QCheckBox::toggled, this,
          &PreferencesDialog::updateWidgetStates);
}

PreferencesDialog::~PreferencesDialog() {
  // The pages belong to their plugins: take them out before the tab widget deletes its
  // children.
  for (const QWeakPointer<PreferencesTab>& weak : tabs_) {
    const QSharedPointer<PreferencesTab> tab = weak.toStrongRef();
    if (tab.isNull())
      continue;
    const int index = ui_.main_tab_widget->indexOf(tab.data());
    if (index >= 0)
      ui_.main_tab_widget->removeTab(index);
    // removeTab leaves the page's parent as it is, so the parent is cleared in a step of its own.
    // Otherwise the tab widget would delete an object that shared pointers also own.
    tab->setParent(nullptr);
  }
}

void PreferencesDialog::setupUi() {
  setObjectName(QStringLiteral("PreferencesDialog"));
  resize(342, 283);
  setWindowTitle(tr("Application Preferences"));
  auto* layout = new QVBoxLayout(this);

  ui_.main_tab_widget = new QTabWidget(this);
  ui_.main_tab_widget->setObjectName(QStringLiteral("main_tab_widget"));
  layout->addWidget(ui_.main_tab_widget);

  ui_.tab_projects = new QWidget();
  ui_.tab_projects->setObjectName(QStringLiteral("tab_projects"));
  auto* form = new QFormLayout(ui_.tab_projects);
  ui_.interface_autosave_projects_periodically_checkbox =
      new QCheckBox(tr("Auto-save open projects periodically"), ui_.tab_projects);
  ui_.interface_autosave_projects_periodically_checkbox->setObjectName(
      QStringLiteral("interface_autosave_projects_periodically_checkbox"));
  form->addRow(ui_.interface_autosave_projects_periodically_checkbox);
  ui_.interface_autosave_period_label =
      new QLabel(tr("A&uto-save period (minutes):"), ui_.tab_projects);
  ui_.interface_autosave_period_label->setObjectName(
      QStringLiteral("interface_autosave_period_label"));
  ui_.interface_autosave_period_label->setIndent(20);
  ui_.interface_autosave_period_spinbox = new QSpinBox(ui_.tab_projects);
  ui_.interface_autosave_period_spinbox->setObjectName(
      QStringLiteral("interface_autosave_period_spinbox"));
  // The same limits as in ProjectController::autoSavePeriodMs, so a period chosen here is used
  // unchanged.
  ui_.interface_autosave_period_spinbox->setRange(1, 360);
  // With a buddy the label's mnemonic, the U, moves the focus to the spin box.
  ui_.interface_autosave_period_label->setBuddy(ui_.interface_autosave_period_spinbox);
  auto* period_row = new QHBoxLayout();
  period_row->addWidget(ui_.interface_autosave_period_spinbox);
  // The expanding spacer takes the rest of the row, so the spin box is not stretched over the
  // whole width.
  period_row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  form->addRow(ui_.interface_autosave_period_label, period_row);
  ui_.interface_show_ids_checkbox =
      new QCheckBox(tr("S&how IDs in item tooltips where possible"), ui_.tab_projects);
  ui_.interface_show_ids_checkbox->setObjectName(QStringLiteral("interface_show_ids_checkbox"));
  form->addRow(ui_.interface_show_ids_checkbox);
  ui_.main_tab_widget->addTab(ui_.tab_projects, tr("Projects"));

  ui_.tab_solver = new QWidget();
  ui_.tab_solver->setObjectName(QStringLiteral("tab_solver"));
  auto* solver_layout = new QVBoxLayout(ui_.tab_solver);
  ui_.solver_debug_mode_checkbox = new QCheckBox(tr("Run solver in debug mode"), ui_.tab_solver);
  ui_.solver_debug_mode_checkbox->setObjectName(QStringLiteral("solver_debug_mode_checkbox"));
  ui_.solver_debug_mode_checkbox->setToolTip(
      tr("If enabled, a script debugger will launch whenever a solver script is run"));
  solver_layout->addWidget(ui_.solver_debug_mode_checkbox);
  solver_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  ui_.main_tab_widget->addTab(ui_.tab_solver, tr("&Solver"));

  ui_.dialog_button_box = new QDialogButtonBox(this);
  ui_.dialog_button_box->setObjectName(QStringLiteral("dialog_button_box"));
  ui_.dialog_button_box->setOrientation(Qt::Horizontal);
  ui_.dialog_button_box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(ui_.dialog_button_box);
  connect(ui_.dialog_button_box, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
  connect(ui_.dialog_button_box, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);

  // Each call puts its second widget right after its first, so the chain has to be built from
  // front to back.
  setTabOrder(ui_.main_tab_widget, ui_.interface_autosave_projects_periodically_checkbox);
  setTabOrder(ui_.interface_autosave_projects_periodically_checkbox,
              ui_.interface_autosave_period_spinbox);
  setTabOrder(ui_.interface_autosave_period_spinbox, ui_.interface_show_ids_checkbox);
  setTabOrder(ui_.interface_show_ids_checkbox, ui_.solver_debug_mode_checkbox);
  setTabOrder(ui_.solver_debug_mode_checkbox, ui_.dialog_button_box);
}

void PreferencesDialog::loadValues() {
  // An index beyond the tabs leaves the selection as it is.
  if (AppSettings::valueExists(kCurrentTabKey))
    ui_.main_tab_widget->setCurrentIndex(AppSettings::getIntValue(kCurrentTabKey, 0));
  else
    ui_.main_tab_widget->setCurrentIndex(0);

  if (projects_enabled_) {
    ui_.interface_autosave_projects_periodically_checkbox->setChecked(readBool(kAutoSaveKey));
    // A missing period is read as 0, which the spin box raises to its minimum of 1.
    ui_.interface_autosave_period_spinbox->setValue(
        AppSettings::getIntValue(kAutoSavePeriodKey, 0));
    ui_.interface_show_ids_checkbox->setChecked(readBool(kShowIdsKey));
  }
  ui_.solver_debug_mode_checkbox->setChecked(readBool(kDebugModeKey));

  for (const QWeakPointer<PreferencesTab>& weak : tabs_)
    if (const QSharedPointer<PreferencesTab> tab = weak.toStrongRef())
      tab->loadValues();

  // Needed although the check box is connected: toggled is not emitted when the loaded state
  // equals the present one, and the period widgets would then keep their old state.
  if (projects_enabled_)
    updateWidgetStates();
}

void PreferencesDialog::updateWidgetStates() {
  if (!projects_enabled_)
    return;
  // A disabled spin box keeps its value and saveValues stores it also while auto-save is off, so
  // the period is still there when auto-save is turned on again.
  const bool on = ui_.interface_autosave_projects_periodically_checkbox->isChecked();
  ui_.interface_autosave_period_label->setEnabled(on);
  ui_.interface_autosave_period_spinbox->setEnabled(on);
}

void PreferencesDialog::saveValues() {
  // Without the Projects tab loadValues has not filled these widgets; writing them would replace
  // the stored settings with the widgets' defaults.
  if (projects_enabled_) {
    AppSettings::setValue(kAutoSaveKey,
                          ui_.interface_autosave_projects_periodically_checkbox->isChecked());
    AppSettings::setValue(kAutoSavePeriodKey, ui_.interface_autosave_period_spinbox->value());
    AppSettings::setValue(kShowIdsKey, ui_.interface_show_ids_checkbox->isChecked());
  }
  AppSettings::setValue(kDebugModeKey, ui_.solver_debug_mode_checkbox->isChecked());

  for (const QWeakPointer<PreferencesTab>& weak : tabs_)
    if (const QSharedPointer<PreferencesTab> tab = weak.toStrongRef())
      tab->saveValues();

  // Comes after the plugin pages have stored their values, so that the sync takes those in too.
  AppSettings::sync();
}

void PreferencesDialog::accept() {
  // Set ahead of saveValues, whose sync then covers the tab index as well. Cancelling the dialog
  // leaves the remembered tab as it was.
  AppSettings::setValue(kCurrentTabKey, ui_.main_tab_widget->currentIndex());
  saveValues();
  // Always, so that a changed debug mode reaches the next solver process; a running
  // calculation ends.
  IdeApplicationInterface* application = IdeApplicationInterface::instance();
  // Without an application object the restart is skipped; the settings are stored by now and the
  // dialog still closes.
  if (PELZO_SOFT_ASSERT(application))
    application->restartSolverSystem();
  QDialog::accept();
}
