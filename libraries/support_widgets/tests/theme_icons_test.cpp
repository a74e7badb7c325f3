/*
 * Checks how icons are put together from a theme folder on disk. Tests fix the wanted sizes with
 * ScopedDisplayMetrics, write PNG files into numbered folders and, where needed, an SVG into
 * scalable-custom, and then build the icon with createMultiIcon. Bitmaps in range are used as they
 * are, some wanted sizes are padded from smaller bitmaps, and the vector form fills those still
 * missing. Results are read back as sets of sizes and as pixel colours, blue for bitmaps and green
 * for the vector form.
 */
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/display_metrics.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

// A set, so that the order of the sizes does not matter. The icons are expected to be square, so
// the width alone stands for the size.
QSet<int> sizesOf(const QIcon& icon) {
  QSet<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.insert(size.width());
  }
  return sizes;
}

const char kSquareSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
    "<rect width='10' height='10' fill='#00ff00'/></svg>";

// A theme folder; each test uses entry names of its own, since icons are cached per process.
class ThemeIconTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void writePng(int folder_size, const QString& name, int side, QColor colour = Qt::blue) {
    QDir(dir_.path()).mkpath(QString::number(folder_size));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(
        image.save(QStringLiteral("%1/%2/%3.png").arg(dir_.path()).arg(folder_size).arg(name)));
  }
  void writeSvg(const QString& folder, const QString& name) {
    QDir(dir_.path()).mkpath(folder);
    QFile file(QStringLiteral("%1/%2/%3.svg").arg(dir_.path(), folder, name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed on leaving this function, before an icon reads it.
    file.write(kSquareSvg);
  }
  QString prefix() const { return dir_.path(); }

  QTemporaryDir dir_;
};

TEST_F(ThemeIconTest, BitmapsInRangeAndPaddedSizes) {
  ScopedDisplayMetrics display(96.0, 1.0, {16, 20, 32});
  EXPECT_EQ(getApplicationIconSizes(), (QSet<int>{16, 20, 32}));
  // The range runs from the smallest to the largest size, so 24 is inside it without being listed.
  EXPECT_TRUE(isWithinApplicationIconSizeRange(24));
  EXPECT_FALSE(isWithinApplicationIconSizeRange(48));
  writePng(16, "entry", 16);
  writePng(22, "entry", 22);
  writePng(48, "entry", 48);
  orim_test::LogCapture log;
  const QIcon icon = createMultiIcon(prefix(), "entry");
  // 20 padded from 16, 24 (wanted, inside 16..32) padded from 22; 48 lies outside the range
  // and 32 is a theme size of its own, which is never padded.
  EXPECT_EQ(sizesOf(icon), (QSet<int>{16, 20, 22, 24}));
  EXPECT_TRUE(log.contains("Application widget icon sizes: 16, 20, 32")) << log.text();

  // A padded bitmap holds the source centred on a transparent square.
  const QImage padded = icon.pixmap(QSize(20, 20)).toImage();
  ASSERT_EQ(padded.size(), QSize(20, 20));
  EXPECT_EQ(padded.pixelColor(0, 0).alpha(), 0);
  // The offset is (20 - 16) / 2 = 2, so the source covers pixels 2 to 17 and leaves a transparent
  // border of two on each side.
  EXPECT_EQ(padded.pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(padded.pixelColor(17, 17), QColor(Qt::blue));
  EXPECT_EQ(padded.pixelColor(18, 18).alpha(), 0);

  // Later theme files do not change the cached icon.
  writePng(32, "entry", 32);
  writeSvg("scalable-custom", "entry");
  EXPECT_EQ(sizesOf(createMultiIcon(prefix(), "entry")), (QSet<int>{16, 20, 22, 24}));
  // Equal keys show that the same icon came back, not a new one with the same sizes.
  EXPECT_EQ(createMultiIcon(prefix(), "entry").cacheKey(), icon.cacheKey());
}

TEST_F(ThemeIconTest, VectorFormFillsTheWantedSizesStillMissing) {
  ScopedDisplayMetrics display(96.0, 1.0, {16, 20, 32});
  writePng(16, "vector", 16, Qt::blue);
  writeSvg("scalable-custom", "vector");
  const QIcon icon = createMultiIcon(prefix(), "vector");
  EXPECT_EQ(sizesOf(icon), (QSet<int>{16, 20, 24, 32}));
  EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16), QColor(0, 255, 0));
  // A 16 bitmap padded to 24 would start at 4 and leave (1, 1) transparent; green here means the
  // drawing fills the square.
  EXPECT_EQ(icon.pixmap(QSize(24, 24)).toImage().pixelColor(1, 1), QColor(0, 255, 0));
  // 20 came from the 16 bitmap, not from the vector form.
  EXPECT_EQ(icon.pixmap(QSize(20, 20)).toImage().pixelColor(10, 10), QColor(Qt::blue));
}

TEST_F(ThemeIconTest, EntryWithoutFilesGivesAnEmptyIcon) {
  ScopedDisplayMetrics display(96.0, 1.0, {16, 20, 32});
  EXPECT_TRUE(createMultiIcon(prefix(), "missing").isNull());
  EXPECT_TRUE(createThemeIcon(prefix().toUtf8(), "missing").isNull());
}

TEST(ThemeIcons, PadPixmapToSquareCentresWithIntegerOffsets) {
  // This test has no fixture, and a QPixmap needs a running GUI application.
  orim_test::widgetTestApp();
  QPixmap source(3, 2);
  source.fill(Qt::red);
  const QImage square = padPixmapToSquare(source, 6).toImage();
  ASSERT_EQ(square.size(), QSize(6, 6));
  // The source covers columns 1 to 3 and rows 2 to 3. The spare width of 3 is odd, so one column
  // stays free on the left and two on the right.
  EXPECT_EQ(square.pixelColor(0, 2).alpha(), 0);
  EXPECT_EQ(square.pixelColor(1, 2), QColor(Qt::red));  // offset ((6 - 3) / 2, (6 - 2) / 2)
  EXPECT_EQ(square.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(square.pixelColor(4, 2).alpha(), 0);
  EXPECT_EQ(square.pixelColor(1, 4).alpha(), 0);
}

}  // namespace
