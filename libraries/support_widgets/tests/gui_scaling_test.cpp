/*
 * Checks how sizes, fonts, widget limits, frames and image files follow the display's scale.
 * ScopedDisplayMetrics forces a logical DPI and a device pixel ratio until its scope ends, so the
 * expected numbers don't depend on the screen of the machine. The image tests write square files
 * of different sides into a temporary folder and tell from the loaded size which file was taken
 * and how it was scaled.
 */
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/gui_metrics_report.h"
#include "libraries/support_widgets/sized_frame.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::widgetTestApp;

TEST(GuiScaling, ScaledValuesAtForcedDpi) {
  widgetTestApp();
  {
    // The factor is 144 / 96 = 1.5, so 10 becomes 15 and, going back, 3 becomes 2. Zero is raised
    // to 1 in both directions, also for a single dimension of a size.
    ScopedDisplayMetrics display(144.0, 1.0);
    EXPECT_EQ(dpiScaled(0), 1);
    EXPECT_EQ(dpiScaled(10), 15);
    EXPECT_EQ(dpiScaled(1), 2);  // 1.5 rounds up
    EXPECT_EQ(dpiUnscaled(3), 2);
    EXPECT_EQ(dpiUnscaled(0), 1);
    EXPECT_EQ(dpiScaledSize(QSize(400, 0)), QSize(600, 1));
    EXPECT_DOUBLE_EQ(getDpiScaleFactor(), 1.5);
  }
  {
    // Below 96 DPI counts as 96: values of 1 or more pass unchanged.
    ScopedDisplayMetrics display(72.0, 1.0);
    for (int value : {1, 2, 7, 1000}) EXPECT_EQ(dpiScaled(value), value);
    EXPECT_EQ(dpiScaled(0), 1);
    EXPECT_DOUBLE_EQ(getDpiScaleFactor(), 1.0);
  }
  {
    ScopedDisplayMetrics display(96.0, 2.0);
    EXPECT_EQ(dpiScaled(10), 10);  // the pixel ratio leaves widget sizes alone
    EXPECT_DOUBLE_EQ(getDpiScaleFactor(), 2.0);
  }
  {
    ScopedDisplayMetrics display(120.0, 1.25);  // 120 * 2.5 / 96 = 3.125 -> 3 -> 1.5
    // DPI and pixel ratio multiply to 1.5625, which is then brought to a half step.
    EXPECT_DOUBLE_EQ(getDpiScaleFactor(), 1.5);
  }
}

TEST(GuiScaling, ImageVariantSuffixes) {
  const struct {
    double scale;
    // A scale of 1 or less has no suffix, and whole scales are written without a decimal.
    const char* suffix;
  } cases[] = {{0.5, ""}, {1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}, {2.5, "@2.5x"}, {3.0, "@3x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(dprFileSuffix(c.scale), QString(c.suffix));
  }
}

TEST(GuiScaling, FontSizedInPointsGetsPixelsAt96Dpi) {
  widgetTestApp();
  QFont points("Sans");
  points.setPointSizeF(10.5);
  EXPECT_EQ(fontWithPixelSize(points).pixelSize(), 14);  // 10.5 * 96 / 72
  QFont pixels("Sans");
  pixels.setPixelSize(9);
  // A font that already has a pixel size keeps it, with no conversion from points.
  EXPECT_EQ(fontWithPixelSize(pixels).pixelSize(), 9);
}

TEST(GuiScaling, ScalingTouchesOnlySetLimitsOfTheWholeTree) {
  widgetTestApp();
  QWidget top;
  top.setMinimumSize(100, 0);  // height never set
  auto* middle = new QWidget(&top);
  auto* leaf = new QWidget(middle);
  // 16777215 is Qt's default maximum, meaning no limit. It has to survive scaling, as does a
  // minimum of 0, or unlimited widgets would gain limits.
  leaf->setMaximumSize(30, 16777215);
  leaf->setMinimumWidth(7);
  // The leaf is a grandchild under a widget without limits of its own, so its new sizes show that
  // scaling goes down the whole tree.
  scaleWidgetSizes(&top, 1.5);
  EXPECT_EQ(top.minimumSize(), QSize(150, 0));
  EXPECT_EQ(top.maximumSize(), QSize(16777215, 16777215));
  EXPECT_EQ(leaf->minimumWidth(), 11);  // 10.5 rounds up
  EXPECT_EQ(leaf->maximumSize(), QSize(45, 16777215));
  EXPECT_EQ(middle->minimumSize(), QSize(0, 0));

  ScopedDisplayMetrics display(144.0, 1.0);
  QWidget form;
  form.setMaximumWidth(200);
  // Takes the factor from the forced display: 200 * 1.5 = 300.
  applyDpiScaling(&form);
  EXPECT_EQ(form.maximumWidth(), 300);
}

TEST(GuiScaling, SizedFramePreferredSizeIsAHintNotAMinimum) {
  widgetTestApp();
  ScopedDisplayMetrics display(144.0, 1.0);
  SizedFrame frame;
  frame.setPreferredSize(QSize(500, 250));
  EXPECT_EQ(frame.sizeHint(), QSize(750, 375));
  EXPECT_LT(frame.minimumSizeHint().width(), 750) << "a crowded page may shrink the frame";
  // The design size is still the floor, also of the hint.
  frame.setSizeAtLeast(QSize(600, 100));
  EXPECT_EQ(frame.minimumSizeHint(), QSize(900, 150));
  // Each dimension takes the larger of the two scaled sizes: 900 over 750 for the width, 375 over
  // 150 for the height.
  EXPECT_EQ(frame.sizeHint(), QSize(900, 375));
}

TEST(GuiScaling, SizedFrameScalesItsDesignSize) {
  widgetTestApp();
  SizedFrame frame;
  // The qualified call bypasses SizedFrame's override and gives the plain frame's hint to compare
  // with.
  const QSize own = frame.QFrame::minimumSizeHint();
  {
    ScopedDisplayMetrics display(144.0, 1.0);
    EXPECT_EQ(frame.minimumSizeHint(), own) << "an unset design size adds no minimum";
    frame.setSizeAtLeast(QSize(400, 300));
    EXPECT_EQ(frame.minimumSizeHint(), QSize(600, 450));
  }
  // 72 DPI counts as 96, so both give the design size unscaled.
  for (double dpi : {96.0, 72.0}) {
    ScopedDisplayMetrics display(dpi, 1.0);
    EXPECT_EQ(frame.minimumSizeHint(), QSize(400, 300)) << dpi;
  }
  // The frame's own hint wins where it is larger; an unset dimension keeps it.
  ScopedDisplayMetrics display(96.0, 1.0);
  auto* layout = new QVBoxLayout(&frame);
  auto* content = new QWidget;
  content->setMinimumSize(500, 100);
  layout->addWidget(content);
  // The -1 leaves the width unset, so the content's width of at least 500 decides it, while the
  // height of 300 wins over the content's smaller one.
  frame.setSizeAtLeast(QSize(-1, 300));
  const QSize hint = frame.minimumSizeHint();
  EXPECT_EQ(hint.width(), frame.QFrame::minimumSizeHint().width());
  EXPECT_GE(hint.width(), 500);
  EXPECT_EQ(hint.height(), 300);
}

TEST(GuiScaling, MetricsReportAtForcedDpi) {
  widgetTestApp();
  ScopedDisplayMetrics display(144.0, 1.0);
  const QStringList lines = getGuiMetricsReport().split('\n');
  // Fifteen line breaks make sixteen pieces. The text starts with a break, so piece 0 is empty and
  // the report's lines count from 1.
  ASSERT_EQ(lines.size(), 16);  // every line begins with a line break
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Device pixel ratio (DPR): 1.");
  EXPECT_TRUE(lines[3].startsWith("Primary screen reported logical DPI: 144x144 (actual: 144x144)"))
      << lines[3].toStdString();
  EXPECT_EQ(lines[5],
            "DPI multipliers: 1.5 (widget), 2 (widget-integer), 2 (OpenGL), 1.5 (image file).");
  EXPECT_TRUE(lines[15].startsWith("ComboBox icon size (DPR-scaled): ")) << lines[15].toStdString();
}

// A folder of single-colour images whose size tells which variant was loaded.
class DpiImageTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void write(const QString& name, int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir_.filePath(name)));
  }
  void remove(const QString& name) { ASSERT_TRUE(QDir(dir_.path()).remove(name)); }
  QPixmap load() { return getDpiSizedImage(dir_.path(), "logo.png"); }

  QTemporaryDir dir_;
};

TEST_F(DpiImageTest, ScaleOneAndAHalfTakesItsVariantOrScalesThePlainFile) {
  ScopedDisplayMetrics display(144.0, 1.0);
  write("logo.png", 20);
  // 31 and not 30, so that the variant can be told from the plain file scaled up, 20 * 1.5 = 30,
  // which is expected once the variant is removed.
  write("logo@1.5x.png", 31);
  write("logo@2x.png", 40);  // above the scale: never taken
  QPixmap image = load();
  EXPECT_EQ(image.size(), QSize(31, 31));
  // The scale comes from the DPI alone here, so the image keeps a ratio of 1.
  EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 1.0);
  remove("logo@1.5x.png");
  image = load();
  EXPECT_EQ(image.size(), QSize(30, 30));
}

TEST_F(DpiImageTest, PixelRatioTwoWalksDownTheHalfSteps) {
  ScopedDisplayMetrics display(96.0, 2.0);
  write("logo.png", 10);
  write("logo@1.5x.png", 15);
  // 21 marks the file made for this scale, since an image scaled up to it from a smaller variant
  // would be 20.
  write("logo@2x.png", 21);
  QPixmap image = load();
  EXPECT_EQ(image.size(), QSize(21, 21));
  // The image carries the display's ratio, so its 21 pixels take up about half as many widget
  // units.
  EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
  remove("logo@2x.png");
  image = load();
  EXPECT_EQ(image.size(), QSize(20, 20));  // 15 * 4/3
  EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
  remove("logo@1.5x.png");
  image = load();
  EXPECT_EQ(image.size(), QSize(20, 20));  // 10 * 2
  EXPECT_EQ(image.toImage().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(DpiImageTest, NothingFoundWarnsAndGivesANullImage) {
  ScopedDisplayMetrics display(144.0, 1.0);
  orim_test::LogCapture log;
  EXPECT_TRUE(load().isNull());
  // The warning names the plain file with its full path and not one of the variants.
  const std::string expected =
      "getDpiSizedImage(): No image found: \"" + dir_.path().toStdString() + "/logo.png\".";
  EXPECT_TRUE(log.contains(expected)) << log.text();
}

}  // namespace
