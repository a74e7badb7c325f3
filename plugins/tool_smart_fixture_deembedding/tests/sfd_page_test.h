#pragma once
// The fixture of the wizard's offscreen page tests: the plugin initialised once, a fresh
// settings group, the page made through the registry and run, and a folder for the Touchstone
// files a test loads.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace sfd_test {

class PageTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    static PluginToolSmartFixtureDeembedding plugin;
    static const bool ready = plugin.init();
    ASSERT_TRUE(ready);
    AppSettings::remove(SmartFixtureDeembeddingTool::kId);
    ASSERT_TRUE(dir_.isValid());
    tool_ = ToolBase::create(SmartFixtureDeembeddingTool::kId)
                .dynamicCast<SmartFixtureDeembeddingTool>();
    top_ = tool_->run();
  }
  void TearDown() override {
    delete top_.data();
    tool_.reset();
    AppSettings::remove(SmartFixtureDeembeddingTool::kId);
  }
  Ui_SmartFixtureDeembeddingWidget* ui() const { return tool_->ui(); }

  // Writes the network as a Touchstone file into the test's folder and returns its path.
  QString write(const QString& name, const PortNetworkPtr& pn) {
    const QString path = dir_.filePath(name);
    EXPECT_EQ(pn->saveMatrixToTouchstone(path, false, 0), "");
    return path;
  }

  QTemporaryDir dir_;
  QSharedPointer<SmartFixtureDeembeddingTool> tool_;
  QPointer<QWidget> top_;
};

}  // namespace sfd_test
