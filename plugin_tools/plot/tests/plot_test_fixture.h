#pragma once
// A shown plot in the offscreen test application, with the settings store under a key prefix
// of its own that is cleared before and after each test.

#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QApplication>
#include <QSharedPointer>
#include <QTest>
#include <QTimer>

#include <qwt_plot.h>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

class PlotTest : public orim_test::WidgetTest {
 protected:
  static constexpr const char* kPrefix = "plot_test/result_plot";

  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove("plot_test");
    plot_ = QSharedPointer<PlotWidget>::create(kPrefix);
    plot_->getWidget()->resize(600, 400);
    plot_->getWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot_->getWidget()));
  }
  void TearDown() override {
    plot_.reset();
    AppSettings::remove("plot_test");
  }
  // Closes the popup menu that the code under test runs next, once it shows.
  static void closeNextPopup() {
    QTimer::singleShot(50, [] {
      if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    });
  }
  QwtPlot* qwt() const { return plot_->getQwtPlot(); }
  PlotSettings& settings() const { return *plot_->getSettings(); }

  QSharedPointer<PlotWidget> plot_;
};
