// The "Error Bounds" dialog offscreen: its face, the curve of the first
// fixture's element (1, 1) and the plot's settings prefix.
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_error_dialog.h"

#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// GoogleTest builds a new instance of this class for each test, so the settings set up in the
// constructor are in place before the test body creates its dialog.
class SfdPlotErrorDialogTest : public orim_test::WidgetTest {
 protected:
  SfdPlotErrorDialogTest() { orim_test::initTestSettings(); }
};

// The frequencies start at 1 GHz and rise by 1 GHz, so f / 1e9 is p + 1: with a step of 2.0 the
// third point holds 0.1 * 3 * 2.0 = 0.6. Every other element is constant, so a curve drawn from
// the wrong one would be flat at about -10.46 dB.
PortNetworkPtr block(int ports, double first_ghz_s11_step, int points) {
  // S11 at point p is 0.1 (p + 1) * step; every other element is 0.3.
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(1e9, 1e9, points),
                                      [&](int r, int c, double f) -> std::complex<double> {
                                        if (r == 0 && c == 0)
                                          return {0.1 * (f / 1e9) * first_ghz_s11_step, 0.0};
                                        return {0.3, 0.0};
                                      }),
                true);
  return pn;
}

// Makes one fixture per block, in list order. A null pointer still adds a fixture, which is how a
// test gets an entry without a network as opposed to an empty list.
Core::SmartFixtureDeembeddingSettings settingsWith(const QList<PortNetworkPtr>& blocks) {
  Core::SmartFixtureDeembeddingSettings settings;
  for (const PortNetworkPtr& b : blocks) {
    Core::SmartFixture fixture;
    fixture.setBlock(b);
    settings.fixtures_.append(fixture);
  }
  return settings;
}

// A wrong curve count is recorded as a non-fatal failure, and an empty plot gives null, so callers
// assert the pointer before they use it.
QwtPlotCurve* onlyCurve(SfdPlotErrorDialog& dialog) {
  const std::vector<PlotCurveEntry> curves = dialog.plot()->getCurves();
  EXPECT_EQ(curves.size(), 1u);
  return curves.empty() ? nullptr : curves.front().first;
}

TEST_F(SfdPlotErrorDialogTest, OpensSmallWithOnlyCloseAndItsOwnPlotPrefix) {
  SfdPlotErrorDialog dialog(settingsWith({block(2, 1.0, 5)}), "smart_fixture_deembedding", nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Error Bounds");
  EXPECT_EQ(dialog.size(), dialog.minimumSizeHint());
  EXPECT_GE(dialog.width(), 600);  // the plot's preferred width, not the form's 353
  const auto* export_button = dialog.findChild<QPushButton*>("export_data_button");
  ASSERT_TRUE(export_button);
  // Children of a window that was not shown report isVisible() as false too; the check means
  // something only because show() ran above.
  EXPECT_FALSE(export_button->isVisible());
  const auto* box = dialog.findChild<QDialogButtonBox*>("dialog_button_box");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->standardButton(box->buttons().first()), QDialogButtonBox::Close);
  EXPECT_EQ(dialog.plot()->getSettingsPrefix(), "smart_fixture_deembedding/error_bounds_plot");
  EXPECT_EQ(dialog.plot()->getSettings()->plot_title_text_, "Error Bounds");
  // Close has the reject role in a QDialogButtonBox, so the click must not leave the dialog
  // accepted.
  box->buttons().first()->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(SfdPlotErrorDialogTest, TheCurveIsElementOneOneOfTheFirstFixtureInDb) {
  struct Case {
    const char* what;
    int ports;
    double step;  // 0 gives a zero magnitude at every point
  };
  // The 4-port case with step 2.0 runs from 0.2 to 1.2, so its last points reach and pass 0 dB.
  for (const Case& c : {Case{"2-port", 2, 1.0}, Case{"4-port", 4, 2.0}, Case{"zero", 2, 0.0}}) {
    SCOPED_TRACE(c.what);
    // The second fixture and the bounds request must not change the curve.
    Core::SmartFixtureDeembeddingSettings settings =
        settingsWith({block(c.ports, c.step, 6), block(2, 5.0, 3)});
    settings.error_bound_.enabled_ = true;
    SfdPlotErrorDialog dialog(settings, "smart_fixture_deembedding", nullptr);
    QwtPlotCurve* curve = onlyCurve(dialog);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->title().text(), "Error Bound");
    // Six points also tell the first fixture from the second, which has three, and the assertion
    // keeps sample(i) below within range.
    ASSERT_EQ(curve->dataSize(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      const QPointF point = curve->sample(i);
      EXPECT_DOUBLE_EQ(point.x(), double(i + 1));  // GHz
      // A zero magnitude has no finite logarithm, so the curve is expected at a floor of -200 dB.
      // Otherwise, step 1.0 at i = 0 gives 20 * log10(0.1) = -20 dB.
      const double expected = c.step == 0.0 ? -200.0 : 20.0 * std::log10(0.1 * (i + 1) * c.step);
      EXPECT_NEAR(point.y(), expected, 1e-9) << i;
    }
  }
}

TEST_F(SfdPlotErrorDialogTest, NoFixtureOrNoBlockGivesAnEmptyCurve) {
  // The first settings hold no fixture at all, the second hold one fixture whose block is null.
  for (const Core::SmartFixtureDeembeddingSettings& settings :
       {Core::SmartFixtureDeembeddingSettings(), settingsWith({PortNetworkPtr()})}) {
    SfdPlotErrorDialog dialog(settings, "smart_fixture_deembedding", nullptr);
    dialog.show();
    QwtPlotCurve* curve = onlyCurve(dialog);
    ASSERT_TRUE(curve);
    // The curve must still be attached to the plot, only without samples.
    EXPECT_EQ(curve->dataSize(), 0u);
  }
}

}  // namespace
