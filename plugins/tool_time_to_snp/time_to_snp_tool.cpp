/*
 * Connects the conversion page to the tool framework. run() creates the page and registers it as
 * the tool's widget; ownsWidget() compares against that registration, and saving or restoring
 * state is passed on to the page. Until run() has been called, or once the page is gone, the state
 * calls do nothing.
 */
#include "plugins/tool_time_to_snp/time_to_snp_tool.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"

#include <memory>

namespace {

// The window parts shared by all Time to S-Parameters tools: none so far, but made only once.
struct TimeToSnpWindowWidgets {};
std::unique_ptr<TimeToSnpWindowWidgets> widgets_;

}  // namespace

TimeToSnpTool::TimeToSnpTool() = default;

TimeToSnpTool::~TimeToSnpTool() = default;

void TimeToSnpTool::setupWindow() {
  // widgets_ is shared by the whole process, so a second call is reported here but still goes on
  // to replace the object.
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<TimeToSnpWindowWidgets>();
}

QString TimeToSnpTool::getId() const {
  return QString::fromLatin1(kId);
}

QString TimeToSnpTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Time to S-Parameters", "full name") : tr("Time to SNP", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon TimeToSnpTool::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("charm"));
}

int TimeToSnpTool::getToolGroup() const {
  return Applications;
}

void TimeToSnpTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void TimeToSnpTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool TimeToSnpTool::ownsWidget(QPointer<QWidget> widget) const {
  return widget.data() == getToolWidget().data();
}

QPointer<QWidget> TimeToSnpTool::run() {
  // Uses the same fallback from type id to id as prefixOrKey(), so the page's name and its default
  // settings prefix agree.
  page_ = new TimeToSnpWidget(getTypeId().isEmpty() ? getId() : getTypeId(), getWindow());
  setToolWidget(page_.data());
  return page_.data();
}

QString TimeToSnpTool::prefixOrKey(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

void TimeToSnpTool::saveUiState(QString prefix) {
  if (page_)
    page_->saveUiState(prefixOrKey(prefix));
}

void TimeToSnpTool::restoreUiState(QString prefix) {
  if (page_)
    page_->restoreUiState(prefixOrKey(prefix));
}
