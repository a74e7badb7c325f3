// The Gating tool offscreen without a solver: its plugin, the dock all instances share, and
// the page's form.
#include "plugins/tool_gating/gating_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_gating/gating_dock_widget.h"
#include "plugins/tool_gating/tests/gating_test_window.h"
#include "ui_gating_tool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Another tool type, to switch away from the Gating tools.
class OtherTool : public ToolBase {
 public:
  // The same string is the key SetUp registers this type under and the one the dock test passes to
  // run().
  QString getId() const override { return QStringLiteral("other_tool"); }
  QString getTitle(bool, bool) const override { return QStringLiteral("Other"); }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  // Only this tool's own page counts, so a Gating dock never belongs to it.
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  // The label is stored as the tool's page before it is returned, so ownsWidget() has something to
  // compare with from then on.
  QPointer<QWidget> run() override {
    setToolWidget(new QLabel(QStringLiteral("other")));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
};

// Gives each test its own window and an empty "gating" settings group, so no test sees the state
// another one left. The registered tool types, in contrast, last for the whole process.
class GatingToolTest : public orim_test::WidgetTest {
 protected:
  // The window comes last: the meta types, the test settings and the second tool type are in place
  // before it is built.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("gating");
    // SetUp runs before each test, but a static local is initialised once per process, so
    // "other_tool" is registered a single time.
    static const bool registered = [] {
      ToolBase::registerTool("other_tool", [] { return ToolBasePtr(new OtherTool()); });
      return true;
    }();
    (void)registered;
    window_ = std::make_unique<gating_test::GatingTestWindow>();
  }
  // The window goes first, so settings written while it closes down are removed as well.
  void TearDown() override {
    window_.reset();
    AppSettings::remove("gating");
  }

  std::unique_ptr<gating_test::GatingTestWindow> window_;
};

TEST_F(GatingToolTest, PluginRegistersTheTool) {
  PluginToolGating& plugin = gating_test::plugin();
  EXPECT_EQ(plugin.getName(), "Gating");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 210);
  // create() hands back the base type. A key that is unknown or bound to another class leaves the
  // cast null, and the assertion stops the test before the pointer is used.
  const QSharedPointer<GatingTool> tool = ToolBase::create("gating").dynamicCast<GatingTool>();
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->getId(), "gating");
  EXPECT_EQ(tool->getTitle(true, false), "Gating");
}

// Follows one dock through two Gating tools and a tool of another type: the dock is there before a
// tool opens, shows the panel of the active instance, and hides when the other type takes over.
TEST_F(GatingToolTest, InstancesShareOneDock) {
  window_->show();
  QDockWidget* dock = GatingTool::sharedDock();
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->objectName(), "gating_tool_dock");
  EXPECT_EQ(window_->findChildren<QDockWidget*>().size(), 1);
  // The offscreen screen is 800 x 600, lower than 1080.
  EXPECT_EQ(window_->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  // Without the closable flag the user gets no close button, so the dock's visibility follows the
  // active tool.
  EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);

  // The dock asks for 600 px at 96 DPI, scaled above.
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  // At 96 DPI this is 96 / 96 * 600 = 600 and at 120 DPI it is 750. A lower value such as 72 is
  // raised to 96 and gives 600 again. The list has one entry because one request is expected
  // during the whole test.
  const QList<int> once = {int(std::max(dpi, 96.0) / 96.0 * 600)};
  const QSharedPointer<GatingTool> first = window_->openGating();
  ASSERT_TRUE(first);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_EQ(window_->resizes_, once);
  // The dock's own widget is a plain frame, and the panel of an instance is a child of it. That is
  // how several panels can live in one dock.
  QFrame* frame = qobject_cast<QFrame*>(dock->widget());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(first->dockPanel()->parentWidget(), frame);
  EXPECT_TRUE(first->dockPanel()->isVisible());
  // An instance owns the shared dock as well as its own page, but not the page of another
  // instance, as checked further down.
  EXPECT_TRUE(first->ownsWidget(dock));
  EXPECT_TRUE(first->ownsWidget(first->getToolWidget()));

  // The second instance adds its panel to the existing dock; the first panel is hidden, not
  // destroyed, and comes back below.
  const QSharedPointer<GatingTool> second = window_->openGating();
  ASSERT_TRUE(second);
  EXPECT_EQ(window_->findChildren<QDockWidget*>().size(), 1);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(second->dockPanel()->isVisible());
  EXPECT_FALSE(first->dockPanel()->isVisible());
  EXPECT_FALSE(first->ownsWidget(second->getToolWidget()));
  // The size is asked for once only.
  EXPECT_EQ(window_->resizes_, once);

  window_->list()->setActiveTool(first);
  EXPECT_TRUE(first->dockPanel()->isVisible());
  EXPECT_FALSE(second->dockPanel()->isVisible());

  // Leaving for another tool type hides the whole dock, not just a panel. Returning to a Gating
  // tool shows it again with that tool's panel and without a new size request.
  window_->list()->run("other_tool");
  EXPECT_FALSE(dock->isVisible());
  window_->list()->setActiveTool(second);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(second->dockPanel()->isVisible());
  EXPECT_EQ(window_->resizes_, once);
}

// The fixture's window already has its dock, so this repeated setup has to log an assertion and
// leave the count at one. The capture is created first so that it sees the message.
TEST_F(GatingToolTest, ASecondDockForTheSameWindowIsRefused) {
  orim_test::LogCapture log;
  gating_test::plugin().setupWindow(window_.get());
  EXPECT_TRUE(log.contains("ASSERTION FAILED")) << log.text();
  EXPECT_EQ(window_->findChildren<QDockWidget*>().size(), 1);
}

// Builds the form alone, with no tool around it, so the values checked are those of the form
// before a GatingTool changes them.
TEST_F(GatingToolTest, FormHoldsTheNamedWidgets) {
  QWidget page;
  Ui::GatingWidget ui;
  ui.setupUi(&page);
  struct Case {
    const char* name;
    QString text;
    QString tooltip;
  };
  // Texts are compared raw: "No&tch" keeps its mnemonic marker, and "Gate %1 Parameters" still has
  // its unfilled placeholder.
  const Case cases[] = {
      {"gate_add_button", "", "Add new entry"},
      {"gate_remove_button", "", "Remove selected entry"},
      {"gate_remove_all_button", "", "Clear entry list"},
      {"gate_move_up_button", "", "Move up"},
      {"gate_move_down_button", "", "Move down"},
      {"export_time_params_button", "Export Time Parameters...", "Export gated time parameters"},
      {"calculate_smatrix_button", "Calculate S-Matrix", ""},
      {"export_sparams_button", "Export S-Matrix...", ""},
      {"gate_mode_bandpass_radio", "Bandpass", ""},
      {"gate_mode_notch_radio", "No&tch", ""},
      {"label_2", "Function:", ""},
      {"label_11", "Start (ns):", ""},
      {"label_3", "Stop (ns):", ""},
      {"label_5", "Mode:", ""},
      {"label", "Apply to these components:", ""},
      {"label_4", "Time Parameters Calculation Required", ""},
      {"gates_groupbox", "Gating Settings", ""},
      {"gate_params_groupbox", "Gate %1 Parameters", ""},
  };
  for (const Case& c : cases) {
    // Adds the widget's name to a failure message, as the checks in the loop share the same lines.
    SCOPED_TRACE(c.name);
    QWidget* widget = page.findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr);
    // QWidget has no common text accessor, so the text is read according to the kind of widget.
    // Any other kind would leave it empty.
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
      text = box->title();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(widget->toolTip(), c.tooltip);
  }
  // The bare form opens on the settings page, while a fresh tool switches to the empty page, as
  // the last test shows.
  EXPECT_EQ(ui.gating_settings_stackedwidget->currentWidget(), ui.gating_settings_settings_page);
  EXPECT_EQ(ui.gate_params_stackedwidget->currentWidget(), ui.gate_params_params_page);
  EXPECT_TRUE(ui.gate_start_lineedit->text().isEmpty());
  // The window functions are not part of the form; an opened tool lists seven of them.
  EXPECT_EQ(ui.window_func_combo->count(), 0);
  // With tracking off, dragging the slider reports a new value on release, not at each step in
  // between.
  EXPECT_FALSE(ui.gate_params_slider->hasTracking());

  // The gate table selects single whole rows and is not edited in place.
  EXPECT_EQ(ui.gates_tableview->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(ui.gates_tableview->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(ui.gates_tableview->selectionBehavior(), QAbstractItemView::SelectRows);

  // Alt+T picks the notch; the two modes exclude each other.
  page.show();
  // Shortcuts, mnemonics included, work only in the active window, so the key press has to wait
  // for the activation.
  QApplication::setActiveWindow(&page);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  EXPECT_TRUE(ui.gate_mode_bandpass_radio->isChecked());
  QTest::keyClick(&page, Qt::Key_T, Qt::AltModifier);
  // A mnemonic clicks the button after its short press animation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui.gate_mode_notch_radio->isChecked(); }));
  EXPECT_TRUE(ui.gate_mode_notch_radio->isChecked());
  EXPECT_FALSE(ui.gate_mode_bandpass_radio->isChecked());
}

// A tool without time parameters shows the empty page and keeps the gate table, the calculation
// and the exports disabled.
TEST_F(GatingToolTest, FreshToolWaitsForTimeParameters) {
  const QSharedPointer<GatingTool> tool = window_->openGating();
  ASSERT_TRUE(tool);
  Ui::GatingWidget* ui = tool->ui();
  EXPECT_EQ(ui->gating_settings_stackedwidget->currentWidget(), ui->gating_settings_empty_page);
  EXPECT_FALSE(ui->gates_groupbox->isEnabled());
  EXPECT_FALSE(ui->calculate_smatrix_button->isEnabled());
  EXPECT_FALSE(ui->export_sparams_button->isEnabled());
  EXPECT_FALSE(ui->export_time_params_button->isEnabled());
  EXPECT_EQ(ui->window_func_combo->count(), 7);
  EXPECT_EQ(ui->window_func_combo->currentText(), "Rectangular");
  EXPECT_EQ(tool->gatesModel()->columnCount(), 4);
  {
    // Both calculations are called directly, past the disabled buttons. Each must return false,
    // and no job may be left behind.
    orim_test::LogCapture log;
    EXPECT_FALSE(tool->calculateTimeParameters());
    EXPECT_TRUE(log.contains("ASSERTION FAILED: pn")) << log.text();
    EXPECT_FALSE(tool->calculateSParameters());
    EXPECT_EQ(tool->job(), nullptr);
  }
}

}  // namespace
