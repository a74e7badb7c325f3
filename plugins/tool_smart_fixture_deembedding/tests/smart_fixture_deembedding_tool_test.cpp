// The fixture de-embedding wizard offscreen: its plugin and meta-object, the block views, the
// widgets after run(), the page moves with their arrival work, the thru rule, the result drag
// and the wiring of the grids, the port-definition combo and the tool list.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "core/sfd/sfd_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_combo_box_delegates.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Tool = SmartFixtureDeembeddingTool;

// Function-local statics make init() run once per test process, on the first call, and hand the
// same object to every later caller. The result is kept too, so a failed init() is reported again
// in each test that asks for the plugin, not just in the first.
PluginToolSmartFixtureDeembedding& plugin() {
  static PluginToolSmartFixtureDeembedding instance;
  static const bool ready = instance.init();
  EXPECT_TRUE(ready);
  return instance;
}

// An n-port whose element (i, i) is i (1-based) and all others 0, named `name`.
PortNetworkPtr numberedDiagonal(int ports, const QString& name, int points = 2) {
  // linearFreqs() gets the same value for start and step, and the element callback ignores the
  // frequency, so the points carry equal matrices. The callback's indices count from 0, hence row
  // + 1: element (0, 0) of the storage is 1, element (3, 3) is 4.
  auto network = PortNetworkPtr::create();
  network->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(1e9, 1e9, points),
                                           [](int row, int col, double) {
                                             return row == col ? std::complex<double>(row + 1)
                                                               : std::complex<double>(0);
                                           }),
                     true);
  // The order is set explicitly because the expected values of the mixed-mode cases depend on it:
  // a sequential source skips the step that first sorts an odd/even one.
  network->setPortOrder(Core::PortNetwork::PortOrderSequential);
  network->setName(name);
  return network;
}

// The diagonal of a converted copy at the first point.
std::vector<double> diagonal(const PortNetworkPtr& network) {
  // One frequency point is enough, since numberedDiagonal() is constant over frequency. The
  // imaginary part is dropped: the sources are real, and so are the means the conversion makes
  // from them.
  std::vector<double> values;
  for (int i = 0; i < network->getNumPorts(); ++i)
    values.push_back(network->getMatrix().getComplex(i, i, 0).real());
  return values;
}

// Whether the tool left the widget enabled; the pages of the other tabs are disabled as a
// whole, so isEnabled() says nothing about a control on them.
bool enabledByTool(const QWidget* widget) {
  // Qt sets WA_ForceDisabled when setEnabled(false) is called on the widget itself, not when it is
  // merely greyed out through a disabled parent. On Start, a radio button of the thru page
  // therefore reads as enabled here unless the tool switched that button off, although its
  // isEnabled() is false.
  return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Another tool type, to change the tool list.
class OtherTool : public ToolBase {
 public:
  // The id matches the one registered in the tool-list test, so ToolList::run() can start this
  // type by name. The window and state hooks stay empty because that test needs nothing but the
  // list's change.
  QString getId() const override { return QStringLiteral("sfd_other_tool"); }
  QString getTitle(bool, bool) const override { return QStringLiteral("Other"); }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    // The label is stored with setToolWidget() first, so that getToolWidget() and ownsWidget()
    // answer for the same widget run() returns.
    setToolWidget(new QLabel(QStringLiteral("other")));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
};

// Gives each test a wizard of its own that has been run and stands on the Start page with no
// stored settings. tool_ holds the tool strongly, while top_ is a QPointer that turns null if the
// widget is deleted elsewhere, which keeps the delete in TearDown() harmless.
class SfdToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    // The order counts: meta types and test settings come first, then the plugin, because create()
    // finds the tool by an id that has to be registered by then.
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    plugin();
    // Settings are removed before the tool exists, so that run() starts from defaults and not from
    // what another test stored.
    AppSettings::remove(Tool::kId);
    tool_ = ToolBase::create(Tool::kId).dynamicCast<Tool>();
    // A fatal failure in SetUp() makes googletest skip the test body but still call TearDown(),
    // which therefore has to cope with a null tool_ or top_.
    ASSERT_TRUE(tool_);
    top_ = tool_->run();
    ASSERT_TRUE(top_);
  }
  void TearDown() override {
    // The widget goes while the tool is still alive, then the tool, and the settings last, so that
    // anything stored during the destruction is removed as well.
    delete top_.data();
    tool_.reset();
    AppSettings::remove(Tool::kId);
  }
  Ui_SmartFixtureDeembeddingWidget* ui() const { return tool_->ui(); }
  int page() const { return ui()->tabWidget->currentIndex(); }
  // Next, Previous, First enabled, as one string ("NPF" letters or "-").
  std::string buttons() const {
    // A fixed position per button makes one comparison cover all three: "N--" is Start with the
    // way ahead open, "-PF" a page whose input is still incomplete or the last page.
    std::string s;
    s += ui()->next_page_button->isEnabled() ? 'N' : '-';
    s += ui()->previous_page_button->isEnabled() ? 'P' : '-';
    s += ui()->first_page_button->isEnabled() ? 'F' : '-';
    return s;
  }
  // Walks from Start to the given page with the inputs each page needs.
  void goTo(int target) {
    // Moves forward only; a target at or behind the current page does nothing. The ASSERT leaves
    // just this helper, so after a blocked page the calling test runs on from wherever the walk
    // stopped.
    while (page() < target) {
      // This replaces a total structure the test has set itself. A test that needs its own block
      // on a later page must set it again after the walk.
      if (page() == 1)
        tool_->totalBlockInfo().setBlock(numberedDiagonal(tool_->dutPortCount(), "total.s4p"));
      // One fixture of the port count the chosen structure asks for is enough to open Next on
      // Fixture Verification. It is appended, so fixtures a test has put there stay in front of
      // it.
      if (page() == 3) {
        Core::SmartFixture fixture;
        fixture.name_ = QStringLiteral("fixture 1");
        fixture.setBlock(numberedDiagonal(tool_->fixturePortCount(), "fix.s2p"));
        tool_->fixtures1x().append(fixture);
      }
      // The data was written straight into the tool, past the slots a user would trigger, so the
      // button states have to be recomputed before Next can be enabled.
      tool_->updateWidgetStates();
      ASSERT_TRUE(ui()->next_page_button->isEnabled()) << "page " << page();
      ui()->next_page_button->click();
    }
  }
  // The file-like name is the same for each port count; the tests that use this look at the type
  // and the number of ports of the block.
  Core::SmartFixture thru(qint32 type, int ports) const {
    Core::SmartFixture fixture;
    fixture.fixture_type_ = type;
    fixture.setBlock(numberedDiagonal(ports, "thru.s4p"));
    return fixture;
  }

  QSharedPointer<Tool> tool_;
  QPointer<QWidget> top_;
};

// Covers what the plugin makes available once init() has run: its identity, the tool factory under
// its id, the icon and image search paths and the settings record. It needs no run(), so it does
// without the fixture class.
TEST(SfdPluginTest, IdentityRegistrationAndSharedRecord) {
  orim_test::widgetTestApp();
  PluginToolSmartFixtureDeembedding& p = plugin();
  EXPECT_EQ(p.getName(), "Smart Fixture De-Embedding Tool");
  EXPECT_EQ(p.getKind(), "tool");
  EXPECT_EQ(p.getOrder(), 250);
  auto tool = ToolBase::create(QStringLiteral("smart_fixture_deembedding")).dynamicCast<Tool>();
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->getId(), "smart_fixture_deembedding");
  EXPECT_EQ(tool->getToolGroup(), ToolBase::DeEmbedding);
  // These check that the search paths are registered, not that files can be found through them;
  // the artwork is loaded from the source folder further down.
  EXPECT_FALSE(QDir::searchPaths("tool_smart_fixture_deembedding_icons").isEmpty());
  EXPECT_FALSE(QDir::searchPaths("tool_smart_fixture_deembedding_images").isEmpty());
  EXPECT_NE(QMetaType::type("Core::SmartFixtureDeembeddingSettings"), 0);
  // The records are registered once: a later registration call has nothing left to do.
  EXPECT_FALSE(registerSfdMetaTypes());
  EXPECT_EQ(tool->getTitle(false, false), "Smart Fixture De-Embedding");
  // The icon's artwork, read from the plugin's folder (the search path of an installed or
  // developer build is not where a test runs).
  EXPECT_FALSE(createMultiIcon(
                   QStringLiteral(ORIM_SOURCE_DIR "/plugins/tool_smart_fixture_deembedding/icons"),
                   QStringLiteral("fixture_deembedding"))
                   .isNull());

  // The window set-up: the first call is clean, a second one is a fault of the caller.
  {
    // Both calls return true, so the repeated set-up shows only through the failed condition
    // "!widgets_" in the log. The plugin object is shared by the process, so its set-up state
    // outlasts this test.
    orim_test::LogCapture log;
    EXPECT_TRUE(p.setupWindow(nullptr));
    EXPECT_TRUE(p.setupWindow(nullptr));
    EXPECT_TRUE(log.contains("!widgets_"));
  }
}

// A translator that puts an ampersand into the tool's title.
class AmpersandTitle : public QTranslator {
 public:
  // Answers for one text in one context and picks the long or short form by the disambiguation. A
  // null QString for everything else tells Qt that there is no translation, so other texts keep
  // their source wording.
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int) const override {
    if (QLatin1String(context) == QLatin1String("SmartFixtureDeembeddingTool") &&
        QLatin1String(source) == QLatin1String("Smart Fixture De-Embedding"))
      return QLatin1String(disambiguation) == QLatin1String("full name") ? "Fixture && Wizard"
                                                                         : "F&W";
    return QString();
  }
  // A QTranslator without a loaded file counts as empty, and installTranslator() returns false for
  // an empty one. Saying otherwise makes this one a full translator although its texts live in
  // code.
  bool isEmpty() const override { return false; }
};

// The first argument of getTitle() selects the full name, the second doubles each ampersand, as
// needed where Qt would read a single one as a mnemonic mark. "F&W" becomes "F&&W", and the two
// ampersands of "Fixture && Wizard" become four.
TEST(SfdPluginTest, TitleEscapesAmpersands) {
  orim_test::widgetTestApp();
  plugin();
  // Constructed directly and never run: the title needs no widgets, and a failure here leaves
  // nothing of a page behind.
  Tool tool;
  AmpersandTitle translator;
  QCoreApplication::installTranslator(&translator);
  EXPECT_EQ(tool.getTitle(true, false), "Fixture && Wizard");
  EXPECT_EQ(tool.getTitle(true, true), "Fixture &&&& Wizard");
  EXPECT_EQ(tool.getTitle(false, true), "F&&W");
  EXPECT_EQ(tool.getTitle(false, false), "F&W");
  // The translator is taken out before it leaves scope, or the changed title would reach the tests
  // that follow. The checks above are EXPECTs and not ASSERTs, so a failing title still gets this
  // far.
  QCoreApplication::removeTranslator(&translator);
}

// Checks the derived differential blocks of single fixtures and of the total structure, and that
// making one leaves the source alone. Distinct diagonal values show which two source ports ended
// up in each pair.
TEST(SfdBlockViewTest, MixedModeCopiesOrderAndNames) {
  orim_test::widgetTestApp();
  // Names: a Touchstone extension goes (any case), other names are kept.
  Core::SmartFixture fixture;
  // The upper-case extension is the point here: ".S4P" is cut off before "_diff" is added, and the
  // bare name in the next case gets the same result.
  fixture.setBlock(numberedDiagonal(4, "fix.S4P"));
  EXPECT_EQ(fixture.getPlotBlock(false, false)->getName(), "fix_diff");
  fixture.setBlock(numberedDiagonal(4, "fix"));
  EXPECT_EQ(fixture.getPlotBlock(false, false)->getName(), "fix_diff");
  EXPECT_EQ(makeTotalStructureDifferentialBlock(numberedDiagonal(8, "total.s8p"))->getName(),
            "total_diff");

  // With S(i, i) = i, differential port k of the copy reads the mean of the two source ports
  // that the reorder put at new ports 2k - 1 and 2k; the common-mode half repeats them.
  // An odd/even source is made sequential first (odd ports on the near side).
  struct Case {
    int ports;
    bool odd_even;
    std::vector<double> differential;  // source pairs (a + b) / 2 in new-port order
  };
  // Worked for 8 sequential ports: the reorder gives 1, 2, 5, 6, 3, 4, 7, 8, whose pairs average
  // to 1.5, 5.5, 3.5 and 7.5. An odd/even source is first sorted to 1, 3, 5, 7, 2, 4, 6, 8, and
  // the same reorder then yields the pairs 1-3, 2-4, 5-7 and 6-8, so 2, 3, 6 and 7. The mean
  // appears because the off-diagonal elements are zero: (Saa - Sab - Sba + Sbb) / 2 is (a + b) /
  // 2.
  const Case cases[] = {
      {4, false, {1.5, 3.5}},
      {6, false, {1.5, 3.5, 5.5}},
      {8, false, {1.5, 5.5, 3.5, 7.5}},              // 1, 2, 5, 6, 3, 4, 7, 8
      {12, false, {1.5, 7.5, 3.5, 9.5, 5.5, 11.5}},  // 1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12
      {4, true, {2, 3}},                             // sequential: 1, 3, 2, 4
      {8, true, {2, 3, 6, 7}}};                      // then paired: 1, 3, 2, 4, 5, 7, 6, 8
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: 80 is the sequential 8-port case,
    // 81 the odd/even one.
    SCOPED_TRACE(c.ports * 10 + c.odd_even);
    const PortNetworkPtr source = numberedDiagonal(c.ports, "total");
    if (c.odd_even)
      source->setPortOrder(Core::PortNetwork::PortOrderOddEven);
    // Held by value and not by reference, so that a conversion working in place on the source
    // would show up in the comparison below.
    const PelzoParameterMatrix before = source->getMatrix();
    const PortNetworkPtr copy = makeTotalStructureDifferentialBlock(source);
    ASSERT_TRUE(copy);
    // The common-mode element is (Saa + Sab + Sba + Sbb) / 2, which equals the differential one
    // when the off-diagonals are zero. For 4 ports the full expectation is therefore 1.5, 3.5,
    // 1.5, 3.5.
    std::vector<double> expected = c.differential;
    expected.insert(expected.end(), c.differential.begin(), c.differential.end());
    const std::vector<double> got = diagonal(copy);
    // Fatal, because the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    // The conversion scales by irrational factors, so the means come back with rounding errors and
    // are compared within a tolerance.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    // The source block is not touched.
    EXPECT_EQ(source->getMatrix(), before);
    EXPECT_EQ(source->getName(), "total");
    EXPECT_EQ(source->getPortOrder(), c.odd_even ? Core::PortNetwork::PortOrderOddEven
                                                 : Core::PortNetwork::PortOrderSequential);
  }
  // Two ports have no mixed-mode form; a new block drops the time-parameter block.
  SfdPlotBlock view;
  // In getPlotBlock() the first argument asks for the time form and the second for the
  // single-ended one. Two ports yield a block single-ended and a null pointer differentially, so a
  // caller has to test the result.
  view.setBlock(numberedDiagonal(2, "two"));
  EXPECT_TRUE(view.getPlotBlock(false, true));
  EXPECT_FALSE(view.getPlotBlock(false, false));
  fixture.setBlock(numberedDiagonal(2, "two"));
  EXPECT_FALSE(fixture.getPlotBlock(false, false));
  // Assigned directly to stand in for a finished time calculation. Its four ports against the
  // view's two do not matter, since the single-ended time form is handed out as it is.
  view.t_parameters_block = numberedDiagonal(4, "time");
  EXPECT_EQ(view.getPlotBlock(true, true), view.t_parameters_block);
  // The time form belongs to the block it was computed from, so replacing the block must drop it;
  // otherwise a plot would show the old network's time data under the new one.
  view.setBlock(numberedDiagonal(4, "four"));
  EXPECT_FALSE(view.t_parameters_block);
  EXPECT_FALSE(view.getPlotBlock(true, true));
  // Pointer equality: the single-ended frequency view is the stored block itself and not a copy,
  // unlike the differential one.
  EXPECT_EQ(view.getPlotBlock(false, true), view.block);
}

// Pins the slot table by position. Adding, removing or moving a slot in the class shifts the
// indices after it, so this list and the numbers below have to change along with it.
TEST(SfdMetaObjectTest, SlotsInTheirOrder) {
  orim_test::widgetTestApp();
  // The two fillFixtureCombo entries stand next to each other because moc lists a slot with a
  // default argument once in full and once more without that argument.
  const char* signatures[] = {"onTotalBlockPortDefinitionChanged()",
                              "onFixtureThruAddButtonClicked()",
                              "onFixtureThruRemoveAllButtonClicked()",
                              "onFixtureThruRemoveButtonClicked()",
                              "onFixtureThruExportButtonClicked()",
                              "onFixtureThruSwapPortsClicked()",
                              "onFixtureAddButtonClicked()",
                              "onFixtureRemoveAllButtonClicked()",
                              "onFixtureExportButtonClicked()",
                              "onFixtureRemoveButtonClicked()",
                              "onNextButtonClicked()",
                              "onPreviousButtonClicked()",
                              "onFirstButtonClicked()",
                              "updateComponents()",
                              "updateSensitivityComponents()",
                              "plotSTParameters()",
                              "plotFixtureQualityComponents()",
                              "onFixtureQualityCalculateCorrectedFixtureButtonClicked()",
                              "onFixtureQualityAutoCorrectionJobFinished(bool)",
                              "plotDeembeddingSensitivityComponents()",
                              "prepareStructureTab()",
                              "fillFixtureCombo(QComboBox*,bool)",
                              "fillFixtureCombo(QComboBox*)",
                              "onBrowseTotalBlockClicked()",
                              "onExportCalculatedBlockClicked()",
                              "onFixture1xTableDataChanged()",
                              "onFixture1xPortOrderComboChanged()",
                              "onFixtureThruTableDataChanged()",
                              "onFixtureThruTableSelectionChanged()",
                              "onFixtureThruPortOrderComboChanged()",
                              "onFixtureThruFixtureTypeComboChanged()",
                              "onFixtureThruTdrMethodToggled()",
                              "onThruMergedPairedFixturesClicked()",
                              "onExportInputPnClicked()",
                              "onResize2xButtonClicked()",
                              "onResize1xButtonClicked()",
                              "onPlotErrorClicked()",
                              "runSfdSolver()",
                              "calculateSfdResult()",
                              "onCalculateSfdJobFinished(bool)",
                              "onExtractFixtureJobFinished(bool)",
                              "updateWidgetStates()",
                              "onRefreshTParametersClicked()",
                              "onCalculateJobTotalTParametersFinished(bool)",
                              "onCalculateJobResultTParametersFinished(bool)",
                              "onCalculateJob2xTParametersFinished(bool)",
                              "onCalculateJob1xExtractedTParametersFinished(bool)",
                              "onCalculateAutoCorrectedFixtureTParametersFinished(bool)",
                              "reloadToolMenus()",
                              "onAddIdealTxLengthChanged()",
                              "onShowSensitivityCheckboxToggled()"};
  const QMetaObject& meta = Tool::staticMetaObject;
  // A meta-object counts inherited methods first. Subtracting the offset leaves the tool's own
  // ones, and index 0 of the list is method offset + 0.
  const int offset = meta.methodOffset();
  ASSERT_EQ(meta.methodCount() - offset, 51);
  for (int i = 0; i < 51; ++i) {
    // methodSignature() returns a QByteArray, so wrapping the expected literal makes this a
    // comparison of text and not of addresses.
    EXPECT_EQ(meta.method(offset + i).methodSignature(), QByteArray(signatures[i])) << i;
    EXPECT_EQ(meta.method(offset + i).methodType(), QMetaMethod::Slot) << i;
  }
  EXPECT_EQ(meta.indexOfSlot("reloadToolMenus()"), offset + 48);
  EXPECT_EQ(meta.method(offset + 15).returnType(), QMetaType::Bool);
  EXPECT_TRUE(meta.inherits(&ToolBase::staticMetaObject));
  Tool tool;
  // Qt can only carry a QComboBox* argument through a queued call if the type is known to
  // QMetaType by this name.
  EXPECT_NE(QMetaType::type("QComboBox*"), 0);
  // The bool slots answer a caller through the meta-object.
  bool answer = true;
  // The answer starts out as true, so the false checked afterwards must have come from the slot.
  // This tool was never run: the calculation is expected to decline without widgets or input.
  ASSERT_TRUE(QMetaObject::invokeMethod(&tool, "calculateSfdResult", Q_RETURN_ARG(bool, answer)));
  EXPECT_FALSE(answer);
  QComboBox combo;
  // A call by name with one argument resolves to the shorter fillFixtureCombo signature, which
  // shows that the entry can be invoked and is not just listed.
  EXPECT_TRUE(QMetaObject::invokeMethod(&tool, "fillFixtureCombo", Q_ARG(QComboBox*, &combo)));
}

// Checks the state run() leaves behind before any input. The top widget is not shown here, so the
// checks use isHidden(), which tells whether a widget was hidden explicitly; isVisible() would be
// false for all of them.
TEST_F(SfdToolTest, WidgetsAfterRun) {
  for (QWidget* hidden : {static_cast<QWidget*>(ui()->dut_8_fixture_8_radiobutton),
                          static_cast<QWidget*>(ui()->extract_fixtures_checkbox),
                          static_cast<QWidget*>(ui()->extract_fixtures_label),
                          static_cast<QWidget*>(ui()->result_plot_dut_checkbox)})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_EQ(page(), 0);
  // Only the current page's tab is enabled, which is what keeps the user from jumping past the
  // Next and Previous rules.
  for (int i = 0; i < ui()->tabWidget->count(); ++i)
    EXPECT_EQ(ui()->tabWidget->isTabEnabled(i), i == 0) << i;
  EXPECT_EQ(buttons(), "N--");
  EXPECT_TRUE(ui()->sensitivity_container->isHidden());

  // The grids the form left empty.
  const Tool::CheckBoxGrid& total = tool_->totalComponentCheckboxes();
  // The grids are indexed by column first and by row second, so total[2][5] is matrix element (6,
  // 3).
  ASSERT_EQ(total.size(), 12);
  for (const auto& column : total) EXPECT_EQ(column.size(), 12);
  ASSERT_EQ(tool_->totalComponentColumnLabels().size(), 12);
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(tool_->totalComponentColumnLabels()[e]->text(), QStringLiteral("S%1").arg(e + 1));
    EXPECT_EQ(tool_->totalComponentRowLabels()[e]->text(), QStringLiteral("S%1").arg(e + 1));
  }
  // Labels take grid row 0 and grid column 0, so the 1-based matrix position is also the layout
  // position: element (6, 3) sits at row 6, column 3.
  int row = -1, col = -1, rs = 0, cs = 0;
  ui()->components_total_gridlayout->getItemPosition(
      ui()->components_total_gridlayout->indexOf(total[2][5]), &row, &col, &rs, &cs);
  EXPECT_EQ(row, 6);  // grid row of matrix row 6
  EXPECT_EQ(col, 3);  // grid column of matrix column 3
  // 144 check boxes and 12 row plus 12 column labels make 168 items; the 4-port grids below have
  // 16 boxes and 8 labels.
  EXPECT_EQ(ui()->components_result_gridlayout->count(), 12 * 12 + 24);
  EXPECT_EQ(ui()->components_2x_gridlayout->count(), 16 + 8);
  EXPECT_EQ(ui()->fixture4_components_sensitivity_gridlayout->count(), 16 + 8);
  ASSERT_EQ(tool_->fixtureQualityComponentCheckboxes().size(), 12);
  // The first index is the port and the second the component, both counted from 0, while the
  // object name counts from 1: [11][1] is p12_2.
  EXPECT_EQ(tool_->fixtureQualityComponentCheckboxes()[11][1]->objectName(),
            "fixture_quality_p12_2_checkbox");
  ASSERT_EQ(tool_->fixtureIndexCheckboxes().size(), 12);
  EXPECT_EQ(tool_->fixtureIndexCheckboxes()[6]->text(), "P7");

  // What run() fills: port orders, time units, table headers, validators, plots.
  ASSERT_EQ(ui()->total_block_port_definition_combo->count(), 2);
  // Item 0 is the odd/even definition and item 1 the sequential one; the wiring test selects them
  // by these positions.
  EXPECT_EQ(ui()->total_block_port_definition_combo->itemText(0), "1->2, 3->4, ... , 2N-1->2N");
  EXPECT_EQ(ui()->total_block_port_definition_combo->itemData(1).toInt(), 1);
  for (QComboBox* units :
       {ui()->ideal_line_time_length_total_unit_combo, ui()->ideal_line_time_length_2x_unit_combo,
        ui()->ideal_line_time_length_1x_unit_combo,
        ui()->ideal_line_time_length_result_unit_combo}) {
    // The entries run from femtoseconds to seconds and carry the unit constant as item data, so
    // code can read the unit without parsing the label.
    ASSERT_EQ(units->count(), 6);
    EXPECT_EQ(units->itemData(0).toInt(), TimeFs);
    EXPECT_EQ(units->itemData(5).toInt(), TimeS);
  }
  EXPECT_EQ(ui()->thru_table->model()->headerData(1, Qt::Horizontal).toString(), "Fixture Type");
  EXPECT_EQ(ui()->table1xView->model()->columnCount(), 2);
  EXPECT_NE(ui()->tier1_constant_error_lineedit->validator(), nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(tool_->plot(i)) << i;
  EXPECT_EQ(ui()->input_total_plot_layout->count(), 1);
  EXPECT_EQ(tool_->getToolTipText(), "Matrix: none");
  EXPECT_FALSE(ui()->total_block_plot_button->isEnabled());
  EXPECT_EQ(ui()->result_pn_label->text(), "*DUT Matrix");
  // Ownership is claimed for the top widget alone; a child such as the tab widget is not
  // recognised, so callers have to pass the widget run() returned.
  EXPECT_TRUE(tool_->ownsWidget(top_));
  EXPECT_FALSE(tool_->ownsWidget(ui()->tabWidget));
}

// The settings must be in place before run() creates the plots, which rules out the fixture class:
// its SetUp() has already run the tool when the test body starts.
TEST(SfdToolPlotsTest, LegendsAreSwitchedOffEvenWhenTheUserHadThemOn) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  plugin();
  const char* suffixes[] = {"input_total_plot",
                            "input_2x_plot",
                            "input_1x_plot",
                            "result_plot",
                            "deembedding_sensitivity_plot",
                            "fixture_quality_plot"};
  for (const char* suffix : suffixes)
    AppSettings::setValue(
        QStringLiteral("smart_fixture_deembedding/%1/plot/settings/legend_enabled").arg(suffix),
        true);
  auto tool = ToolBase::create(Tool::kId).dynamicCast<Tool>();
  QPointer<QWidget> top = tool->run();
  // Reads back the stored value and not the plot, so it covers both the plot in front of the user
  // and what the next start would load.
  for (const char* suffix : suffixes)
    EXPECT_FALSE(AppSettings::getValue(QStringLiteral("smart_fixture_deembedding/%1/plot/settings/"
                                                      "legend_enabled")
                                           .arg(suffix))
                     .toBool())
        << suffix;
  // No TearDown() helps here; without this the seeded legend settings would stay for later tests.
  delete top.data();
  AppSettings::remove(Tool::kId);
}

// Exercises the grid helpers without a tool. The grid is built once at its full 12 ports and then
// only rearranged: boxes outside the requested size are hidden, not deleted, so the same pointers
// serve each size.
TEST(SfdComponentGridTest, ArrangeShowsAndLabelsThePorts) {
  orim_test::widgetTestApp();
  QWidget parent;
  auto* layout = new QGridLayout(&parent);
  QVector<QLabel*> rows, columns;
  QVector<QVector<QCheckBox*>> boxes;
  createComponentGrid(12, &parent, layout, rows, columns, boxes);
  // Set before the first rearrangement, so that it shows whether hiding and relabelling keeps the
  // user's choice.
  boxes[1][0]->setChecked(true);
  arrangeComponentGrid(4, rows, columns, boxes, false);
  QStringList shown;
  for (int f = 0; f < 12; ++f) {
    EXPECT_EQ(!rows[f]->isHidden(), f < 4);
    EXPECT_EQ(rows[f]->text(), columns[f]->text());
    if (f < 4)
      shown << columns[f]->text();
    // A box shows only when both its column and its row lie inside the size: at 4 ports [3][3] is
    // visible, [3][4] and [4][3] are not.
    for (int j = 0; j < 12; ++j) EXPECT_EQ(!boxes[f][j]->isHidden(), f < 4 && j < 4);
  }
  EXPECT_EQ(shown, (QStringList{"D1", "D2", "C1", "C2"}));
  EXPECT_TRUE(boxes[1][0]->isChecked());  // check states stay
  // The differential half comes first, so with 8 ports indices 0 to 3 are D1 to D4 and index 4 is
  // C1. The last argument selects plain port numbers instead.
  arrangeComponentGrid(8, rows, columns, boxes, false);
  EXPECT_EQ(columns[4]->text(), "C1");
  arrangeComponentGrid(4, rows, columns, boxes, true);
  EXPECT_EQ(columns[3]->text(), "4");
}

// Each offered structure type through all six pages: port counts, error pages, the enabled
// differential choices, the buttons per page and the grids on arrival.
TEST_F(SfdToolTest, NavigationPerStructureType) {
  // The pointer to member lets the table name a radio button without an instance; it is resolved
  // against the live form in the loop.
  struct Type {
    QRadioButton* Ui_SmartFixtureDeembeddingWidget::*button;
    int dut, fixture, error_page;
  };
  const Type types[] = {
      {&Ui_SmartFixtureDeembeddingWidget::dut_2_fixture_2_radiobutton, 2, 2, 1},
      {&Ui_SmartFixtureDeembeddingWidget::dut_4_fixture_2_radiobutton, 4, 2, 1},
      {&Ui_SmartFixtureDeembeddingWidget::dut_4_fixture_4_radiobutton, 4, 4, 2},
      {&Ui_SmartFixtureDeembeddingWidget::dut_8_fixture_2_radiobutton, 8, 2, 1},
      {&Ui_SmartFixtureDeembeddingWidget::dut_8_fixture_4_radiobutton, 8, 4, 2},
      {&Ui_SmartFixtureDeembeddingWidget::dut_12_fixture_2_radiobutton, 12, 2, 1},
      {&Ui_SmartFixtureDeembeddingWidget::dut_12_fixture_4_radiobutton, 12, 4, 2}};
  // One tool goes through all the types in turn, so each round also checks that nothing from the
  // previous structure lingers.
  for (const Type& t : types) {
    SCOPED_TRACE(t.dut * 100 + t.fixture);
    // The structure type is chosen on Start, so a round that ended on Results has to go back
    // first; the first round is already there.
    if (page() != 0)
      ui()->first_page_button->click();
    (ui()->*t.button)->click();
    EXPECT_EQ(tool_->dutPortCount(), t.dut);
    EXPECT_EQ(tool_->fixturePortCount(), t.fixture);
    EXPECT_EQ(ui()->error_component_stackedwidget->currentIndex(), t.error_page);
    EXPECT_EQ(ui()->tier2_user_specified_error_stackedwidget->currentIndex(), t.error_page);
    EXPECT_EQ(ui()->structure_type_image_stacked->currentWidget()->sizePolicy().horizontalPolicy(),
              QSizePolicy::Expanding);
    // Differential choices need a pair of ports on each side, hence at least four ports. The
    // fixture and the DUT are judged separately: with 4 DUT ports and 2-port fixtures the total
    // can be shown differentially but the 2x structures cannot.
    EXPECT_EQ(enabledByTool(ui()->differential_2x_radiobutton), t.fixture >= 4);
    EXPECT_EQ(enabledByTool(ui()->differential_fixture_quality_radiobutton), t.fixture >= 4);
    EXPECT_EQ(enabledByTool(ui()->differential_total_radiobutton), t.dut >= 4);
    EXPECT_EQ(enabledByTool(ui()->modal_deembedding_checkbox), t.dut >= 4);
    EXPECT_EQ(!ui()->total_block_port_order_stacked->isHidden(), t.dut >= 4);
    EXPECT_EQ(buttons(), "N--");

    // Start is complete with its default inputs, so this click needs no preparation, unlike the
    // pages goTo() fills in.
    ui()->next_page_button->click();  // Load DUT with Fixtures
    ASSERT_EQ(page(), 1);
    EXPECT_EQ(buttons(), "-PF");  // no total structure yet
    EXPECT_EQ(tool_->fixtureTypeDelegate()->portCount(), t.fixture);
    EXPECT_EQ(ui()->differential_total_radiobutton->isChecked(), t.dut >= 4);
    // Twelve columns always exist and the rest are hidden. For a 12-port DUT the last label, index
    // 11, reads C6; for a 2-port DUT, index 1 reads 2.
    const auto& total_columns = tool_->totalComponentColumnLabels();
    for (int f = 0; f < 12; ++f) EXPECT_EQ(!total_columns[f]->isHidden(), f < t.dut);
    // The grid is labelled for the representation the arrival chose.
    EXPECT_EQ(total_columns[t.dut - 1]->text(),
              t.dut < 4 ? QString::number(t.dut) : QStringLiteral("C%1").arg(t.dut / 2));
    const auto& grid = tool_->totalComponentCheckboxes();
    // With the column first, [0][1] is S21, the transmission shown by default, and [1][0] is S12,
    // which starts unchecked.
    EXPECT_TRUE(grid[0][1]->isChecked());
    EXPECT_FALSE(grid[1][0]->isChecked());
    // Puts a total structure of the right size in place first; Next would stay disabled without
    // it.
    goTo(2);  // Load Thru
    EXPECT_EQ(buttons(), "NPF");
    EXPECT_EQ(ui()->differential_2x_radiobutton->isChecked(), t.fixture >= 4);
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(!tool_->fixture2xComponentCheckboxes()[f][0]->isHidden(), f < t.fixture);
    // An empty thru list counts as complete, so the page can be left without input. Nothing is
    // extracted then, which is why Next is disabled on arrival.
    ui()->next_page_button->click();  // Fixture Verification: no fixture extracted here
    ASSERT_EQ(page(), 3);
    EXPECT_EQ(buttons(), "-PF");
    EXPECT_EQ(ui()->differential_1x_radiobutton->isChecked(), t.fixture >= 4);
    goTo(4);  // Define De-Embedding
    EXPECT_EQ(buttons(), "NPF");
    EXPECT_EQ(ui()->sensitivity_tabwidget->currentIndex(), 0);
    // One row per DUT port, not per fixture port: with 8 DUT ports and 4-port fixtures, eight rows
    // are visible.
    for (int port = 0; port < 12; ++port)
      EXPECT_EQ(!tool_->fixtureQualityComponentCheckboxes()[port][0]->isHidden(), port < t.dut);
    EXPECT_TRUE(tool_->fixtureQualityComponentCheckboxes()[0][1]->isChecked());
    EXPECT_TRUE(ui()->fixture2_groupbox->isHidden());
    ui()->next_page_button->click();  // Results
    ASSERT_EQ(page(), 5);
    EXPECT_EQ(buttons(), "-PF");
    // Differential fixtures carry their representation to the result; a DUT without
    // differential ports is always shown single-ended.
    const bool differential_result = ui()->differential_result_radiobutton->isChecked();
    // Both checks are implications written as "not A, or B". A 4-port DUT with 2-port fixtures
    // meets neither condition, so either representation passes there.
    EXPECT_TRUE(t.fixture < 4 || differential_result);
    EXPECT_TRUE(t.dut >= 4 || !differential_result);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ui()->tabWidget->isTabEnabled(i), i == 5);
  }
}

TEST_F(SfdToolTest, TabsOnlyShowWhereTheUserStands) {
  // Shown for real, so that the tab bar is laid out and tabRect() gives positions a mouse click
  // can hit.
  top_->show();
  QTabBar* bar = ui()->tabWidget->tabBar();
  // Qt ignores clicks on a disabled tab, so the page must stay 0; the same is tried backwards from
  // page 2 further down.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(ui()->fixture_characterization_label->isHidden());
  goTo(2);
  EXPECT_FALSE(ui()->fixture_characterization_label->isHidden());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  EXPECT_EQ(page(), 2);
  goTo(3);
  EXPECT_TRUE(ui()->fixture_characterization_label->isHidden());
  // Going back to the thru page must bring the label up again, so its state has to follow the page
  // and not the direction of the move.
  ui()->previous_page_button->click();
  EXPECT_FALSE(ui()->fixture_characterization_label->isHidden());
  ui()->first_page_button->click();
  EXPECT_TRUE(ui()->fixture_characterization_label->isHidden());
  top_->hide();
}

TEST_F(SfdToolTest, ThruRule) {
  using namespace Core;
  struct Case {
    const char* name;
    std::vector<std::pair<qint32, int>> entries;  // type, port count
    bool complete;
  };
  // Read together: an empty list and plain types pass, one short-open passes but two do not, and a
  // paired open needs one paired short with the same port count. A pair may not be joined by a
  // short-open or by a second pair.
  const Case cases[] = {
      {"empty", {}, true},
      {"plain types",
       {{SmartFixture2xThru, 4}, {SmartFixture1xShort, 4}, {SmartFixture1xOpen, 4}},
       true},
      {"one short-open", {{SmartFixture1xShortOpen, 2}}, true},
      {"two short-opens", {{SmartFixture1xShortOpen, 2}, {SmartFixture1xShortOpen, 2}}, false},
      {"a single paired open", {{SmartFixturePaired1xOpen, 2}}, false},
      {"a matching pair", {{SmartFixturePaired1xOpen, 2}, {SmartFixturePaired1xShort, 2}}, true},
      {"a pair of other port counts",
       {{SmartFixturePaired1xOpen, 2}, {SmartFixturePaired1xShort, 4}},
       false},
      {"a pair and a short-open",
       {{SmartFixturePaired1xOpen, 2},
        {SmartFixturePaired1xShort, 2},
        {SmartFixture1xShortOpen, 2}},
       false},
      {"two pairs",
       {{SmartFixturePaired1xOpen, 2},
        {SmartFixturePaired1xShort, 2},
        {SmartFixturePaired1xOpen, 2},
        {SmartFixturePaired1xShort, 2}},
       false}};
  goTo(2);
  for (const Case& c : cases) {
    tool_->fixtures2x().clear();
    for (const auto& [type, ports] : c.entries) tool_->fixtures2x().append(thru(type, ports));
    // The rule is asked directly and then through the button, so a failure tells whether the rule
    // or the update of the widgets is wrong.
    EXPECT_EQ(tool_->isPageComplete(ui()->load_thru_page), c.complete) << c.name;
    tool_->updateWidgetStates();
    EXPECT_EQ(ui()->next_page_button->isEnabled(), c.complete) << c.name;
  }
}

// Follows the total structure, the thrus, the fixtures and the result through forward and backward
// moves. The steps build on each other, so their order cannot be changed freely.
TEST_F(SfdToolTest, WhatPageMovesDrop) {
  goTo(1);
  tool_->totalBlockInfo().setBlock(numberedDiagonal(2, "board.s2p"));
  tool_->updateWidgetStates();
  EXPECT_EQ(tool_->getToolTipText(), "Matrix: board.s2p");
  EXPECT_TRUE(ui()->total_block_plot_button->isEnabled());
  // Back to Start and on again: the total structure is gone.
  ui()->previous_page_button->click();
  // The block is dropped on this round trip, so the tool tip falls back to "none" and goTo(2) has
  // to supply a new total structure.
  ui()->next_page_button->click();
  EXPECT_FALSE(tool_->totalBlockInfo().hasBlock());
  EXPECT_EQ(tool_->getToolTipText(), "Matrix: none");
  goTo(2);
  tool_->fixtures2x().append(thru(Core::SmartFixture2xThru, 2));
  tool_->updateWidgetStates();
  EXPECT_TRUE(ui()->fixture_2x_remove_all_button->isEnabled());
  ui()->next_page_button->click();
  tool_->fixtures1x().append(thru(Core::SmartFixture1xOpen, 2));
  // Set by hand while on Fixture Verification, so that the next Previous has a result to discard:
  // a result is not kept once the user steps back to change its inputs.
  tool_->resultPnInfo().setBlock(numberedDiagonal(2, "result"));
  ui()->previous_page_button->click();  // Previous from Fixture Verification keeps the thrus
  EXPECT_EQ(page(), 2);
  EXPECT_EQ(tool_->fixtures2x().size(), 1);
  EXPECT_FALSE(tool_->resultPnInfo().hasBlock());
  ui()->previous_page_button->click();  // arriving at Load DUT with Fixtures drops them
  EXPECT_TRUE(tool_->fixtures2x().isEmpty());
  goTo(2);
  tool_->fixtures2x().append(thru(Core::SmartFixture2xThru, 2));
  // First jumps straight to Start without passing the pages between, yet it has to empty the thru
  // list and the rows of its table as well.
  ui()->first_page_button->click();
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(tool_->fixtures2x().isEmpty());
  EXPECT_EQ(ui()->thru_table->model()->rowCount(), 0);
  // First keeps the fixture list; the next arrival at Fixture Verification empties it.
  EXPECT_EQ(tool_->fixtures1x().size(), 1);
}

TEST_F(SfdToolTest, ResultDrag) {
  // Handed straight to eventFilter(), so the drag starts without a shown window or a real mouse.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Without a result the press is not consumed and no drag object is made, so the label behaves
  // like any other.
  EXPECT_FALSE(tool_->eventFilter(ui()->result_pn_label, &press));
  EXPECT_FALSE(tool_->currentDrag());

  const PortNetworkPtr result = numberedDiagonal(4, "board_result");
  tool_->resultPnInfo().setBlock(result);
  QList<PortNetworkPtr> dragged;
  Qt::DropActions actions;
  // Queued before the press because a drag blocks in its own event loop until it ends. The timer
  // fires inside that loop, copies out what is needed while the drag exists, and cancels it;
  // otherwise the test would hang waiting for a drop.
  QTimer::singleShot(0, [&] {
    if (QDrag* drag = tool_->currentDrag()) {
      dragged = decodePortNetworkBlocksMimeData(drag->mimeData());
      actions = drag->supportedActions();
      QDrag::cancel();
    }
  });
  EXPECT_TRUE(tool_->eventFilter(ui()->result_pn_label, &press));
  // Gives the timer its turn if the drag returned without running it. Its lambda refers to locals
  // of this test, so it should not be left pending.
  QCoreApplication::processEvents();
  // Also catches a drag that never started: the list then stays empty, and the ASSERT prevents
  // reading its first element.
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getName(), "board_result");
  EXPECT_EQ(dragged[0]->getMatrix(), result->getMatrix());
  // Copy is the sole action offered, so a drop target cannot ask for the result to be moved out of
  // the wizard.
  EXPECT_TRUE(actions == Qt::DropActions(Qt::CopyAction));
  // Other objects and events pass.
  EXPECT_FALSE(tool_->eventFilter(ui()->tabWidget, &press));
}

// Uses the tool's call counters to show that each control reaches its own plot exactly once and
// leaves the other plot alone; a connection made twice would give + 2.
TEST_F(SfdToolTest, WiringOfGridsAndThePortDefinitionCombo) {
  int st = tool_->plotStParametersCalls();
  int sensitivity = tool_->sensitivityPlotCalls();
  tool_->totalComponentCheckboxes()[3][7]->toggle();
  EXPECT_EQ(tool_->plotStParametersCalls(), st + 1);
  EXPECT_EQ(tool_->sensitivityPlotCalls(), sensitivity);
  // The counter is read again, because the toggle above has already raised it.
  st = tool_->plotStParametersCalls();
  tool_->dutSensitivityComponentCheckboxes()[2][1]->toggle();
  EXPECT_EQ(tool_->sensitivityPlotCalls(), sensitivity + 1);
  EXPECT_EQ(tool_->plotStParametersCalls(), st);

  // The port-definition combo picks its drawing; one slot call per change.
  ui()->dut_4_fixture_2_radiobutton->click();
  goTo(1);
  tool_->totalBlockInfo().setBlock(numberedDiagonal(4, "total.s4p"));
  // Taken after the page arrival and the new block, so that only the combo changes below are
  // counted.
  const int changes = tool_->portDefinitionChanges();
  ui()->total_block_port_definition_combo->setCurrentIndex(1);
  EXPECT_EQ(tool_->portDefinitionChanges(), changes + 1);
  EXPECT_EQ(ui()->total_block_port_order_stacked->currentWidget(),
            ui()->total_block_port_order_sequential_page);
  // The choice must reach the block and not just the drawing, since the mixed-mode conversion
  // reads the port order from it.
  EXPECT_EQ(tool_->totalBlockInfo().block->getPortOrder(), Core::PortNetwork::PortOrderSequential);
  ui()->total_block_port_definition_combo->setCurrentIndex(0);
  EXPECT_EQ(tool_->portDefinitionChanges(), changes + 2);
  EXPECT_EQ(ui()->total_block_port_order_stacked->currentWidget(),
            ui()->total_block_port_order_oddeven_page);

  // The resize buttons hide and show the list side.
  goTo(2);
  // The same button works in both directions, and its tool tip names what the next click will do.
  ui()->resize_2x_button->click();
  EXPECT_TRUE(ui()->load_2x_fixtures_widget->isHidden());
  EXPECT_EQ(ui()->resize_2x_button->toolTip(), "Show load 2x fixture table");
  ui()->resize_2x_button->click();
  EXPECT_FALSE(ui()->load_2x_fixtures_widget->isHidden());
  EXPECT_EQ(ui()->resize_2x_button->toolTip(), "Hide load 2x fixture table");

  // An "Update" button redraws the page's plot once.
  goTo(3);
  ui()->advance_settings_1x_checkbox->setChecked(true);
  // Read after the check box is set, so a redraw caused by opening the advanced settings is not
  // mistaken for the button's own.
  st = tool_->plotStParametersCalls();
  ui()->apply_1x_Button->click();
  EXPECT_EQ(tool_->plotStParametersCalls(), st + 1);
}

TEST_F(SfdToolTest, TheGridsFollowTheRepresentationOfTheirPage) {
  // Nothing to arrange on Start.
  bool arranged = true;
  // The result variable is preset to the opposite of the expected answer, here and on page 2, so
  // that a call that never reached the slot fails the check.
  QMetaObject::invokeMethod(tool_.data(), "updateComponents", Q_RETURN_ARG(bool, arranged));
  EXPECT_FALSE(arranged);

  ui()->dut_4_fixture_4_radiobutton->click();
  goTo(1);  // a 4-port DUT starts differential, the toggle relabels the grid
  const auto& columns = tool_->totalComponentColumnLabels();
  EXPECT_EQ(columns[0]->text(), "D1");
  EXPECT_EQ(columns[3]->text(), "C2");
  // At least one redraw is asked for, not exactly one, because switching the representation
  // toggles more than one button.
  const int st = tool_->plotStParametersCalls();
  ui()->single_ended_total_radiobutton->click();
  EXPECT_EQ(columns[3]->text(), "4");
  EXPECT_GE(tool_->plotStParametersCalls(), st + 1);
  goTo(2);
  arranged = false;
  QMetaObject::invokeMethod(tool_.data(), "updateComponents", Q_RETURN_ARG(bool, arranged));
  EXPECT_TRUE(arranged);

  // A sensitivity representation change empties the sweep cache and keeps its shape.
  auto& cache = tool_->sensitivityValues();
  // A reference into the tool's own cache, filled with one entry of two columns holding two value
  // lists each, one of them already empty. After the change the 1 x 2 x 2 shape must remain with
  // all four lists empty.
  cache = {{{{1.0, 2.0}, {3.0}}, {{4.0}, {}}}};
  ui()->dut_differential_radiobutton->setChecked(true);  // toggles the single-ended button
  // The sizes are checked fatally from the outside in, because each level is indexed only once the
  // one above it is known to be filled.
  ASSERT_EQ(cache.size(), 1);
  ASSERT_EQ(cache[0].size(), 2);
  ASSERT_EQ(cache[0][0].size(), 2);
  for (const auto& column : cache[0])
    for (const QVector<double>& values : column) EXPECT_TRUE(values.isEmpty());
}

// Two wizards side by side: one started by a window's tool list, one run alone. Only the first may
// rebuild its menus when another tool joins the list.
TEST(SfdToolListTest, OtherToolsRebuildThePlotMenusOnTheNextTurn) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  plugin();
  // The static makes the registration happen once per process, even when the test is repeated.
  static const bool registered = [] {
    ToolBase::registerTool("sfd_other_tool", [] { return ToolBasePtr(new OtherTool()); });
    return true;
  }();
  (void)registered;
  // A wizard run without a window never hears of the tool list.
  auto lonely = ToolBase::create(Tool::kId).dynamicCast<Tool>();
  QPointer<QWidget> lonely_top = lonely->run();

  auto window = std::make_unique<orim_test::ToolListTestWindow>();
  ToolList* list = window->list();
  // The list returns a weak reference. Holding a strong one keeps the tool alive for the checks,
  // so it has to be released again before the window goes.
  auto tool =
      list->run(QStringLiteral("smart_fixture_deembedding")).toStrongRef().dynamicCast<Tool>();
  ASSERT_TRUE(tool);
  // Lets reloads caused by the wizard's own arrival in the list finish first; otherwise they would
  // be counted as the answer to the other tool.
  spinFor(20);
  const int before = tool->toolMenuReloads();
  ASSERT_TRUE(list->run(QStringLiteral("sfd_other_tool")));
  EXPECT_EQ(tool->toolMenuReloads(), before);  // not within the list's own change
  // The rebuild is queued for the event loop, so the count can rise only once events are
  // processed.
  spinFor(20);
  EXPECT_GT(tool->toolMenuReloads(), before);
  // A rebuild may replace the menu objects, so the buttons must point at the tool's current ones
  // and not at those from before.
  EXPECT_EQ(tool->ui()->total_block_plot_button->menu(), tool->totalBlockPlotMenu());
  EXPECT_EQ(tool->ui()->plot_result_pn_button->menu(), tool->resultPnPlotMenu());
  EXPECT_EQ(lonely->toolMenuReloads(), 0);
  // The test's reference is dropped before the window, so the window and its list are not outlived
  // by a tool held here. The lonely wizard has no window to clean up after it, so its widget is
  // deleted by hand, ahead of its tool.
  tool.reset();
  window.reset();
  delete lonely_top.data();
  lonely.reset();
  AppSettings::remove(Tool::kId);
}

}  // namespace
