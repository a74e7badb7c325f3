// The default titles of a component plot from the plotted data.

#include "plugins/common_plot/plot_tool_tools.h"

#include "core/port_network/port_network.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QSharedPointer>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh plot widget, and the titles are read back through its settings.
class ComponentPlotAxisTitlesTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    // The test settings must be in place before the widget is created under its settings path.
    // TearDown removes the whole group, so nothing stored under it reaches another test.
    orim_test::initTestSettings();
    plot_ = QSharedPointer<PlotWidget>::create("plot_tool_tools_test/plot");
  }
  void TearDown() override { AppSettings::remove("plot_tool_tools_test"); }

  static ComponentPlotDataPtr networkData(ParameterType type) {
    PelzoParameterMatrix matrix = orim_test::randomPassive(2, 3, 1);
    // Sets only the type; the numbers stay random S values. That is enough here, as the titles
    // depend on the type and not on the values.
    matrix.setParameterType(type);
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(matrix, true);
    ComponentPlotDataPtr data(new ComponentPlotData());
    data->setSourcePortNetwork(pn);
    return data;
  }
  static ComponentPlotDataPtr customData(bool frequency, bool suppress) {
    ComponentPlotDataPtr data(new ComponentPlotData());
    CustomComponent curve;
    curve.x_is_frequency = frequency;
    curve.suppress_value_axis_titles = suppress;
    // Two equal curves in one data object, so suppressed titles have to hold for the whole list
    // and not just for its first entry.
    data->customComponents() << curve << curve;
    return data;
  }

  QSharedPointer<PlotWidget> plot_;
};

TEST_F(ComponentPlotAxisTitlesTest, TitlesFollowTheData) {
  const ComponentPlotDataPtr s = networkData(ParameterS);
  const ComponentPlotDataPtr z = networkData(ParameterZ);
  const ComponentPlotDataPtr y = networkData(ParameterY);
  const ComponentPlotDataPtr h = networkData(ParameterH);
  const ComponentPlotDataPtr abcd = networkData(ParameterABCD);
  const ComponentPlotDataPtr time = networkData(ParameterTime);
  const ComponentPlotDataPtr plain = customData(false, true);
  const ComponentPlotDataPtr titled = customData(false, false);
  // Units run from 0 (Hz) to 3 (GHz). Type 0 is real and imaginary, 1 magnitude and phase, 2 PDN,
  // 3 the Smith chart, and 5 an unknown type, which leaves the plot title empty. Mixed parameter
  // types lose the type in the plot title. The Smith chart goes by the S form: S with Z still
  // counts as S, while H has no such form and makes the title a plain "Smith Chart". Curves that
  // suppress titles add nothing, but a single one that wants them brings the value titles back.
  const struct {
    const char* name;
    QList<ComponentPlotDataPtr> data;
    int unit;
    // y_linear decides between "Ω" and "dB Ω" for the magnitude of Z data, and likewise for Mho.
    bool magnitude_phase, y_linear;
    int type;
    // Bottom, left and right axis, plot.
    const char* titles[4];
  } cases[] = {
      // clang-format off
      {"S magnitude/phase", {s, s}, 3, true, true, 1,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase (degrees)", "S-Parameter Plot"}},
      {"S real/imaginary", {s}, 2, false, false, 0,
       {"Frequency (MHz)", "Real", "Imaginary", "S-Parameter Plot"}},
      {"Z on a log axis", {z}, 0, true, false, 1,
       {"Frequency (Hz)", "Magnitude (dB) (dB Ω)", "Phase (degrees)", "Z-Parameter Plot"}},
      {"Z on a linear axis", {z}, 3, true, true, 1,
       {"Frequency (GHz)", "Magnitude (dB) (Ω)", "Phase (degrees)", "Z-Parameter Plot"}},
      {"Z real/imaginary", {z}, 3, false, false, 0,
       {"Frequency (GHz)", "Real (Ω)", "Imaginary (Ω)", "Z-Parameter Plot"}},
      {"Y on a log axis", {y}, 1, true, false, 1,
       {"Frequency (kHz)", "Magnitude (dB) (dB Mho)", "Phase (degrees)", "Y-Parameter Plot"}},
      {"Y real/imaginary", {y}, 3, false, true, 0,
       {"Frequency (GHz)", "Real (Mho)", "Imaginary (Mho)", "Y-Parameter Plot"}},
      {"PDN", {s}, 3, true, true, 2,
       {"Frequency (GHz)", "Ω", "Phase (degrees)", "S-Parameter Plot"}},
      {"Smith chart", {s}, 3, false, true, 3,
       {"Frequency (GHz)", "Real", "Imaginary", "S-Parameter Smith Chart"}},
      {"S with Z on a log axis", {s, z}, 3, true, false, 1,
       {"Frequency (GHz)", "Magnitude (dB) (dB)", "Phase (degrees)", "Plot"}},
      {"S with Z on a linear axis", {s, z}, 3, true, true, 1,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase", "Plot"}},
      {"S with Z on a Smith chart", {z, s}, 3, false, true, 3,
       {"Frequency (GHz)", "Real", "Imaginary", "S-Parameter Smith Chart"}},
      {"Z on a Smith chart (its S form)", {z}, 3, false, true, 3,
       {"Frequency (GHz)", "Real", "Imaginary", "S-Parameter Smith Chart"}},
      {"S with H on a Smith chart", {s, h}, 3, false, true, 3,
       {"Frequency (GHz)", "Real", "Imaginary", "Smith Chart"}},
      {"S with H", {s, h}, 3, true, false, 1,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase", "Plot"}},
      {"H alone", {h}, 3, true, false, 1,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase", "H-Parameter Plot"}},
      {"ABCD", {abcd}, 3, true, false, 1,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase", "ABCD-Parameter Plot"}},
      {"time data", {time}, 3, false, false, 0,
       {"Frequency (GHz)", "Real", "Imaginary", "T-Parameter Plot"}},
      {"empty list", {}, 3, true, false, 1,
       {"", "", "", "Plot"}},
      {"suppressing curves", {plain}, 3, true, false, 1,
       {"", "", "", "Plot"}},
      {"one curve wants titles", {plain, titled}, 3, true, false, 1,
       {"", "Magnitude (dB)", "Phase", "Plot"}},
      {"curves with S data", {s, plain}, 3, true, false, 2,
       {"Frequency (GHz)", "Ω", "Phase (degrees)", "S-Parameter Plot"}},
      {"another plot type", {s}, 3, true, false, 5,
       {"Frequency (GHz)", "Magnitude (dB)", "Phase (degrees)", ""}},
      // clang-format on
  };
  PlotSettings& settings = *plot_->getSettings();
  // One plot serves all cases, so each call must replace all four titles, including with empty
  // ones; a title left from the case before would fail the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed true is the scale of the x axis. It is varied only after the loop.
    setComponentPlotAxisTitles(plot_, c.data, c.unit, c.magnitude_phase, true, c.y_linear, c.type);
    settings.applyGridAndAxes();  // the axes show the default titles
    // Axis 2 is the bottom one, 0 the left and 1 the right, so the order differs from that of the
    // table. The texts are decoded as UTF-8 because of the Ω.
    EXPECT_EQ(settings.getAxisTitleText(2), QString::fromUtf8(c.titles[0]));
    EXPECT_EQ(settings.getAxisTitleText(0), QString::fromUtf8(c.titles[1]));
    EXPECT_EQ(settings.getAxisTitleText(1), QString::fromUtf8(c.titles[2]));
    EXPECT_EQ(settings.plot_title_text_, QString::fromUtf8(c.titles[3]));
  }
  // The x axis's scale does not pick the units.
  setComponentPlotAxisTitles(plot_, {z}, 3, true, false, true, 1);
  // With x logarithmic and y linear the unit must stay "Ω"; mixing up the two flags would give "dB
  // Ω".
  settings.applyGridAndAxes();
  EXPECT_EQ(settings.getAxisTitleText(0), QString::fromUtf8("Magnitude (dB) (Ω)"));
}

}  // namespace
