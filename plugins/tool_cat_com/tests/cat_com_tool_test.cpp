// The COM tool page driven offscreen as a user drives it: the plugin, the input list with its
// folder loading and drops, and the parameter table editor.
#include "plugins/tool_cat_com/cat_com_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/csv.h"
#include "libraries/support/log.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_cat_com/tests/cat_com_test_page.h"
#include "ui_cat_com_tool.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>

#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using cat_com_test::writeNetwork;
using orim_test::Answer;

// Each test drives its own page. Expected values come from the tool's own models and settings, so
// a check compares what the user sees with what the tool holds. Files go to a temporary folder
// that lives as long as the fixture.
class CatComToolTest : public orim_test::WidgetTest {
 protected:
  // The order matters: the meta types and the test settings must be in place before the page
  // opens, and the "com" group is removed first because a page reads its stored state, such as the
  // splitter position, when it opens.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("com");
    cat_com_test::openPage(tool_, page_);
    page_->resize(1200, 800);
    page_->show();
  }
  void TearDown() override { AppSettings::remove("com"); }

  Ui::CatComWidget* ui() { return tool_->ui(); }
  QStandardItemModel* list() { return tool_->inputModel(); }
  QStandardItemModel* params() { return tool_->parameterModel(); }

  // A folder with two systems: chan (one NEXT, one FEXT) and other.
  QString systemsFolder() {
    // Tests call this more than once, also just to get the expected path. That works because
    // mkpath accepts an existing folder and the same file names are written again.
    const QString path = folder_.filePath("systems");
    QDir().mkpath(path);
    for (const char* name : {"chan_THRU.s4p", "chan_FEXT.s4p", "chan_NEXT.s4p", "other_THRU.s4p"})
      writeNetwork(path, name);
    return path;
  }

  // Finds a row by the name kept under Qt::UserRole + 1 of column 0, not by the displayed text. A
  // miss records a test failure and returns -1, from which index() makes an invalid index whose
  // data reads as empty.
  int parameterRow(const QString& name) {
    for (int row = 0; row < params()->rowCount(); ++row)
      if (params()->index(row, 0).data(Qt::UserRole + 1).toString() == name)
        return row;
    ADD_FAILURE() << name.toStdString();
    return -1;
  }
  // Types the text into the value cell's editor, key by key as its validator lets it in, and
  // commits it as the table does when the user presses Return.
  void editValue(const QString& name, const QString& text) {
    const QModelIndex index = params()->index(parameterRow(name), 1);
    QTableView* view = ui()->params_tableview;
    view->setCurrentIndex(index);
    // The value column must have a delegate of its own, since the lookup returns null for a column
    // without one. The ASSERT checks here leave only this helper; the calling test goes on.
    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(1);
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    // The viewport is the editor's parent, but the unique_ptr deletes the editor first at the end
    // of the helper, and Qt then takes it off the parent's child list.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, index));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr) << name.toStdString();
    delegate->setEditorData(edit, index);
    // The old text is removed with a key press as well, so the field starts empty and the typed
    // characters are not mixed with the previous value.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    delegate->setModelData(edit, params(), index);
  }
  // Gives the text the table displays, which may differ from the text typed: "[-12:6]" typed for
  // g_DC is shown as "[-12:6:0]".
  QString value(const QString& name) {
    return params()->index(parameterRow(name), 1).data().toString();
  }
  // Pretends a calculation stored a result on row 0.
  void fakeResult() {
    // Row 0 must exist, as item(0, 0) is null in an empty list. Setting the role is not enough by
    // itself: the refresh that follows brings the rows, with their Calculated column, in line with
    // the stored result.
    list()->item(0, 0)->setData(QVariant::fromValue(Core::CatComResultPtr::create()),
                                CatSystemList::kResultRole);
    tool_->updateAllInputRows();
  }

  QTemporaryDir folder_;
  QSharedPointer<CatComTool> tool_;
  QPointer<QWidget> page_;
};

TEST_F(CatComToolTest, PluginAndANewPage) {
  PluginToolCatCom& plugin = cat_com_test::plugin();
  EXPECT_EQ(plugin.getName(), "Channel Analysis (COM) Tool");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 250);
  EXPECT_EQ(tool_->getId(), "com");
  EXPECT_EQ(tool_->getToolGroup(), 1);
  EXPECT_EQ(tool_->getCategories(), QStringList({"Channel Assessment"}));

  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_FALSE(ui()->input_file_remove_all_button->isEnabled());
  EXPECT_FALSE(ui()->input_file_remove_button->isEnabled());
  EXPECT_FALSE(ui()->input_file_plot_button->isEnabled());
  EXPECT_TRUE(ui()->input_entry_add_button->isEnabled());
  QTabWidget* tabs = ui()->main_tabwidget;
  ASSERT_EQ(tabs->count(), 6);
  // The comparison works both ways: the Settings tab must be enabled and the other five must be
  // disabled.
  for (int tab = 0; tab < tabs->count(); ++tab)
    EXPECT_EQ(tabs->isTabEnabled(tab), tabs->tabText(tab) == "Settings") << tab;
  EXPECT_EQ(list()->headerData(1, Qt::Horizontal).toString(), "Calculated");
}

TEST_F(CatComToolTest, TheSplitterStateComesBack) {
  ui()->input_files_tab_splitter->setSizes({100, 900});
  // The state is compared as saved bytes and not as the sizes 100 and 900, because a splitter
  // scales requested sizes to the width it really has.
  const QByteArray state = ui()->input_files_tab_splitter->saveState();
  tool_->saveUiState("");
  EXPECT_EQ(AppSettings::getValue("com/input_files_tab_splitter").toByteArray(), state);
  QSharedPointer<CatComTool> second;
  QPointer<QWidget> second_page;
  cat_com_test::openPage(second, second_page);
  EXPECT_EQ(second->ui()->input_files_tab_splitter->saveState(), state);
}

TEST_F(CatComToolTest, AFolderListsItsSystemsWithTheirAggressors) {
  orim_test::AnsweredQuestions answers;
  // The answer is queued before the click, because the click itself opens the folder dialog and
  // needs the answer there.
  answers.answer(Answer::directory(systemsFolder()));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  ASSERT_EQ(list()->rowCount(), 2);
  EXPECT_EQ(answers.asked()[0].title, "Browse Input Directory");
  EXPECT_EQ(list()->index(0, 0).data().toString(), "chan_THRU.s4p");
  EXPECT_EQ(list()->index(0, 1).data().toString(), "No");
  EXPECT_EQ(list()->index(1, 0).data().toString(), "other_THRU.s4p");
  QStandardItem* chan = list()->item(0, 0);
  ASSERT_EQ(chan->rowCount(), 2);
  // The NEXT file comes before the FEXT one although systemsFolder() names FEXT first, so the
  // order of the children does not follow the order of writing.
  EXPECT_EQ(chan->child(0)->text(), "chan_NEXT.s4p");
  EXPECT_EQ(chan->child(1)->text(), "chan_FEXT.s4p");
  // The row kind tells the two levels apart: 0 on the aggressor child, 1 on the system row above
  // it.
  EXPECT_EQ(chan->child(0)->data(CatSystemList::kRowKindRole).toInt(), 0);
  EXPECT_EQ(chan->data(CatSystemList::kRowKindRole).toInt(), 1);
  EXPECT_EQ(AppSettings::getValue("com/import_export/dialog_path").toString(), systemsFolder());
  EXPECT_TRUE(ui()->calculate_button->isEnabled());

  // Removing the selected NEXT child removes its whole system.
  ui()->input_files_treeview->selectionModel()->select(
      chan->child(0)->index(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_TRUE(ui()->input_file_remove_button->isEnabled());
  QTest::mouseClick(ui()->input_file_remove_button, Qt::LeftButton);
  ASSERT_EQ(list()->rowCount(), 1);
  EXPECT_EQ(list()->index(0, 0).data().toString(), "other_THRU.s4p");

  // A file-system root is not loaded, nor stored.
  answers.answer(Answer::directory(QDir::rootPath()));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  EXPECT_EQ(list()->rowCount(), 1);
  // The stored path is still the one from the first load, so the next dialog does not start from
  // the refused root.
  EXPECT_EQ(AppSettings::getValue("com/import_export/dialog_path").toString(), systemsFolder());
  QTest::mouseClick(ui()->input_file_remove_all_button, Qt::LeftButton);
  EXPECT_EQ(list()->rowCount(), 0);
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
}

TEST_F(CatComToolTest, AFolderWithABrokenFileAddsNothing) {
  const QString path = folder_.filePath("broken");
  QDir().mkpath(path);
  writeNetwork(path, "good_THRU.s4p");
  QFile broken(QDir(path).filePath("bad_THRU.s4p"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The option line is well formed but the data is cut short: a four-port record needs a frequency
  // and 16 complex values, 33 numbers in all, and this one has 2.
  broken.write("# GHz S MA R 50\n1 2\n");
  broken.close();
  orim_test::AnsweredQuestions answers;
  // Two answers are used in turn, the first by the folder dialog and the second by the error box
  // that the broken file brings up.
  answers.answer(Answer::directory(path)).answer(Answer::press(QMessageBox::Close));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[1].title, "Couldn't Add Some Matrices");
  EXPECT_TRUE(answers.asked()[1].text.startsWith("Errors occurred while loading directories:\n"))
      << answers.asked()[1].text.toStdString();
  EXPECT_TRUE(answers.asked()[1].text.contains("bad_THRU.s4p"));
  // good_THRU.s4p can be read, yet it is not listed either: one unreadable file keeps the whole
  // folder out.
  EXPECT_EQ(list()->rowCount(), 0);
}

TEST_F(CatComToolTest, FoldersAreDroppedFilesAreNot) {
  const QString folder = systemsFolder();
  // Sends the event straight to the page, without a real mouse drag, and returns whether the page
  // accepted it. The event holds only a pointer to the MIME data, so both live in the same call.
  auto drag = [this](const QList<QUrl>& urls, QEvent::Type type) {
    QMimeData data;
    data.setUrls(urls);
    bool accepted = false;
    if (type == QEvent::DragEnter) {
      QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(page_, &event);
      accepted = event.isAccepted();
    } else {
      QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(page_, &event);
      accepted = event.isAccepted();
    }
    return accepted;
  };
  const QUrl file = QUrl::fromLocalFile(QDir(folder).filePath("other_THRU.s4p"));
  EXPECT_FALSE(drag({file}, QEvent::DragEnter));
  // One folder among the URLs is enough for the drag to be accepted, even with a plain file beside
  // it. The enter event must load nothing yet, which the next check confirms.
  EXPECT_TRUE(drag({file, QUrl::fromLocalFile(folder)}, QEvent::DragEnter));
  EXPECT_EQ(list()->rowCount(), 0);
  EXPECT_TRUE(drag({file, QUrl::fromLocalFile(folder)}, QEvent::Drop));
  // The two rows are the folder's systems, chan and other. The file dropped along with the folder
  // adds no third row, although other_THRU.s4p is a system by itself.
  EXPECT_EQ(list()->rowCount(), 2);
}

TEST_F(CatComToolTest, TheParameterTableShowsEveryGroupAndParameter) {
  // The table has a row for each of the 56 parameters and one for each group heading, which leaves
  // 7 headings: 56 + 7 = 63.
  ASSERT_EQ(params()->rowCount(), 63);
  EXPECT_EQ(params()->index(0, 0).data().toString(), "Table 93A-1 parameters");
  // A heading stretches over the first three columns and has no item in the description column, so
  // code that walks column 3 must expect null there.
  EXPECT_EQ(ui()->params_tableview->columnSpan(0, 0), 3);
  EXPECT_FALSE(params()->item(0, 0)->isEditable());
  EXPECT_EQ(params()->item(0, 3), nullptr);
  EXPECT_EQ(params()->headerData(3, Qt::Horizontal).toString(), "Description");
  const int f_b = parameterRow("f_b");
  EXPECT_FALSE(params()->item(f_b, 0)->isEditable());
  EXPECT_TRUE(params()->item(f_b, 1)->isEditable());
  EXPECT_EQ(params()->item(f_b, 1)->text(), tool_->settings()->getParameterValueString("f_b"));
  // R_0 does not change COM, and its field says so.
  const int r_0 = parameterRow("R_0");
  for (int column : {0, 1})
    EXPECT_TRUE(params()->item(r_0, column)->toolTip().endsWith("so R_0 does not change COM."))
        << column;
}

// The descriptions are long: the table must not need a horizontal scroll bar for them, and
// the whole text stays readable in the tool tip.
TEST_F(CatComToolTest, TheParameterTableFitsItsPageWidth) {
  QTableView* view = ui()->params_tableview;
  // Brings the table to the front through every tab widget around it. A tab page sits in a stacked
  // widget inside its QTabWidget, so the tab widget is the grandparent of the page, and the walk
  // tests that at each level.
  for (QWidget* w = view; w != nullptr && w != page_; w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                 : nullptr))
      tabs->setCurrentWidget(w);
  // Column widths mean something only once the window is shown and laid out, so the test waits for
  // exposure and then lets pending layout events run before it measures.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page_));
  QApplication::processEvents();
  ASSERT_TRUE(view->isVisible());
  // A maximum of 0 means that the columns fit into the viewport and there is nothing to scroll.
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  int described = 0;
  for (int row = 0; row < params()->rowCount(); ++row) {
    const QStandardItem* description = params()->item(row, 3);
    if (description == nullptr || description->text().isEmpty())
      continue;
    ++described;
    EXPECT_EQ(description->toolTip(), description->text()) << row;
  }
  // Without this check the loop would also pass if no row had a description at all.
  EXPECT_GT(described, 0);
}

TEST_F(CatComToolTest, EditsAreParsedByKindAndClearTheResults) {
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::directory(systemsFolder()));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  fakeResult();
  EXPECT_EQ(list()->index(0, 1).data().toString(), "Yes");

  // An unchanged commit clears nothing.
  editValue("f_b", value("f_b"));
  EXPECT_EQ(list()->index(0, 1).data().toString(), "Yes");

  // Another tab is made current first, so that the jump to the Settings tab checked below can only
  // come from the edit.
  ui()->main_tabwidget->setCurrentWidget(ui()->report_tab);
  editValue("f_b", "26.5625");
  EXPECT_EQ(tool_->settings()->getParameterValue<double>("f_b"), 26.5625);
  EXPECT_EQ(value("f_b"), tool_->settings()->getParameterValueString("f_b"));
  EXPECT_EQ(list()->index(0, 1).data().toString(), "No");
  EXPECT_EQ(ui()->main_tabwidget->currentWidget(), ui()->settings_tab);

  // A text that does not read shows the value it gave, and the output pane says so.
  QStringList told = orim_test::collectMessages([this] {
    // Both texts read well in spite of the extra spaces, so they are taken without a message. The
    // value shown is the normalised "[1 2 3 4]", not the typed text.
    editValue("Port Order", " 1  2 3 4");
    editValue("IDEAL_TX_TERM", "1");
  });
  EXPECT_EQ(value("Port Order"), "[1 2 3 4]");
  EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
  told = orim_test::collectMessages([this] {
    // A sweep takes three parts and this text has two. The logical parameter was given "1" just
    // before, so the 0 expected below shows that an unreadable text does not leave the earlier
    // value in place.
    editValue("g_DC", "[-12:6]");
    editValue("IDEAL_TX_TERM", "true");
  });
  EXPECT_EQ(value("g_DC"), "[-12:6:0]");
  EXPECT_EQ(value("IDEAL_TX_TERM"), "0");
  EXPECT_EQ(told,
            QStringList({"The COM setting \"g_DC\" takes a sweep [minimum:step:maximum]; the text "
                         "\"[-12:6]\" does not read as one, so it keeps [-12:6:0].",
                         "The COM setting \"IDEAL_TX_TERM\" takes a logical value, 1 for true or "
                         "0 for false; the text \"true\" does not read as one, so it holds 0."}));
  {
    // A default-constructed QLocale copies the current default, which is put back right after the
    // edit so that later tests do not run in German. German writes a decimal comma, so the result
    // 1.5 shows that the table reads a decimal point whatever the locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    editValue("f_b", "1.5");
    QLocale::setDefault(saved);
  }
  EXPECT_EQ(tool_->settings()->getParameterValue<double>("f_b"), 1.5);
}

// A table that the calculation refuses starts no job: the results of the last run stay, with
// their tabs, and the output pane says which parameter is wrong.
TEST_F(CatComToolTest, ARefusedCalculationKeepsTheResults) {
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::directory(systemsFolder()));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  fakeResult();
  tool_->showSelectedEntry();
  ui()->main_tabwidget->setCurrentWidget(ui()->report_tab);
  // The value is set in the settings and not through editValue(), since an edit in the table
  // clears the results and switches to the Settings tab, the very things this test expects to
  // stay.
  tool_->settings()->setParameterValueString("f_b", "0");
  QStringList messages;
  // The lambda holds a reference to the local list while the sender is a singleton that outlives
  // the test, so the connection must be cut before the list goes away.
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&messages](MessageLevel::Type, QString text) { messages << text; });
  QTest::mouseClick(ui()->calculate_button, Qt::LeftButton);
  QObject::disconnect(connection);
  EXPECT_EQ(tool_->job(), nullptr);
  EXPECT_EQ(list()->index(0, 1).data().toString(), "Yes");
  EXPECT_TRUE(ui()->main_tabwidget->isTabEnabled(ui()->main_tabwidget->indexOf(ui()->report_tab)));
  EXPECT_EQ(ui()->main_tabwidget->currentWidget(), ui()->report_tab);
  // Joining the list checks the count as well: a second message would add a '|' and fail the
  // comparison.
  EXPECT_EQ(messages.join('|'),
            "Calculation not started: Invalid COM parameter \"f_b\": the value must be above 0.");
}

// The bathtub legend names each drawn group once, in the group's colour, whatever the
// previously selected system drew: a system with crosstalk aggressors draws all five groups,
// one without draws three.
TEST_F(CatComToolTest, TheBathtubLegendFollowsTheSelectedSystem) {
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::directory(systemsFolder()));
  QTest::mouseClick(ui()->input_folder_add_button, Qt::LeftButton);
  ASSERT_EQ(list()->rowCount(), 2);
  // Builds one group with two branches: lists 0 and 1 form the one from -0.02 * scale up to 0,
  // lists 2 and 3 the one from 0 to 0.02 * scale. With scale 3 the group spans -0.06 to 0.06, so
  // the groups do not lie on top of each other.
  const auto group = [](double scale) {
    Core::CatComBathtub bathtub;
    bathtub.lists[0] = {1e-12, 1e-6, 1e-2};
    bathtub.lists[1] = {-0.02 * scale, -0.01 * scale, 0.0};
    bathtub.lists[2] = {1e-2, 1e-6, 1e-12};
    bathtub.lists[3] = {0.0, 0.01 * scale, 0.02 * scale};
    return bathtub;
  };
  auto with_aggressors = Core::CatComResultPtr::create();
  with_aggressors->bathtub_isi_ = group(1);
  with_aggressors->bathtub_xtalk_ = group(2);
  with_aggressors->bathtub_isi_xtalk_ = group(3);
  with_aggressors->bathtub_jitter_noise_ = group(4);
  with_aggressors->bathtub_total_noise_ = group(5);
  // The two crosstalk groups keep their default-constructed state here, and such a group must give
  // neither a curve nor a legend entry.
  auto alone = Core::CatComResultPtr::create();
  alone->bathtub_isi_ = group(1);
  alone->bathtub_jitter_noise_ = group(4);
  alone->bathtub_total_noise_ = group(5);
  list()->item(0, 0)->setData(QVariant::fromValue(with_aggressors), CatSystemList::kResultRole);
  list()->item(1, 0)->setData(QVariant::fromValue(alone), CatSystemList::kResultRole);
  tool_->updateAllInputRows();

  using Entry = std::pair<QString, QString>;  // title and colour
  // The order counts, because legend() returns its entries in the order of the plot's curves. The
  // colours are spelt as QColor::name() gives them, in lower case.
  const QList<Entry> five = {{"ISI", "#ff0000"},
                             {"Xtalk", "#0000ff"},
                             {"ISI + Xtalk", "#00ffff"},
                             {"Jitter, TX, System Noise", "#ff00ff"},
                             {"Total Noise PDF", "#00ff00"}};
  const QList<Entry> three = {five[0], five[3], five[4]};
  // A group is drawn as two curves and only the first carries the legend attribute. The second
  // must repeat the title and colour of the entry before it; if it came first of all, value()
  // would give an empty pair and the check would fail without reading out of range.
  const auto legend = [this]() {
    QList<Entry> entries;
    for (const PlotCurveEntry& curve : tool_->plot(CatComBathtubPlot)->getCurves()) {
      const Entry entry(curve.first->title().text(), curve.first->pen().color().name());
      if (curve.first->testItemAttribute(QwtPlotItem::Legend))
        entries << entry;
      else
        EXPECT_EQ(entry, entries.value(entries.size() - 1)) << "a group's second branch";
    }
    return entries;
  };
  // Reads the labels that the legend widget really holds, while legend() looks only at the curves'
  // attributes. Without the flush of deferred deletes, labels of the previous selection would
  // still be found.
  const auto shownLabels = [this]() {
    // The legend replaces its labels with deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList labels;
    auto* shown = qobject_cast<QwtLegend*>(tool_->plot(CatComBathtubPlot)->getQwtPlot()->legend());
    if (shown == nullptr)
      return std::string();
    for (const QwtLegendLabel* label : shown->contentsWidget()->findChildren<QwtLegendLabel*>())
      labels << label->text().text();
    // The child widgets need not come in drawing order, so both sides are sorted; the order itself
    // is checked through legend().
    labels.sort();
    return labels.join('|').toStdString();
  };
  // Alone first, as on a fresh start, then both ways round.
  const int rows[] = {1, 0, 1, 0};
  for (int row : rows) {
    SCOPED_TRACE(row);
    ui()->input_files_treeview->selectionModel()->select(
        list()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Going from row 1 to row 0 must add the two crosstalk entries, and going back must drop them
    // again.
    const QList<Entry>& expected = row == 0 ? five : three;
    EXPECT_EQ(legend(), expected);
    QStringList titles;
    for (const Entry& entry : expected) titles << entry.first;
    titles.sort();
    EXPECT_EQ(shownLabels(), titles.join('|').toStdString());
  }
}

TEST_F(CatComToolTest, ExportAndImportOfTheTable) {
  editValue("f_b", "26.5625");
  const QString path = folder_.filePath("settings.csv");
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::saveFile(path));
  QTest::mouseClick(ui()->params_export_button, Qt::LeftButton);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  file.close();
  // The file has one line per table row, so the group headings are exported along with the 56
  // parameters.
  EXPECT_EQ(text.count('\n'), 63);

  // A second page takes the file's values, all 56 of them.
  QSharedPointer<CatComTool> second;
  QPointer<QWidget> second_page;
  cat_com_test::openPage(second, second_page);
  answers.answer(Answer::openFile(path));
  QTest::mouseClick(second->ui()->params_import_button, Qt::LeftButton);
  ASSERT_EQ(second->settings()->parameters().size(), 56);
  for (const Core::CatComParameter& parameter : tool_->settings()->parameters())
    EXPECT_EQ(second->settings()->getParameterValueString(parameter.name()),
              tool_->settings()->getParameterValueString(parameter.name()))
        << parameter.name().toStdString();
  // parameterRow() searches the first page's model; its row serves for the second page because
  // both tables are laid out alike.
  EXPECT_EQ(second->parameterModel()->index(parameterRow("f_b"), 1).data().toString(),
            tool_->settings()->getParameterValueString("f_b"));

  // Values of a file that do not read are taken as the table's rules say, and said.
  const QString words = folder_.filePath("words.csv");
  QFile typed(words);
  ASSERT_TRUE(typed.open(QIODevice::WriteOnly));
  // The file names a single parameter. The others keep their values, as the f_b check at the end
  // of the test shows.
  typed.write("INC_PACKAGE,true\n");
  typed.close();
  answers.answer(Answer::openFile(words));
  const QStringList told = orim_test::collectMessages(
      [&] { QTest::mouseClick(second->ui()->params_import_button, Qt::LeftButton); });
  EXPECT_EQ(second->settings()->getParameterValueString("INC_PACKAGE"), "0");
  EXPECT_EQ(told, QStringList("While loading \"" + words +
                              "\": The COM setting \"INC_PACKAGE\" takes a logical value, 1 for "
                              "true or 0 for false; the text \"true\" does not read as one, so "
                              "it holds 0."));

  // A broken file changes nothing.
  const QString broken = folder_.filePath("broken.csv");
  QFile bad(broken);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The second quote is opened and never closed, so the file fails as CSV before any value could
  // be taken from it.
  bad.write("\"f_b\",\"unterminated\n");
  bad.close();
  answers.answer(Answer::openFile(broken)).answer(Answer::press(QMessageBox::Close));
  QTest::mouseClick(second->ui()->params_import_button, Qt::LeftButton);
  // The five questions are the save dialog, three open dialogs and the error box, which is
  // therefore at index 4.
  ASSERT_EQ(answers.asked().size(), 5u);
  EXPECT_EQ(answers.asked()[4].title, "Error Loading File");
  EXPECT_EQ(second->settings()->getParameterValue<double>("f_b"), 26.5625);
}

}  // namespace
