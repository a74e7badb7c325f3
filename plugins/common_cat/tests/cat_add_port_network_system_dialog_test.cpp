// The "Add THRU / NEXT / FEXT" dialog driven as a user drives it, on generated networks written
// to real Touchstone files.
#include "plugins/common_cat/cat_add_port_network_system_dialog.h"

#include "core/startup/core_meta_types.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;

// Each test gets a fresh dialog and an empty temporary folder. The tests press the dialog's
// buttons by object name, while AnsweredQuestions supplies the replies to the file dialogs and
// message boxes those clicks open, in the order they were queued.
class CatAddPortNetworkSystemDialogTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    registerCoreMetaTypes();
  }

  // A random passive network of `ports` ports written as `name`.
  QString write(const QString& name, int ports = 4) {
    Core::PortNetwork pn;
    // The name's hash goes in as an argument, so writing the same name again within a run gives
    // the same network.
    pn.setMatrix(orim_test::randomPassive(ports, 5, static_cast<unsigned>(qHash(name))), true);
    const QString path = folder_.filePath(name);
    // An empty string from the writer means success; otherwise it holds the error.
    EXPECT_TRUE(pn.saveMatrixToTouchstone(path, false, 0).isEmpty()) << name.toStdString();
    return path;
  }

  template <class T>
  T* child(const char* name) {
    // EXPECT is used because ASSERT works only in functions that return void. The object name in
    // the message tells which lookup failed.
    T* widget = dialog_.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QPushButton* ok() {
    return child<QDialogButtonBox>("dialog_button_box")->button(QDialogButtonBox::Ok);
  }
  void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
  QStringList rows(const char* view) {
    QStringList names;
    const QAbstractItemModel* model = child<QTableView>(view)->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->index(row, 0).data().toString();
    return names;
  }

  // Declared before the dialog and therefore destroyed after it, so the files exist for the
  // dialog's whole lifetime.
  QTemporaryDir folder_;
  CatAddPortNetworkSystemDialog dialog_{"cat_test"};
};

TEST_F(CatAddPortNetworkSystemDialogTest, OpensEmptyWithOkAndRemoveButtonsDisabled) {
  EXPECT_EQ(dialog_.windowTitle(), "Add THRU / NEXT / FEXT");
  EXPECT_FALSE(ok()->isEnabled());
  for (const char* name : {"remove_next_pn_button", "remove_all_next_pn_button",
                           "remove_fext_pn_button", "remove_all_fext_pn_button"})
    EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
  EXPECT_TRUE(rows("next_pns_tableview").isEmpty());
  EXPECT_TRUE(rows("fext_pns_tableview").isEmpty());
  EXPECT_TRUE(child<QLineEdit>("thru_pn_lineedit")->text().isEmpty());
  // There is no system to fetch before OK has been pressed.
  EXPECT_TRUE(dialog_.getPortNetworkSystem().isNull());
}

TEST_F(CatAddPortNetworkSystemDialogTest, TheThruMustHaveFourPortsAndASecondReplacesTheFirst) {
  orim_test::AnsweredQuestions answers;
  // Four answers serve three clicks: the two-port file needs one for the file dialog and one to
  // close the error box it causes.
  answers.answer(Answer::openFile(write("first.s4p")))
      .answer(Answer::openFile(write("two.s2p", 2)))
      .answer(Answer::press(QMessageBox::Close))
      .answer(Answer::openFile(write("second.s4p")));
  QLineEdit* thru = child<QLineEdit>("thru_pn_lineedit");
  click("thru_pn_browse_button");
  EXPECT_EQ(thru->text(), "first.s4p");
  EXPECT_TRUE(ok()->isEnabled());
  click("thru_pn_browse_button");
  // Two clicks so far, but three questions: a file dialog for each and the box refusing the
  // two-port file.
  ASSERT_EQ(answers.asked().size(), 3u);
  EXPECT_EQ(answers.asked()[1].title, "Choose File");
  EXPECT_TRUE(answers.asked()[2].text.contains("Invalid number of ports."))
      << answers.asked()[2].text.toStdString();
  // The refused file must not clear or replace the THRU chosen before it.
  EXPECT_EQ(thru->text(), "first.s4p");
  click("thru_pn_browse_button");
  EXPECT_EQ(thru->text(), "second.s4p");
  // The line edit shows just the file name, so the tool tip is where the full path can be read.
  EXPECT_EQ(thru->toolTip(), QDir::toNativeSeparators(folder_.filePath("second.s4p")));
}

TEST_F(CatAddPortNetworkSystemDialogTest, RefusedFilesAreReportedOnceAndTheRestAppended) {
  const QString broken = folder_.filePath("broken.s4p");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The option line is valid, but a four-port point needs 1 + 2 * 16 = 33 numbers and only three
    // follow, so the failure comes from the content and not from opening the file.
    file.write("# GHz S MA R 50\n1 2 3\n");
  }
  orim_test::AnsweredQuestions answers;
  // The eight-port file stands between two good ones to show that loading goes on past a refusal.
  // Choosing b before a shows that the rows keep the order of choice and are not sorted.
  answers.answer(Answer::openFiles({write("b.s4p"), write("wide.s8p", 8), write("a.s4p")}))
      .answer(Answer::press(QMessageBox::Close))
      .answer(Answer::openFiles({broken}))
      .answer(Answer::press(QMessageBox::Close));
  click("add_next_pn_button");
  EXPECT_EQ(rows("next_pns_tableview"), QStringList({"b.s4p", "a.s4p"}));
  // The first row appended becomes current, not the last.
  EXPECT_EQ(child<QTableView>("next_pns_tableview")->currentIndex().row(), 0);
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[0].title, "Choose Files");
  EXPECT_TRUE(answers.asked()[1].text.contains("wide.s8p"));
  // Accepted files must not turn up in the error text.
  EXPECT_FALSE(answers.asked()[1].text.contains("b.s4p"));

  click("add_next_pn_button");
  // asked() keeps counting across clicks, so the second file dialog and its box are entries 2 and
  // 3.
  ASSERT_EQ(answers.asked().size(), 4u);
  EXPECT_EQ(answers.asked()[3].title, "Error Opening Files");
  // The reader's own reason, not a generic one.
  EXPECT_TRUE(answers.asked()[3].text.contains(broken)) << answers.asked()[3].text.toStdString();
  // section() from field 1 returns what follows the first separator, here the reason after the
  // file's path. It is empty when the separator is missing, so this checks the layout of the
  // message as well.
  EXPECT_GT(answers.asked()[3].text.section(":\n    ", 1).trimmed().size(), 0);
  // A choice in which every file fails leaves the existing rows alone.
  EXPECT_EQ(rows("next_pns_tableview"), QStringList({"b.s4p", "a.s4p"}));
  EXPECT_TRUE(child<QPushButton>("remove_all_next_pn_button")->isEnabled());
  // The buttons follow their own list: rows under NEXT do not enable those of FEXT.
  EXPECT_FALSE(child<QPushButton>("remove_all_fext_pn_button")->isEnabled());
}

TEST_F(CatAddPortNetworkSystemDialogTest, RemovingSelectedRowsKeepsTheOthersInOrder) {
  const QString path = write("r.s4p");
  orim_test::AnsweredQuestions answers;
  // One path chosen four times must give four rows, since duplicates are not merged.
  answers.answer(Answer::openFiles({path, path, path, path}));
  click("add_fext_pn_button");
  QTableView* view = child<QTableView>("fext_pns_tableview");
  QStandardItemModel* model = qobject_cast<QStandardItemModel*>(view->model());
  ASSERT_NE(model, nullptr);
  // All four rows carry the same file name, so they are renumbered to tell which ones survive.
  for (int row = 0; row < 4; ++row) model->item(row)->setText(QString::number(row));
  // Rows 1 and 3 are not adjacent on purpose. Once row 1 is gone, the old row 3 sits at index 2,
  // so a removal working from outdated indexes would take the wrong row or miss one.
  view->selectionModel()->select(model->index(1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->selectionModel()->select(model->index(3, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  click("remove_fext_pn_button");
  EXPECT_EQ(rows("fext_pns_tableview"), QStringList({"0", "2"}));

  click("remove_all_fext_pn_button");
  // The first answer was used up by the earlier click, so the next file dialog needs another.
  answers.answer(Answer::openFiles({path}));
  click("add_fext_pn_button");
  view->selectionModel()->select(model->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_TRUE(child<QPushButton>("remove_fext_pn_button")->isEnabled());
  click("remove_fext_pn_button");
  // Removing the only row is the edge case: no row is left to become current, and both remove
  // buttons must turn off.
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_FALSE(view->currentIndex().isValid());
  EXPECT_FALSE(child<QPushButton>("remove_fext_pn_button")->isEnabled());
  EXPECT_FALSE(child<QPushButton>("remove_all_fext_pn_button")->isEnabled());
}

TEST_F(CatAddPortNetworkSystemDialogTest, OkBuildsASystemOfTheListedNetworks) {
  const QString path = write("thru.s4p");
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::openFile(path));
  click("thru_pn_browse_button");
  // A THRU alone is enough for a system; both aggressor lists may stay empty.
  QTest::mouseClick(ok(), Qt::LeftButton);
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  const Core::CatPortNetworkSystemPtr system = dialog_.getPortNetworkSystem();
  ASSERT_TRUE(system);
  ASSERT_TRUE(system->thru_pn);
  EXPECT_EQ(system->thru_pn->getName(), "thru.s4p");
  EXPECT_TRUE(system->next_pns.isEmpty());
  EXPECT_TRUE(system->fext_pns.isEmpty());

  // The lists hand over the very objects they show.
  answers.answer(Answer::openFiles({path})).answer(Answer::openFiles({path}));
  click("add_next_pn_button");
  click("add_fext_pn_button");
  QTest::mouseClick(ok(), Qt::LeftButton);
  const Core::CatPortNetworkSystemPtr second = dialog_.getPortNetworkSystem();
  ASSERT_EQ(second->next_pns.size(), 1);
  ASSERT_EQ(second->fext_pns.size(), 1);
  const QAbstractItemModel* next = child<QTableView>("next_pns_tableview")->model();
  // Compares pointers, not contents: the system must hold the same network object that the row
  // stores in its first user role.
  EXPECT_EQ(second->next_pns[0], next->index(0, 0).data(Qt::UserRole + 1).value<PortNetworkPtr>());
  EXPECT_EQ(second->next_pns[0]->getName(), "thru.s4p");
  EXPECT_EQ(second->thru_pn, system->thru_pn);
  // Another OK builds a new system around the same THRU object, so a caller still holding the
  // first one does not see it replaced.
  EXPECT_NE(second, system);
}

TEST_F(CatAddPortNetworkSystemDialogTest, CancelLeavesNoSystem) {
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::openFile(write("thru.s4p")));
  click("thru_pn_browse_button");
  // The THRU chosen above would allow OK, so the null system below is due to Cancel and not to
  // missing input.
  child<QDialogButtonBox>("dialog_button_box")->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog_.getPortNetworkSystem().isNull());
}

}  // namespace
