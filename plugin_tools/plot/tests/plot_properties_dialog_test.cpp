/*
 * Opens the plot's appearance dialog on a small two-curve plot, operates its widgets by object
 * name and compares what ends up in the settings and in the plot. Most rows have an override box,
 * and one parameterised test takes every such row through showing, storing, removing and reloading
 * its value. The settings group and the dialog's own group are kept apart, because OK and Cancel
 * treat them differently. A dialog reads the settings when constructed, so a test that checks a
 * stored value opens a new one. Colour and font choosers are answered in advance.
 */
#include "plugin_tools/plot/plot_properties_dialog.h"
#include "libraries/support/text_helpers.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_text_label.h>

#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// The fixture plot's prefix is "plot_test/result_plot".
const QString kGroup = "plot_test/result_plot/plot/settings";
// Holds the active tab indexes. Being a separate group, it does not show up in storedKeys(), which
// therefore can be compared with an empty list.
const QString kDialogGroup = "plot_test/result_plot/plot/plot_properties_dialog";

class PlotPropertiesDialogTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    // With both flags the dialog shows its four main tabs, and with selection enabled the two
    // selection colour rows can be edited too. Tests of reduced forms switch this off or use
    // another plot.
    plot_->setFlags(PlotWidget::kFlagCurves | PlotWidget::kFlagMesh);
    plot_->setMeshSelectionEnabled(true);
    settings().plot_title_text_ = "Title";
    settings().setDefaultAxisTitleText(QwtPlot::xBottom, "X");
    settings().setDefaultAxisTitleText(QwtPlot::yLeft, "Y");
    settings().setDefaultAxisTitleText(QwtPlot::yRight, "Y2");
    QwtPlotCurve* left = plot_->addCurve("A", QwtPlot::yLeft, nullptr);
    setCurveSamples(left, std::vector<double>{1, 2, 3}, std::vector<double>{1, 4, 9});
    // Puts a curve on the right axis, so that the right axis has something to show and its
    // overrides could change the picture.
    QwtPlotCurve* right = plot_->addCurve("B", QwtPlot::yRight, nullptr);
    setCurveSamples(right, std::vector<double>{1, 2, 3}, std::vector<double>{3, 2, 1});
    // The dialog shows the values in force, so the plot is rendered before any test opens one.
    plot_->render();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  template <typename T>
  static T* child(QDialog& dialog, const QString& name) {
    // The object names are the contract between the form and these tests. A missing widget is
    // reported by name before the caller runs into the null pointer.
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  // Clicks the real button, so the connection from the button box to the dialog is covered as
  // well. The result can be read right after the click.
  static void clickOk(QDialog& dialog) {
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  }
  static void clickCancel(QDialog& dialog) {
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
  }
  // An image of the whole plot widget, compared pixel by pixel. Pending layout and repaint work
  // has to be done first, or two equal states could differ.
  QImage picture() {
    settle();
    return qwt()->grab().toImage();
  }
  static QStringList storedKeys() { return AppSettings::getKeys(kGroup); }
  static QVariant stored(const QString& key) {
    // A missing key gives an invalid QVariant, which keeps "removed" apart from a stored false or
    // 0.
    return AppSettings::valueExists(kGroup + "/" + key) ? AppSettings::getValue(kGroup + "/" + key)
                                                        : QVariant();
  }
  // Writes past the dialog, as another plot with the same prefix would. A dialog opened afterwards
  // picks the value up.
  static void store(const QString& key, const QVariant& value) {
    AppSettings::setValue(kGroup + "/" + key, value);
  }
  static QStringList tabTexts(QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
  }
};

// ---- Every override row ----------------------------------------------------------------------

enum class Kind { Text, Color, Font, Number, Size };

// Plain data, because gtest asks for the list before the fixture exists. Values that depend on the
// plot's font are worked out later in expected().
struct RowCase {
  std::string name;  // widget stem and settings key
  Kind kind;
  int axis;  // -1 plot level, 100 axis defaults, else the axis of the page
};

// gtest finds this by argument-dependent lookup and prints the row's name in a failure in place of
// the raw bytes of the struct.
void PrintTo(const RowCase& row, std::ostream* os) {
  *os << row.name;
}

// Gives 21 fixed rows (17 for the plot, 4 for the axis defaults) and 6 for each of three axes, 39
// in all. The form test counts the same number of check boxes, so a new row in the form needs an
// entry here.
std::vector<RowCase> rowCases() {
  std::vector<RowCase> cases = {
      {"plot_title_text", Kind::Text, -1},
      {"plot_title_color", Kind::Color, -1},
      {"plot_title_font", Kind::Font, -1},
      {"plot_background", Kind::Color, -1},
      {"canvas_background", Kind::Color, -1},
      {"grid_color", Kind::Color, -1},
      {"plot_dimensions", Kind::Size, -1},
      {"legend_text_color", Kind::Color, -1},
      {"legend_font", Kind::Font, -1},
      {"curve_default_thickness", Kind::Number, -1},
      {"curve_default_symbol_size", Kind::Number, -1},
      {"mesh_line_thickness", Kind::Number, -1},
      {"mesh_line_color", Kind::Color, -1},
      {"mesh_selected_line_color", Kind::Color, -1},
      {"mesh_selected_fill_color", Kind::Color, -1},
      {"mesh_id_text_color", Kind::Color, -1},
      {"mesh_id_font", Kind::Font, -1},
      {"axis_title_color", Kind::Color, PLOT_DEFAULT_AXIS},
      {"axis_title_font", Kind::Font, PLOT_DEFAULT_AXIS},
      {"axis_tick_label_color", Kind::Color, PLOT_DEFAULT_AXIS},
      {"axis_tick_label_font", Kind::Font, PLOT_DEFAULT_AXIS},
  };
  // The prefix and the common stem form both the widget name and the settings key, such as "left_"
  // and "axis_title_font".
  for (const auto& [prefix, axis] : std::vector<std::pair<std::string, int>>{
           {"bottom_", QwtPlot::xBottom}, {"left_", QwtPlot::yLeft}, {"right_", QwtPlot::yRight}}) {
    cases.push_back({prefix + "axis_title_text", Kind::Text, axis});
    cases.push_back({prefix + "axis_title_color", Kind::Color, axis});
    cases.push_back({prefix + "axis_title_font", Kind::Font, axis});
    cases.push_back({prefix + "axis_tick_label_precision", Kind::Number, axis});
    cases.push_back({prefix + "axis_tick_label_color", Kind::Color, axis});
    cases.push_back({prefix + "axis_tick_label_font", Kind::Font, axis});
  }
  return cases;
}

// Turns a RowCase into the widgets to look for, the value to expect and the place where its
// override is kept, so that the test body is the same for each kind of row.
class PlotPropertiesRowTest : public PlotPropertiesDialogTest,
                              public ::testing::WithParamInterface<RowCase> {
 protected:
  QString name() const { return QString::fromStdString(GetParam().name); }
  // What a fresh plot of the fixture shows in the row: the built-in look, with the frame's
  // size and the tool's titles.
  QVariant expected() const {
    // The checks below go by the start or end of the name, so one line can serve the axis defaults
    // and the three axis pages. A row that matches none falls through to black at the end; a new
    // row with another value needs its own line.
    const QString n = name();
    const QFont font = qwt()->font();
    // Relative to the widget's font, since that differs between systems: a 10 point font gives 9
    // points for the legend and 8 for the mesh ids.
    const auto scaled = [&font](double factor) {
      QFont scaled_font(font);
      scaled_font.setPointSizeF(font.pointSizeF() * factor);
      return scaled_font;
    };
    if (n == "plot_title_text")
      return "Title";
    if (n.endsWith("axis_title_text"))
      return n.startsWith("bottom") ? "X" : n.startsWith("left") ? "Y" : "Y2";
    // The plot title has a fixed size and weight and takes just the family from the widget's font.
    if (n == "plot_title_font") {
      QFont title(font);
      title.setBold(false);
      title.setPointSize(16);
      return title;
    }
    if (n == "plot_background" || n == "canvas_background")
      return QColor("#ffffff");
    if (n == "grid_color")
      return QColor("#c0c0c0");
    // The size of the fixture's plot frame, not a built-in default. It has to be changed together
    // with the fixture.
    if (n == "plot_dimensions")
      return QSize(600, 400);
    if (n == "legend_font" || n.endsWith("tick_label_font"))
      return scaled(0.9);
    if (n == "mesh_id_font")
      return scaled(0.8);
    if (n.endsWith("axis_title_font"))
      return font;
    if (n == "curve_default_thickness" || n == "mesh_line_thickness")
      return 1;
    if (n == "curve_default_symbol_size" || n.endsWith("precision"))
      return 6;
    if (n == "mesh_line_color")
      return QColor("#0000ff");
    if (n == "mesh_selected_line_color")
      return QColor("#ff0000");
    if (n == "mesh_selected_fill_color")
      return QColor(255, 128, 0, 100);
    if (n == "mesh_id_text_color")
      return QColor("#400000");
    return QColor("#000000");  // title, legend and axis colours
  }
  // The editors that the row's box switches.
  QStringList editors() const {
    // The preview label of a colour is left out, as it only displays. A font row switches its
    // read-only text field along with the button, and the size row has one box for two spin boxes.
    switch (GetParam().kind) {
      case Kind::Text:
        return {name() + "_lineedit"};
      case Kind::Color:
        return {name() + "_choose_button"};
      case Kind::Font:
        return {name() + "_lineedit", name() + "_choose_button"};
      case Kind::Number:
        return {name() + "_spinbox"};
      case Kind::Size:
        return {"plot_width_spinbox", "plot_height_spinbox"};
    }
    return {};
  }
  void expectShown(PlotPropertiesDialog& dialog, const QVariant& value) {
    const QString n = name();
    switch (GetParam().kind) {
      case Kind::Text:
        EXPECT_EQ(child<QLineEdit>(dialog, n + "_lineedit")->text(), value.toString());
        break;
      case Kind::Color:
        // Only the start is compared, as the text colour follows it. name() leaves out the alpha,
        // so the half transparent fill is expected as "#ff8000" here; its opacity has a test of
        // its own.
        EXPECT_TRUE(child<QLabel>(dialog, n + "_preview_label")
                        ->styleSheet()
                        .startsWith("background-color: " + value.value<QColor>().name() + ";"))
            << child<QLabel>(dialog, n + "_preview_label")->styleSheet().toStdString();
        break;
      case Kind::Font: {
        QLineEdit* edit = child<QLineEdit>(dialog, n + "_lineedit");
        // The field shows the font in words and is itself drawn in that font through its style
        // sheet.
        EXPECT_EQ(edit->text(), fontToDescription(value.value<QFont>()));
        EXPECT_EQ(edit->styleSheet(), fontToStyleSheet(value.value<QFont>()));
        EXPECT_TRUE(edit->isReadOnly());
        break;
      }
      case Kind::Number:
        EXPECT_EQ(child<QSpinBox>(dialog, n + "_spinbox")->value(), value.toInt());
        break;
      case Kind::Size:
        EXPECT_EQ(child<QSpinBox>(dialog, "plot_width_spinbox")->value(), value.toSize().width());
        EXPECT_EQ(child<QSpinBox>(dialog, "plot_height_spinbox")->value(), value.toSize().height());
        break;
    }
  }
  // The override state of the row as the plot keeps it.
  bool overridden() const {
    // Title texts are kept as members of the plot's settings object with a flag of their own,
    // whereas the other kinds count as overridden when their key exists.
    const int axis = GetParam().axis;
    if (GetParam().kind == Kind::Text)
      return axis < 0 ? settings().plot_title_text_overridden_
                      : settings().axisTitleOverridden(axis);
    return AppSettings::valueExists(kGroup + "/" + name());
  }
  void expectOverride(const QVariant& value) const {
    const int axis = GetParam().axis;
    // Compares the stored form of the value: colours as hex strings, fonts as QFont::toString(),
    // numbers and sizes as they are. Title texts are read from the settings object.
    switch (GetParam().kind) {
      case Kind::Text:
        EXPECT_EQ(
            axis < 0 ? settings().plot_title_text_override_ : settings().getAxisTitleText(axis),
            value.toString());
        return;
      case Kind::Color:
        EXPECT_EQ(stored(name()).toString(), colorToHexString(value.value<QColor>()));
        return;
      case Kind::Font:
        EXPECT_EQ(stored(name()).toString(), value.value<QFont>().toString());
        return;
      case Kind::Number:
        EXPECT_EQ(stored(name()).toInt(), value.toInt());
        return;
      case Kind::Size:
        EXPECT_EQ(stored(name()).toSize(), value.toSize());
        return;
    }
  }
};

TEST_P(PlotPropertiesRowTest, ShowsTheValueStoresItOnOverrideAndRemovesIt) {
  // The picture without overrides. It has to come back after each of the first three steps,
  // whatever the row.
  const QImage before = picture();
  ASSERT_FALSE(before.isNull());
  const QVariant value = expected();
  const QString checkbox_name = name() + "_override_checkbox";
  {
    // Each step has its own scope, so a dialog is gone before the next one reads the settings.
    PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
    QCheckBox* box = child<QCheckBox>(dialog, checkbox_name);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->toolTip(), "Override");
    EXPECT_TRUE(box->text().isEmpty());
    // Unchecked rows still show their value, but it cannot be edited.
    for (const QString& editor : editors())
      EXPECT_FALSE(child<QWidget>(dialog, editor)->isEnabled()) << editor.toStdString();
    expectShown(dialog, value);
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(storedKeys(), QStringList()) << "OK without overrides stores nothing";
  EXPECT_FALSE(overridden());
  EXPECT_EQ(picture(), before);

  {
    PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
    // Nothing is edited after the box is checked, so OK has to store the value that the row was
    // showing.
    child<QCheckBox>(dialog, checkbox_name)->setChecked(true);
    for (const QString& editor : editors())
      EXPECT_TRUE(child<QWidget>(dialog, editor)->isEnabled()) << editor.toStdString();
    clickOk(dialog);
  }
  EXPECT_TRUE(overridden());
  expectOverride(value);
  // Text rows have no key in this group. For the others exactly one key proves that OK did not
  // write neighbouring rows as well.
  EXPECT_EQ(storedKeys().size(), GetParam().kind == Kind::Text ? 0 : 1) << "only this row";
  EXPECT_EQ(picture(), before) << "the stored value is the one in force";

  {
    PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
    QCheckBox* box = child<QCheckBox>(dialog, checkbox_name);
    EXPECT_TRUE(box->isChecked());
    expectShown(dialog, value);
    // Unchecking and pressing OK has to delete the key, not store the default, or the plot would
    // no longer follow later changes of the default.
    box->setChecked(false);
    for (const QString& editor : editors())
      EXPECT_FALSE(child<QWidget>(dialog, editor)->isEnabled()) << editor.toStdString();
    clickOk(dialog);
  }
  EXPECT_FALSE(overridden());
  EXPECT_EQ(storedKeys(), QStringList());
  EXPECT_EQ(picture(), before);

  // An override made elsewhere (another plot with the prefix, a plot file) is what the row
  // shows next time.
  QVariant other;
  // Each value differs from what expected() gives, so the last dialog cannot pass by showing the
  // default.
  switch (GetParam().kind) {
    case Kind::Text:
      other = "Other";
      if (GetParam().axis < 0) {
        settings().plot_title_text_override_ = "Other";
        // The plot title needs its flag set by hand, while setAxisTitleText() below marks the axis
        // title as overridden by itself.
        settings().plot_title_text_overridden_ = true;
      } else {
        settings().setAxisTitleText(GetParam().axis, "Other");
      }
      break;
    case Kind::Color:
      other = QColor("#123456");
      store(name(), "#123456");
      break;
    case Kind::Font:
      other = QFont("F", 11);
      store(name(), QFont("F", 11).toString());
      break;
    case Kind::Number:
      other = 3;
      store(name(), 3);
      break;
    case Kind::Size:
      // Lies within the spin boxes' limits of 150 to 10000; a smaller size would be clamped and
      // not shown as stored.
      other = QSize(500, 300);
      store(name(), QSize(500, 300));
      break;
  }
  plot_->render();
  // Goes out of scope without OK, so this last step just reads.
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  EXPECT_TRUE(child<QCheckBox>(dialog, checkbox_name)->isChecked());
  expectShown(dialog, other);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, PlotPropertiesRowTest, ::testing::ValuesIn(rowCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                           // gtest requires unique names of letters, digits and underscores here,
                           // which the row names satisfy.
                           return info.param.name;
                         });

// ---- The form ----------------------------------------------------------------------------------

TEST_F(PlotPropertiesDialogTest, FormTextsTabsAndCombos) {
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  EXPECT_EQ(dialog.objectName(), "PlotPropertiesDialog");
  EXPECT_EQ(dialog.windowTitle(), "Plot Appearance");
  EXPECT_TRUE(dialog.isModal());
  // Compared with the mnemonics, so a changed or clashing shortcut letter is noticed as well.
  EXPECT_EQ(tabTexts(child<QTabWidget>(dialog, "main_tab_widget")),
            QStringList({"&General", "Cur&ves", "&Mesh and Polygons", "&Axes"}));
  EXPECT_EQ(child<QTabWidget>(dialog, "main_tab_widget")->currentIndex(), 0);
  EXPECT_EQ(tabTexts(child<QTabWidget>(dialog, "per_axis_settings_tab_widget")),
            QStringList({"&Bottom Axis", "&Left Axis", "&Right Axis"}));
  EXPECT_EQ(child<QTabWidget>(dialog, "per_axis_settings_tab_widget")->widget(0)->objectName(),
            "bottom_axis_settings_widget");
  // The 21 common rows plus three axis pages of six rows. Any other check box in the form would
  // break this sum.
  EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 21 + 3 * 6);
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->objectName().endsWith("_choose_button")) {
      EXPECT_EQ(button->text(), "Choose...");
    }
  }
  // Labels focus their row's check box (or combo box).
  EXPECT_EQ(child<QLabel>(dialog, "plot_title_text_label")->text(), "&Title Text:");
  // The buddy is the check box and not the editor, because the editor is disabled until the box is
  // checked and could not take the focus.
  EXPECT_EQ(child<QLabel>(dialog, "plot_title_text_label")->buddy(),
            child<QCheckBox>(dialog, "plot_title_text_override_checkbox"));
  EXPECT_EQ(child<QLabel>(dialog, "legend_enabled_label")->buddy(),
            child<QComboBox>(dialog, "legend_enabled_combo"));
  EXPECT_EQ(child<QLabel>(dialog, "mesh_selected_fill_color_label")->text(),
            "Selected Fill Color:");

  // Lists the entries in order. For the antialiasing combo the position is also the stored number:
  // automatic is 0, enabled 1 and disabled 2.
  const auto items = [&dialog](const char* name) {
    QStringList texts;
    QComboBox* combo = child<QComboBox>(dialog, name);
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  };
  EXPECT_EQ(items("grid_enabled_combo"), QStringList({"Enabled (default)", "Disabled"}));
  EXPECT_EQ(items("legend_enabled_combo"), QStringList({"Enabled (default)", "Disabled"}));
  EXPECT_EQ(items("plot_curve_aa_combo"),
            QStringList({"Automatic (enabled for < 5 curves)", "Enabled", "Disabled"}));
  EXPECT_EQ(child<QComboBox>(dialog, "grid_enabled_combo")->currentIndex(), 0);
  // Antialiasing starts out as "Enabled", although "Automatic" is the first entry.
  EXPECT_EQ(child<QComboBox>(dialog, "plot_curve_aa_combo")->currentText(), "Enabled");
  EXPECT_EQ(child<QSpinBox>(dialog, "plot_width_spinbox")->minimum(), 150);
  EXPECT_EQ(child<QSpinBox>(dialog, "plot_width_spinbox")->maximum(), 10000);
  EXPECT_EQ(child<QSpinBox>(dialog, "plot_width_spinbox")->singleStep(), 10);
  EXPECT_EQ(child<QSpinBox>(dialog, "left_axis_tick_label_precision_spinbox")->maximum(), 100);
  EXPECT_EQ(child<QSpinBox>(dialog, "curve_default_symbol_size_spinbox")->minimum(), 2);
}

// ---- Choices ------------------------------------------------------------------------------------

TEST_F(PlotPropertiesDialogTest, ChoicesStoreOrRemoveTheirKeys) {
  struct Choice {
    const char* combo;
    const char* item;
    const char* key;
    QVariant stored;  // invalid: the key is removed
  };
  // The order matters, as the choices act on the same plot one after the other. "Disabled" first
  // creates the key, so that "Enabled (default)" has something to remove. For antialiasing every
  // entry is stored, even "Enabled", which is also the starting value.
  const Choice choices[] = {
      {"grid_enabled_combo", "Disabled", "grid_enabled", false},
      {"grid_enabled_combo", "Enabled (default)", "grid_enabled", QVariant()},
      {"legend_enabled_combo", "Disabled", "legend_enabled", false},
      {"legend_enabled_combo", "Enabled (default)", "legend_enabled", QVariant()},
      {"plot_curve_aa_combo", "Automatic (enabled for < 5 curves)", "plot_curve_aa", 0},
      {"plot_curve_aa_combo", "Disabled", "plot_curve_aa", 2},
      {"plot_curve_aa_combo", "Enabled", "plot_curve_aa", 1},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(std::string(choice.combo) + " " + choice.item);
    {
      // Closed before the stored value is read and before the second dialog opens, which then has
      // to find the choice in the settings.
      PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
      child<QComboBox>(dialog, choice.combo)->setCurrentText(choice.item);
      clickOk(dialog);
    }
    // A default choice is expected to leave no key at all, so there is no value to compare.
    if (choice.stored.isValid())
      EXPECT_EQ(stored(choice.key), choice.stored);
    else
      EXPECT_FALSE(stored(choice.key).isValid());
    PlotPropertiesDialog reopened(plot_.data(), plot_->getWidget());
    EXPECT_EQ(child<QComboBox>(reopened, choice.combo)->currentText(), choice.item)
        << "the dialog reopens on the choice";
  }
  // The loop put the grid and the legend back to their defaults, so the plot must show both again.
  EXPECT_EQ(plot_->hasLegend(), true);
  EXPECT_TRUE(plot_->getGrid()->plot() != nullptr);
}

TEST_F(PlotPropertiesDialogTest, ChoicesApplyToThePlot) {
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  child<QComboBox>(dialog, "grid_enabled_combo")->setCurrentText("Disabled");
  child<QComboBox>(dialog, "legend_enabled_combo")->setCurrentText("Disabled");
  child<QComboBox>(dialog, "plot_curve_aa_combo")->setCurrentText("Disabled");
  // The plot has to change on OK by itself: no render() follows before the checks.
  clickOk(dialog);
  EXPECT_FALSE(plot_->hasLegend());
  // A disabled grid is detached from the plot, but the object stays and can be attached again.
  EXPECT_EQ(plot_->getGrid()->plot(), nullptr);
  EXPECT_FALSE(plot_->getCurves()[0].first->testRenderHint(QwtPlotItem::RenderAntialiased));
}

TEST_F(PlotPropertiesDialogTest, AnAntialiasingModeOutsideTheListIsKept) {
  // A number with no entry in the combo box, as the three entries stand for 0 to 2.
  store("plot_curve_aa", 7);
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  EXPECT_EQ(child<QComboBox>(dialog, "plot_curve_aa_combo")->currentIndex(), -1);
  // With no entry selected, OK must leave the key alone. Writing the index would replace the 7
  // with -1.
  clickOk(dialog);
  EXPECT_EQ(stored("plot_curve_aa").toInt(), 7);
}

// ---- Colours and fonts -----------------------------------------------------------------------

TEST_F(PlotPropertiesDialogTest, SelectedFillShowsOpacityAndStoresAlpha) {
  // Declared before the dialogs so that it is still in place when they open their choosers. It
  // also collects the questions of both parts of the test.
  AnsweredQuestions questions;
  {
    PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
    QLabel* preview = child<QLabel>(dialog, "mesh_selected_fill_color_preview_label");
    EXPECT_EQ(preview->text(), "Opacity: 100/255");
    // Just the fill colour can be transparent in this form, so an ordinary colour row has no
    // opacity text.
    EXPECT_TRUE(child<QLabel>(dialog, "mesh_line_color_preview_label")->text().isEmpty());
    child<QCheckBox>(dialog, "mesh_selected_fill_color_override_checkbox")->setChecked(true);
    clickOk(dialog);
  }
  // The alpha comes last: 100 is 64 in hex, hence "#ff800064". Qt's own eight-digit form puts it
  // first, so the string must be read back by the matching parser.
  EXPECT_EQ(stored("mesh_selected_fill_color").toString(), "#ff800064");
  EXPECT_EQ(settings().getMeshSelectedFillColor(), QColor(255, 128, 0, 100));

  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  QPushButton* choose = child<QPushButton>(dialog, "mesh_selected_fill_color_choose_button");
  // Each answer has to be queued before the click that opens the chooser, because the click
  // returns after the chooser has been answered.
  questions.answer(Answer::cancel(QuestionKind::Color));
  choose->click();
  QLabel* preview = child<QLabel>(dialog, "mesh_selected_fill_color_preview_label");
  EXPECT_EQ(preview->text(), "Opacity: 100/255") << "a cancelled choice changes nothing";
  questions.answer(Answer::color(QColor("#336699")));
  choose->click();
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Choose Color");
  // The chooser starts from the colour of the row with its alpha. Without it, a colour picked by
  // changing just the hue would lose its transparency.
  EXPECT_EQ(questions.asked()[1].initial.value<QColor>(), QColor(255, 128, 0, 100));
  EXPECT_EQ(preview->text(), "Opacity: 255/255");
  EXPECT_EQ(preview->styleSheet(), "background-color: #336699; color: #ffffff;");
  clickOk(dialog);
  EXPECT_EQ(stored("mesh_selected_fill_color").toString(), "#336699") << "opaque: six digits";
}

TEST_F(PlotPropertiesDialogTest, ChosenColoursAndFontsReachThePlot) {
  AnsweredQuestions questions;
  const QFont chosen("DejaVu Serif", 13, QFont::Bold);
  {
    PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
    // The button is disabled until the override box is checked, and a click on a disabled button
    // does nothing.
    child<QCheckBox>(dialog, "grid_color_override_checkbox")->setChecked(true);
    questions.answer(Answer::color(QColor("#102030")));
    child<QPushButton>(dialog, "grid_color_choose_button")->click();
    child<QCheckBox>(dialog, "left_axis_title_font_override_checkbox")->setChecked(true);
    questions.answer(Answer::font(chosen));
    child<QPushButton>(dialog, "left_axis_title_font_choose_button")->click();
    EXPECT_EQ(questions.asked().back().title, "Choose Font");
    // The row is updated as soon as the font is chosen, before OK.
    EXPECT_EQ(child<QLineEdit>(dialog, "left_axis_title_font_lineedit")->text(),
              fontToDescription(chosen));
    child<QCheckBox>(dialog, "plot_title_text_override_checkbox")->setChecked(true);
    child<QLineEdit>(dialog, "plot_title_text_lineedit")->setText("Mine");
    clickOk(dialog);
  }
  EXPECT_EQ(stored("grid_color").toString(), "#102030");
  // One colour row feeds the pens of both the major and the minor grid lines.
  EXPECT_EQ(plot_->getGrid()->majorPen().color(), QColor("#102030"));
  EXPECT_EQ(plot_->getGrid()->minorPen().color(), QColor("#102030"));
  EXPECT_EQ(stored("left_axis_title_font").toString(), chosen.toString());
  // Compares the family that the plot's title asks for, so the font need not be installed.
  EXPECT_EQ(qwt()->axisTitle(QwtPlot::yLeft).font().family(), chosen.family());
  EXPECT_EQ(qwt()->title().text(), "Mine");
}

TEST(PlotPropertiesPreviewTest, ColourPreviewTextFollowsLightness) {
  // These tests have no fixture, and a QLabel or QFont needs the application object to exist
  // first.
  orim_test::widgetTestApp();
  QLabel label;
  // A light colour gets black text and a dark one white, so that text on the preview stays
  // readable. The last argument decides whether the opacity is written on the label.
  setColorPreview(&label, QColor(Qt::yellow), false);
  EXPECT_EQ(label.styleSheet(), "background-color: #ffff00; color: #000000;");
  EXPECT_TRUE(label.text().isEmpty());
  setColorPreview(&label, QColor(0, 0, 128), false);
  EXPECT_EQ(label.styleSheet(), "background-color: #000080; color: #ffffff;");
  // The text gives the alpha as a number from 0 to 255, not as a percentage.
  setColorPreview(&label, QColor(255, 128, 0, 100), true);
  EXPECT_EQ(label.text(), "Opacity: 100/255");
}

TEST(PlotPropertiesPreviewTest, FontDescriptionsAndStyleSheets) {
  orim_test::widgetTestApp();
  struct FontCase {
    const char* what;
    QFont font;
    const char* description;
    const char* sheet;
  };
  QFont bold("F", 10, QFont::Bold);
  QFont italic("F", 9);
  italic.setItalic(true);
  QFont oblique("F", 12);
  // Oblique is kept apart from italic in both the description and the style sheet.
  oblique.setStyle(QFont::StyleOblique);
  QFont pixels("F");
  pixels.setPixelSize(14);
  QFont no_size("F");
  // A pixel size of 1 is treated as no size at all, so description and style sheet name just the
  // family.
  no_size.setPixelSize(1);
  QFont fractional("F");
  // A fraction of a point has to survive as "8.1pt"; rounding would make the scaled legend and
  // tick fonts look different in the dialog.
  fractional.setPointSizeF(8.1);
  const FontCase cases[] = {
      {"bold", bold, "F Bold 10pt", "font-family: \"F\";font-weight: bold;font-size: 10pt;"},
      {"italic", italic, "F Italic 9pt", "font-family: \"F\";font-style: italic;font-size: 9pt;"},
      {"oblique", oblique, "F Oblique 12pt",
       "font-family: \"F\";font-style: oblique;font-size: 12pt;"},
      {"pixels", pixels, "F 14px", "font-family: \"F\";font-size: 14px;"},
      {"no size", no_size, "F", "font-family: \"F\";"},
      {"fractional", fractional, "F 8.1pt", "font-family: \"F\";font-size: 8.1pt;"},
  };
  for (const FontCase& c : cases) {
    EXPECT_EQ(fontToDescription(c.font), c.description) << c.what;
    EXPECT_EQ(fontToStyleSheet(c.font), c.sheet) << c.what;
  }
}

// ---- Rows the plot does not offer --------------------------------------------------------------

TEST_F(PlotPropertiesDialogTest, MeshSelectionOffRemovesTheSelectionColours) {
  // Done before the dialog is made, which decides at construction which rows can be used.
  plot_->setMeshSelectionEnabled(false);
  store("mesh_selected_line_color", "#00ff00");
  store("mesh_selected_fill_color", "#00ff0080");
  // A mesh row that has nothing to do with selection, to show that OK clears just the two
  // selection colours and not the whole page.
  store("mesh_line_color", "#123456");
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  for (const char* name : {"mesh_selected_line_color", "mesh_selected_fill_color"}) {
    const QString row(name);
    // The box still shows that an override is stored, but the row's container is disabled, and
    // with it the button inside.
    EXPECT_TRUE(child<QCheckBox>(dialog, row + "_override_checkbox")->isChecked());
    EXPECT_FALSE(child<QLabel>(dialog, row + "_label")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dialog, row + "_container")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, row + "_choose_button")->isEnabled());
  }
  // OK removes the keys of the disabled rows even though their boxes are checked.
  clickOk(dialog);
  EXPECT_FALSE(stored("mesh_selected_line_color").isValid());
  EXPECT_FALSE(stored("mesh_selected_fill_color").isValid());
  EXPECT_EQ(stored("mesh_line_color").toString(), "#123456");
}

TEST_F(PlotPropertiesDialogTest, RemovedTabsStillWriteTheirRowsAndTabIndexes) {
  // Has the fixture's prefix and thus its settings, but no flags, so its dialog has neither the
  // curve nor the mesh tab.
  QSharedPointer<PlotWidget> plain = QSharedPointer<PlotWidget>::create(kPrefix);
  plain->render();
  store("curve_default_thickness", 3);
  // Index 3 is valid in a form with four tabs, as left behind by a plot with more flags. This form
  // has two, and falls back to the first.
  AppSettings::setValue(kDialogGroup + "/main_active_tab", 3);
  AppSettings::setValue(kDialogGroup + "/axis_active_tab", 2);
  {
    PlotPropertiesDialog dialog(plain.data(), plain->getWidget());
    QTabWidget* tabs = child<QTabWidget>(dialog, "main_tab_widget");
    EXPECT_EQ(tabTexts(tabs), QStringList({"&General", "&Axes"}));
    EXPECT_EQ(tabs->currentIndex(), 0) << "no tab has index 3";
    EXPECT_EQ(child<QTabWidget>(dialog, "per_axis_settings_tab_widget")->currentIndex(), 2);
    // The page is gone from the tab bar, but its widgets are still children of the dialog and
    // loaded from the settings.
    EXPECT_TRUE(child<QCheckBox>(dialog, "curve_default_thickness_override_checkbox")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "curve_default_thickness_spinbox")->value(), 3);
    tabs->setCurrentIndex(1);
    // OK writes the rows of the removed page as well. They have to hold the stored values, or an
    // override set for another plot with the prefix would be lost.
    clickOk(dialog);
  }
  EXPECT_EQ(stored("curve_default_thickness").toInt(), 3) << "a removed page is written as it was";
  // The index counts the tabs on show: the axes tab is 1 here and 3 in the full form.
  EXPECT_EQ(AppSettings::getValue(kDialogGroup + "/main_active_tab").toInt(), 1);

  plain->setFlags(PlotWidget::kFlagMesh);
  // Text that is no number has to lead to the first tab.
  AppSettings::setValue(kDialogGroup + "/main_active_tab", "not a number");
  PlotPropertiesDialog dialog(plain.data(), plain->getWidget());
  EXPECT_EQ(tabTexts(child<QTabWidget>(dialog, "main_tab_widget")),
            QStringList({"&General", "&Mesh and Polygons", "&Axes"}));
  EXPECT_EQ(child<QTabWidget>(dialog, "main_tab_widget")->currentIndex(), 0);
}

TEST_F(PlotPropertiesDialogTest, CancelStoresOnlyTheTabIndexes) {
  const QImage before = picture();
  AnsweredQuestions questions;
  PlotPropertiesDialog dialog(plot_.data(), plot_->getWidget());
  // Changes a colour, a font and a combo box, one of each way of editing, so that Cancel has
  // something of every sort to discard.
  child<QCheckBox>(dialog, "canvas_background_override_checkbox")->setChecked(true);
  questions.answer(Answer::color(QColor(Qt::black)));
  child<QPushButton>(dialog, "canvas_background_choose_button")->click();
  child<QCheckBox>(dialog, "legend_font_override_checkbox")->setChecked(true);
  questions.answer(Answer::font(QFont("F", 20)));
  child<QPushButton>(dialog, "legend_font_choose_button")->click();
  child<QComboBox>(dialog, "grid_enabled_combo")->setCurrentText("Disabled");
  // The tab indexes are remembered even on Cancel, as they describe the dialog and not the plot.
  child<QTabWidget>(dialog, "main_tab_widget")->setCurrentIndex(3);
  child<QTabWidget>(dialog, "per_axis_settings_tab_widget")->setCurrentIndex(1);
  clickCancel(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // This group must stay empty, while the dialog's own group below gets its two keys.
  EXPECT_EQ(storedKeys(), QStringList());
  EXPECT_EQ(AppSettings::getKeys(kDialogGroup),
            QStringList({"axis_active_tab", "main_active_tab"}));
  EXPECT_EQ(AppSettings::getValue(kDialogGroup + "/main_active_tab").toInt(), 3);
  EXPECT_EQ(AppSettings::getValue(kDialogGroup + "/axis_active_tab").toInt(), 1);
  EXPECT_EQ(picture(), before);

  // A second dialog has to open on the tabs that the cancelled one left.
  PlotPropertiesDialog reopened(plot_.data(), plot_->getWidget());
  EXPECT_EQ(child<QTabWidget>(reopened, "main_tab_widget")->currentIndex(), 3);
  EXPECT_EQ(child<QTabWidget>(reopened, "per_axis_settings_tab_widget")->currentIndex(), 1);
}

TEST_F(PlotPropertiesDialogTest, AGonePlotLeavesAnEmptyDialog) {
  // Made before the dialog, whose constructor already writes the message that is checked.
  orim_test::LogCapture log;
  PlotPropertiesDialog dialog(QPointer<PlotWidget>(), nullptr);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: plot_")) << log.text();
  // The form is not built at all when the plot is gone, so there are no widgets that could refer
  // to it.
  EXPECT_EQ(dialog.findChild<QTabWidget*>(), nullptr);
  // Emptied so that the next check sees the message of accept() and not the one from the
  // constructor.
  log.clear();
  dialog.accept();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: plot_"));
  // Without a plot, accept() gives up before it closes the dialog with a result.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // With no form there are no tabs, so closing must not write the indexes either.
  dialog.reject();
  EXPECT_EQ(AppSettings::getKeys(kDialogGroup), QStringList());
}

// The plot's context-menu entry runs the dialog and re-renders the plot on OK.
TEST_F(PlotPropertiesDialogTest, TheMenuEntryRunsTheDialog) {
  bool seen = false;
  // Queued before the dialog is opened, because showPlotPropertiesDialog() returns only after it
  // is closed. The dialog's own event loop then runs this function.
  QTimer::singleShot(0, [&seen] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<PlotPropertiesDialog*>(modal);
    if (dialog == nullptr) {
      ADD_FAILURE() << "no Plot Appearance dialog";
      // Closes whatever else is open, since the call below would otherwise wait for it without
      // end.
      if (modal != nullptr)
        modal->close();
      return;
    }
    // Checked at the end: if no dialog came up, the function might not have run at all and its
    // failure would go unnoticed.
    seen = true;
    child<QCheckBox>(*dialog, "bottom_axis_title_text_override_checkbox")->setChecked(true);
    child<QLineEdit>(*dialog, "bottom_axis_title_text_lineedit")->setText("Frequency (GHz)");
    clickOk(*dialog);
  });
  plot_->showPlotPropertiesDialog();
  EXPECT_TRUE(seen);
  // The new title is on the axis without a render() in the test, so the menu entry has to
  // re-render the plot itself.
  EXPECT_EQ(qwt()->axisTitle(QwtPlot::xBottom).text(), "Frequency (GHz)");
  EXPECT_TRUE(settings().axisTitleOverridden(QwtPlot::xBottom));
}

}  // namespace
