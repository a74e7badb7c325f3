// The Time to S-Parameters plugin, tool and page offscreen, without a solver: identity, the
// stored page state, the controls after construction, the CSV load and the validation.
#include "plugins/tool_time_to_snp/time_to_snp_tool.h"
#include "plugins/tool_time_to_snp/plugin_tool_time_to_snp.h"
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"

#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_time_to_snp/tests/time_to_snp_test_data.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_time_to_snp_widget.h"

#include <QDir>
#include <QMetaType>
#include <QSplitter>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using time_to_snp_test::curveTitles;
using time_to_snp_test::plugin;

using orim_test::Answer;

// Looks for the exact rule text in the style sheet, spacing included, so a page that marked errors
// with another spelling of the same colour would count as not red.
bool isRed(const QLineEdit* edit) {
  return edit->styleSheet().contains("color: red;");
}

// Gives each test a running tool whose page starts from the defaults. Stored keys under
// "time_to_snp" are process-wide, so they are removed both before and after a test; otherwise a
// rise time saved by one test would show up in the next.
class TimeToSnpToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove("time_to_snp");
    // Comes before ToolBase::create(), so the plugin's init() has run by the time the tool is
    // asked for by its id.
    plugin();
    tool_ = ToolBase::create("time_to_snp").dynamicCast<TimeToSnpTool>();
    ASSERT_TRUE(tool_);
    ASSERT_TRUE(tool_->run());
    // An empty prefix makes the tool fall back to its type id or id. As the keys were just
    // removed, this puts the defaults into the page.
    tool_->restoreUiState("");
    page_ = tool_->page();
    ASSERT_TRUE(page_);
  }
  void TearDown() override {
    // The tool goes before the keys, so anything stored while it closes cannot outlive the test.
    tool_.reset();
    AppSettings::remove("time_to_snp");
  }
  Ui::TimeToSnpWidget* ui() const { return page_->ui(); }

  // Loads the file through the page's browse button.
  void load(const QString& path, const QList<Answer>& more = {}) {
    // Has to be alive during the click, because the dialogs open inside it. Answers are queued in
    // the order the questions appear: the file dialog first, then those in more, such as closing
    // an error box.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(path));
    for (const Answer& answer : more) questions.answer(answer);
    ui()->input_csv_browse_button->click();
    // Copied out because the local object ends with this function; each load replaces the previous
    // list.
    questions_ = questions.asked();
  }

  QSharedPointer<TimeToSnpTool> tool_;
  TimeToSnpWidget* page_ = nullptr;
  QTemporaryDir dir_;
  std::vector<orim_test::Question> questions_;
};

TEST_F(TimeToSnpToolTest, PluginAndToolIdentity) {
  EXPECT_EQ(plugin().getName(), "Time to S-Parameters Tool");
  EXPECT_EQ(plugin().getKind(), "tool");
  EXPECT_EQ(plugin().getOrder(), 250);
  // QMetaType::type() gives UnknownType for a name that was never registered, and queued signals
  // can only carry registered types.
  EXPECT_NE(QMetaType::type("TimeToSnpSettings"), QMetaType::UnknownType);
  EXPECT_NE(QMetaType::type("TimeToSnpResult"), QMetaType::UnknownType);
  {
    orim_test::LogCapture log;
    // Two calls make the outcome independent of earlier tests: whichever call finds widgets_
    // already set trips the soft assertion, whose condition text lands in the log, and the call
    // still returns true.
    EXPECT_TRUE(plugin().setupWindow(nullptr));
    EXPECT_TRUE(plugin().setupWindow(nullptr));
    EXPECT_TRUE(log.contains("!widgets_")) << log.text();
  }
  EXPECT_EQ(tool_->getId(), "time_to_snp");
  EXPECT_EQ(tool_->getTitle(true, false), "Time to S-Parameters");
  // The titles contain no ampersand, so asking for escaping leaves them as they are.
  EXPECT_EQ(tool_->getTitle(true, true), "Time to S-Parameters");
  EXPECT_EQ(tool_->getTitle(false, true), "Time to SNP");
  EXPECT_EQ(tool_->getToolGroup(), ToolBase::Applications);
  EXPECT_TRUE(tool_->getCategories().isEmpty());
  for (int action = 0; action < 6; ++action)
    EXPECT_FALSE(tool_->supportsAction(ToolBase::ToolActionType(action)));

  const QSharedPointer<TimeToSnpTool> fresh =
      ToolBase::create("time_to_snp").dynamicCast<TimeToSnpTool>();
  // Before run() the tool widget is null, so a null argument compares equal. After run() the same
  // argument no longer matches, as the last check below shows.
  EXPECT_TRUE(fresh->ownsWidget(nullptr));  // not run yet
  EXPECT_TRUE(tool_->ownsWidget(page_));
  QWidget other;
  EXPECT_FALSE(tool_->ownsWidget(&other));
  EXPECT_FALSE(tool_->ownsWidget(nullptr));
}

TEST_F(TimeToSnpToolTest, AfterConstruction) {
  EXPECT_EQ(page_->windowTitle(), "Form");
  EXPECT_EQ(ui()->rise_time_lineedit->text(), "30");
  EXPECT_EQ(ui()->stop_freq_lineedit->text(), "0");
  EXPECT_EQ(ui()->stop_time_lineedit->text(), "0");
  EXPECT_EQ(ui()->rise_time_unit_combo->currentData().toInt(), TimePs);
  EXPECT_EQ(ui()->stop_freq_unit_combo->currentData().toInt(), FrequencyGHz);
  EXPECT_EQ(ui()->stop_time_unit_combo->currentData().toInt(), TimeNs);
  EXPECT_EQ(ui()->rise_time_unit_combo->count(), 6);
  EXPECT_EQ(ui()->rise_time_unit_combo->itemText(0), "fs");
  // The label has a non-ASCII character and needs fromUtf8(); the stored name of the same unit is
  // plain "us".
  EXPECT_EQ(ui()->rise_time_unit_combo->itemText(3), QString::fromUtf8("µs"));
  EXPECT_EQ(ui()->stop_freq_unit_combo->count(), 4);
  // No waveform is loaded yet, so there is nothing to calculate or export.
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_FALSE(ui()->export_sparams_button->isEnabled());
  for (const QLineEdit* edit :
       {ui()->rise_time_lineedit, ui()->stop_freq_lineedit, ui()->stop_time_lineedit})
    EXPECT_FALSE(isRed(edit));
  EXPECT_EQ(page_->inputPlot()->getSettings()->plot_title_text_, "Time Domain");
  EXPECT_EQ(page_->resultPlot()->getSettings()->plot_title_text_, "Frequency Domain");
  EXPECT_TRUE(page_->inputPlot()->getCurves().empty());
}

TEST_F(TimeToSnpToolTest, UiStateKeys) {
  ui()->rise_time_lineedit->setText("12.5");
  // Picks the unit by its enum value rather than by position, so the order of the combo entries
  // does not matter here.
  ui()->rise_time_unit_combo->setCurrentIndex(ui()->rise_time_unit_combo->findData(TimeNs));
  ui()->stop_freq_unit_combo->setCurrentIndex(ui()->stop_freq_unit_combo->findData(FrequencyMHz));
  ui()->stop_time_unit_combo->setCurrentIndex(ui()->stop_time_unit_combo->findData(TimeUs));
  tool_->saveUiState("");
  EXPECT_EQ(AppSettings::getValue("time_to_snp/rise_time_lineedit").toString(), "12.5");
  // Units are stored by name, not by index, so reordering a combo keeps old settings readable.
  EXPECT_EQ(AppSettings::getValue("time_to_snp/rise_time_unit_combo").toString(), "ns");
  EXPECT_EQ(AppSettings::getValue("time_to_snp/stop_freq_unit_combo").toString(), "MHz");
  EXPECT_EQ(AppSettings::getValue("time_to_snp/stop_time_unit_combo").toString(), "us");
  EXPECT_TRUE(AppSettings::valueExists("time_to_snp/main_splitter_state"));

  // A second page reads the state back; unknown names give the defaults.
  const QSharedPointer<TimeToSnpTool> second =
      ToolBase::create("time_to_snp").dynamicCast<TimeToSnpTool>();
  second->run();
  second->restoreUiState("");
  EXPECT_EQ(second->page()->ui()->rise_time_lineedit->text(), "12.5");
  EXPECT_EQ(second->page()->ui()->stop_time_unit_combo->currentData().toInt(), TimeUs);
  AppSettings::setValue("time_to_snp/rise_time_unit_combo", "minutes");
  AppSettings::setValue("time_to_snp/stop_freq_unit_combo", "THz");
  AppSettings::setValue("time_to_snp/stop_time_unit_combo", "");
  // The second page held ns, MHz and us before this call, so ps, GHz and ns afterwards prove that
  // an unknown or empty name resets the unit instead of leaving it alone.
  second->restoreUiState("");
  EXPECT_EQ(second->page()->ui()->rise_time_unit_combo->currentData().toInt(), TimePs);
  EXPECT_EQ(second->page()->ui()->stop_freq_unit_combo->currentData().toInt(), FrequencyGHz);
  EXPECT_EQ(second->page()->ui()->stop_time_unit_combo->currentData().toInt(), TimeNs);

  // Without keys: "30", ps, GHz, ns, and the splitter as it was.
  AppSettings::remove("time_to_snp");
  const QByteArray splitter = second->page()->ui()->main_splitter->saveState();
  second->restoreUiState("");
  // The field held "12.5" until now, so "30" shows that a missing key restores the default, unlike
  // the splitter, which keeps its state.
  EXPECT_EQ(second->page()->ui()->rise_time_lineedit->text(), "30");
  EXPECT_EQ(second->page()->ui()->rise_time_unit_combo->currentData().toInt(), TimePs);
  EXPECT_EQ(second->page()->ui()->main_splitter->saveState(), splitter);

  // A closed page saves and restores nothing.
  delete second->page();
  // Deleting the page leaves the tool with a null page, and both calls stop at that check. The
  // keys were removed above, so a save that went through would be noticed.
  second->saveUiState("");
  second->restoreUiState("");
  EXPECT_FALSE(AppSettings::valueExists("time_to_snp/rise_time_lineedit"));
}

TEST_F(TimeToSnpToolTest, LoadingTheWaveformFile) {
  const QString path = dir_.filePath("step.csv");
  ASSERT_TRUE(time_to_snp_test::writeFile(path, time_to_snp_test::waveformCsv()));
  load(path);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].title, "Load Time Data");
  EXPECT_EQ(questions_[0].filter, "CSV Files (*.csv);;All Files (*)");
  EXPECT_EQ(ui()->input_csv_lineedit->text(), "step.csv");
  EXPECT_EQ(ui()->input_csv_lineedit->toolTip(), QDir::toNativeSeparators(path));
  // The values follow from the samples: 1 / (2 * 10 ps) is 50 GHz, and 800 steps of 10 ps end at 8
  // ns.
  EXPECT_EQ(ui()->stop_freq_lineedit->text(), "50");
  EXPECT_EQ(ui()->stop_time_lineedit->text(), "8");
  // The folder is remembered, not the file itself.
  EXPECT_EQ(AppSettings::getValue("time_to_snp/import_export/dialog_path").toString(), dir_.path());
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
  EXPECT_EQ(curveTitles(page_->inputPlot()), QStringList({"TDR", "TDT"}));
  const QwtSeriesData<QPointF>* tdr = page_->inputPlot()->getCurves()[0].first->data();
  EXPECT_EQ(tdr->size(), 801u);
  // The plot's x values are in nanoseconds, so the last sample, 800 * 1e-11 s, lies at 8.0.
  EXPECT_NEAR(tdr->sample(800).x(), 8.0, 1e-12);
  EXPECT_EQ(page_->inputPlot()->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Time (ns)");

  // In microseconds, with only time and TDR columns: TDT is drawn (NaN) all the same.
  ui()->stop_time_unit_combo->setCurrentIndex(ui()->stop_time_unit_combo->findData(TimeUs));
  // Overwrites the same path. The unit was switched before loading, so the 8 ns stop time is
  // written into the field as 0.008.
  ASSERT_TRUE(time_to_snp_test::writeFile(path, time_to_snp_test::waveformCsv(801, false)));
  load(path);
  EXPECT_EQ(ui()->stop_time_lineedit->text(), "0.008");
  EXPECT_EQ(curveTitles(page_->inputPlot()), QStringList({"TDR", "TDT"}));
}

TEST_F(TimeToSnpToolTest, ABadFileOrACancelChangesNothing) {
  const QString good = dir_.filePath("good.csv");
  ASSERT_TRUE(time_to_snp_test::writeFile(good, time_to_snp_test::waveformCsv()));
  load(good);
  const QString bad = dir_.filePath("bad.csv");
  ASSERT_TRUE(time_to_snp_test::writeFile(bad, "Time (s),TDR (V),TDT (V)\n0,0,0\n"));
  load(bad, {Answer::press(QMessageBox::Close)});
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_EQ(questions_[1].icon, QMessageBox::Critical);
  EXPECT_EQ(questions_[1].title, "Error Loading File");
  EXPECT_EQ(questions_[1].text, "Line 1, column 1 of CSV contains invalid value.");
  EXPECT_EQ(questions_[1].buttons, QMessageBox::Close);
  EXPECT_EQ(ui()->input_csv_lineedit->text(), "good.csv");
  // Still the 801 samples of the good file, so the failed load did not touch the settings.
  EXPECT_EQ(page_->settings()->getTime().size(), 801);

  // The good load stored the dialog folder. It is removed so that a cancelled dialog writing it
  // again would be caught.
  AppSettings::remove("time_to_snp");
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
  ui()->input_csv_browse_button->click();
  EXPECT_FALSE(AppSettings::valueExists("time_to_snp/import_export/dialog_path"));
  EXPECT_EQ(ui()->input_csv_lineedit->text(), "good.csv");
}

TEST_F(TimeToSnpToolTest, Validation) {
  // Without samples nothing is tested or marked.
  ui()->rise_time_lineedit->setText("0");
  // setText() does not emit editingFinished, so the tests emit it themselves to trigger the
  // validation. The same "0" turns red below, once samples are loaded.
  emit ui()->rise_time_lineedit->editingFinished();
  EXPECT_FALSE(isRed(ui()->rise_time_lineedit));

  const QString path = dir_.filePath("step.csv");
  ASSERT_TRUE(time_to_snp_test::writeFile(path, time_to_snp_test::waveformCsv()));
  load(path);
  struct Case {
    QLineEdit* edit;
    const char* text;
    // Decides both the red mark and whether Calculate is enabled.
    bool valid;
  };
  // The rise time must be above zero, while both stop fields accept zero and negative numbers.
  // Exponents such as 1.5e-3 are read as numbers; "abc" is rejected.
  const Case cases[] = {
      {ui()->rise_time_lineedit, "0", false},     {ui()->rise_time_lineedit, "-5", false},
      {ui()->rise_time_lineedit, "1.5e-3", true}, {ui()->stop_freq_lineedit, "0", true},
      {ui()->stop_freq_lineedit, "-2", true},     {ui()->stop_time_lineedit, "-1e3", true},
      {ui()->stop_freq_lineedit, "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.edit->setText(c.text);
    emit c.edit->editingFinished();
    EXPECT_EQ(isRed(c.edit), !c.valid);
    EXPECT_EQ(ui()->calculate_button->isEnabled(), c.valid);
    // Makes the field valid again before the next case, since one bad field disables Calculate for
    // the whole page and would spoil a case that edits another field.
    c.edit->setText("1");
    emit c.edit->editingFinished();
  }
}

}  // namespace
