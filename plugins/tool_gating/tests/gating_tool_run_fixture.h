#pragma once
// A Gating tool opened in a tool-list window, offscreen, with the real solver behind it: the
// base of the tests that need time parameters. Header only; a test that uses it links
// orim_solver_session_test_support and orim_ide and runs the built orim.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_gating/gating_dock_widget.h"
#include "plugins/tool_gating/gating_parameters_job.h"
#include "plugins/tool_gating/gating_tool.h"
#include "plugins/tool_gating/tests/gating_test_window.h"
#include "ui_gating_dock_widget.h"
#include "ui_gating_tool.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>

#include "testing/solver_session/solver_session_test.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace gating_test {

inline PortNetworkPtr loadExample(const char* file) {
  PortNetworkPtr pn(new Core::PortNetwork());
  EXPECT_EQ(pn->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + file), QString());
  return pn;
}

class GatingToolRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    AppSettings::remove("gating");
    window_ = std::make_unique<GatingTestWindow>();
    tool_ = window_->openGating();
    ASSERT_TRUE(tool_);
  }
  void TearDown() override {
    tool_.reset();
    window_.reset();
    AppSettings::remove("gating");
    SolverSessionTest::TearDown();
  }

  Ui::GatingWidget* ui() const { return tool_->ui(); }
  Ui::GatingDockWidget* dock() const { return tool_->dockPanel()->form(); }

  // Runs the calculation and waits for the job; false when no job started or it failed.
  bool runAndWait(const std::function<void()>& start) {
    const GatingParametersJob* before = tool_->job();
    start();
    GatingParametersJob* job = tool_->job();
    if (job == nullptr || job == before)
      return false;
    orim_test::JobResult finished(*job);
    const bool done = finished.wait();
    EXPECT_TRUE(done) << solverFiles().toStdString();
    QCoreApplication::processEvents();
    return done && finished.all_ok();
  }
  bool calculateTime() {
    return runAndWait([this] { dock()->calculate_tparams_button->click(); });
  }
  bool calculateS() {
    return runAndWait([this] { ui()->calculate_smatrix_button->click(); });
  }
  // Starts the solver and computes the time parameters of an example file.
  void timeParametersOf(const char* file) { timeParametersOf(loadExample(file)); }
  void timeParametersOf(const PortNetworkPtr& pn) {
    ASSERT_TRUE(startSolver());
    tool_->dockPanel()->setInputPortNetwork(pn);
    ASSERT_TRUE(calculateTime());
    ASSERT_TRUE(tool_->originalTimePn());
  }
  QStringList errorLines() const { return user_messages_.filter(QRegularExpression("^3 ")); }

  std::unique_ptr<GatingTestWindow> window_;
  QSharedPointer<GatingTool> tool_;
};

}  // namespace gating_test
