/*
 * Drives the axis range dialog through its named child widgets and checks the effect on the Qwt
 * plot underneath. The tests add a curve or a colour map, render so that the scales are current,
 * and then build the dialog, which takes its starting state from the plot. Clicking OK applies the
 * choices, and the tests read them back from the scales, the zoom base or the raster data.
 */
#include "plugin_tools/plot/plot_axis_range_dialog.h"
#include "plugin_tools/plot/plot_zoomer.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <qwt_color_map.h>
#include <qwt_matrix_raster_data.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include "testing/log_capture.h"

#include <cmath>

namespace {

class PlotAxisRangeDialogTest : public PlotTest {
 protected:
  void addLine(int y_axis) {
    QwtPlotCurve* curve = plot_->addCurve("c", y_axis, nullptr);
    setCurveSamples(curve, std::vector<double>{0, 10}, std::vector<double>{-1, 1});
  }
  template <typename T>
  static T* child(QDialog& dialog, const QString& name) {
    // A missing widget is recorded by name here, because callers use the returned pointer without
    // a check.
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  static bool shown(QDialog& dialog, const QString& name) {
    // isHidden tells whether a widget was itself hidden. isVisible would be false throughout, as
    // the tests do not show the dialog.
    return !child<QWidget>(dialog, name)->isHidden();
  }
  static QPushButton* ok(QDialog& dialog) {
    return child<QDialogButtonBox>(dialog, "dialog_button_box")->button(QDialogButtonBox::Ok);
  }
};

TEST_F(PlotAxisRangeDialogTest, GroupsFollowTheAxesInUse) {
  addLine(QwtPlot::yLeft);
  plot_->render();
  PlotAxisRangeDialog dialog(plot_.data(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Axis Ranges");
  EXPECT_TRUE(shown(dialog, "left_axis_groupbox"));
  EXPECT_TRUE(shown(dialog, "bottom_axis_groupbox"));
  EXPECT_FALSE(shown(dialog, "right_axis_groupbox"));
  EXPECT_FALSE(child<QGroupBox>(dialog, "right_axis_groupbox")->isEnabled());
  EXPECT_FALSE(shown(dialog, "top_axis_groupbox"));
  EXPECT_FALSE(shown(dialog, "color_map_groupbox"));
  EXPECT_FALSE(shown(dialog, "left_axis_aspect_note_label"));
  EXPECT_TRUE(child<QRadioButton>(dialog, "left_axis_auto_radio")->isChecked());
  EXPECT_FALSE(child<QWidget>(dialog, "left_axis_custom_widget")->isEnabled());
  // The disabled edit still shows the current automatic bound, with six significant digits, so the
  // expected text is formatted the same way.
  const QwtScaleDiv& div = qwt()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_EQ(child<QLineEdit>(dialog, "left_axis_min_lineedit")->text(),
            QString::number(div.lowerBound(), 'g', 6));
}

TEST_F(PlotAxisRangeDialogTest, SmithChartNotes) {
  addLine(QwtPlot::yLeft);
  plot_->setEqualAspectRatio();
  plot_->render();
  // The bottom axis is the reference for the equal aspect ratio, so the notes are expected on the
  // other three axes and not on this one.
  ASSERT_EQ(plot_->getRescalerReferenceAxis(), QwtPlot::xBottom);
  PlotAxisRangeDialog dialog(plot_.data(), nullptr);
  for (const char* axis : {"left", "right", "top"})
    EXPECT_TRUE(shown(dialog, QString(axis) + "_axis_aspect_note_label")) << axis;
  EXPECT_FALSE(shown(dialog, "bottom_axis_aspect_note_label"));
  EXPECT_TRUE(shown(dialog, "bottom_axis_groupbox"));
}

TEST_F(PlotAxisRangeDialogTest, CustomRangesAutomaticAndValidity) {
  addLine(QwtPlot::yLeft);
  plot_->render();
  orim_test::LogCapture log;
  PlotAxisRangeDialog dialog(plot_.data(), nullptr);
  child<QRadioButton>(dialog, "left_axis_custom_radio")->setChecked(true);
  QLineEdit* minimum = child<QLineEdit>(dialog, "left_axis_min_lineedit");
  // An exponent without digits is an incomplete number, so the edit turns red and OK is disabled.
  // A click would then do nothing, which is why accept() is called directly to reach the
  // assertion.
  minimum->setText("1e");
  EXPECT_FALSE(ok(dialog)->isEnabled());
  EXPECT_TRUE(minimum->styleSheet().contains("red")) << minimum->styleSheet().toStdString();
  dialog.accept();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: isValid()"));
  child<QRadioButton>(dialog, "left_axis_auto_radio")->setChecked(true);
  EXPECT_TRUE(ok(dialog)->isEnabled()) << "a disabled edit counts as valid";

  child<QRadioButton>(dialog, "left_axis_custom_radio")->setChecked(true);
  minimum->setText("5");
  child<QLineEdit>(dialog, "left_axis_max_lineedit")->setText("-5");  // inverted, as given
  child<QRadioButton>(dialog, "bottom_axis_custom_radio")->setChecked(true);
  child<QLineEdit>(dialog, "bottom_axis_min_lineedit")->setText("2");
  child<QLineEdit>(dialog, "bottom_axis_max_lineedit")->setText("4.5");
  ok(dialog)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(qwt()->axisAutoScale(QwtPlot::yLeft));
  EXPECT_EQ(qwt()->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 5.0);
  EXPECT_EQ(qwt()->axisScaleDiv(QwtPlot::yLeft).upperBound(), -5.0);
  // The custom bottom range also has to become the zoom base, so that zooming fully out returns to
  // 2..4.5 and not to the curve's 0..10.
  const QRectF base = plot_->getPrimaryZoomer()->zoomBase();
  EXPECT_EQ(base.left(), 2.0);
  EXPECT_EQ(base.right(), 4.5);

  // A second dialog on the same plot shows that the custom state is read back from the plot, and
  // that choosing automatic undoes it.
  PlotAxisRangeDialog again(plot_.data(), nullptr);
  EXPECT_TRUE(child<QRadioButton>(again, "left_axis_custom_radio")->isChecked());
  child<QRadioButton>(again, "left_axis_auto_radio")->setChecked(true);
  ok(again)->click();
  EXPECT_TRUE(qwt()->axisAutoScale(QwtPlot::yLeft));
}

TEST_F(PlotAxisRangeDialogTest, ConstantColourMapGetsOneUlpWide) {
  plot_->setFlags(PlotWidget::kFlagColorMap);
  auto* data = new QwtMatrixRasterData();
  // Six equal values in three columns make two rows, matching the intervals 0..3 and 0..2. With
  // all values at 3 the automatic colour range would have no width.
  data->setValueMatrix(QVector<double>(6, 3.0), 3);
  data->setInterval(Qt::XAxis, QwtInterval(0, 3));
  data->setInterval(Qt::YAxis, QwtInterval(0, 2));
  data->setInterval(Qt::ZAxis, QwtInterval(0, 10));
  auto* spectrogram = new QwtPlotSpectrogram("map");
  spectrogram->setColorMap(new QwtLinearColorMap(Qt::blue, Qt::red));
  spectrogram->setData(data);
  plot_->addSpectrogram(spectrogram);
  // This is a second colour map object, because the spectrogram owns the one it was given.
  plot_->setAxisRanges(new QwtLinearColorMap(Qt::blue, Qt::red), QwtInterval(0, 10));
  plot_->render();
  PlotAxisRangeDialog dialog(plot_.data(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Axis and Color Map Ranges");
  ASSERT_TRUE(shown(dialog, "color_map_groupbox"));
  EXPECT_FALSE(shown(dialog, "right_axis_groupbox")) << "the right axis carries the colour bar";
  EXPECT_TRUE(child<QRadioButton>(dialog, "color_map_custom_radio")->isChecked());
  child<QRadioButton>(dialog, "color_map_auto_radio")->setChecked(true);
  ok(dialog)->click();
  const QwtInterval z = data->interval(Qt::ZAxis);
  EXPECT_EQ(z.minValue(), 3.0);
  // The upper end is the next double above 3, the smallest step that leaves the interval with a
  // width.
  EXPECT_EQ(z.maxValue(), std::nextafter(3.0, 4.0));
  EXPECT_EQ(qwt()->axisWidget(QwtPlot::yRight)->colorBarInterval().minValue(), 3.0);
}

TEST_F(PlotAxisRangeDialogTest, PlotGoneAtOkAppliesNothing) {
  addLine(QwtPlot::yLeft);
  plot_->render();
  PlotAxisRangeDialog dialog(plot_.data(), nullptr);
  // The dialog was given a plain pointer, so it has to notice by itself that the plot is gone. OK
  // must still close it as accepted.
  plot_.reset();
  ok(dialog)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
