#pragma once
// A tool of another type that only has a page: what a test switches to, to see a tool give up
// its shared dock. Header only.

#include "ide/public/tool_base.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orim_test {

class PageOnlyTool : public ToolBase {
 public:
  QString getId() const override { return "other"; }
  QString getTitle(bool, bool) const override { return "Other"; }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    setToolWidget(new QWidget());
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
};

}  // namespace orim_test
