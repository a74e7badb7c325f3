#include "plugins/ide_vna_control/vna_control.h"

#include "ide/public/ide_window_interface.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/image_label.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/ide_vna_control/vna_control_preferences_tab.h"
#include "ui_vna_control_central_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSharedPointer>
#include <QVBoxLayout>

#include <memory>

const char kVnaRemoteToolDefaultPath[] = "vna_remote_tool/VNA_Remote_Tool";
const char kVnaRemoteToolBinaryKey[] = "ide/vna_control/vna_remote_tool_binary";

namespace {

// What setupWindow makes once per process.
struct VnaControlWidgets {
  QPointer<QWidget> central_widget;
  std::unique_ptr<Ui::VnaControlCentralWidget> central_ui;
  QSharedPointer<VnaControlPreferencesTab> preferences_tab;
};
std::unique_ptr<VnaControlWidgets> widgets_;

}  // namespace

void VnaControlButtonBase::setupWindow(IdeWindowInterface* window) {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_.reset(new VnaControlWidgets());
  widgets_->central_widget = new QWidget();
  widgets_->central_ui.reset(new Ui::VnaControlCentralWidget());
  widgets_->central_ui->setupUi(widgets_->central_widget);
  applyDpiScaling(widgets_->central_widget);
  widgets_->central_ui->central_image_label->setImage(getDpiSizedImage(
      QStringLiteral("ide_vna_control_images:"), QStringLiteral("central_image.png")));
  widgets_->preferences_tab.reset(new VnaControlPreferencesTab());
  if (window)
    window->addPreferencesTab(widgets_->preferences_tab);
}

QWidget* VnaControlButtonBase::centralWidget() {
  return widgets_ ? widgets_->central_widget.data() : nullptr;
}

QIcon VnaControlButtonBase::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("arrow-right"));
}

int VnaControlButtonBase::getToolGroup() const {
  return VnaControl;
}

void VnaControlButtonBase::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}
void VnaControlButtonBase::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool VnaControlButtonBase::ownsWidget(QPointer<QWidget>) const {
  return false;
}

void VnaControlButtonBase::saveUiState(QString) {}
void VnaControlButtonBase::restoreUiState(QString) {}

QString VendorRemoteToolButton::getId() const {
  return QString::fromLatin1(kId);
}

QString VendorRemoteToolButton::getTitle(bool, bool escape_ampersands) const {
  QString title = tr("Start Remote Tool");
  return titleAsShown(title, escape_ampersands);
}

QStringList VendorRemoteToolButton::getCategories() const {
  return {tr("Vendor VNA")};
}

QPointer<QWidget> VendorRemoteToolButton::run() {
  launchRemoteTool();
  return nullptr;
}

void VendorRemoteToolButton::launchRemoteTool() {
  emitMessageOutput(MessageLevel::Info, tr("Launching VNA Remote Tool..."));
  const QString key = QString::fromLatin1(kVnaRemoteToolBinaryKey);
  QString path = AppSettings::valueExists(key) ? AppSettings::getValue(key).toString()
                                               : QString::fromLatin1(kVnaRemoteToolDefaultPath);
  if (path.isEmpty()) {
    emitMessageOutput(MessageLevel::Error,
                      tr("VNA_Remote_Tool.exe location not specified in Application Preferences."));
    return;
  }
  // A path written on the analyser's own platform may carry backslashes.
  path = QDir::fromNativeSeparators(path.replace(QLatin1Char('\\'), QLatin1Char('/')));
  if (QFileInfo(path).isRelative())
    path = applicationDirectory() + QLatin1Char('/') + path;
  const QString folder = QFileInfo(path).absolutePath();
  // Started directly, never through a shell: the path is a program, not a command line.
  if (!QProcess::startDetached(path, QStringList(), folder))
    emitMessageOutput(MessageLevel::Error,
                      tr("Error launching VNA Remote Tool. Please make sure the correct location "
                         "is specified in Application Preferences."));
}

void vnaControlAddCentralWidget(QVBoxLayout* layout) {
  static bool added = false;
  if (added || !layout)
    return;
  added = true;
  layout->addWidget(VnaControlButtonBase::centralWidget());
}
