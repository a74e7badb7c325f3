#pragma once
// A tool of a sidebar group for the window tests: its page is a label with its title, it keeps
// no state and offers no tool action; a test derives from it for the actions it looks at.

#include "ide/public/tool_base.h"

#include <QLabel>
#include <QString>

#include <utility>

namespace ide_test {

class LabelTool : public ToolBase {
 public:
  LabelTool(QString id, QString title, int group)
      : id_(std::move(id)), title_(std::move(title)), group_(group) {}
  QString getId() const override { return id_; }
  QString getTitle(bool, bool) const override { return title_; }
  QIcon getIcon() const override { return QIcon(); }
  int getToolGroup() const override { return group_; }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    setToolWidget(new QLabel(title_));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}

 private:
  QString id_, title_;
  int group_;
};

// Registers the tool type `Tool` (LabelTool or a class derived with its constructor) as `id`.
template <class Tool = LabelTool>
void registerLabelTool(const char* id, const char* title, int group) {
  const QString tool_id = QString::fromLatin1(id), tool_title = QString::fromLatin1(title);
  ToolBase::registerTool(tool_id, [tool_id, tool_title, group] {
    return ToolBasePtr(new Tool(tool_id, tool_title, group));
  });
}

}  // namespace ide_test
