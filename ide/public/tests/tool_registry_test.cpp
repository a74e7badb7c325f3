// The tool registry and the tool base, with dummy tools.

#include "ide/public/tool_registry.h"
#include "ide/public/tool_base.h"
#include "testing/log_capture.h"

#include <QApplication>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Creates the QApplication on first use, because widgets cannot be constructed without one. argc
// and argv are static since QApplication keeps referring to them for its whole life. The object is
// not deleted here, so later tests share it.
QApplication& guiApp() {
  static int argc = 1;
  static char name[] = "ide_public_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Answers the descriptive calls from its constructor arguments and leaves the window-related ones
// empty, so the tests exercise what ToolBase itself does. Only the export-results slot is
// overridden; exports_ counts its calls.
class DummyTool : public ToolBase {
 public:
  DummyTool(QString id, QString title, QStringList categories = {}, int group = 0)
      : id_(std::move(id)),
        title_(std::move(title)),
        categories_(std::move(categories)),
        group_(group) {}

  QString getId() const override { return id_; }
  QString getTitle(bool, bool escape_ampersands) const override {
    // Works on a copy because QString::replace() changes the string it is called on, and the
    // stored title must stay unescaped. "R&D" would come back as "R&&D".
    return escape_ampersands ? QString(title_).replace("&", "&&") : title_;
  }
  QIcon getIcon() const override { return QIcon(); }
  QStringList getCategories() const override { return categories_; }
  int getToolGroup() const override { return group_; }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override { return nullptr; }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}

  void handleActionExportResults() override { ++exports_; }
  int exports_ = 0;

 private:
  QString id_;
  QString title_;
  QStringList categories_;
  int group_;
};

// id and title are bare pointers, so a row needs strings that outlive it and its copies. The rows
// here use string literals.
struct ToolRow {
  const char* id;
  const char* title;
  QStringList categories;
  int group;
};

// The tools of the workbench with their groups and categories, and titles of
// the dummies' own.
const std::vector<ToolRow>& workbenchTools() {
  const QStringList assessment = {"Channel Assessment"};
  const QStringList pcb = {"PCB Characterization"};
  // Two headings, outermost first. They make the order key of deltal_1l begin with "PCB
  // CharacterizationDelta-L+", which sorts before "PCB CharacterizationMaterial Characterization",
  // so the three Delta-L tools precede the material tool.
  const QStringList delta_l = {"PCB Characterization", "Delta-L+"};
  static const std::vector<ToolRow> tools = {
      {"usb_cable", "USB Cable Compliance", {"Cable Characterization"}, 1},
      {"gating", "Gating", {}, 0},
      {"deltal_3l", "Delta-L 3L", delta_l, 1},
      {"component_plot", "Component Plot", {}, 0},
      {"material_characterization", "Material Characterization", pcb, 1},
      {"smart_fixture_deembedding", "Smart Fixture De-embedding", {}, 3},
      {"cat_ilrl_envelope", "IL/RL Envelope", assessment, 1},
      {"analysis", "Analysis", {}, 0},
      {"time_to_snp", "Time Domain to SnP", {}, 1},
      {"deltal_1l", "Delta-L 1L", delta_l, 1},
      {"network_parameter", "Network Parameters", {}, 0},
      {"com", "COM", assessment, 1},
      {"eul_fext", "EUL/FEXT Analysis", {}, 0},
      {"pcr_check", "PCR Check", {}, 0},
      {"deltal_2l", "Delta-L 2L", delta_l, 1},
      {"snp_to_smp", "SnP to SmP", {}, 0},
      {"cat_next_fext_envelope", "NEXT/FEXT Envelope", assessment, 1},
      {"parameter_comparison", "SNP Comparison", {}, 0},
      {"matrix_plot", "Matrix Plot", {}, 0},
  };
  return tools;
}

// Looks a row up by exact id. An unknown id fails the test without stopping it, and the static
// empty row keeps the returned reference valid.
const ToolRow& row(const QString& id) {
  for (const ToolRow& tool : workbenchTools())
    if (id == tool.id)
      return tool;
  static const ToolRow none{"", "", {}, 0};
  ADD_FAILURE() << "no row for " << id.toStdString();
  return none;
}

// Captures the row by value, because the factory may run long after the argument is gone, as with
// the temporary row passed in the process registry test. Each call makes a new tool.
ToolFactory factoryOf(const ToolRow& tool) {
  return [tool] {
    return ToolBasePtr(new DummyTool(tool.id, tool.title, tool.categories, tool.group));
  };
}

QStringList ids(const QList<ToolBasePtr>& tools) {
  QStringList result;
  for (const ToolBasePtr& tool : tools) result << tool->getId();
  return result;
}

class ToolRegistryTest : public orim_test::LogCaptureTest {
 protected:
  void SetUp() override {
    guiApp();
    LogCaptureTest::SetUp();
  }
  // Counts occurrences of the text in the log captured so far in this test. The search resumes one
  // character after each hit, so overlapping matches count too.
  int count(const std::string& part) const {
    const std::string text = log_.str();
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// The second "gating" is refused: one error is logged, only one success message appears, and the
// count is 2 with matrix_plot. The title "First" shows which factory survived.
TEST_F(ToolRegistryTest, RegistersEachIdOnceAndCreatesByExactId) {
  ToolRegistry registry;
  registry.registerTool("gating", [] { return ToolBasePtr(new DummyTool("gating", "First")); });
  registry.registerTool("gating", [] { return ToolBasePtr(new DummyTool("gating", "Second")); });
  registry.registerTool("matrix_plot", factoryOf(row("matrix_plot")));

  EXPECT_EQ(count("ToolBase::registerTool(): Tool type \"gating\" registered already."), 1)
      << log_.str();
  EXPECT_EQ(count("Registered tool type \"gating\"."), 1);
  EXPECT_EQ(registry.count(), 2);

  const ToolBasePtr gating = registry.create("gating");
  ASSERT_TRUE(gating);
  EXPECT_EQ(gating->getTitle(true, false), "First");
  // The tool can find the pointer that owns it; the key stays for the tool list.
  EXPECT_EQ(gating->getSelf().toStrongRef(), gating);
  // create() sets only the self reference. Key and window stay unset until someone calls setKey()
  // and setWindow().
  EXPECT_TRUE(gating->getTypeId().isEmpty());
  EXPECT_EQ(gating->getWindow(), nullptr);

  // Ids are compared character by character: a different case, a trailing space or an empty id
  // finds nothing.
  for (const char* id : {"", "Gating", "gating ", "unknown"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(registry.create(id));
  }

  // Cleared, the registry starts over: the id is free again.
  registry.clear();
  EXPECT_EQ(registry.count(), 0);
  EXPECT_FALSE(registry.create("gating"));
  registry.registerTool("gating", [] { return ToolBasePtr(new DummyTool("gating", "Third")); });
  EXPECT_EQ(registry.create("gating")->getTitle(true, false), "Third");
}

// Checks the order against registration orders that differ from it. Leaders come first in their
// fixed sequence; the rest follow by categories and title joined into one string. For example, com
// sorts as "Channel AssessmentCOM" and therefore lands before eul_fext, whose key is just
// "EUL/FEXT Analysis".
TEST_F(ToolRegistryTest, ToolListOrder) {
  QStringList all;
  for (const ToolRow& tool : workbenchTools()) all << tool.id;
  const struct {
    const char* name;
    QStringList registered;  // in registration order
    QStringList expected;
  } cases[] = {
      {"a leader comes before other tools", {"gating", "matrix_plot"}, {"matrix_plot", "gating"}},
      {"leaders keep their places when the ones before them are missing",
       {"usb_cable", "component_plot", "analysis", "eul_fext"},
       {"analysis", "component_plot", "usb_cable", "eul_fext"}},
      {"the workbench's tools",
       all,
       {"analysis", "pcr_check", "parameter_comparison", "network_parameter", "matrix_plot",
        "component_plot",
        // then category path and title run together
        "usb_cable", "com", "cat_ilrl_envelope", "cat_next_fext_envelope", "eul_fext", "gating",
        "deltal_1l", "deltal_2l", "deltal_3l", "material_characterization",
        "smart_fixture_deembedding", "snp_to_smp", "time_to_snp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh registry per case keeps the tools of one case out of the next.
    ToolRegistry registry;
    for (const QString& id : c.registered) registry.registerTool(id, factoryOf(row(id)));
    const QList<ToolBasePtr> tools = registry.createAllTools();
    // The sort compares by locale, so a failure message names the locale it ran under.
    EXPECT_EQ(ids(tools), c.expected) << "locale " << QLocale::system().name().toStdString();

    for (const ToolBasePtr& tool : tools) {
      // Prototypes: no owner reference, key or window.
      EXPECT_FALSE(tool->getSelf());
      const QVariant order = tool->property("tool_order");
      // indexOf() gives the expected rank, or -1 for a tool that is not a leader and so must not
      // carry the property.
      const int leader = QStringList({"analysis", "pcr_check", "parameter_comparison",
                                      "network_parameter", "matrix_plot", "component_plot"})
                             .indexOf(tool->getId());
      if (leader < 0)
        EXPECT_FALSE(order.isValid()) << tool->getId().toStdString();
      else
        EXPECT_EQ(order.toString(), QString(9, ' ') + QString::number(leader));
    }
  }
}

// One bad plugin must not cost the list its other tools. A factory that returns null and an empty
// std::function each log one assertion, hence the 2 below; the duplicate id is dropped without
// one.
TEST_F(ToolRegistryTest, FaultyFactoriesLeaveTheListWhole) {
  ToolRegistry registry;
  registry.registerTool("broken", [] { return ToolBasePtr(); });
  registry.registerTool("empty", ToolFactory());
  registry.registerTool("gating", factoryOf(row("gating")));
  // Two registrations whose tools answer the same id: the first one stays.
  registry.registerTool("gating_again",
                        [] { return ToolBasePtr(new DummyTool("gating", "Impostor")); });

  const QList<ToolBasePtr> tools = registry.createAllTools();
  ASSERT_EQ(ids(tools), QStringList({"gating"}));
  EXPECT_EQ(tools[0]->getTitle(true, false), "Gating");
  EXPECT_EQ(count("ASSERTION FAILED: tool at "), 2) << log_.str();
  // create() also answers null for both, although the ids are registered.
  EXPECT_FALSE(registry.create("broken"));
  EXPECT_FALSE(registry.create("empty"));
}

TEST_F(ToolRegistryTest, ProcessRegistryBehindTheStaticFunctions) {
  // The process-wide registry keeps this entry after the test ends, so the id is one that no other
  // test here uses.
  ToolBase::registerTool("registry_test_tool", factoryOf({"registry_test_tool", "T", {}, 0}));
  const ToolBasePtr tool = ToolBase::create("registry_test_tool");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->getSelf().toStrongRef(), tool);
  // Tests for membership rather than an exact list, because the shared registry may hold other
  // types as well.
  EXPECT_TRUE(ids(ToolBase::createAllTools()).contains("registry_test_tool"));
}

// Each setter is called twice with the same text, and the spies must see one signal, not two.
TEST_F(ToolRegistryTest, ToolBaseSignalsChangesOnlyAndOffersTheToolActionsAsSlots) {
  DummyTool tool("gating", "Gating");
  QSignalSpy tips(&tool, &ToolBase::toolTipTextChanged);
  QSignalSpy titles(&tool, &ToolBase::titleChanged);
  tool.setToolTipText("Gates a network");
  tool.setToolTipText("Gates a network");
  tool.setInstanceTitle("Gating 2");
  tool.setInstanceTitle("Gating 2");
  ASSERT_EQ(tips.count(), 1);
  EXPECT_EQ(tips[0][0].toString(), "Gates a network");
  ASSERT_EQ(titles.count(), 1);
  EXPECT_EQ(titles[0][0].toString(), "Gating 2");

  // The window invokes the active tool's action by its name.
  EXPECT_TRUE(QMetaObject::invokeMethod(&tool, "handleActionExportResults"));
  EXPECT_EQ(tool.exports_, 1);
  for (const char* name :
       {"handleActionImportSettings", "handleActionExportSettings", "handleActionRestoreDefaults",
        "handleActionConfigure", "handleActionImportResults"})
    EXPECT_TRUE(QMetaObject::invokeMethod(&tool, name)) << name;

  // A tool without public actions that is asked for them shows in the log.
  EXPECT_TRUE(tool.getPublicMenuActions().isEmpty());
  // The base implementation asserts on a literal 0, which is the text the log shows.
  EXPECT_EQ(count("ASSERTION FAILED: 0 at "), 1);
}

// Covers both ways a widget can go: deleted by the tool's destructor, or deleted elsewhere first,
// after which the tool's guarded pointer reads null.
TEST_F(ToolRegistryTest, ToolDeletesItsWidgetUnlessQtDidAlready) {
  QPointer<QWidget> kept;
  {
    DummyTool tool("gating", "Gating");
    kept = new QWidget();
    tool.setToolWidget(kept);
    EXPECT_TRUE(tool.ownsWidget(kept));
  }
  EXPECT_TRUE(kept.isNull());

  DummyTool tool("gating", "Gating");
  QWidget* gone = new QWidget();
  tool.setToolWidget(gone);
  delete gone;
  EXPECT_TRUE(tool.getToolWidget().isNull());
  // Replacing the widget does not delete the old one.
  QWidget first;
  auto* second = new QWidget();
  tool.setToolWidget(&first);
  tool.setToolWidget(second);
  EXPECT_EQ(tool.getToolWidget().data(), second);
}

}  // namespace
