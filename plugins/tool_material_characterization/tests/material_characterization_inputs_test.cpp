// The page's inputs offscreen: the option rules, the setters, browse and drop, the etch factor
// and the copper conductivity.
#include "plugins/tool_material_characterization/material_characterization_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_material_characterization/tests/material_characterization_test_page.h"
#include "ui_material_characterization_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include "testing/log_capture.h"
#include "testing/stored_forms.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/plot_widget_curves.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using material_characterization_test::network;
using orim_test::Answer;

const char kPrefix[] = "material_characterization";

class MaterialCharacterizationInputsTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove(kPrefix);
    tool_ = material_characterization_test::openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove(kPrefix);
  }
  // A Touchstone file of the network in the test folder.
  QString touchstone(int ports, const QString& name) {
    const QString path = dir_.filePath(QString("%1.s%2p").arg(name).arg(ports));
    EXPECT_EQ(network(ports, name)->saveMatrixToTouchstone(path, false, 0), "");
    return path;
  }
  // A drag-enter and a drop of the data on the page; the answers of both.
  std::pair<bool, bool> dragAndDrop(QMimeData* data) {
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page_, &enter);
    if (!enter.isAccepted())
      return {false, false};
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page_, &drop);
    return {true, drop.isAccepted()};
  }
  void clickDual() {
    ui_->trace_type_diff_radio->click();
    ui_->mode_dual_radio->click();
  }

  QSharedPointer<MaterialCharacterizationTool> tool_;
  MaterialCharacterizationWidget* page_ = nullptr;
  Ui_MaterialCharacterizationWidget* ui_ = nullptr;
  QTemporaryDir dir_;
};

TEST_F(MaterialCharacterizationInputsTest, InputOneSetsTheOptionsItFits) {
  const struct {
    const char* name;
    bool dual;  // before the input: differential and dual, else single-ended single mode
    int ports;
    int port_order;
    bool se_after;
    bool single_after;
    int combo_after;
  } cases[] = {
      {"2-port under dual", true, 2, 0, true, true, 0},
      {"4-port under single mode", false, 4, 1, false, true, 1},
      {"4-port under dual keeps the trace", true, 4, 1, false, false, 1},
      {"2-port leaves the port-order combo", true, 2, 0, true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dual)
      clickDual();
    else
      ui_->trace_type_se_radio->click();
    const bool stack_up = ui_->input_stack_up_groupbox->isChecked();
    EXPECT_EQ(page_->setInputPn1(network(c.ports, "input", c.port_order)), "");
    EXPECT_EQ(ui_->trace_type_se_radio->isChecked(), c.se_after);
    EXPECT_EQ(ui_->mode_single_radio->isChecked(), c.single_after);
    EXPECT_EQ(ui_->input_pn_port_order_combo->currentData().toInt(), c.combo_after);
    EXPECT_EQ(ui_->input_stack_up_groupbox->isChecked(), stack_up);
    EXPECT_EQ(ui_->input_pn_port_order_combo->isEnabled(), c.ports == 4);
  }
  // The name of a network without one is its file's.
  PortNetworkPtr unnamed = network(4, "");
  unnamed->setMatrixFile("/data/measured.s4p");
  page_->setInputPn1(unnamed);
  EXPECT_EQ(ui_->input_pn1_lineedit->text(), "measured.s4p");
  EXPECT_EQ(ui_->dut_result_block_label->text(), "Not calculated yet");
  page_->setInputPn1(PortNetworkPtr());
  EXPECT_TRUE(ui_->input_pn1_lineedit->text().isEmpty());
  EXPECT_TRUE(ui_->input_pn1_lineedit->toolTip().isEmpty());
}

TEST_F(MaterialCharacterizationInputsTest, OptionsClearWhatNoLongerFits) {
  clickDual();
  ui_->calc_from_dut_fixtures->click();
  EXPECT_EQ(ui_->input_pn1_label->text(), "Total structure:");
  EXPECT_FALSE(ui_->input_pn2_container->isHidden());
  EXPECT_FALSE(ui_->fixture_autocorrection_checkbox->isHidden());
  page_->setInputPn1(network(4, "total"));
  page_->setInputPn2(network(4, "thru"));
  EXPECT_TRUE(ui_->calculate_button->isEnabled());

  // A 2-port input 1 over the 4-port clears input 2.
  page_->setInputPn1(network(2, "total2"));
  EXPECT_FALSE(page_->inputPn2());
  EXPECT_FALSE(ui_->calculate_button->isEnabled()) << "2-line mode waits for both inputs";

  // Single-ended with a 4-port loaded clears both.
  clickDual();
  page_->setInputPn1(network(4, "total"));
  page_->setInputPn2(network(4, "thru"));
  ui_->trace_type_se_radio->click();
  EXPECT_FALSE(page_->inputPn1());
  EXPECT_FALSE(page_->inputPn2());
  EXPECT_TRUE(ui_->mode_single_radio->isChecked());

  // DUT hides and clears input 2; 2-line shows it again, empty.
  page_->setInputPn1(network(2, "total"));
  page_->setInputPn2(network(2, "thru"));
  ui_->calc_from_dut->click();
  EXPECT_FALSE(page_->inputPn2());
  EXPECT_TRUE(ui_->input_pn2_container->isHidden());
  EXPECT_TRUE(ui_->fixture_autocorrection_label->isHidden());
  EXPECT_EQ(ui_->input_pn1_label->text(), "DUT");
  ui_->calc_from_dut_fixtures->click();
  EXPECT_FALSE(ui_->input_pn2_container->isHidden());
  EXPECT_TRUE(ui_->input_pn2_lineedit->text().isEmpty());

  // Single mode keeps the stack-up; dual mode lets it go.
  ASSERT_TRUE(ui_->mode_single_radio->isChecked());
  ui_->input_stack_up_groupbox->setChecked(false);
  EXPECT_TRUE(ui_->input_stack_up_groupbox->isChecked());
  clickDual();
  ui_->input_stack_up_groupbox->setChecked(false);
  EXPECT_FALSE(ui_->input_stack_up_groupbox->isChecked());
  ui_->mode_single_radio->click();
  EXPECT_TRUE(ui_->input_stack_up_groupbox->isChecked());

  // 2-Term Djordjevic holds dual mode and the differential trace.
  ui_->trace_type_se_radio->click();
  ui_->algorithm_combo->setCurrentIndex(1);
  EXPECT_TRUE(ui_->mode_dual_radio->isChecked());
  EXPECT_TRUE(ui_->trace_type_diff_radio->isChecked());
  EXPECT_FALSE(ui_->trace_type_se_radio->isEnabled());
  EXPECT_FALSE(ui_->mode_single_radio->isEnabled());
  EXPECT_TRUE(ui_->trace_spacing_container->isEnabled());
}

TEST_F(MaterialCharacterizationInputsTest, WidgetStatesFollowTheOptions) {
  // The test program has no data folder beside it: the pictures come from the sources (a
  // prefix with underscores can only be added to, not set).
  QDir::addSearchPath("tool_material_characterization_images",
                      ORIM_SOURCE_DIR "/plugins/tool_material_characterization/images");
  page_->updateWidgetStates();
  const QImage se(":/material_characterization_images/stripline_se.png");
  const QImage diff(":/material_characterization_images/stripline_diff.png");
  ASSERT_FALSE(se.isNull());
  const auto picture = [this] {
    return ui_->stripline_image_container_label->pixmap(Qt::ReturnByValue)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_EQ(picture(), se.convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(ui_->trace_spacing_container->isEnabled());
  EXPECT_FALSE(ui_->trace_spacing_label->isEnabled());
  EXPECT_FALSE(ui_->mode_dual_radio->isEnabled()) << "a single-ended trace has one mode";
  EXPECT_TRUE(ui_->dut_result_container->isHidden());
  // A red, disabled spacing field never holds Calculate back.
  ui_->trace_spacing_lineedit->setText("0");
  page_->setInputPn1(network(2, "dut"));
  EXPECT_TRUE(ui_->calculate_button->isEnabled());
  EXPECT_TRUE(ui_->input_pn1_plot_button->isEnabled());
  // The first invalid field stops the check.
  ui_->dut_length_lineedit->setText("0");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  ui_->dut_length_lineedit->setText("10");

  clickDual();
  EXPECT_EQ(picture(), diff.convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(ui_->trace_spacing_container->isEnabled());
  ui_->calc_from_dut_fixtures->click();
  EXPECT_FALSE(ui_->dut_result_container->isHidden());
  EXPECT_FALSE(ui_->dut_result_block_export_button->isEnabled());
  // Results without a smooth matrix keep the fields read-only.
  for (const QLineEdit* edit : {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
    EXPECT_TRUE(edit->isReadOnly());
  EXPECT_FALSE(ui_->recalculate_rough_block_button->isEnabled());
}

TEST_F(MaterialCharacterizationInputsTest, EtchFactorUnitsAndConductivity) {
  const struct {
    const char* long_width;
    const char* short_width;
    const char* etch;
  } cases[] = {{"10", "8", "1"}, {"8", "10", "-1"}, {"10.5", "abc", "5.25"}, {"", "", "0"}};
  for (const auto& c : cases) {
    ui_->trace_long_width_lineedit->setText(c.long_width);
    ui_->trace_short_width_lineedit->setText(c.short_width);
    EXPECT_EQ(ui_->etch_factor_lineedit->text(), c.etch) << c.long_width << " " << c.short_width;
  }
  // A unit change relabels and keeps the numbers.
  ui_->trace_thickness_lineedit->setText("2");
  ui_->stackup_length_unit_combo->setCurrentIndex(
      ui_->stackup_length_unit_combo->findData(int(LengthUm)));
  EXPECT_EQ(ui_->trace_thickness_lineedit->text(), "2");
  EXPECT_EQ(ui_->trace_thickness_unit_label->text(), "µm");
  EXPECT_EQ(ui_->etch_factor_unit_label->text(), "µm");

  QComboBox* copper = ui_->copper_conductivity_combo;
  copper->setCurrentIndex(2);
  emit copper->activated(2);
  EXPECT_EQ(copper->currentText(), "");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  emit copper->activated(1);
  EXPECT_EQ(copper->currentText(), "5.80e+07");
}

TEST_F(MaterialCharacterizationInputsTest, BrowseArrivesOddEvenAndDropsKeepTheirOrder) {
  clickDual();
  const QString four = touchstone(4, "line");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(four));
    ui_->input_pn1_browse_button->click();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_TRUE(answers.asked()[0].filter.contains("*.s4p"));
    EXPECT_FALSE(answers.asked()[0].filter.contains("*.s2p"));
  }
  ASSERT_TRUE(page_->inputPn1());
  EXPECT_EQ(page_->inputPn1()->getPortOrder(), int(Core::PortNetwork::PortOrderOddEven));

  // A dropped block keeps its order.
  {
    std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData(
        {network(4, "sequential", Core::PortNetwork::PortOrderSequential)}));
    EXPECT_EQ(dragAndDrop(data.get()), std::make_pair(true, true));
  }
  ASSERT_TRUE(page_->inputPn1());
  EXPECT_EQ(page_->inputPn1()->getName(), "sequential");
  EXPECT_EQ(ui_->input_pn_port_order_combo->currentData().toInt(),
            int(Core::PortNetwork::PortOrderSequential));
}

TEST_F(MaterialCharacterizationInputsTest, DropsTakeOneNetwork) {
  const QString two_a = touchstone(2, "a");
  const QString two_b = touchstone(2, "b");
  const QString three = touchstone(3, "three");
  {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(two_a), QUrl::fromLocalFile(two_b)});
    EXPECT_EQ(dragAndDrop(&data), std::make_pair(false, false));
  }
  {
    // Accepted at drag enter, refused by the loader's checker at drop.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Close));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(three)});
    EXPECT_EQ(dragAndDrop(&data), std::make_pair(true, true));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Error Opening Files");
    EXPECT_TRUE(answers.asked()[0].text.contains("three.s3p"))
        << answers.asked()[0].text.toStdString();
    EXPECT_FALSE(page_->inputPn1());
  }
  {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(two_a)});
    EXPECT_EQ(dragAndDrop(&data), std::make_pair(true, true));
    ASSERT_TRUE(page_->inputPn1());
    EXPECT_EQ(page_->inputPn1()->getNumPorts(), 2);
  }
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Ok));
    std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData({network(6, "six")}));
    EXPECT_EQ(dragAndDrop(data.get()), std::make_pair(true, true));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(answers.asked()[0].title, "Couldn't Load Some Matrices");
    EXPECT_EQ(answers.asked()[0].text,
              "The following matrices could not be loaded:\nsix: Invalid number of ports.");
    EXPECT_EQ(page_->inputPn1()->getNumPorts(), 2) << "input 1 unchanged";
  }
  {
    std::unique_ptr<QMimeData> data(
        encodePortNetworkBlocksMimeData({network(2, "x"), network(2, "y")}));
    EXPECT_EQ(dragAndDrop(data.get()), std::make_pair(false, false));
    QMimeData text;
    text.setText("hello");
    EXPECT_EQ(dragAndDrop(&text), std::make_pair(false, false));
  }
}

// The shipped line and pair stored as Z, Y, T, ABCD or S at 75 ohm are the same lines: the input
// and Comparison plots draw their S form at 50 ohm, the models' form, under the S names, as for
// the S files, from the input and from a DUT result alike. A Z file's Z21 (some +50 dB) stood
// under "S21 Measurement" beside the S21 model.
TEST_F(MaterialCharacterizationInputsTest, PlotsDrawTheSFormOfEveryStoredForm) {
  for (const char* file : {"mc_line.s2p", "mc_pair.s4p"}) {
    SCOPED_TRACE(file);
    PortNetworkPtr line(new Core::PortNetwork());
    ASSERT_EQ(line->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + file),
              "");
    const bool pair = line->getNumPorts() == 4;
    if (pair)
      clickDual();
    // The measured line itself stands in for the model, in the mixed-mode form a model has.
    const PortNetworkPtr model = line->clone();
    model->convertMatrixToDifferentialWithDefaultMapping(true);
    const auto show = [&](const PortNetworkPtr& input, const PortNetworkPtr& dut) {
      ASSERT_EQ(page_->setInputPn1(input), "");
      page_->setResults(dut, QSharedPointer<Core::MaterialCharacterizationResult>::create(), model,
                        model);
      page_->plotButtonMatrix()->setButtonChecked(1, 1, 0, true);  // the through path's phase
    };
    show(line, PortNetworkPtr());
    const auto input_curves = orim_test::drawnCurves(*page_->inputPlot());
    const auto comparison_curves = orim_test::drawnCurves(*page_->comparisonPlot());
    ASSERT_EQ(comparison_curves.size(), 4);
    EXPECT_EQ(comparison_curves[0].title,
              pair ? "SDD21 Measurement (Magnitude)" : "S21 Measurement (Magnitude)");
    for (const QString form : {"Z", "Y", "T", "ABCD", "S at 75 ohm"}) {
      SCOPED_TRACE(form.toStdString());
      const PortNetworkPtr stored = orim_test::storedAs(line, form);
      show(stored, PortNetworkPtr());
      orim_test::expectSameCurves(orim_test::drawnCurves(*page_->inputPlot()), input_curves, 1e-9);
      orim_test::expectSameCurves(orim_test::drawnCurves(*page_->comparisonPlot()),
                                  comparison_curves, 1e-9);
      show(line, stored);
      orim_test::expectSameCurves(orim_test::drawnCurves(*page_->comparisonPlot()),
                                  comparison_curves, 1e-9);
    }
    // H has no S form: the input is not drawn, and the user is told once, by its name.
    PortNetworkPtr h = line->clone();
    PelzoParameterMatrix m = h->getMatrix();
    m.setParameterType(ParameterH);
    h->setMatrix(m, true);
    const QStringList messages = orim_test::collectMessages([&] { page_->setInputPn1(h); });
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], QString("\"%1\" is not drawn: Conversion from H to S, Y, Z, T, ABCD "
                                   "matrix is not supported.")
                               .arg(file));
    EXPECT_TRUE(orim_test::drawnCurves(*page_->inputPlot()).isEmpty());
  }
}

}  // namespace
