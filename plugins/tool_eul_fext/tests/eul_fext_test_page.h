#pragma once
// The EUL FEXT plugin of a test program, initialised once, and the tool page opened as the
// tool list opens it: made through the tool registry, run, and its stored state restored; and
// a test fixture holding such a page with the page's settings cleared around it.

#include "core/startup/core_meta_types.h"
#include "ide/public/tool_base.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "plugins/tool_eul_fext/plugin_tool_eul_fext.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class Ui_EulFextWidget;

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace eul_fext_test {

inline PluginToolEulFext& plugin() {
  static PluginToolEulFext instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A new tool with its page, state restored; null when the page does not open.
inline QSharedPointer<EulFextTool> openPage() {
  plugin();
  auto tool = ToolBase::create("eul_fext").dynamicCast<EulFextTool>();
  if (!tool || !tool->run())
    return {};
  tool->restoreUiState("");
  return tool;
}

// A test on a fresh page whose stored state starts empty.
class PageTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("eul_fext");
    reopen();
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove("eul_fext");
  }

  // A new page in place of the current one.
  void reopen() {
    tool_ = openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }

  QSharedPointer<EulFextTool> tool_;
  EulFextWidget* page_ = nullptr;
  Ui_EulFextWidget* ui_ = nullptr;
};

}  // namespace eul_fext_test
