// The tool list in a small window of its own: buttons and headings on the
// group pages, tabs and titles of the instances, the order of activation,
// public-action menus and drops on the buttons.

#include "ide/tool_list.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "ide/tests/test_window.h"
#include "libraries/support/log.h"
#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A tool whose calls are written to one log shared by all instances.
struct ToolSpec {
  QString id, title;
  int group = 0;
  QStringList categories;
  bool available = true;
  // When false, run() sets no widget, which leads the list into its "did not return any widgets"
  // branch.
  bool builds_widget = true;
  QList<ToolBase::PublicMenuAction> actions;
  bool takes_drops = false;
};

// The log lives in a function-local static and is returned by reference, so callers clear it and
// append to it in place. It outlasts each test, hence the clear() in SetUp().
QStringList& callLog() {
  static QStringList log;
  return log;
}

// Answers the list's questions from its ToolSpec and notes the calls whose order matters. A test
// thus describes a tool as data and compares the log with the expected sequence.
class RecordingTool : public ToolBase {
 public:
  explicit RecordingTool(ToolSpec spec) : spec_(std::move(spec)) {}
  QString getId() const override { return spec_.id; }
  QString getTitle(bool, bool) const override { return spec_.title; }
  QIcon getIcon() const override { return QIcon(); }
  QStringList getCategories() const override { return spec_.categories; }
  int getToolGroup() const override { return spec_.group; }
  bool isAvailable() const override { return spec_.available; }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override { record("deactivated"); }
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface* window) override {
    record(window != nullptr ? "activated" : "activated without window");
  }
  // Matches the tool's top widget alone; a child of that widget does not count as owned.
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    if (spec_.builds_widget)
      setToolWidget(new QLabel(spec_.title));
    return getToolWidget();
  }
  void saveUiState(QString) override { record("saveUiState"); }
  void restoreUiState(QString) override { record("restoreUiState"); }
  // With perform false this is a mere question and leaves no trace. With perform true the drop is
  // logged even if the spec refuses it, so the log tells that the tool was asked and the return
  // value tells what it answered.
  bool acceptDrop(QDropEvent*, bool perform) override {
    if (perform)
      record("drop");
    return spec_.takes_drops;
  }
  QList<PublicMenuAction> getPublicMenuActions() const override { return spec_.actions; }

 private:
  // The title is read at the time of the call, so lines follow a rename. It is also what tells two
  // instances of one tool apart: "Gating activated" against "Gating 2 activated".
  void record(const char* what) {
    callLog() << QStringLiteral("%1 %2").arg(getInstanceTitle(), QLatin1String(what));
  }
  ToolSpec spec_;
};

// Fields not passed here keep their defaults: available, builds a widget, no public actions,
// refuses drops. Tests change them on the result before registering it.
ToolSpec spec(const char* id, const char* title, int group, QStringList categories = {}) {
  ToolSpec result;
  result.id = QString::fromLatin1(id);
  result.title = QString::fromLatin1(title);
  result.group = group;
  result.categories = std::move(categories);
  return result;
}

// The factory captures the spec by value, so it stays valid after the caller's ToolSpec is gone,
// and later changes to that ToolSpec do not reach tools made from it.
void registerTool(const ToolSpec& spec) {
  ToolBase::registerTool(spec.id, [spec] { return ToolBasePtr(new RecordingTool(spec)); });
}

// A tool that takes data from other tools, as a plot tool takes curves.
class ReceivingTool : public RecordingTool {
 public:
  using RecordingTool::RecordingTool;
  // Not part of RecordingTool, so a caller needs the ReceivingTool type to reach it. Title
  // "Receiver 2", action 3 and data "net3" give "Receiver 2 3 net3".
  void handlePublicAction(int action, const QString& data) {
    received << QStringLiteral("%1 %2 %3").arg(getInstanceTitle()).arg(action).arg(data);
  }
  // Shared by all instances, so one comparison covers the order across them; a test has to clear
  // it before use.
  static QStringList received;
};
QStringList ReceivingTool::received;

class ToolListTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    callLog().clear();
    list_ = std::make_unique<ToolList>(&window_);
    list_->setGroupScrollAreas(window_.areas_);
    // The list learns of tab changes and close requests through these two connections only;
    // without them, a tabCloseRequested emitted by a test would close nothing. Qt drops them when
    // list_ is destroyed.
    QObject::connect(window_.tabs_, &QTabWidget::currentChanged, list_.get(),
                     &ToolList::onCurrentTabChanged);
    QObject::connect(window_.tabs_, &QTabWidget::tabCloseRequested, list_.get(),
                     &ToolList::onTabCloseRequested);
  }

  // Texts of the page's rows: headings as "# text", buttons as their text
  // with "(disabled)" when they are.
  QStringList pageRows(int group) const {
    // The group must have a page with a layout, since neither pointer is checked. Rows come out in
    // layout order, so the result also pins down where a heading stands relative to its buttons.
    QStringList rows;
    QLayout* layout = window_.areas_[group]->widget()->layout();
    for (int i = 0; i < layout->count(); ++i) {
      QWidget* row = layout->itemAt(i)->widget();
      // Spacers and nested layouts have no widget and are no rows.
      if (row == nullptr)
        continue;
      // A row that contains a label counts as a heading, and its bold style is checked in passing.
      // The button is looked for only when there is no label.
      if (auto* label = row->findChild<QLabel*>()) {
        EXPECT_EQ(label->styleSheet(), "font-weight: bold;\n");
        rows << "# " + label->text();
      } else if (auto* button = row->findChild<QPushButton*>()) {
        rows << button->text() + (button->isEnabled() ? "" : " (disabled)");
      }
    }
    return rows;
  }

  QStringList tabTexts() const {
    QStringList texts;
    for (int i = 0; i < window_.tabs_->count(); ++i) texts << window_.tabs_->tabText(i);
    return texts;
  }

  // A submenu is flattened to its name in brackets followed by its own entries joined with commas,
  // for example "[Add Curve] New Instance".
  static QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
      texts << (action->menu() != nullptr
                    ? "[" + action->text() + "] " + menuTexts(action->menu()).join(", ")
                    : action->text());
    return texts;
  }

  ide_test::TestWindow window_;
  // Declared after window_, so the list is destroyed while the window it points to still exists.
  std::unique_ptr<ToolList> list_;
};

TEST_F(ToolListTest, GroupPagesCarryHeadingsOnceAndButtonsOfAvailability) {
  // List order: by category path, then title; the path carries across groups.
  registerTool(spec("t_a", "Alpha", 0, {"Frequency"}));
  registerTool(spec("t_b", "Beta", 1, {"Frequency"}));
  ToolSpec gamma = spec("t_c", "Gamma", 0, {"Frequency", "Sub"});
  // An unavailable tool keeps its row as a disabled button and still counts in getToolCount(0),
  // which gives 3 for Alpha, Gamma and Delta.
  gamma.available = false;
  registerTool(gamma);
  registerTool(spec("t_d", "Delta", 0, {"Time"}));
  registerTool(spec("t_z", "Zeta", 3));
  registerTool(spec("t_x", "Stray", 7, {"Zz"}));
  // Has to exist before the rebuild, whose message about Stray's missing page for group 7 is
  // checked below.
  orim_test::LogCapture capture;
  list_->rebuildToolButtons();
  EXPECT_EQ(pageRows(0),
            QStringList({"# Frequency", "Alpha", "# Sub", "Gamma (disabled)", "# Time", "Delta"}));
  // Beta is in "Frequency" too, but Alpha has already brought up that heading on page 0, so page 1
  // shows the button alone. In the same way Gamma adds just "# Sub" on page 0.
  EXPECT_EQ(pageRows(1), QStringList({"Beta"}));
  EXPECT_EQ(pageRows(3), QStringList({"Zeta"}));
  EXPECT_EQ(list_->getToolCount(0), 3);
  EXPECT_EQ(list_->getToolCount(2), 0);
  // A group without a page is a fault of the tool; it can still be opened.
  EXPECT_TRUE(capture.contains("page"));
  EXPECT_TRUE(list_->run("t_x"));

  // A second rebuild replaces the rows instead of adding to them.
  list_->rebuildToolButtons();
  EXPECT_EQ(pageRows(1), QStringList({"Beta"}));

  // A click opens an instance on the button's group page.
  auto* beta = window_.areas_[1]->findChild<QPushButton*>("tool_button_t_b");
  ASSERT_TRUE(beta);
  beta->click();
  EXPECT_EQ(tabTexts(), QStringList({"Stray", "Beta"}));
  // The sidebar tab is the group plus 2 in the cases tested: group 1 gives 3 here, and group 2
  // gives 4 for Gating in the next test.
  EXPECT_EQ(window_.sidebar_tabs.last(), 3);
}

TEST_F(ToolListTest, InstancesGetUniqueTabsAndActivationInOrder) {
  registerTool(spec("gating", "Gating", 2));
  ToolSpec empty = spec("empty", "Empty", 0);
  empty.builds_widget = false;
  registerTool(empty);
  // run() returns a weak reference. Holding a strong one keeps the tool object alive past its
  // closing, so it can still be compared later.
  const ToolBasePtr first = list_->run("gating").toStrongRef();
  ASSERT_TRUE(first);
  EXPECT_EQ(callLog(), QStringList({"Gating activated", "Gating restoreUiState"}));
  EXPECT_EQ(window_.sidebar_tabs, QList<int>({4}));
  EXPECT_GE(window_.visibility_updates, 1);

  callLog().clear();
  const ToolBasePtr second = list_->run("gating").toStrongRef();
  ASSERT_TRUE(second);
  EXPECT_EQ(tabTexts(), QStringList({"Gating", "Gating 2"}));
  // The old tool is saved and deactivated before the new one is activated, and the new one's state
  // is restored last. The number in "Gating 2" comes from the list, as the tool's own getTitle()
  // returns "Gating" for both.
  EXPECT_EQ(callLog(), QStringList({"Gating saveUiState", "Gating deactivated",
                                    "Gating 2 activated", "Gating 2 restoreUiState"}));
  EXPECT_EQ(list_->getActiveTool().toStrongRef(), second);

  // A tool that builds nothing leaves tabs and list alone.
  orim_test::LogCapture capture;
  EXPECT_FALSE(list_->run("empty"));
  EXPECT_TRUE(capture.contains(
      "Tool's run() function did not return any widgets; not creating a tool tab."));
  EXPECT_EQ(tabTexts(), QStringList({"Gating", "Gating 2"}));
  EXPECT_EQ(list_->getRunningToolCount(), 2);

  // Titles and tool tips follow the tool.
  second->setInstanceTitle("Renamed");
  second->setToolTipText("tip");
  EXPECT_EQ(window_.tabs_->tabText(1), "Renamed");
  EXPECT_EQ(window_.tabs_->tabToolTip(1), "tip");
  // The old title is put back because the log lines expected below start with "Gating 2".
  second->setInstanceTitle("Gating 2");

  // Closing the current tab: the closed tool is saved and deactivated
  // before the next one comes up.
  callLog().clear();
  const ToolBaseWeakPtr second_weak = second;
  window_.tabs_->tabCloseRequested(1);
  // Gating is activated again without a restoreUiState, unlike a newly opened instance.
  EXPECT_EQ(callLog(),
            QStringList({"Gating 2 saveUiState", "Gating 2 deactivated", "Gating activated"}));
  EXPECT_EQ(tabTexts(), QStringList({"Gating"}));
  EXPECT_EQ(list_->getActiveTool().toStrongRef(), first);
  // `second` still holds the object, so the weak reference has not expired. The answer must
  // therefore come from the list having dropped the tool.
  EXPECT_FALSE(list_->toolIsRunning(second_weak));

  // The list going away saves and deactivates the active tool.
  callLog().clear();
  list_.reset();
  EXPECT_EQ(callLog(), QStringList({"Gating saveUiState", "Gating deactivated"}));
}

TEST_F(ToolListTest, PublicActionMenusReachNewAndOpenInstances) {
  ToolSpec gating = spec("pub_gating", "Gating", 0);
  gating.actions = {{7, "Add Network"}};
  registerTool(gating);
  ToolSpec plot = spec("plot", "Plot", 0);
  plot.actions = {{1, "Add Curve"}, {2, "Replace Curves"}};
  registerTool(plot);
  registerTool(spec("plain", "Plain", 0));
  list_->run("pub_gating");
  const ToolBasePtr second = list_->run("pub_gating").toStrongRef();
  // Strong references, so a tool handed over stays valid for the comparisons even after it is
  // closed.
  QList<QPair<ToolBasePtr, int>> handled;
  const auto handler = [&handled](ToolBaseWeakPtr tool, int id) {
    handled.append({tool.toStrongRef(), id});
  };

  const QSharedPointer<QMenu> menu = list_->getPublicActionsMenu("pub_gating", handler);
  ASSERT_TRUE(menu);
  // With a single action the menu takes that action's name and lists the instances directly. With
  // two, as for Plot, it takes the tool's title and each action gets a submenu.
  EXPECT_EQ(menu->title(), "Add Network");
  EXPECT_EQ(menuTexts(menu.data()), QStringList({"New Instance", "Existing Instance: Gating",
                                                 "Existing Instance: Gating 2"}));
  const QSharedPointer<QMenu> plot_menu = list_->getPublicActionsMenu("plot", handler);
  ASSERT_TRUE(plot_menu);
  EXPECT_EQ(plot_menu->title(), "Plot");
  EXPECT_EQ(menuTexts(plot_menu.data()),
            QStringList({"[Add Curve] New Instance", "[Replace Curves] New Instance"}));
  // Neither a tool without public actions nor an unknown id yields a menu; both give a null
  // pointer rather than an empty menu.
  EXPECT_FALSE(list_->getPublicActionsMenu("plain", handler));
  EXPECT_FALSE(list_->getPublicActionsMenu("unknown", handler));

  // An open instance is shown and handed over.
  menu->actions()[2]->trigger();
  ASSERT_EQ(handled.size(), 1);
  EXPECT_EQ(handled[0].first, second);
  EXPECT_EQ(handled[0].second, 7);
  EXPECT_EQ(list_->getRunningToolCount(), 2);

  // Once it is closed, its entry opens a new instance instead.
  list_->closeTool(second);
  menu->actions()[2]->trigger();
  ASSERT_EQ(handled.size(), 2);
  // `second` is still held, so the new tool cannot have been given the same address by chance.
  EXPECT_NE(handled[1].first, second);
  EXPECT_EQ(handled[1].first->getId(), "pub_gating");
  EXPECT_EQ(list_->getRunningToolCount(), 2);
  menu->actions()[0]->trigger();
  EXPECT_EQ(list_->getRunningToolCount(), 3);
}

TEST_F(ToolListTest, DropOnAButtonAlwaysOpensANewInstance) {
  ToolSpec taker = spec("taker", "Taker", 0);
  taker.takes_drops = true;
  registerTool(taker);
  registerTool(spec("refuser", "Refuser", 0));
  list_->rebuildToolButtons();
  QMimeData data;
  data.setText("network.s2p");
  for (const char* id : {"taker", "refuser"}) {
    SCOPED_TRACE(id);
    auto* button = window_.areas_[0]->findChild<QPushButton*>(QStringLiteral("tool_button_") + id);
    ASSERT_TRUE(button);
    // The button rises under the mouse, and under a drag only when its tool would take it.
    EXPECT_TRUE(button->isFlat());
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // event() is protected in the widget classes but public in QObject. The cast makes the call
    // compile, and virtual dispatch still runs the button's own handler.
    static_cast<QObject*>(button)->event(&enter);
    EXPECT_FALSE(button->isFlat());
    static_cast<QObject*>(button)->event(&leave);
    EXPECT_TRUE(button->isFlat());
    const bool takes = QByteArray(id) == "taker";
    QDragEnterEvent drag(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starting from not accepted, a true value afterwards can only come from the button's handling
    // of the event.
    drag.setAccepted(false);
    static_cast<QObject*>(button)->event(&drag);
    EXPECT_EQ(drag.isAccepted(), takes);
    EXPECT_EQ(button->isFlat(), !takes);
    QDragLeaveEvent drag_leave;
    static_cast<QObject*>(button)->event(&drag_leave);
    EXPECT_TRUE(button->isFlat());
    callLog().clear();
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    static_cast<QObject*>(button)->event(&drop);
    EXPECT_EQ(drop.isAccepted(), takes);
    // This holds for both tools: the refusing one is opened and asked as well, then declines. The
    // button's text matches the logged title because each is the first instance of its tool; a
    // second would log "Taker 2 drop".
    EXPECT_TRUE(callLog().contains(QStringLiteral("%1 drop").arg(button->text())));
  }
  EXPECT_EQ(tabTexts(), QStringList({"Taker", "Refuser"}));
}

TEST_F(ToolListTest, SmartMenusHandTheGettersDataToToolsOfTheInterface) {
  ToolSpec receiver = spec("receiver", "Receiver", 0);
  receiver.actions = {{3, "Add Curve"}};
  // Registered by hand because the registerTool() helper builds plain RecordingTool objects.
  ToolBase::registerTool("receiver",
                         [receiver] { return ToolBasePtr(new ReceivingTool(receiver)); });
  ToolSpec other = spec("other", "Other", 0);
  other.actions = {{3, "Add Curve"}};
  registerTool(other);
  ReceivingTool::received.clear();
  QList<int> asked;
  const auto getter = [&asked](int action) {
    // Noting each request shows how often the data was made, not just what was delivered.
    asked << action;
    return QStringLiteral("net%1").arg(action);
  };

  list_->run("receiver");
  const QSharedPointer<QMenu> menu =
      toolListInterfaceSmartMenu<ReceivingTool>(list_.get(), "receiver", getter);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menuTexts(menu.data()), QStringList({"New Instance", "Existing Instance: Receiver"}));
  // The open instance is served first and the new one second, which fixes the order of the lines:
  // "Receiver", then "Receiver 2".
  menu->actions()[1]->trigger();
  menu->actions()[0]->trigger();
  EXPECT_EQ(ReceivingTool::received, QStringList({"Receiver 3 net3", "Receiver 2 3 net3"}));

  // A tool that does not take the data is left alone, and the data is not even made.
  const QSharedPointer<QMenu> other_menu =
      toolListInterfaceSmartMenu<ReceivingTool>(list_.get(), "other", getter);
  ASSERT_TRUE(other_menu);
  other_menu->actions()[0]->trigger();
  // Two receivers and one Other: the entry still opens its tool, although that tool is no
  // ReceivingTool and gets nothing. `asked` therefore stays at the two requests made for the
  // receivers.
  EXPECT_EQ(list_->getRunningToolCount(), 3);
  EXPECT_EQ(asked, QList<int>({3, 3}));
  // A null list gives a null menu, so a caller without a tool list need not check for it first.
  EXPECT_FALSE(toolListInterfaceSmartMenu<ReceivingTool>(nullptr, "receiver", getter));
}

}  // namespace
