/*
 * Tests the widget that shows a network's matrix as a grid of checkable buttons, one grid per tab.
 * The usual path is setTabNames() to make the tabs, then a reload with a network to fill them,
 * then clicks or setButtonChecked() to change the selection. Results are read back through
 * getCheckedComponents() as tab, row and column, and a signal spy counts how often a change is
 * reported. Much of the checking is about that count: one user action or reload gives at most one
 * signal.
 */
#include "plugin_tools/port_network_matrix_widget.h"

#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/gui_scaling.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using Core::PortNetwork;
using Component = PortNetworkMatrixWidget::Component;

PortNetworkPtr network(int ports) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  return pn;
}

// The matrix is converted to mixed mode before it goes into the network. Four ports form two
// pairs, so the matrix falls into four blocks of 2 by 2.
PortNetworkPtr mixedMode4Port() {
  PelzoParameterMatrix m = orim_test::decayingMatrix(4, 3);
  m.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(m, true);
  return pn;
}

// The order of the members matters: the picker is a child of the page and lives inside this
// object, so it must be destroyed before the page, which would otherwise delete it. The spy
// watches the picker and so comes last.
class MatrixPicker : public orim_test::WidgetTest {
 protected:
  MatrixPicker() : picker_(&page_), spy_(&picker_, &PortNetworkMatrixWidget::buttonsToggled) {}

  // The object name holds tab, row and column, all counted from 0. An element without a button
  // gives null.
  QPushButton* button(int tab, int row, int column) const {
    return picker_.tabWidget()->widget(tab)->findChild<QPushButton*>(
        QString("matrix_button_%1_%2_%3").arg(tab).arg(row).arg(column));
  }
  QList<QPushButton*> buttons(int tab) const {
    return picker_.tabWidget()->widget(tab)->findChildren<QPushButton*>();
  }
  QGridLayout* grid(int tab) const {
    return qobject_cast<QGridLayout*>(
        picker_.tabWidget()->widget(tab)->findChild<QWidget*>("matrix_widget")->layout());
  }
  // Tab -1 asks for the checked components of all tabs.
  QList<Component> checked(int tab = -1) const { return picker_.getCheckedComponents(tab); }

  QWidget page_;
  PortNetworkMatrixWidget picker_;
  QSignalSpy spy_;
};

TEST_F(MatrixPicker, ButtonsNamesPropertiesAndCallback) {
  picker_.setTabNames({"Time", "Magnitude"});
  QStringList calls;
  // Records each call as one line; "placed" tells whether the button already had a parent when the
  // callback saw it.
  picker_.button_callback_ = [&](QPushButton* b, PortNetworkPtr pn, int t, int r, int c) {
    calls << QString("%1 %2 %3 %4 %5 placed=%6")
                 .arg(b->objectName())
                 .arg(pn->getNumPorts())
                 .arg(t)
                 .arg(r)
                 .arg(c)
                 .arg(b->parent() != nullptr);
  };
  picker_.reloadTabWidgetMatrices(network(2));
  EXPECT_EQ(spy_.count(), 0) << "nothing was checked before or after";
  // Two tabs with 2 by 2 elements each give 8 calls, in the order tab, row, column.
  ASSERT_EQ(calls.size(), 8);
  EXPECT_EQ(calls[0], "matrix_button_0_0_0 2 0 0 0 placed=0");
  EXPECT_EQ(calls[7], "matrix_button_1_1_1 2 1 1 1 placed=0");

  QPushButton* b = button(1, 1, 0);
  ASSERT_NE(b, nullptr);
  // Row 1 and column 0 count from 0, the label from 1: S21.
  EXPECT_EQ(b->text(), "S21");
  EXPECT_TRUE(b->isCheckable());
  EXPECT_EQ(b->property("matrix_row").toInt(), 1);
  EXPECT_EQ(b->property("matrix_column").toInt(), 0);
  // Elements are numbered row by row from 0: 1 * 2 + 0 = 2.
  EXPECT_EQ(b->property("component_num").toInt(), 2);
  EXPECT_EQ(b->property("tab_no").toInt(), 1);
  EXPECT_EQ(grid(1)->itemAtPosition(1, 0)->widget(), b);
  EXPECT_EQ(grid(1)->spacing(), dpiScaled(2));
  EXPECT_EQ(picker_.button_group_->buttons().size(), 8);
  EXPECT_EQ(picker_.tabWidget()->widget(0)->styleSheet(),
            PortNetworkMatrixWidget::builtInStyleSheet());
  EXPECT_EQ(picker_.tabWidget()->parentWidget(), &page_);

  // Fixed-width indices in a 12-port.
  picker_.setTabNames({""});
  picker_.reloadTabWidgetMatrices(network(12));
  // With 12 ports both indices take two digits: row 0 is "01" and column 9 is "10". Without the
  // padding S110 could be read as 1,10 or 11,0.
  EXPECT_EQ(button(0, 0, 9)->text(), "S0110");
  EXPECT_EQ(picker_.button_group_->buttons().size(), 144) << "the removed tab took its buttons";
}

TEST_F(MatrixPicker, ReloadClearsTheSelectionAndEmitsOnlyWhenSomethingWasChecked) {
  picker_.setTabNames({"a", "b"});
  picker_.reloadTabWidgetMatrices(network(2));
  picker_.setButtonChecked(0, 1, 0, true);
  picker_.setButtonChecked(1, 0, 1, true);
  // Each programmatic change of a button is reported, just as a click is.
  EXPECT_EQ(spy_.count(), 2);
  EXPECT_EQ(checked(), QList<Component>({{0, 1, 0}, {1, 0, 1}}));
  EXPECT_EQ(checked(1), QList<Component>({{1, 0, 1}}));

  picker_.reloadTabWidgetMatrices(network(2));
  EXPECT_EQ(spy_.count(), 3) << "one signal for the whole reload";
  EXPECT_TRUE(checked().isEmpty());
  for (QPushButton* b : buttons(0)) EXPECT_FALSE(b->isChecked());

  // Nothing is checked any more, so replacing the buttons is no change of the selection and the
  // count stays at 3.
  picker_.reloadTabWidgetMatrices(network(4));
  EXPECT_EQ(spy_.count(), 3);

  // A list of the wrong size changes nothing.
  picker_.setButtonChecked(0, 3, 3, true);
  spy_.clear();
  orim_test::LogCapture log;
  // One network for two tabs. The size is checked before any tab is touched, so the 16 buttons of
  // the 4-port and the checked one survive.
  picker_.reloadTabWidgetMatricesForTabs({network(2)});
  EXPECT_TRUE(log.contains("ASSERTION FAILED: pns.size() == tab_widget_.data()->count()"));
  EXPECT_EQ(buttons(0).size(), 16);
  EXPECT_EQ(checked(), QList<Component>({{0, 3, 3}}));
  EXPECT_EQ(spy_.count(), 0);

  // A null entry empties its tab only.
  picker_.reloadTabWidgetMatricesForTabs({PortNetworkPtr(), network(2)});
  // The checked button stood in the emptied tab, so its loss is reported.
  EXPECT_EQ(spy_.count(), 1);
  EXPECT_TRUE(buttons(0).isEmpty());
  EXPECT_EQ(buttons(1).size(), 4);
  EXPECT_EQ(picker_.tab_port_counts_, QList<int>({0, 2}));

  picker_.clearMatrices();
  EXPECT_EQ(picker_.tabWidget()->count(), 0);
  EXPECT_TRUE(checked().isEmpty());
}

TEST_F(MatrixPicker, ExclusiveModeKeepsOneChecked) {
  // Set before the buttons exist; they join this one group on each reload and so exclude each
  // other across the whole picker.
  picker_.button_group_->setExclusive(true);
  picker_.setTabNames({""});
  picker_.reloadTabWidgetMatrices(network(2));
  page_.show();
  QTest::mouseClick(button(0, 0, 0), Qt::LeftButton);
  EXPECT_EQ(spy_.count(), 1);
  QTest::mouseClick(button(0, 1, 1), Qt::LeftButton);
  EXPECT_EQ(spy_.count(), 2) << "the uncheck of the other button is not reported";
  EXPECT_EQ(checked(), QList<Component>({{0, 1, 1}}));

  // An exclusive group does not let its last checked button be unchecked, so clearing has no
  // effect here.
  picker_.onClearAllComponentsClicked();
  EXPECT_EQ(checked(), QList<Component>({{0, 1, 1}}));
  // The reload re-creates the checked element.
  picker_.reloadTabWidgetMatrices(network(2));
  // Unlike in the non-exclusive mode, the selection outlives the reload, as an exclusive picker is
  // meant to keep its choice.
  EXPECT_TRUE(button(0, 1, 1)->isChecked());
  EXPECT_EQ(checked(), QList<Component>({{0, 1, 1}}));
}

TEST_F(MatrixPicker, MixedModeSubmatrix) {
  picker_.setTabNames({""});
  // Value 1 picks the upper right block, rows 0 to 1 and columns 2 to 3, whose labels begin with
  // "SDC".
  picker_.mixed_mode_submatrix_ = 1;
  picker_.reloadTabWidgetMatrices(mixedMode4Port());
  ASSERT_EQ(buttons(0).size(), 4);
  for (int row = 0; row < 2; ++row) {
    for (int column = 2; column < 4; ++column) {
      QPushButton* b = button(0, row, column);
      ASSERT_NE(b, nullptr) << row << column;
      // Names and grid positions keep the indices of the full matrix, so the first button sits at
      // column 2 and not at column 0. Checked components can thus be used on the network without
      // an offset.
      EXPECT_EQ(grid(0)->itemAtPosition(row, column)->widget(), b);
      EXPECT_TRUE(b->text().startsWith("SDC")) << b->text().toStdString();
    }
  }
  picker_.setButtonChecked(0, 1, 3, true);
  EXPECT_EQ(checked(), QList<Component>({{0, 1, 3}}));

  // Single-ended, or fewer than 4 ports: the whole matrix.
  picker_.reloadTabWidgetMatrices(network(4));
  // The submatrix setting is still 1 but applies to mixed-mode networks only, so all 4 * 4 = 16
  // elements appear.
  EXPECT_EQ(buttons(0).size(), 16);
  picker_.reloadTabWidgetMatrices(network(2));
  EXPECT_EQ(buttons(0).size(), 4);
}

TEST_F(MatrixPicker, TabNamesAndTheTabBar) {
  const struct {
    QStringList names;
    // The bar is hidden just for a single tab without a name; one named tab or two unnamed ones
    // still show it.
    bool bar;
  } cases[] = {{{""}, false}, {{"x"}, true}, {{"", ""}, true}, {{"a", "b", "c"}, true}};
  // isVisible() is true only when the parents are shown as well, so the page has to be shown
  // first.
  page_.show();
  for (const auto& c : cases) {
    picker_.setTabNames(c.names);
    EXPECT_EQ(picker_.tabWidget()->count(), c.names.size());
    EXPECT_EQ(picker_.tabWidget()->tabBar()->isVisible(), c.bar) << c.names.join(",").toStdString();
    for (int i = 0; i < c.names.size(); ++i) EXPECT_EQ(picker_.tabWidget()->tabText(i), c.names[i]);
  }
}

TEST_F(MatrixPicker, SelectAllAndClearAll) {
  picker_.setTabNames({"a", "b"});
  picker_.reloadTabWidgetMatrices(network(2));
  // Selecting all works on the current tab, so tab 0 must stay without a checked button.
  picker_.tabWidget()->setCurrentIndex(1);
  picker_.select_all_button_->click();
  // Four buttons changed, but the selection is reported once.
  EXPECT_EQ(spy_.count(), 1);
  EXPECT_EQ(checked(), QList<Component>({{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}));
  picker_.select_all_button_->click();
  EXPECT_EQ(spy_.count(), 1) << "nothing changed";
  button(1, 0, 1)->click();
  EXPECT_EQ(spy_.count(), 2);
  // A second tab gets a checked button, so that clearing is seen to reach beyond the current tab.
  picker_.setButtonChecked(0, 0, 0, true);
  spy_.clear();
  picker_.clear_all_button_->click();
  EXPECT_EQ(spy_.count(), 1);
  EXPECT_TRUE(checked().isEmpty());
  picker_.clear_all_button_->click();
  EXPECT_EQ(spy_.count(), 1);

  EXPECT_EQ(picker_.select_all_button_->toolTip(), "Select all components in current tab");
  EXPECT_EQ(picker_.clear_all_button_->toolTip(), "Clear all components in all tabs");
  // The corner widget is the container that holds the button, not the button itself.
  EXPECT_EQ(picker_.tabWidget()->cornerWidget(Qt::TopRightCorner),
            picker_.select_all_button_->parentWidget());
}

TEST_F(MatrixPicker, StyleSheetsAndContractBreaches) {
  // Compares the whole text, white space included, so any edit of the built-in style has to be
  // repeated here.
  EXPECT_EQ(PortNetworkMatrixWidget::builtInStyleSheet(),
            "\n\t\tQPushButton {\n\t\t\tbackground-color: white;\n\t\t\tcolor: black;\n"
            "\t\t\tborder: 1px solid #555555;\n\t\t\tborder-radius: 0px;\n\t\t\tpadding: 2px;\n"
            "\t\t\tborder-style: outset;\n\t\t\tmin-height: 1em;\n\t\t}\n"
            "\t\tQPushButton:pressed {\n\t\t\tbackground-color: #d6d6d6;\n"
            "\t\t\tborder-style: inset;\n\t\t\tborder: 1px solid #000000;\n\t\t}\n"
            "\t\tQPushButton:checked {\n\t\t\tcolor: white;\n\t\t\tbackground-color: #149a69;\n"
            "\t\t\tborder-style: inset;\n\t\t\tborder: 1px solid #000000;\n\t\t}\n");
  picker_.setTabNames({""});
  picker_.style_sheet_ = "QPushButton { color: red; }";
  picker_.reloadTabWidgetMatrices(network(2));
  // The custom rules come after the built-in ones, so at equal specificity they win.
  EXPECT_EQ(picker_.tabWidget()->widget(0)->styleSheet(),
            PortNetworkMatrixWidget::builtInStyleSheet() + picker_.style_sheet_);
  // Without appending, the custom sheet replaces the built-in one altogether.
  picker_.append_style_sheet_ = false;
  picker_.reloadTabWidgetMatrices(network(2));
  EXPECT_EQ(picker_.tabWidget()->widget(0)->styleSheet(), picker_.style_sheet_);

  orim_test::LogCapture log;
  // A 2-port has no element 5,5; the call is reported in the log and the test goes on.
  picker_.setButtonChecked(0, 5, 5, true);
  EXPECT_TRUE(
      log.contains("ASSERTION FAILED: button at (function: "
                   "PortNetworkMatrixWidget::setButtonChecked()"))
      << log.text();
  picker_.setStyleSheets(nullptr);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: matrix_widget"));
  picker_.setTabNames({});
  picker_.reloadTabWidgetMatrices(network(2));
  // A network needs at least one tab to go into; by the asserted condition a null network would
  // pass even without tabs.
  EXPECT_TRUE(log.contains("ASSERTION FAILED: !pn || tab_widget_.data()->count() > 0"));
  EXPECT_TRUE(checked().isEmpty()) << "no tab, no components";
}

}  // namespace
