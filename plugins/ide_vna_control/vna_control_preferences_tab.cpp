#include "plugins/ide_vna_control/vna_control_preferences_tab.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/ide_vna_control/vna_control.h"
#include "ui_vna_control_preferences_tab.h"

#include <QDir>
#include <QFileInfo>

VnaControlPreferencesTab::VnaControlPreferencesTab() {
  setId(QStringLiteral("vna_control"));
}

VnaControlPreferencesTab::~VnaControlPreferencesTab() = default;

void VnaControlPreferencesTab::setupTab() {
  ui_.reset(new Ui::VnaControlPreferencesTab());
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->vna_remote_tool_browse_button, QStringLiteral("document-open"));
  setTitle(windowTitle());
  connect(ui_->vna_remote_tool_browse_button, &QAbstractButton::clicked, this,
          &VnaControlPreferencesTab::onRemoteToolBinaryBrowseClicked);
}

void VnaControlPreferencesTab::loadValues() {
  if (!ui_)
    return;
  const QString key = QString::fromLatin1(kVnaRemoteToolBinaryKey);
  QString path = AppSettings::valueExists(key) ? AppSettings::getValue(key).toString()
                                               : QString::fromLatin1(kVnaRemoteToolDefaultPath);
  ui_->vna_remote_tool_lineedit->setText(
      QDir::toNativeSeparators(path.replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

void VnaControlPreferencesTab::saveValues() {
  if (ui_)
    AppSettings::setValue(QString::fromLatin1(kVnaRemoteToolBinaryKey),
                          ui_->vna_remote_tool_lineedit->text());
}

void VnaControlPreferencesTab::onRemoteToolBinaryBrowseClicked() {
  QString start = QDir::fromNativeSeparators(ui_->vna_remote_tool_lineedit->text());
  if (QFileInfo(start).isRelative())
    start = applicationDirectory() + QLatin1Char('/') + start;
  const QString executables = tr("Executable Files") + QStringLiteral(" (VNA_Remote_Tool*)");
  const QString filters =
      executables + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)");
  QString selected = executables;
  const QString chosen = modalQuestions().getOpenFileName(
      this, tr("Browse Executable"), start, filters, &selected, QFileDialog::Options());
  if (!chosen.isEmpty())
    ui_->vna_remote_tool_lineedit->setText(QDir::toNativeSeparators(chosen));
}
