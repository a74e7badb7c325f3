/*
 * Drives the curve dialog through its child widgets, found by object name, and checks what reaches
 * the settings and the drawn curve. The fixture adds one curve tied to a shared settings object
 * and renders, so the automatic look is captured before a dialog opens. Values go from the
 * settings into the widgets when a dialog is built, and back only on OK; the next render puts them
 * on the curve.
 */
#include "plugin_tools/plot/plot_curve_dialog.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "testing/widgets/answered_questions.h"

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;

// The plot, the dialog and the test work on the same curve_settings_ object, so a test sees what
// OK stored without asking the plot for it.
class PlotCurveDialogTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    curve_settings_ = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
    curve_ = plot_->addCurve("first", QwtPlot::yLeft, curve_settings_);
    setCurveSamples(curve_, std::vector<double>{0, 1}, std::vector<double>{0, 1});
    plot_->render();  // captures the automatic look
  }
  // A wrong name or widget type is reported here with the name, before the caller uses the null
  // pointer.
  template <typename T>
  T* child(PlotCurveDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Goes through the real button, so whatever the dialog has connected to it takes part in the
  // test.
  static void clickOk(PlotCurveDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
  }

  QSharedPointer<PlotCurveSettings> curve_settings_;
  QwtPlotCurve* curve_ = nullptr;
};

TEST_F(PlotCurveDialogTest, OpensOnTheSettingsAndOkStoresTheShownValues) {
  // -1 is QwtSymbol::NoSymbol, which the style list must show as "None".
  ASSERT_EQ(curve_settings_->symbolStyle(), -1);
  curve_settings_->setThickness(0);
  curve_settings_->setSymbolSize(40);
  PlotCurveDialog dialog(curve_settings_, plot_->getSettings(), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Curve Properties");
  EXPECT_EQ(child<QLineEdit>(dialog, "name_lineedit")->text(), "first");
  // Both stored values lie outside the spin boxes' ranges, so they are clamped: 0 shows as 1 and
  // 40 as 20. OK then stores these shown values.
  EXPECT_EQ(child<QSpinBox>(dialog, "thickness_spinbox")->value(), 1);
  EXPECT_EQ(child<QSpinBox>(dialog, "symbol_size_spinbox")->value(), 20);
  EXPECT_EQ(child<QComboBox>(dialog, "symbol_style_combo")->currentText(), "None");
  EXPECT_EQ(child<QComboBox>(dialog, "symbol_style_combo")->count(), 13);
  EXPECT_EQ(child<QComboBox>(dialog, "curve_style_combo")->currentText(), "Solid");
  EXPECT_EQ(child<QLabel>(dialog, "curve_color_preview_label")->styleSheet(),
            "background-color: #ff0000;");

  child<QLineEdit>(dialog, "name_lineedit")->setText("renamed");
  // The row is not the pen style itself: row 2 must be stored as Qt::DotLine, whose value is 3.
  child<QComboBox>(dialog, "curve_style_combo")->setCurrentIndex(2);
  child<QComboBox>(dialog, "symbol_style_combo")->setCurrentText("Star");
  clickOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(curve_settings_->thickness(), 1);
  EXPECT_EQ(curve_settings_->symbolSize(), 20);
  EXPECT_EQ(curve_settings_->name(), "renamed");
  EXPECT_TRUE(curve_settings_->nameSet());
  EXPECT_EQ(curve_settings_->curveStyle(), int(Qt::DotLine));
  EXPECT_EQ(curve_settings_->symbolStyle(), int(QwtSymbol::Star1));

  // The colours are fixed now: a new automatic colour does not survive the next render.
  EXPECT_TRUE(curve_settings_->colorsSet());
  curve_->setPen(QPen(Qt::blue));
  plot_->render(true);
  EXPECT_EQ(curve_->pen().color(), QColor(Qt::red));
  EXPECT_EQ(curve_->title().text(), "renamed");
}

TEST_F(PlotCurveDialogTest, ColourChoicesAndCancel) {
  AnsweredQuestions questions;
  PlotCurveDialog dialog(curve_settings_, plot_->getSettings(), nullptr);
  // The answers are queued before the clicks and used in order: the first click gets #123456, the
  // second the cancel.
  questions.answer(Answer::color(QColor(0x12, 0x34, 0x56)))
      .answer(Answer::cancel(orim_test::QuestionKind::Color));
  child<QPushButton>(dialog, "curve_color_button")->click();
  EXPECT_EQ(child<QLabel>(dialog, "curve_color_preview_label")->styleSheet(),
            "background-color: #123456;");
  child<QPushButton>(dialog, "symbol_color_button")->click();  // cancelled: unchanged
  EXPECT_EQ(child<QLabel>(dialog, "symbol_color_preview_label")->styleSheet(),
            "background-color: #ff0000;");
  EXPECT_EQ(questions.asked()[0].title, "Choose Color");
  EXPECT_EQ(questions.asked()[0].initial.value<QColor>(), QColor(Qt::red));
  // Rejecting drops the previewed #123456; the settings keep red, and the colours still count as
  // automatic.
  dialog.reject();
  EXPECT_EQ(curve_settings_->curveColor(), "#ff0000");
  EXPECT_FALSE(curve_settings_->colorsSet());

  // The same choice once more, now with OK: it reaches the settings at once and the pen at the
  // next render.
  PlotCurveDialog second(curve_settings_, plot_->getSettings(), nullptr);
  questions.answer(Answer::color(QColor(0x12, 0x34, 0x56)));
  child<QPushButton>(second, "curve_color_button")->click();
  clickOk(second);
  EXPECT_EQ(curve_settings_->curveColor(), "#123456");
  plot_->render(true);
  EXPECT_EQ(curve_->pen().color(), QColor(0x12, 0x34, 0x56));
}

TEST_F(PlotCurveDialogTest, SymbolIconsFollowTheCurveAntialiasing) {
  // Tells whether an icon has any pixel that is neither pure white nor pure black, as smoothed
  // edges leave them.
  const auto blended = [](const QIcon& icon) {
    const QImage image = icon.pixmap(icon.availableSizes().value(0)).toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The mask drops the alpha byte, so opaque black 0xff000000 compares as 0, while a grey
        // 0xff808080 becomes 0x808080 and counts as blended.
        const QRgb pixel = image.pixel(x, y) & 0xffffff;
        if (pixel != 0xffffff && pixel != 0x000000)
          return true;
      }
    }
    return false;
  };
  // Mode 1 must give smoothed icons and mode 2 hard-edged ones, so a dialog is built under each.
  settings().setCurveAntialiasing(1);
  PlotCurveDialog smooth(curve_settings_, plot_->getSettings(), nullptr);
  EXPECT_TRUE(blended(smooth.symbolStyleIcon(QwtSymbol::Ellipse)));
  EXPECT_TRUE(smooth.symbolStyleIcon(QwtSymbol::NoSymbol).isNull());
  settings().setCurveAntialiasing(2);
  PlotCurveDialog sharp(curve_settings_, plot_->getSettings(), nullptr);
  for (int style : {QwtSymbol::Ellipse, QwtSymbol::Diamond, QwtSymbol::XCross, QwtSymbol::Star1})
    EXPECT_FALSE(blended(sharp.symbolStyleIcon(style))) << style;
}

}  // namespace
