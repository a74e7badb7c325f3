#pragma once
// The Component Plot plugin of a test program, initialised once; the tool page opened as the
// tool list opens it (made through the registry, run, its stored state restored); and small
// data sets to plot.

#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "ide/public/tool_base.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_component_plot_tool.h"

#include <QFile>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace component_plot_test {

inline PluginToolComponentPlot& plugin() {
  static PluginToolComponentPlot instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A fixture with a fresh settings group and an open page.
class PageTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("component_plot");
    plugin();
    open(tool_, page_);
  }
  void TearDown() override {
    page_.clear();
    tool_.reset();
    AppSettings::remove("component_plot");
  }

  static void open(QSharedPointer<ComponentPlotTool>& tool, QPointer<QWidget>& page) {
    tool = ToolBase::create("component_plot").dynamicCast<ComponentPlotTool>();
    ASSERT_TRUE(tool);
    page = tool->run();
    ASSERT_TRUE(page);
    tool->restoreUiState("");
  }

  Ui::ComponentPlotWidget* ui() const { return tool_->ui(); }

  // Writes a text file into the test's folder and returns its path.
  QString writeFile(const QString& name, const QByteArray& content) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  // Hands the network to the tool as another tool would, and selects it.
  void handOver(const PortNetworkPtr& pn) {
    auto data = ComponentPlotDataPtr::create();
    data->setSourcePortNetwork(pn);
    tool_->handlePublicAction(0, data);
  }

  // Adds the available components whose names are given, in that order.
  void addComponents(const QStringList& names) {
    for (const QString& name : names) {
      const auto found = tool_->componentsModel()->findItems(name);
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      tool_->addComponentToPlotList(found.first()->row());
    }
  }

  void render() { tool_->onPlotExecuteClicked(); }

  QTemporaryDir dir_;
  QSharedPointer<ComponentPlotTool> tool_;
  QPointer<QWidget> page_;
};

// A network of the given blocks (row-major, one per frequency at 1, 2, 3 ... GHz).
inline PortNetworkPtr network(const QString& name, int ports,
                              const std::vector<orim_test::Block>& blocks) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, blocks), true);
  pn->setName(name);
  return pn;
}

// The samples of a rendered curve.
inline std::vector<QPointF> samples(const QwtPlotCurve* curve) {
  std::vector<QPointF> points;
  for (size_t i = 0; i < curve->dataSize(); ++i) points.push_back(curve->sample(i));
  return points;
}

}  // namespace component_plot_test
