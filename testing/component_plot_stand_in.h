#pragma once
// A stand-in Component Plot tool (type "component_plot") for tests of the menus through which
// tools hand networks to the plot tool: it offers one public action and keeps what it is
// handed. Header only; a test that uses it links orim_common_plot and orim_ide.

#include "ide/public/tool_base.h"
#include "plugins/common_plot/public/component_plot_interface.h"

#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

namespace orim_test {

class StandInPlotTool : public ComponentPlotInterface {
 public:
  // Registers the stand-in under "component_plot" once per process.
  static void registerOnce() {
    static const bool registered = [] {
      ToolBase::registerTool(QStringLiteral("component_plot"),
                             [] { return ToolBasePtr(new StandInPlotTool()); });
      return true;
    }();
    (void)registered;
  }

  QString getId() const override { return QStringLiteral("component_plot"); }
  QString getTitle(bool, bool) const override { return QStringLiteral("Plot"); }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    setToolWidget(new QLabel(QStringLiteral("plot")));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
  bool acceptDrop(QDropEvent*, bool) override { return false; }
  QList<PublicMenuAction> getPublicMenuActions() const override {
    return {PublicMenuAction{0, QStringLiteral("Open in Plot Tool")}};
  }
  void handlePublicAction(int action, ComponentPlotDataPtr plot_data) override {
    received().append({action, plot_data});
  }
  QString addPlotData(ComponentPlotDataPtr, bool) override { return QString(); }
  void selectFile(int) override {}
  int getFileCount() const override { return 0; }
  void setPlotComponentType(int) override {}
  void setXAxisLogScale(bool) override {}
  void setYAxisLogScale(bool) override {}
  void setFrequencyUnit(int) override {}

  // What every instance was handed, in order: the action id and the data.
  static QList<QPair<int, ComponentPlotDataPtr>>& received() {
    static QList<QPair<int, ComponentPlotDataPtr>> list;
    return list;
  }
};

}  // namespace orim_test
