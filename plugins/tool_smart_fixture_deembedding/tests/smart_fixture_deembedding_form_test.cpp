// The fixture de-embedding wizard's generated form, set up on a plain host without the tool:
// frame, pages, object names, initial states, exclusive choices, drawings, texts, layout and
// focus chain. The tool fills and connects the form later; none of that is needed here.
#include "ui_smart_fixture_deembedding_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTranslator>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Resources of a static library are registered by name, outside any namespace.
static void initFormResources() {
  // Q_INIT_RESOURCE declares and calls an initializer that lives at global scope; inside a
  // namespace the declared name would be a different one and would not link. The call also makes
  // the linker keep the resource object of a static library, which nothing else refers to.
  Q_INIT_RESOURCE(tool_smart_fixture_deembedding_images);
}

namespace {

// Decodes expected texts explicitly as UTF-8, because some of them hold characters outside ASCII,
// such as the omega in the transmission-line labels and the curly quotes around Next. A Latin-1
// conversion would split each of these into several characters and the comparison would fail.
QString u(const char* text) {
  return QString::fromUtf8(text);
}

// GoogleTest builds a new object of this class for each TEST_F, so every test starts from a newly
// set up form. Tests may therefore check buttons, clamp spin boxes, retranslate or resize without
// putting things back for the next test. The host is a QWidget member, so the application object
// Qt requires must exist before the members are constructed.
class SfdFormTest : public orim_test::WidgetTest {
 protected:
  SfdFormTest() {
    // Must run before setupUi: a pixmap loaded from a resource path that is not yet registered is
    // null and stays null afterwards. FrameAndPages would then find no picture in the arrow label.
    initFormResources();
    // Creates the form's widgets as descendants of the host. They are destroyed with it, and the
    // searches below can find them by walking its object tree.
    ui_.setupUi(&host_);
  }

  template <typename T>
  T* find(const char* name) const {
    // Searches the descendants recursively by class and object name, and gives null when no object
    // has both. The host itself is not a descendant, so its own name is not found this way;
    // EveryTextAfterTheTextPass handles it separately.
    return host_.findChild<T*>(QString::fromLatin1(name));
  }

  // Finds a button of whatever kind by name, so that check boxes, radio buttons and push buttons
  // can stand in one table and be asked for isChecked in the same way.
  QAbstractButton* button(const char* name) const {
    QAbstractButton* found = find<QAbstractButton>(name);
    // EXPECT and not ASSERT, since the fatal assertions can only be used in functions that return
    // void. The failure prints the wanted name before the caller goes on with the pointer.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Owns the widgets of the form; the form object below holds plain pointers to them. A pointer
  // from that object is valid only as long as this host lives.
  QWidget host_;
  Ui::SmartFixtureDeembeddingWidget ui_;
};

// Texts of the labels and boxes of a widget, in the form's order, for the drawings.
QStringList labelTexts(const QWidget* widget) {
  QStringList texts;
  // The search goes depth first in the order the children were added, and includes labels nested
  // in inner frames. A label that shows a picture contributes an empty string and still takes a
  // place: the arrow of the Start picture is the "" between "Fixture" and "DUT".
  for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// Counts the connection lines drawn in a column. A line is a descendant widget whose own style
// sheet text sets a 2 px top border; styleSheet() does not return sheets inherited from a parent,
// so a styled container does not multiply the count. The match is textual: another spacing or
// width in the form's sheet gives 0 lines here.
int linesIn(const QWidget* column) {
  int lines = 0;
  for (const QWidget* child : column->findChildren<QWidget*>())
    lines += child->styleSheet().contains(QLatin1String("border-top-width: 2px")) ? 1 : 0;
  return lines;
}

// The text of a port-order drawing cell, or "" when the cell holds no label.
QString cellText(const QWidget* column, int row, int col) {
  // The cast yields null for a widget without a layout as well as for another kind of layout, so
  // both end in the empty result below.
  const auto* grid = qobject_cast<QGridLayout*>(column->layout());
  if (!grid || !grid->itemAtPosition(row, col))
    return QString();
  // A cell may hold a spacer or a nested layout, for which widget() is null; the cast passes null
  // through. An empty result can thus also come from a label whose text is empty, so callers
  // compare with a non-empty text to prove that a label is there.
  const auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, col)->widget());
  return label ? label->text() : QString();
}

// Pins the outer structure that other tests index into: the tab order, the two inner tabs and the
// order of the navigation bar.
TEST_F(SfdFormTest, FrameAndPages) {
  // The size the form gives its host, read before anything is shown or laid out.
  // ExtraSpaceGoesWhereItIsUsed relies on the height of 941 when it computes how much the tab
  // widget must grow.
  EXPECT_EQ(host_.size(), QSize(796, 941));
  EXPECT_EQ(host_.windowTitle(), "Form");
  EXPECT_EQ(host_.objectName(), "SmartFixtureDeembeddingWidget");
  // Fatal on purpose: the loop below dereferences widget(i) for six indexes, and QTabWidget
  // returns null for an index beyond its last page.
  ASSERT_EQ(ui_.tabWidget->count(), 6);
  EXPECT_TRUE(ui_.tabWidget->documentMode());
  // Object name and tab title of the pages, in tab order. The position counts as well as the name:
  // index 2 is the page expected to be current after setup, and index 5 is the one whose title the
  // translation test reads.
  const std::vector<std::pair<const char*, const char*>> pages = {
      {"info_page", "Start"},
      {"load_total_matrix_page", "Load DUT with Fixtures"},
      {"load_thru_page", "Load Thru"},
      {"define_1x_fixture_page", "Fixture Verification"},
      {"create_structure_page", "Define De-Embedding"},
      {"results_page", "Results"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ui_.tabWidget->widget(i)->objectName(), pages[i].first);
    EXPECT_EQ(ui_.tabWidget->tabText(i), pages[i].second);
  }
  ASSERT_EQ(ui_.sensitivity_tabwidget->count(), 2);
  EXPECT_EQ(ui_.sensitivity_tabwidget->widget(0), ui_.tab);
  EXPECT_EQ(ui_.sensitivity_tabwidget->tabText(0), "Fixture Quality");
  EXPECT_EQ(ui_.sensitivity_tabwidget->widget(1), ui_.tab_2);
  EXPECT_EQ(ui_.sensitivity_tabwidget->tabText(1), "De-Embedding Sensitivity");
  // The navigation bar above the tab widget, the hint last before the spacer.
  const QLayout* bar = ui_.widget_2->layout();
  // Four widgets and one spacer. The check is fatal because itemAt returns null past the end and
  // the lines below dereference its result.
  ASSERT_EQ(bar->count(), 5);
  EXPECT_EQ(bar->itemAt(0)->widget(), ui_.first_page_button);
  EXPECT_EQ(bar->itemAt(1)->widget(), ui_.previous_page_button);
  EXPECT_EQ(bar->itemAt(2)->widget(), ui_.next_page_button);
  EXPECT_EQ(bar->itemAt(3)->widget(), ui_.fixture_characterization_label);
  // spacerItem() is null for an item that holds a widget, so this shows that the bar ends with a
  // spacer.
  EXPECT_NE(bar->itemAt(4)->spacerItem(), nullptr);
  // The arrow of the Start picture is our compiled-in image; the icons come from the
  // workbench's resources and are not linked here.
  EXPECT_FALSE(ui_.info_image_arrow_label->pixmap(Qt::ReturnByValue).isNull());
  // A QLabel shows either a text or a picture, and setting a text replaces the picture. The arrow
  // label must therefore have no text of its own.
  EXPECT_TRUE(ui_.info_image_arrow_label->text().isEmpty());
}

// Checks the page that each tab or stacked widget shows straight after setupUi. Several of these
// are not the first page: the wizard itself starts at index 2, "Load Thru", so code that wants the
// Start page in front has to select it.
TEST_F(SfdFormTest, InitialPagesAfterSetup) {
  const std::vector<std::pair<const char*, int>> pages = {
      {"tabWidget", 2},
      {"structure_type_image_stacked", 7},
      {"wizard_stacked_widget_4", 0},
      {"total_block_port_order_stacked", 1},
      {"sensitivity_tabwidget", 1},
      {"results_stackedwidget", 0},
      {"error_component_stackedwidget", 0},
      {"tier2_user_specified_error_stackedwidget", 0}};
  for (const auto& [name, index] : pages) {
    // Tab widgets and stacked widgets share no base class with a currentIndex method, so the value
    // is read as a Qt property by name. An absent property would read as 0; that these objects are
    // of the two classes that have it is checked in ObjectsTheToolFindsByName.
    const QObject* widget = find<QObject>(name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(widget->property("currentIndex").toInt(), index) << name;
  }
  // Index 7 is the last of the eight pictures, while InitialStates finds the 2/2 radio button
  // checked. In the bare form the picture and the checked structure type are two separate initial
  // values.
  EXPECT_EQ(ui_.structure_type_image_stacked->currentWidget(), ui_.structure_type_12_4_image_page);
  EXPECT_EQ(ui_.total_block_port_order_stacked->currentWidget(),
            ui_.total_block_port_order_oddeven_page);
  EXPECT_EQ(ui_.error_component_stackedwidget->currentWidget(), ui_.error_component_empty_page);
  EXPECT_EQ(ui_.tier2_user_specified_error_stackedwidget->currentWidget(),
            ui_.tier2_user_specified_empty_error_page);
  // The eight structure pictures in the order of the structure types.
  const char* images[] = {"2_2", "4_2", "4_4", "8_2", "8_4", "8_8", "12_2", "12_4"};
  // The count is checked first so that widget(i) below is not null. The suffix in a page name is
  // the number of DUT ports followed by the number of fixture ports, the same key that
  // StructureDrawings uses.
  ASSERT_EQ(ui_.structure_type_image_stacked->count(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ui_.structure_type_image_stacked->widget(i)->objectName(),
              QStringLiteral("structure_type_%1_image_page").arg(QLatin1String(images[i])));
  // Both error stacks hold their pages in the same order: 0 empty, 1 for two ports, 2 for four
  // ports. The loop below uses one index for both, so reordering the pages of one stack alone
  // fails here.
  const char* errorPages[] = {"error_component_empty_page", "error_component_2port_page",
                              "error_component_4port_page"};
  const char* tier2Pages[] = {"tier2_user_specified_empty_error_page",
                              "tier2_user_specified_2port_error_page",
                              "tier2_user_specified_4port_error_page"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ui_.error_component_stackedwidget->widget(i)->objectName(), errorPages[i]);
    EXPECT_EQ(ui_.tier2_user_specified_error_stackedwidget->widget(i)->objectName(), tier2Pages[i]);
  }
}

// Every object the tool reaches by name, with its class.
TEST_F(SfdFormTest, ObjectsTheToolFindsByName) {
  // Grouped by the class a lookup by name has to ask for, because findChild matches class and name
  // together: an object with the right name but another class is not found. Renaming an object in
  // the form, or changing its class, means changing this table and the code that looks it up.
  const std::vector<std::pair<const char*, std::vector<const char*>>> objects = {
      {"QCheckBox",
       {"advance_settings_1x_checkbox", "advance_settings_2x_checkbox",
        "advance_settings_result_checkbox", "advance_settings_total_checkbox",
        "extract_fixtures_checkbox", "fixture_2x_tdr_method_checkbox",
        "fixture_quality_plot_corrected_fixture_checkbox", "plot_error_bound_checkbox",
        "result_plot_dut_checkbox", "result_plot_total_checkbox", "show_sensitivity_checkbox",
        "tier1_error_checkbox", "tier2_error_checkbox", "modal_deembedding_checkbox",
        "deembedding_fixture_autocorrection"}},
      {"QPushButton",
       {"apply_1x_Button",
        "apply_2x_Button",
        "apply_error_band_button",
        "apply_result_Button",
        "apply_total_Button",
        "export_result_pn_button",
        "first_page_button",
        "previous_page_button",
        "next_page_button",
        "fixture_2x_add_button",
        "fixture_2x_remove_button",
        "fixture_2x_remove_all_button",
        "fixture_2x_export_button",
        "fixture_2x_swap_ports_button",
        "fixture_add_button",
        "fixture_remove_button",
        "fixture_remove_all_button",
        "save_1x_block_button",
        "fixture_quality_calculate_corrected_fixture_button",
        "plot_error_button",
        "plot_result_pn_button",
        "resize_1x_button",
        "resize_2x_button",
        "thru_merge_paired_fixtures_button",
        "total_block_browse_button",
        "total_block_plot_button",
        "tparameters_1x_refresh_button",
        "tparameters_2x_refresh_button",
        "tparameters_total_refresh_button",
        "tparameters_result_refresh_button",
        "tparameters_fixture_quality_refresh_button",
        "error_component_s11_button",
        "error_component_s21_button",
        "error_component_sdd11_button",
        "error_component_sdd21_button",
        "error_component_scc11_button",
        "error_component_scc21_button"}},
      {"QRadioButton",
       {"dut_2_fixture_2_radiobutton",
        "dut_4_fixture_2_radiobutton",
        "dut_4_fixture_4_radiobutton",
        "dut_8_fixture_2_radiobutton",
        "dut_8_fixture_4_radiobutton",
        "dut_8_fixture_8_radiobutton",
        "dut_12_fixture_2_radiobutton",
        "dut_12_fixture_4_radiobutton",
        "dut_single_ended_radiobutton",
        "dut_differential_radiobutton",
        "fixture1_single_ended_radiobutton",
        "fixture1_differential_radiobutton",
        "fixture2_single_ended_radiobutton",
        "fixture2_differential_radiobutton",
        "fixture3_single_ended_radiobutton",
        "fixture3_differential_radiobutton",
        "fixture4_single_ended_radiobutton",
        "fixture4_differential_radiobutton",
        "single_ended_1x_radiobutton",
        "differential_1x_radiobutton",
        "single_ended_2x_radiobutton",
        "differential_2x_radiobutton",
        "single_ended_total_radiobutton",
        "differential_total_radiobutton",
        "single_ended_result_radiobutton",
        "differential_result_radiobutton",
        "single_ended_fixture_quality_radiobutton",
        "differential_fixture_quality_radiobutton",
        "sparameters_1x_radiobutton",
        "tparameters_1x_radiobutton",
        "sparameters_2x_radiobutton",
        "tparameters_2x_radiobutton",
        "sparameters_total_radiobutton",
        "tparameters_total_radiobutton",
        "sparameters_result_radiobutton",
        "tparameters_result_radiobutton",
        "sparameters_fixture_quality_radiobutton",
        "tparameters_fixture_quality_radiobutton",
        "tier2_default_radio",
        "tier2_user_specified_radio"}},
      {"QWidget",
       {"components_1x_widget",
        "components_2x_widget",
        "components_result_widget",
        "components_total_widget",
        "dut_components_sensitivity_widget",
        "fixture1_components_sensitivity_widget",
        "fixture2_components_sensitivity_widget",
        "fixture3_components_sensitivity_widget",
        "fixture4_components_sensitivity_widget",
        "load_thru_page",
        "sensitivity_container",
        "fixture_quality_components_widget",
        "fixture_index_widget",
        "load_2x_fixtures_widget",
        "load_1x_fixtures_widget",
        "advanced_parameters_tdr_total_widget",
        "advanced_parameters_tdr_2x_widget",
        "advanced_parameters_tdr_1x_widget",
        "advanced_parameters_tdr_result_widget",
        "plot_error_bound_container",
        "left_structure_widget",
        "right_structure_widget"}},
      {"QGridLayout",
       {"components_1x_gridlayout", "components_2x_gridlayout", "components_result_gridlayout",
        "components_total_gridlayout", "dut_components_sensitivity_gridlayout",
        "fixture1_components_sensitivity_gridlayout", "fixture2_components_sensitivity_gridlayout",
        "fixture3_components_sensitivity_gridlayout", "fixture4_components_sensitivity_gridlayout",
        "left_layout", "right_layout"}},
      {"QVBoxLayout",
       {"deembedding_plot_layout", "fixture_quality_plot_layout", "input_1x_plot_layout",
        "input_2x_plot_layout", "input_total_plot_layout", "result_plot_layout"}},
      {"QLabel",
       {"extract_fixtures_label", "fixture_characterization_label", "info_image_arrow_label",
        "result_pn_label"}},
      {"QComboBox",
       {"ideal_line_time_length_1x_unit_combo", "ideal_line_time_length_2x_unit_combo",
        "ideal_line_time_length_total_unit_combo", "ideal_line_time_length_result_unit_combo",
        "total_block_port_definition_combo"}},
      {"QTabWidget", {"tabWidget", "sensitivity_tabwidget"}},
      {"QTableView", {"table1xView", "thru_table"}},
      {"QLineEdit",
       {"tier1_constant_error_lineedit", "tier1_freq_dependent_error_lineedit",
        "total_block_lineedit"}},
      {"QStackedWidget",
       {"structure_type_image_stacked", "wizard_stacked_widget_4", "total_block_port_order_stacked",
        "results_stackedwidget", "error_component_stackedwidget",
        "tier2_user_specified_error_stackedwidget"}},
      {"QDoubleSpinBox",
       {"ideal_line_time_length_total_spinbox", "ideal_line_time_length_2x_spinbox",
        "ideal_line_time_length_1x_spinbox", "ideal_line_time_length_result_spinbox",
        "frequency_drift_spinbox", "tier2_user_specified_s11_error_spinbox",
        "tier2_user_specified_s21_error_spinbox", "tier2_user_specified_sdd11_error_spinbox",
        "tier2_user_specified_sdd21_error_spinbox"}}};
  for (const auto& [className, names] : objects)
    for (const char* name : names) {
      // Searches for plain QObject so that layouts are found as well as widgets, and so that an
      // object of the wrong class is reported as such below rather than as absent. Exactly one
      // match is required: with two objects of one name, findChild would return just the first it
      // meets.
      const QList<QObject*> found = host_.findChildren<QObject*>(QString::fromLatin1(name));
      ASSERT_EQ(found.size(), 1) << name;
      // inherits() also accepts derived classes, so the QWidget group may contain more special
      // widgets, such as a frame or a group box.
      EXPECT_TRUE(found.front()->inherits(className)) << name << " is no " << className;
    }
}

// Checks that the numbered port check boxes can be found by their composed names and sit in the
// cell that their number implies. The two quality grids and the error-source grid follow three
// different cell rules.
TEST_F(SfdFormTest, PortCheckBoxesByNameAndCell) {
  // The quality boxes: odd ports left, even ports right; the "Fixture" grid leaves row 0
  // empty, the "Total Structure" grid leaves column 1 empty.
  const auto* captions = qobject_cast<QGridLayout*>(ui_.groupBox_18->layout());
  ASSERT_NE(captions, nullptr);
  // The column is the last number in the check box names: 1 for the boxes under "Fixture", 2 for
  // those under "Total Structure". Despite the port12 and port34 in the names of the two container
  // widgets, each holds boxes for P1 to P12.
  for (int column = 1; column <= 2; ++column) {
    QWidget* portWidget =
        column == 1 ? ui_.fixture_quality_port12_widget : ui_.fixture_quality_port34_widget;
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    // getItemPosition writes the cell through its pointers. The column it gives here is used to
    // fetch the caption from row 0, so the test fixes that the caption stands above its own block,
    // whichever grid column that is.
    captions->getItemPosition(captions->indexOf(portWidget), &row, &col, &rowSpan, &colSpan);
    const auto* caption = qobject_cast<QLabel*>(captions->itemAtPosition(0, col)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), column == 1 ? "Fixture" : "Total Structure");
    const auto* grid = qobject_cast<QGridLayout*>(portWidget->layout());
    for (int port = 1; port <= 12; ++port) {
      const QString name = QStringLiteral("fixture_quality_p%1_%2_checkbox").arg(port).arg(column);
      const QList<QCheckBox*> found =
          ui_.fixture_quality_components_widget->findChildren<QCheckBox*>(name);
      // One match exactly, and fatal, since the next line takes the first element of the list.
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      const QCheckBox* box = found.front();
      EXPECT_EQ(box->text(), QStringLiteral("P%1").arg(port));
      EXPECT_FALSE(box->isChecked());
      // A right-to-left layout direction on a check box puts its label to the left of the
      // indicator.
      EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
      // Must hold before the cell is looked up: indexOf gives -1 for a widget that this grid does
      // not contain, and there would be no position to compare.
      ASSERT_EQ(box->parentWidget(), portWidget) << name.toStdString();
      // Start values that match no real cell, so a position that was not filled in fails the
      // comparisons below.
      int r = -1, c = -1;
      grid->getItemPosition(grid->indexOf(const_cast<QCheckBox*>(box)), &r, &c, &rowSpan, &colSpan);
      // Pairs of ports share a row by integer division. In the "Fixture" grid P5 and P6 both give
      // row 3, as 6 / 2 and 7 / 2, and P1 to P12 fill rows 1 to 6. The "Total Structure" grid has
      // no empty first row, so one is subtracted and the same ports lie in row 2, within rows 0 to
      // 5.
      const int expectedRow = (port + 1) / 2 - (column == 2 ? 1 : 0);
      // Odd ports go to column 0 in both grids. Even ports go to column 1 under "Fixture" but to
      // column 2 under "Total Structure", so P6 is at (3, 1) in the first and at (2, 2) in the
      // second.
      const int expectedCol = port % 2 == 1 ? 0 : (column == 1 ? 1 : 2);
      EXPECT_EQ(r, expectedRow) << name.toStdString();
      EXPECT_EQ(c, expectedCol) << name.toStdString();
    }
  }
  // The error-source ports: six rows of two in number order.
  const auto* indexGrid = qobject_cast<QGridLayout*>(ui_.fixture_index_widget->layout());
  for (int port = 1; port <= 12; ++port) {
    const QString name = QStringLiteral("fixture_index_%1_checkbox").arg(port);
    auto* box = ui_.fixture_index_widget->findChild<QCheckBox*>(name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("P%1").arg(port));
    EXPECT_FALSE(box->isChecked());
    int r = -1, c = -1, rs = 0, cs = 0;
    indexGrid->getItemPosition(indexGrid->indexOf(box), &r, &c, &rs, &cs);
    // Counted from zero, unlike the quality boxes: P1 and P2 are in row 0, P11 and P12 in row 5.
    // For P7 this gives row 6 / 2 = 3 and column 6 % 2 = 0.
    EXPECT_EQ(r, (port - 1) / 2);
    EXPECT_EQ(c, (port - 1) % 2);
  }
  auto* seventh = ui_.fixture_index_widget->findChild<QCheckBox*>("fixture_index_7_checkbox");
  // The same cell asked the other way round, from position to widget, with the numbers written
  // out. It does not depend on the formula in the loop, and would also notice another widget
  // placed in that cell.
  EXPECT_EQ(indexGrid->itemAtPosition(3, 0)->widget(), seventh);
}

// Checks that the containers meant for run-time content come out of setupUi without any. A
// placeholder left in the form would stay beside whatever is added later, and would shift the
// positions in a grid.
TEST_F(SfdFormTest, WhatTheToolFillsStartsEmpty) {
  for (QGridLayout* grid :
       {ui_.components_total_gridlayout, ui_.components_2x_gridlayout, ui_.components_1x_gridlayout,
        ui_.components_result_gridlayout, ui_.dut_components_sensitivity_gridlayout,
        ui_.fixture1_components_sensitivity_gridlayout,
        ui_.fixture2_components_sensitivity_gridlayout,
        ui_.fixture3_components_sensitivity_gridlayout,
        ui_.fixture4_components_sensitivity_gridlayout, ui_.left_layout, ui_.right_layout})
    EXPECT_EQ(grid->count(), 0) << grid->objectName().toStdString();
  for (QVBoxLayout* plot :
       {ui_.input_total_plot_layout, ui_.input_2x_plot_layout, ui_.input_1x_plot_layout,
        ui_.fixture_quality_plot_layout, ui_.deembedding_plot_layout, ui_.result_plot_layout})
    EXPECT_EQ(plot->count(), 0) << plot->objectName().toStdString();
  // The form supplies no entries for the port order or the time units, so after setup these boxes
  // have no current item until code adds some.
  for (QComboBox* combo :
       {ui_.total_block_port_definition_combo, ui_.ideal_line_time_length_total_unit_combo,
        ui_.ideal_line_time_length_2x_unit_combo, ui_.ideal_line_time_length_1x_unit_combo,
        ui_.ideal_line_time_length_result_unit_combo})
    EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
  // A table view has no model until one is set, so code that runs before that must not expect rows
  // or a selection model.
  EXPECT_EQ(ui_.thru_table->model(), nullptr);
  EXPECT_EQ(ui_.table1xView->model(), nullptr);
  EXPECT_TRUE(ui_.total_block_lineedit->text().isEmpty());
  // Both tables edit on every trigger and select single whole rows.
  for (const QTableView* table : {ui_.thru_table, ui_.table1xView}) {
    // With all edit triggers set, a single click or a key press opens the editor of an editable
    // cell. Whether a cell can be edited is still decided by the flags of the model.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // The headers exist even without a model, so this can be read here. The last column takes the
    // width the others leave.
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(table->minimumSize(), QSize(400, 200));
  }
}

// Checks the values a user meets before touching anything: checked states, enabled states, ranges
// and default numbers. The spin box part changes values at its end, so it reads each default
// before it tries the limits.
TEST_F(SfdFormTest, InitialStates) {
  // Initially checked buttons of three kinds, all reached through button(). The component toggles
  // at the end of the list are push buttons, for which isChecked means something only because they
  // are checkable, as asserted further below.
  const char* checked[] = {"dut_2_fixture_2_radiobutton",
                           "extract_fixtures_checkbox",
                           "fixture_2x_tdr_method_checkbox",
                           "deembedding_fixture_autocorrection",
                           "fixture_quality_plot_corrected_fixture_checkbox",
                           "result_plot_dut_checkbox",
                           "tier2_user_specified_radio",
                           "error_component_s11_button",
                           "error_component_s21_button",
                           "error_component_sdd11_button",
                           "error_component_sdd21_button",
                           "error_component_scc11_button",
                           "error_component_scc21_button"};
  for (const char* name : checked) EXPECT_TRUE(button(name)->isChecked()) << name;
  const char* unchecked[] = {"result_plot_total_checkbox",
                             "plot_error_bound_checkbox",
                             "tier1_error_checkbox",
                             "tier2_error_checkbox",
                             "tier2_default_radio",
                             "modal_deembedding_checkbox",
                             "show_sensitivity_checkbox",
                             "advance_settings_total_checkbox",
                             "advance_settings_2x_checkbox",
                             "advance_settings_1x_checkbox",
                             "advance_settings_result_checkbox",
                             "resize_2x_button",
                             "resize_1x_button"};
  for (const char* name : unchecked) EXPECT_FALSE(button(name)->isChecked()) << name;
  // Every single-ended and S-parameter radio button is checked, its partner is not.
  int singleEnded = 0, sParameters = 0;
  // Sorts every radio button of the form by its name. "single_ended" is matched anywhere, because
  // it stands first in single_ended_total_radiobutton but in the middle of
  // fixture1_single_ended_radiobutton. The structure types and the tier 2 choices match no branch;
  // their states are in the two tables above.
  for (const QRadioButton* radio : host_.findChildren<QRadioButton*>()) {
    const QString name = radio->objectName();
    if (name.contains(QLatin1String("single_ended"))) {
      ++singleEnded;
      EXPECT_TRUE(radio->isChecked()) << name.toStdString();
    } else if (name.startsWith(QLatin1String("sparameters_"))) {
      ++sParameters;
      EXPECT_TRUE(radio->isChecked()) << name.toStdString();
    } else if (name.contains(QLatin1String("differential")) ||
               name.startsWith(QLatin1String("tparameters_"))) {
      EXPECT_FALSE(radio->isChecked()) << name.toStdString();
    }
  }
  // Five plot areas (total, 2x, 1x, fixture quality, result) plus five sensitivity groups (DUT and
  // fixtures 1 to 4) make ten. Without the counts, a renamed button would drop out of the loop
  // unnoticed.
  EXPECT_EQ(singleEnded, 10);
  EXPECT_EQ(sParameters, 5);
  // Checked and disabled at the same time: the box applies to the selected fixture, as its tool
  // tip says, and the table has no rows yet. Code that lets the user change it must enable it
  // first.
  EXPECT_FALSE(ui_.fixture_2x_tdr_method_checkbox->isEnabled());
  // Read-only stops typing but not setText, so code can still show a text in the field.
  EXPECT_TRUE(ui_.total_block_lineedit->isReadOnly());
  for (QPushButton* toggle : {ui_.error_component_s11_button, ui_.error_component_s21_button,
                              ui_.error_component_sdd11_button, ui_.error_component_sdd21_button,
                              ui_.error_component_scc11_button, ui_.error_component_scc21_button})
    EXPECT_TRUE(toggle->isCheckable());
  EXPECT_TRUE(ui_.resize_2x_button->isCheckable());
  EXPECT_TRUE(ui_.resize_2x_button->isFlat());
  // At most 15 pixels wide and up to 1000 high: a narrow strip beside the list, which takes next
  // to no width from the row it shares with the plot.
  EXPECT_EQ(ui_.resize_2x_button->maximumSize(), QSize(15, 1000));

  // One expected spin box: object name, allowed range and the value after setup.
  struct Spin {
    const char* name;
    double minimum, maximum, value;
  };
  // The tier 2 percentages start their range at 1, so 0 cannot be entered there, while lengths and
  // frequency drift may be 0. The upper limits end in .99 because the boxes keep two decimals.
  const Spin spins[] = {{"ideal_line_time_length_total_spinbox", 0, 9999.99, 1000},
                        {"ideal_line_time_length_2x_spinbox", 0, 9999.99, 1000},
                        {"ideal_line_time_length_1x_spinbox", 0, 9999.99, 1000},
                        {"ideal_line_time_length_result_spinbox", 0, 9999.99, 1000},
                        {"tier2_user_specified_s11_error_spinbox", 1, 99.99, 10},
                        {"tier2_user_specified_s21_error_spinbox", 1, 99.99, 10},
                        {"tier2_user_specified_sdd11_error_spinbox", 1, 99.99, 10},
                        {"tier2_user_specified_sdd21_error_spinbox", 1, 99.99, 10},
                        {"frequency_drift_spinbox", 0, 999.99, 0}};
  for (const Spin& s : spins) {
    auto* spin = find<QDoubleSpinBox>(s.name);
    ASSERT_NE(spin, nullptr) << s.name;
    EXPECT_DOUBLE_EQ(spin->minimum(), s.minimum) << s.name;
    EXPECT_DOUBLE_EQ(spin->maximum(), s.maximum) << s.name;
    // Has to come before the clamping checks below, which overwrite the value.
    EXPECT_DOUBLE_EQ(spin->value(), s.value) << s.name;
    EXPECT_EQ(spin->decimals(), 2) << s.name;
    EXPECT_DOUBLE_EQ(spin->singleStep(), 1.0) << s.name;
    // Out-of-range entries are clamped, not taken.
    spin->setValue(s.maximum + 1);
    // For a length box the call asks for 10000.99 and the box holds 9999.99. The lower check works
    // likewise: a tier 2 box asked for 0 holds 1.
    EXPECT_DOUBLE_EQ(spin->value(), s.maximum) << s.name;
    spin->setValue(s.minimum - 1);
    EXPECT_DOUBLE_EQ(spin->value(), s.minimum) << s.name;
  }
  EXPECT_EQ(ui_.tier1_constant_error_lineedit->text(), "0.002");
  EXPECT_EQ(ui_.tier1_freq_dependent_error_lineedit->text(), "0.01");
  EXPECT_FALSE(ui_.tier1_constant_error_lineedit->isReadOnly());
  // The tier 1 errors are free text and not numbers: no validator restricts what is typed, so code
  // that reads the field has to convert the text and deal with a failed conversion.
  EXPECT_EQ(ui_.tier1_constant_error_lineedit->validator(), nullptr);
}

// Checks which choices switch each other off and, as important, which do not. Two mechanisms are
// at work: explicit button groups for the S/T pairs, and Qt's automatic exclusion among radio
// buttons with the same parent for the others.
TEST_F(SfdFormTest, ExclusiveChoices) {
  // The S/T pairs sit in different containers and are joined by a button group each.
  const std::vector<std::pair<const char*, const char*>> parameterPairs = {
      {"sparameters_total_radiobutton", "tparameters_total_radiobutton"},
      {"sparameters_2x_radiobutton", "tparameters_2x_radiobutton"},
      {"sparameters_1x_radiobutton", "tparameters_1x_radiobutton"},
      {"sparameters_fixture_quality_radiobutton", "tparameters_fixture_quality_radiobutton"},
      {"sparameters_result_radiobutton", "tparameters_result_radiobutton"}};
  for (const auto& [s, t] : parameterPairs) {
    QAbstractButton* sButton = button(s);
    QAbstractButton* tButton = button(t);
    // Automatic exclusion works only between siblings. With different parents, both radio buttons
    // of a pair could be checked at once if no group joined them. Moving the two into one
    // container would make this fail, as the reason for the group would be gone.
    ASSERT_NE(sButton->parentWidget(), tButton->parentWidget()) << s;
    ASSERT_NE(sButton->group(), nullptr) << s;
    EXPECT_EQ(sButton->group(), tButton->group()) << s;
    EXPECT_EQ(sButton->group()->parent(), &host_) << s;
    // A button added to a group without an id gets an automatic one: -2 for the first, then
    // downwards, as -1 stands for "no button". The S button must therefore be added before the T
    // button for code that tells them apart by id.
    EXPECT_EQ(sButton->group()->id(sButton), -2) << s;
    EXPECT_EQ(sButton->group()->id(tButton), -3) << s;
    tButton->setChecked(true);
    EXPECT_FALSE(sButton->isChecked()) << s;
    // Tests the way back and also restores the initial state. The tier 2 check further below
    // expects the result page's S-parameter button to be checked again.
    sButton->setChecked(true);
    EXPECT_FALSE(tButton->isChecked()) << t;
  }
  // Differential unchecks only its own page's or group's single-ended button.
  const char* modes[] = {"total", "2x", "1x", "fixture_quality", "result"};
  // The sensitivity groups carry their name in front of the mode, as in
  // dut_single_ended_radiobutton, while the plot pages carry it behind, as in
  // single_ended_total_radiobutton. The patterns built from the two lists keep that difference.
  const char* groups[] = {"dut", "fixture1", "fixture2", "fixture3", "fixture4"};
  QStringList pairs;
  for (const char* mode : modes) pairs << QStringLiteral("%1_radiobutton").arg(QLatin1String(mode));
  // arg() replaces the lowest numbered marker, so "%1_%2_radiobutton" with "dut" becomes
  // "dut_%2_radiobutton". The marker left over is filled in by the two lambdas, and its presence
  // is how they recognise a group pattern.
  for (const char* group : groups)
    pairs << QStringLiteral("%1_%2_radiobutton").arg(QLatin1String(group));
  // For "fixture1_%2_radiobutton" this looks up fixture1_single_ended_radiobutton; for
  // "2x_radiobutton", which has no marker, it puts the mode in front and looks up
  // single_ended_2x_radiobutton.
  auto singleEnded = [&](const QString& pattern) {
    return host_.findChild<QRadioButton*>(pattern.contains(QLatin1String("%2"))
                                              ? pattern.arg(QLatin1String("single_ended"))
                                              : QStringLiteral("single_ended_") + pattern);
  };
  auto differential = [&](const QString& pattern) {
    return host_.findChild<QRadioButton*>(pattern.contains(QLatin1String("%2"))
                                              ? pattern.arg(QLatin1String("differential"))
                                              : QStringLiteral("differential_") + pattern);
  };
  // Compares each of the ten choices with all ten. With one set to differential, its own
  // single-ended button must be off and the other nine still on; two groups sharing a parent by
  // mistake would show up as a pair of names in the message.
  for (const QString& pattern : pairs) {
    QRadioButton* diff = differential(pattern);
    ASSERT_NE(diff, nullptr) << pattern.toStdString();
    diff->setChecked(true);
    for (const QString& other : pairs) {
      QRadioButton* se = singleEnded(other);
      ASSERT_NE(se, nullptr) << other.toStdString();
      EXPECT_EQ(se->isChecked(), other != pattern)
          << pattern.toStdString() << " vs " << other.toStdString();
    }
    // Puts the choice back, since the next pass expects the other nine to be single-ended. It is
    // done by checking the partner, because an exclusive radio button cannot simply be unchecked.
    singleEnded(pattern)->setChecked(true);
    EXPECT_FALSE(diff->isChecked());
  }
  // Tier 2: "Default" and the user-specified error exclude each other and nothing else.
  ui_.tier2_default_radio->setChecked(true);
  EXPECT_FALSE(ui_.tier2_user_specified_radio->isChecked());
  // These two lie on the same page as the tier 2 choice. They are checked here because the loops
  // above restored them, so a change could only come from the tier 2 button.
  EXPECT_TRUE(ui_.single_ended_result_radiobutton->isChecked());
  EXPECT_TRUE(ui_.sparameters_result_radiobutton->isChecked());
  ui_.tier2_user_specified_radio->setChecked(true);
  EXPECT_FALSE(ui_.tier2_default_radio->isChecked());
  // The eight structure types share their parent and no button group.
  const QList<QRadioButton*> types = ui_.widget_35->findChildren<QRadioButton*>();
  // The loop would also pass on an empty list, so the number is fixed first.
  ASSERT_EQ(types.size(), 8);
  for (QRadioButton* type : types) {
    // Automatic exclusion does not apply to a button that belongs to a group, so no group is part
    // of how these eight exclude each other. The loop then checks them in turn and expects exactly
    // one to be on each time.
    EXPECT_EQ(type->group(), nullptr);
    type->setChecked(true);
    for (const QRadioButton* other : types) EXPECT_EQ(other->isChecked(), other == type);
  }
  // The component buttons are independent toggles.
  ui_.error_component_sdd11_button->click();
  // click() toggles a checkable button, so one that starts checked goes off. The neighbours stay
  // on, and a user can also switch the last one off, which exclusive buttons would not allow.
  EXPECT_FALSE(ui_.error_component_sdd11_button->isChecked());
  EXPECT_TRUE(ui_.error_component_sdd21_button->isChecked());
  EXPECT_TRUE(ui_.error_component_s11_button->isChecked());
}

// Checks that each structure picture shows the number of fixtures and lines that its port counts
// call for, and that the remaining drawings carry the right port numbers.
TEST_F(SfdFormTest, StructureDrawings) {
  // One structure picture: the key in its page name, the port counts from which the expected
  // number of boxes and lines is computed, and the object names of its labels.
  struct Drawing {
    const char* key;
    int dutPorts, fixturePorts;
    QStringList labels;  // caption labels in the form's order
  };
  const Drawing drawings[] = {
      {"2_2", 2, 2, {"label_23", "label_25", "label_28"}},
      {"4_2", 4, 2, {"label_24", "label_27", "label_29", "label_30", "label_31"}},
      {"4_4", 4, 4, {"label_33", "label_37", "label_39"}},
      {"8_2",
       8,
       2,
       {"label_32", "label_44", "label_45", "label_38", "label_40", "label_42", "label_47",
        "label_46", "label_43"}},
      {"8_4", 8, 4, {"label_50", "label_51", "label_52", "label_54", "label_56"}},
      {"8_8", 8, 8, {"label_69", "label_70", "label_72"}},
      {"12_2",
       12,
       2,
       {"label_68", "label_76", "label_77", "label_78", "label_79", "label_71", "label_73",
        "label_74", "label_81", "label_83", "label_82", "label_80", "label_75"}},
      {"12_4",
       12,
       4,
       {"label_85", "label_88", "label_89", "label_90", "label_91", "label_95", "label_96"}}};
  for (const Drawing& d : drawings) {
    // Adds the key to the message of a failure in this pass, since the assertions below are the
    // same for all eight pictures.
    SCOPED_TRACE(d.key);
    const auto* page = host_.findChild<QWidget*>(
        QStringLiteral("structure_type_%1_image_page").arg(QLatin1String(d.key)));
    ASSERT_NE(page, nullptr);
    // Restricted to direct children because QLabel derives from QFrame: a recursive search would
    // return the labels inside the drawing too, and the count would not be 1.
    const QList<QFrame*> frames =
        page->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(frames.size(), 1);
    const QLayout* row = frames.front()->layout();
    // Five columns from left to right: fixtures, lines, DUT, lines, fixtures. The positions 0 to 4
    // used below depend on this.
    ASSERT_EQ(row->count(), 5);
    // Fixtures on one side of the DUT. Half of the DUT's ports face each side and half of a
    // fixture's ports face the DUT, so the halves cancel: for 12_4 this is 12 / 4 = 3 fixtures a
    // side.
    const int fixtures = d.dutPorts / d.fixturePorts;
    // Lines on one side, one for each DUT port there. For 12_4 that is 6, two for each of the
    // three fixtures.
    const int lines = d.dutPorts / 2;
    QStringList boxes;
    for (int i = 0; i < fixtures; ++i) boxes << QStringLiteral("Fixture");
    EXPECT_EQ(labelTexts(row->itemAt(0)->widget()), boxes);
    EXPECT_EQ(labelTexts(row->itemAt(4)->widget()), boxes);
    EXPECT_EQ(linesIn(row->itemAt(1)->widget()), lines);
    EXPECT_EQ(linesIn(row->itemAt(3)->widget()), lines);
    const auto* dut = qobject_cast<QLabel*>(row->itemAt(2)->widget());
    ASSERT_NE(dut, nullptr);
    EXPECT_EQ(dut->text(), "DUT");
    QStringList names;
    // All labels of the page in tree order, so left fixtures, DUT, right fixtures. The list has 2
    // * fixtures + 1 entries: seven for 12_4.
    for (const QLabel* label : page->findChildren<QLabel*>()) names << label->objectName();
    EXPECT_EQ(names, d.labels);
    // The DUT label follows the left fixtures, so its index equals their number. For 12_4 that is
    // index 3, label_90.
    EXPECT_EQ(dut->objectName(), d.labels[fixtures]);
  }
  // The Start picture: fixture, two lines, DUT, two lines, fixture, arrow, DUT.
  const QLayout* picture = ui_.frame_45->layout();
  ASSERT_EQ(picture->count(), 7);
  // The fourth entry is the arrow, a label with a picture and no text.
  EXPECT_EQ(labelTexts(ui_.frame_45), (QStringList{"Fixture", "DUT", "Fixture", "", "DUT"}));
  EXPECT_EQ(linesIn(picture->itemAt(1)->widget()), 2);
  EXPECT_EQ(linesIn(picture->itemAt(3)->widget()), 2);
  EXPECT_EQ(picture->itemAt(5)->widget(), ui_.info_image_arrow_label);

  // The port-order drawings: numbers in column 0 on the left, column 1 on the right.
  EXPECT_EQ(cellText(ui_.widget_141, 0, 0), "1");
  EXPECT_EQ(cellText(ui_.widget_141, 1, 0), "...");
  EXPECT_EQ(cellText(ui_.widget_141, 2, 0), "2N-1");
  EXPECT_EQ(cellText(ui_.widget_144, 0, 1), "2");
  EXPECT_EQ(cellText(ui_.widget_144, 1, 1), "...");
  EXPECT_EQ(cellText(ui_.widget_144, 2, 1), "2N");
  // The second numbering: 1 to N on the left and N+1 to 2N on the right, where the first has odd
  // numbers on the left and even ones on the right. With N = 2 the left side reads 1, 2 here and
  // 1, 3 in the odd/even drawing.
  EXPECT_EQ(cellText(ui_.widget_33, 0, 0), "1");
  EXPECT_EQ(cellText(ui_.widget_33, 2, 0), "N");
  EXPECT_EQ(cellText(ui_.widget_138, 0, 1), "N+1");
  EXPECT_EQ(cellText(ui_.widget_138, 2, 1), "2N");
  // Searches step by step from the page and not through the form's pointers, so it also fixes
  // where the frame and the label are nested.
  EXPECT_EQ(ui_.total_block_port_order_oddeven_page->findChild<QFrame*>("frame_44")
                ->findChild<QLabel*>("label_86")
                ->text(),
            "");

  // The legends of the Define De-Embedding page read 1 -> 2 and 2 -> 1.
  EXPECT_EQ(labelTexts(ui_.frame_38), (QStringList{"1", "Fixture", "2"}));
  EXPECT_EQ(labelTexts(ui_.frame_39), (QStringList{"2", "Fixture", "1"}));
  EXPECT_EQ(linesIn(ui_.widget_107), 2);
  EXPECT_EQ(linesIn(ui_.widget_132), 2);
}

// Compares the user-visible texts with a table, object by object. The comparison is exact: the
// ampersands that mark keyboard shortcuts and the runs of spaces that align the port numbers count
// as part of the text.
TEST_F(SfdFormTest, EveryTextAfterTheTextPass) {
  // One expected text: the object's name, the Qt property to read and the value. Naming the
  // property lets window titles, box titles, tool tips and captions go through one loop.
  struct Text {
    const char* object;
    const char* property;
    const char* text;
  };
  // Shared by the labels of the four advanced settings areas, which must read the same.
  const char* ideal = "Add ideal 50\u03a9 Tx-line at the ports with electrical length:";
  const Text texts[] = {
      {"SmartFixtureDeembeddingWidget", "windowTitle", "Form"},
      {"first_page_button", "text", "&First"},
      {"previous_page_button", "text", "&Previous"},
      {"next_page_button", "text", "&Next"},
      {"fixture_characterization_label", "text",
       "Click \u201cNext\u201d to skip this step if you have S parameter of fixture already"},
      // Start
      {"tool_description_label", "text",
       "The fixture de-embedding wizard will extract DUT from the measured/simulated total "
       "structure with fixtures."},
      {"label_94", "text", "Fixture"},
      {"label_97", "text", "DUT"},
      {"label_98", "text", "Fixture"},
      {"label_100", "text", "DUT"},
      {"info_image_arrow_label", "text", ""},
      {"info_structure_type_groupbox", "title", "Structure Type"},
      {"label_22", "text", "Ports: DUT    Fixture"},
      {"dut_2_fixture_2_radiobutton", "text", "     &2           2 "},
      {"dut_4_fixture_2_radiobutton", "text", "     4           2"},
      {"dut_4_fixture_4_radiobutton", "text", "     &4           4"},
      {"dut_8_fixture_2_radiobutton", "text", "     8           2"},
      {"dut_8_fixture_4_radiobutton", "text", "     &8           4"},
      {"dut_8_fixture_8_radiobutton", "text", "     8           8"},
      {"dut_12_fixture_2_radiobutton", "text", "    &12          2"},
      {"dut_12_fixture_4_radiobutton", "text", "    12          4"},
      {"extract_fixtures_label", "text",
       "If you need  to extract 1x fixture from 2x Thru please check the check box:"},
      {"extract_fixtures_checkbox", "text", "Define fixtures from 2x Thru"},
      // Load DUT with Fixtures
      {"load_dut_description_label", "text",
       "Load single-ended S-parameter file of the measured/simulated total structure with "
       "fixtures"},
      {"total_block_browse_button", "toolTip", "Browse..."},
      {"total_block_browse_button", "text", ""},
      {"total_block_plot_button", "toolTip", "Plot selected matrix"},
      {"total_block_plot_button", "text", ""},
      {"label_41", "text", "Port order:"},
      {"total_block_port_definition_combo", "toolTip", ""},
      {"label_59", "text", "N"},
      {"label_60", "text", "1"},
      {"label_61", "text", "..."},
      {"label_62", "text", ""},
      {"label_63", "text", "2N"},
      {"label_64", "text", "..."},
      {"label_65", "text", "N+1"},
      {"label_66", "text", "2N-1"},
      {"label_67", "text", "1"},
      {"label_84", "text", "..."},
      {"label_86", "text", ""},
      {"label_87", "text", "2N"},
      {"label_92", "text", "..."},
      {"label_93", "text", "2"},
      {"single_ended_total_radiobutton", "text", "Sin&gle-ended"},
      {"differential_total_radiobutton", "text", "&Differential"},
      {"sparameters_total_radiobutton", "text", "S-Parameters"},
      {"tparameters_total_radiobutton", "text", "&T-Parameters"},
      {"tparameters_total_refresh_button", "toolTip", "Recalculate T-parameters"},
      {"tparameters_total_refresh_button", "text", ""},
      {"total_components_groupbox", "title", "Components"},
      {"advance_settings_total_checkbox", "text", "Show advanced settings"},
      {"label_8", "text", ideal},
      {"apply_total_Button", "text", "Update"},
      // Load Thru
      {"resize_2x_button", "toolTip", "Hide load 2x fixture table"},
      {"resize_2x_button", "text", ""},
      {"fixture_2x_add_button", "toolTip", "Load S-parameter data"},
      {"fixture_2x_add_button", "text", ""},
      {"fixture_2x_remove_button", "toolTip", "Remove selected entry"},
      {"fixture_2x_remove_button", "text", ""},
      {"fixture_2x_remove_all_button", "toolTip", "Clear entry list"},
      {"fixture_2x_remove_all_button", "text", ""},
      {"fixture_2x_export_button", "toolTip", "Export selected entry..."},
      {"fixture_2x_export_button", "text", ""},
      {"fixture_2x_swap_ports_button", "toolTip", "Swap ports in selected fixture"},
      {"fixture_2x_swap_ports_button", "text", "Swap Ports"},
      {"fixture_2x_tdr_method_checkbox", "toolTip", "Use TDR method for selected fixture"},
      {"fixture_2x_tdr_method_checkbox", "text", "TDR method"},
      {"thru_merge_paired_fixtures_button", "text", "Merge Paired Fixtures"},
      {"single_ended_2x_radiobutton", "text", "Sin&gle-ended"},
      {"differential_2x_radiobutton", "text", "&Differential"},
      {"sparameters_2x_radiobutton", "text", "&S-Parameters"},
      {"tparameters_2x_radiobutton", "text", "&T-Parameters"},
      {"tparameters_2x_refresh_button", "toolTip", "Recalculate T-parameters"},
      {"tparameters_2x_refresh_button", "text", ""},
      {"groupBox_5", "title", "Components"},
      {"advance_settings_2x_checkbox", "text", "Show advanced settings"},
      {"label_10", "text", ideal},
      {"apply_2x_Button", "text", "Update"},
      // Fixture Verification
      {"resize_1x_button", "toolTip", "Hide load 1x fixture table"},
      {"fixture_add_button", "toolTip", "Add new entry"},
      {"fixture_add_button", "text", ""},
      {"fixture_remove_button", "toolTip", "Remove selected entry"},
      {"fixture_remove_button", "text", ""},
      {"fixture_remove_all_button", "toolTip", "Clear entry list"},
      {"fixture_remove_all_button", "text", ""},
      {"save_1x_block_button", "toolTip", "Export selected entry..."},
      {"save_1x_block_button", "text", ""},
      {"single_ended_1x_radiobutton", "text", "Sin&gle-ended"},
      {"differential_1x_radiobutton", "text", "&Differential"},
      {"sparameters_1x_radiobutton", "text", "&S-Parameters"},
      {"tparameters_1x_radiobutton", "text", "&T-Parameters"},
      {"tparameters_1x_refresh_button", "toolTip", "Recalculate T-parameters"},
      {"tparameters_1x_refresh_button", "text", ""},
      {"groupBox_8", "title", "Components"},
      {"advance_settings_1x_checkbox", "text", "Show advanced settings"},
      {"label_9", "text", ideal},
      {"apply_1x_Button", "text", "Update"},
      // Define De-Embedding
      {"label_12", "text", "Flipped fixture"},
      {"label_55", "text", "2"},
      {"label_57", "text", "Fixture"},
      {"label_58", "text", "1"},
      {"label_16", "text", "Define De-Embedding"},
      {"modal_deembedding_checkbox", "text", "Modal de-embedding with mode conversions neglected"},
      {"deembedding_fixture_autocorrection", "text", "Fixture autocorrection"},
      {"label_15", "text", "DUT"},
      {"label_13", "text", "Unflipped fixture"},
      {"label_48", "text", "1"},
      {"label_53", "text", "Fixture"},
      {"label_49", "text", "2"},
      {"show_sensitivity_checkbox", "text", "Fixture Quality, De-emebedding Sensitivity"},
      {"groupBox_13", "title", "Plot Type"},
      {"single_ended_fixture_quality_radiobutton", "text", "Sin&gle-ended"},
      {"differential_fixture_quality_radiobutton", "text", "&Differential"},
      {"sparameters_fixture_quality_radiobutton", "text", "S-Parameters"},
      {"tparameters_fixture_quality_radiobutton", "text", "&T-Parameters"},
      {"tparameters_fixture_quality_refresh_button", "toolTip", "Recalculate T-parameters"},
      {"tparameters_fixture_quality_refresh_button", "text", ""},
      {"groupBox_18", "title", "Plot Components"},
      {"label_11", "text", "Fixture"},
      {"label_14", "text", "Total Structure"},
      {"fixture_quality_plot_corrected_fixture_checkbox", "text", "Corrected fixture"},
      {"fixture_quality_calculate_corrected_fixture_button", "toolTip",
       "Calculate corrected fixture"},
      {"fixture_quality_calculate_corrected_fixture_button", "text", "Calculate"},
      {"fixture1_groupbox", "title", "Input: Based on Fixture 1 Components"},
      {"fixture1_single_ended_radiobutton", "text", "Sin&gle-ended"},
      {"fixture1_differential_radiobutton", "text", "&Differential"},
      {"groupBox_14", "title", "Output: DUT Components Sensitivity"},
      {"dut_single_ended_radiobutton", "text", "Single-ended"},
      {"dut_differential_radiobutton", "text", "Differential"},
      {"fixture2_groupbox", "title", "Input: Based on Fixture 2 Components"},
      {"fixture3_groupbox", "title", "Input: Based on Fixture 3 Components"},
      {"fixture4_groupbox", "title", "Input: Based on Fixture 4 Components"},
      {"fixture2_single_ended_radiobutton", "text", "Single-ended"},
      {"fixture3_single_ended_radiobutton", "text", "Single-ended"},
      {"fixture4_single_ended_radiobutton", "text", "Single-ended"},
      {"fixture2_differential_radiobutton", "text", "Differential"},
      {"fixture3_differential_radiobutton", "text", "Differential"},
      {"fixture4_differential_radiobutton", "text", "Differential"},
      // Results
      {"label_26", "text", "Results"},
      {"plot_result_pn_button", "toolTip", "Plot result matrix"},
      {"plot_result_pn_button", "text", ""},
      {"export_result_pn_button", "toolTip", "Export result matrix"},
      {"export_result_pn_button", "text", ""},
      {"result_pn_label", "toolTip", "You may drag and drop this text as a matrix"},
      {"result_pn_label", "text", "DUT Matrix"},
      {"result_groupbox", "title", "Extracted DUT"},
      {"result_plot_dut_checkbox", "text", "Extracted DUT"},
      {"result_plot_total_checkbox", "text", "Plot DUT with fixtures as well"},
      {"groupBox_12", "title", "Plot Components"},
      {"single_ended_result_radiobutton", "text", "Sin&gle-ended"},
      {"differential_result_radiobutton", "text", "&Differential"},
      {"sparameters_result_radiobutton", "text", "S-Parameters"},
      {"tparameters_result_radiobutton", "text", "&T-Parameters"},
      {"tparameters_result_refresh_button", "toolTip", "Recalculate T-parameters"},
      {"tparameters_result_refresh_button", "text", ""},
      {"groupBox_9", "title", "Components"},
      {"plot_error_bound_checkbox", "text", "Plot Error Bound"},
      {"tier1_error_checkbox", "text", "Tier 1 error (instrument error before de-embedding)"},
      {"tier1_constant_error_label", "text", "Constant error (dB):"},
      {"tier1_constant_error_lineedit", "text", "0.002"},
      {"tier1_freq_dependent_error_label", "text", "Freq.-dependent error (dB/GHz):"},
      {"tier1_freq_dependent_error_lineedit", "text", "0.01"},
      {"tier2_error_checkbox", "text",
       "Tier 2 error (due to manufacturing variation of 2x-THRU and total structure)"},
      {"tier2_default_radio", "text", "Default"},
      {"tier2_user_specified_radio", "text", "&User specified error (%):"},
      {"label", "text", "S11:"},
      {"label_18", "text", "S21:"},
      {"label_19", "text", "SDD11:"},
      {"label_21", "text", "SDD21:"},
      {"label_20", "text", "Specify error component:"},
      {"error_component_s11_button", "text", "S11"},
      {"error_component_s21_button", "text", "S21"},
      {"error_component_sdd11_button", "text", "SDD11"},
      {"error_component_sdd21_button", "text", "SDD21"},
      {"error_component_scc11_button", "text", "SCC11"},
      {"error_component_scc21_button", "text", "SCC21"},
      {"label_17", "text", "Fixture error source (Port #):"},
      {"label_7", "text", "Frequency drift (MHz):"},
      {"apply_error_band_button", "text", "Apply"},
      {"plot_error_button", "text", "Plot the Error"},
      {"advance_settings_result_checkbox", "text", "Show advanced settings"},
      {"ideal_line_time_length_label", "text", ideal},
      {"apply_result_Button", "text", "Update"}};
  for (const Text& t : texts) {
    // The host carries the form's own name but is not among its descendants, so the search would
    // return null for it. The window title row needs this branch.
    const QObject* object = QLatin1String(t.object) == host_.objectName()
                                ? static_cast<QObject*>(&host_)
                                : find<QObject>(t.object);
    ASSERT_NE(object, nullptr) << t.object;
    const QVariant value = object->property(t.property);
    // Tells an absent property from an empty text. An invalid QVariant converts to "", so a
    // misspelled property name in a row that expects "" would otherwise pass.
    ASSERT_TRUE(value.isValid()) << t.object << "." << t.property;
    EXPECT_EQ(value.toString(), u(t.text)) << t.object << "." << t.property;
  }
  // The rich-text requirements: one paragraph and a list of two items.
  EXPECT_EQ(ui_.label_6->textFormat(), Qt::RichText);
  // The label holds HTML whose markup may differ without a visible change. Parsing it and
  // comparing the plain text checks what a reader sees, with one line for each paragraph or list
  // item.
  QTextDocument requirements;
  requirements.setHtml(ui_.label_6->text());
  EXPECT_EQ(requirements.toPlainText(),
            u("The tool requires the following input data:\n"
              "Measured/simulated total structure with fixtures.\n"
              "Measured/simulated S-parameters for each fixtures / or \u201cFixture + "
              "flipped(Fixture)\u201d symmetric structure."));
  // The plain text does not contain the bullets, so that the last two lines are list items has to
  // be checked in the markup itself.
  EXPECT_TRUE(ui_.label_6->text().contains(QLatin1String("<li>")));
  QTextDocument help;
  help.setHtml(ui_.load_2x_fixtures_widget->whatsThis());
  // The help string has markup but no visible text. This check shows that the string is not simply
  // empty, the next one that nothing readable is left once the markup is parsed.
  EXPECT_TRUE(Qt::mightBeRichText(ui_.load_2x_fixtures_widget->whatsThis()));
  EXPECT_TRUE(help.toPlainText().trimmed().isEmpty());
}

// A translator that marks every text of the form's context, to show that the text pass
// translates in that context, the line-edit defaults included.
class MarkingTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    // The context of a generated form is its class name. Texts from elsewhere, such as Qt's own,
    // get a null string, which means "no translation here" and leaves them as they are.
    if (QLatin1String(context) != QLatin1String("SmartFixtureDeembeddingWidget"))
      return QString();
    return QStringLiteral("#") + QString::fromUtf8(source);
  }
  // A QTranslator that has loaded no file reports itself as empty. This one makes its answers in
  // code, so it has to say that it has something to offer.
  bool isEmpty() const override { return false; }
};

// Sets the texts a second time under a translator that puts "#" in front. A text that keeps its
// old form was not translated in the form's context, or is not set again by the text pass.
TEST_F(SfdFormTest, TextPassTranslatesInTheFormsContext) {
  MarkingTranslator translator;
  QCoreApplication::installTranslator(&translator);
  // The constructor has already set the texts without a translator, and installing one does not
  // change strings stored in widgets. They have to be fetched again while it is installed.
  ui_.retranslateUi(&host_);
  // Removed before the checks so that it does not affect other text. The widgets keep the strings
  // they have just received, since the plain host does not run the text pass by itself on a
  // language change.
  QCoreApplication::removeTranslator(&translator);
  EXPECT_EQ(host_.windowTitle(), "#Form");
  EXPECT_EQ(ui_.first_page_button->text(), "#&First");
  EXPECT_EQ(ui_.tabWidget->tabText(5), "#Results");
  EXPECT_EQ(ui_.sensitivity_tabwidget->tabText(0), "#Fixture Quality");
  EXPECT_EQ(ui_.tier1_constant_error_lineedit->text(), "#0.002");
  EXPECT_EQ(ui_.info_structure_type_groupbox->title(), "#Structure Type");
  // This button has no tool tip. If the text pass sent an empty source through the translator, the
  // result would be "#" and a tool tip with just that sign would appear.
  EXPECT_EQ(ui_.thru_merge_paired_fixtures_button->toolTip(), "");
}

// Checks the stretch factors and size policies by measuring: extra height belongs to the tab
// widget, and on "Load Thru" the width is divided between list and plot. The measurements need a
// shown host and activated layouts.
TEST_F(SfdFormTest, ExtraSpaceGoesWhereItIsUsed) {
  host_.show();
  // Applies the layout at once. Otherwise the sizes read next could be those from before the
  // layout ran, because Qt defers this work to the event loop.
  host_.layout()->activate();
  const int barHeight = ui_.widget_2->height();
  const int tabHeight = ui_.tabWidget->height();
  host_.resize(2000, 1400);
  host_.layout()->activate();
  EXPECT_EQ(ui_.widget_2->height(), barHeight);
  // The whole gain of 1400 - 941 = 459 pixels must arrive here. Together with the unchanged bar
  // height, this leaves nothing for margins or gaps to absorb. The 941 is the height set by the
  // form, so a new form height has to be entered here too.
  EXPECT_EQ(ui_.tabWidget->height(), tabHeight + (1400 - 941));

  // On "Load Thru" the list side and the plot side share the row 2 : 3.
  ui_.tabWidget->setCurrentWidget(ui_.load_thru_page);
  // From the outside in: the page's layout first gives the row its width, then the row's own
  // layout divides it. In the reverse order the row would be divided by its old width.
  ui_.load_thru_page->layout()->activate();
  ui_.fixtures_tableWidget_5->layout()->activate();
  // Stored as floating point so that the ratio below is not an integer division, which would give
  // 0.
  const double listWidth = ui_.load_2x_fixtures_widget->width();
  const double plotWidth = ui_.widget_21->width();
  // The tolerance takes up the rounding to whole pixels. Widths of 760 and 1140, for example, give
  // 0.667.
  EXPECT_NEAR(listWidth / plotWidth, 2.0 / 3.0, 0.02) << listWidth << " : " << plotWidth;
  // Hiding the list side gives the plot side the whole row beside the resize button.
  ui_.load_2x_fixtures_widget->hide();
  // Hiding a widget only marks the layout for an update; activating it carries this out now,
  // before the width is read.
  ui_.fixtures_tableWidget_5->layout()->activate();
  // At least the sum, because the spacing that stood between list and plot goes to the plot as
  // well. The widths compared are those saved before the list was hidden.
  EXPECT_GE(ui_.widget_21->width(), static_cast<int>(listWidth + plotWidth));
  host_.hide();
}

// Walks the tab order of the whole form and compares it with the order in which a user meets the
// controls, page by page. A control added to the form has to be listed here for its place to be
// checked.
TEST_F(SfdFormTest, FocusChainRunsThroughThePagesInOrder) {
  QStringList expected = {"first_page_button", "previous_page_button", "next_page_button",
                          "tabWidget"};
  // section() splits the key at the underscore: "12_4" gives 12 and 4, and so
  // dut_12_fixture_4_radiobutton.
  for (const char* type : {"2_2", "4_2", "4_4", "8_2", "8_4", "8_8", "12_2", "12_4"})
    expected << QStringLiteral("dut_%1_fixture_%2_radiobutton")
                    .arg(QString::fromLatin1(type).section('_', 0, 0),
                         QString::fromLatin1(type).section('_', 1, 1));
  expected << "extract_fixtures_checkbox"
           // Load DUT with Fixtures
           << "total_block_lineedit"
           << "total_block_browse_button"
           << "total_block_plot_button"
           << "total_block_port_definition_combo"
           << "single_ended_total_radiobutton"
           << "differential_total_radiobutton"
           << "sparameters_total_radiobutton"
           << "tparameters_total_radiobutton"
           << "tparameters_total_refresh_button"
           << "advance_settings_total_checkbox"
           << "ideal_line_time_length_total_spinbox"
           << "ideal_line_time_length_total_unit_combo"
           << "apply_total_Button"
           // Load Thru
           << "resize_2x_button"
           << "fixture_2x_add_button"
           << "fixture_2x_remove_button"
           << "fixture_2x_remove_all_button"
           << "fixture_2x_export_button"
           << "fixture_2x_swap_ports_button"
           << "thru_table"
           << "fixture_2x_tdr_method_checkbox"
           << "thru_merge_paired_fixtures_button"
           << "single_ended_2x_radiobutton"
           << "differential_2x_radiobutton"
           << "sparameters_2x_radiobutton"
           << "tparameters_2x_radiobutton"
           << "tparameters_2x_refresh_button"
           << "advance_settings_2x_checkbox"
           << "ideal_line_time_length_2x_spinbox"
           << "ideal_line_time_length_2x_unit_combo"
           << "apply_2x_Button"
           // Fixture Verification
           << "resize_1x_button"
           << "fixture_add_button"
           << "fixture_remove_button"
           << "fixture_remove_all_button"
           << "save_1x_block_button"
           << "table1xView"
           << "single_ended_1x_radiobutton"
           << "differential_1x_radiobutton"
           << "sparameters_1x_radiobutton"
           << "tparameters_1x_radiobutton"
           << "tparameters_1x_refresh_button"
           << "advance_settings_1x_checkbox"
           << "ideal_line_time_length_1x_spinbox"
           << "ideal_line_time_length_1x_unit_combo"
           << "apply_1x_Button"
           // Define De-Embedding and its fixture-quality tab: refresh before its radio
           << "modal_deembedding_checkbox"
           << "deembedding_fixture_autocorrection"
           << "show_sensitivity_checkbox"
           << "sensitivity_tabwidget"
           << "single_ended_fixture_quality_radiobutton"
           << "differential_fixture_quality_radiobutton"
           << "sparameters_fixture_quality_radiobutton"
           << "tparameters_fixture_quality_refresh_button"
           << "tparameters_fixture_quality_radiobutton";
  // The outer loop runs over the two blocks, so the focus passes P1 to P12 of the fixture before
  // it reaches P1 of the total structure. Swapping the loops would describe a focus that jumps
  // between the blocks.
  for (int column = 1; column <= 2; ++column)
    for (int port = 1; port <= 12; ++port)
      expected << QStringLiteral("fixture_quality_p%1_%2_checkbox").arg(port).arg(column);
  expected << "fixture_quality_plot_corrected_fixture_checkbox"
           << "fixture_quality_calculate_corrected_fixture_button";
  // Sensitivity: the left column of groups (fixtures 1 and 3) before the right one.
  for (const char* group : {"dut", "fixture1", "fixture3", "fixture2", "fixture4"})
    expected << QStringLiteral("%1_single_ended_radiobutton").arg(QLatin1String(group))
             << QStringLiteral("%1_differential_radiobutton").arg(QLatin1String(group));
  // Results
  expected << "export_result_pn_button"
           << "plot_result_pn_button"
           << "result_plot_dut_checkbox"
           << "result_plot_total_checkbox"
           << "single_ended_result_radiobutton"
           << "differential_result_radiobutton"
           << "sparameters_result_radiobutton"
           << "tparameters_result_radiobutton"
           << "tparameters_result_refresh_button"
           << "plot_error_bound_checkbox"
           << "apply_error_band_button";
  for (int port = 1; port <= 12; ++port)
    expected << QStringLiteral("fixture_index_%1_checkbox").arg(port);
  expected << "error_component_s11_button"
           << "error_component_s21_button"
           << "error_component_sdd11_button"
           << "error_component_sdd21_button"
           << "error_component_scc11_button"
           << "error_component_scc21_button"
           << "tier1_error_checkbox"
           << "tier1_constant_error_lineedit"
           << "tier1_freq_dependent_error_lineedit"
           << "tier2_error_checkbox"
           << "tier2_default_radio"
           << "tier2_user_specified_radio"
           << "tier2_user_specified_s11_error_spinbox"
           << "tier2_user_specified_s21_error_spinbox"
           << "tier2_user_specified_sdd11_error_spinbox"
           << "tier2_user_specified_sdd21_error_spinbox"
           << "frequency_drift_spinbox"
           << "plot_error_button"
           << "advance_settings_result_checkbox"
           << "ideal_line_time_length_result_spinbox"
           << "ideal_line_time_length_result_unit_combo"
           << "apply_result_Button";

  // Serves two purposes: the quick lookup in the walk below, and a check of the list itself. A
  // name entered twice makes the set smaller than the list, which stops the test before a
  // confusing comparison.
  const QSet<QString> members(expected.begin(), expected.end());
  ASSERT_EQ(members.size(), expected.size());
  QStringList chain;
  QWidget* start = ui_.first_page_button;
  QWidget* w = start;
  // The focus chain is a closed ring that also runs through widgets a user does not tab to, such
  // as labels, containers and the inner parts of spin boxes. Just the listed names are collected,
  // so the test fixes their relative order and says nothing about what lies between them.
  do {
    if (members.contains(w->objectName()))
      chain << w->objectName();
    // Goes on until the ring is back at the first button, which is why the body runs once before
    // the condition is tested. The null check ends the walk should the chain be broken.
    w = w->nextInFocusChain();
  } while (w && w != start);
  // Comparing whole lists finds a control in the wrong place as well as one that is absent from
  // the chain, which makes the collected list shorter.
  EXPECT_EQ(chain, expected);
}

}  // namespace
