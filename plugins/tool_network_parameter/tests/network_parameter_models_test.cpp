// The Network Parameters lists, the port-order delegate, the page form and
// the plugin object, offscreen.
#include "core/startup/core_meta_types.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_network_parameter/network_parameter_input_pn_model.h"
#include "plugins/tool_network_parameter/network_parameter_result_pn_model.h"
#include "plugins/tool_network_parameter/network_parameter_tool.h"
#include "plugins/tool_network_parameter/network_parameters_port_order_combo_box_delegate.h"
#include "plugins/tool_network_parameter/plugin_tool_network_parameter.h"
#include "ui_network_parameter_tool.h"

#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItem>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Core::PortNetwork;
using Input = NetworkParameterInputPnModel;
using Result = NetworkParameterResultPnModel;

// Checks the parts of the page one at a time, without a tool or a solver behind them. Networks
// made here go into the input and result lists as rows; the tests then read cells, roles and flags
// back, and decode drag payloads into networks to compare their names. The port-order tests run
// the delegate's editor by hand on the same input list, so one edit shows in the cell, in its
// stored code and in the row's shared network. The form tests use the bare generated layout, and
// the last test covers the plugin's identity and the window parts its tools share.
PortNetworkPtr network(const QString& name, int ports = 2, int points = 3) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, points), true);
  pn->setName(name);
  return pn;
}

// Keeps the order of rows as given, since the drag tests compare it with the payload's order. Rows
// {2, 0, 1} of a three-column list give nine indexes, three for row 2 first.
QModelIndexList wholeRows(const QAbstractItemModel& model, const QList<int>& rows) {
  QModelIndexList indexes;
  for (int row : rows)
    for (int column = 0; column < model.columnCount(); ++column)
      indexes.append(model.index(row, column));
  return indexes;
}

QStringList names(const QList<PortNetworkPtr>& pns) {
  QStringList list;
  for (const PortNetworkPtr& pn : pns) list.append(pn->getName());
  return list;
}

// Models and view are members, so gtest's new fixture object per test starts with empty lists.
class NetworkParameterLists : public orim_test::WidgetTest {
 protected:
  // Runs before a test adds its first row, so the meta types are registered by the time networks
  // are stored in items.
  NetworkParameterLists() { registerCoreMetaTypes(); }

  void addInput(const PortNetworkPtr& pn) { input_.appendRow(Input::createRow(pn)); }

  // One pass of the delegate's editing cycle on input row `row`, choosing the
  // entry with `code`.
  void choosePortOrder(NetworkParametersPortOrderComboBoxDelegate& delegate, int row, int code) {
    const QModelIndex index = input_.index(row, Input::kPortOrderColumn);
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(view_.viewport(), QStyleOptionViewItem(), index));
    delegate.setEditorData(editor.get(), index);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // A failed assertion leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(combo);
    // Read before the choice below, so it holds what setEditorData selected from the model.
    opened_with_ = combo->currentText();
    combo->setCurrentIndex(combo->findData(code));
    delegate.setModelData(editor.get(), &input_, index);
  }

  Input input_;
  Result result_;
  QTableView view_;
  QString opened_with_;
};

TEST_F(NetworkParameterLists, InputRowsShowTypeNameAndPortOrder) {
  PortNetworkPtr z = network("line.s2p");
  PelzoParameterMatrix matrix = z->getMatrix();
  // The conversion works on the local matrix, so it takes effect in the network when setMatrix
  // puts it back.
  matrix.convertParameterType(ParameterABCD);
  z->setMatrix(matrix, true);
  z->setMatrixFile("/data/line.s2p");
  z->setPortOrder(PortNetwork::PortOrderOddEven);
  addInput(z);
  EXPECT_EQ(input_.columnCount(), 3);
  EXPECT_EQ(input_.index(0, 0).data().toString(), "ABCD");
  EXPECT_EQ(input_.index(0, 0).data(Qt::ToolTipRole).toString(), "Parameter type");
  EXPECT_EQ(input_.networkAt(0), z);
  EXPECT_EQ(input_.index(0, 1).data().toString(), "line.s2p");
  EXPECT_EQ(input_.index(0, 1).data(Qt::ToolTipRole).toString(), "/data/line.s2p");
  EXPECT_EQ(input_.index(0, 2).data().toString(), "1->2, 3->4, ... , 2N-1->2N");
  // A new row shows its order as text but stores no code. The code appears with the first commit
  // of the delegate.
  EXPECT_FALSE(input_.index(0, 2).data(Qt::UserRole).isValid());
  EXPECT_FALSE(input_.flags(input_.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(input_.flags(input_.index(0, 2)) & Qt::ItemIsEditable);
}

TEST_F(NetworkParameterLists, SelectedInputRowsDragAsOneBlockPayload) {
  for (const char* name : {"a", "b", "c", "d"}) addInput(network(name));
  EXPECT_EQ(input_.mimeTypes(), QStringList({"application/x-pelzo-blocks"}));
  // An empty selection gives a null pointer rather than an empty payload.
  EXPECT_EQ(input_.mimeData({}), nullptr);
  // Selected as the user clicked them: c, a, b.
  std::unique_ptr<QMimeData> data(input_.mimeData(wholeRows(input_, {2, 0, 1})));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasFormat("application/x-pelzo-blocks"));
  // Nine selected cells come back as three networks: a row counts once however many of its cells
  // are selected, and rows keep the order of selection, not of the list.
  EXPECT_EQ(names(decodePortNetworkBlocksMimeData(data.get())), QStringList({"c", "a", "b"}));
}

TEST_F(NetworkParameterLists, OnlyValidResultsDrag) {
  // A result, no result, and one of a single point.
  result_.appendRow(Result::createRow(network("a_Z.s2p"), "a_Z.s2p"));
  result_.appendRow(Result::createRow(PortNetworkPtr(), "b"));
  result_.appendRow(Result::createRow(network("c", 2, 1), "c"));
  EXPECT_EQ(result_.columnCount(), 2);
  // Row 0 has 2 ports and 3 points. Row 1 fails for its null network and row 2 for having one
  // point, although its network exists.
  const bool valid[] = {true, false, false};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(result_.isValidAt(row), valid[row]);
    EXPECT_EQ(result_.index(row, 0).data(Result::model_status_role).toBool(), valid[row]);
    EXPECT_EQ(result_.index(row, 0).data(Qt::ToolTipRole).toString(),
              valid[row] ? "Conversion succeeded" : "Conversion failed");
    for (int column = 0; column < 2; ++column) {
      const Qt::ItemFlags flags = result_.flags(result_.index(row, column));
      // The cast turns the masked flag into a bool that can be compared with the expected value.
      EXPECT_EQ(bool(flags & Qt::ItemIsDragEnabled), valid[row]);
      EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
    }
  }
  // An invalid index stands for the empty area of the list, where neither drag nor drop may be
  // offered.
  EXPECT_FALSE(result_.flags(QModelIndex()) & (Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
  // A missing result is an empty network under the row's name.
  ASSERT_TRUE(result_.networkAt(1));
  EXPECT_EQ(result_.networkAt(1)->getNumPorts(), 0);
  EXPECT_EQ(result_.index(1, 1).data().toString(), "b");
  EXPECT_EQ(result_.index(0, 1).data(Qt::ToolTipRole).toString(), "a_Z.s2p");
  EXPECT_EQ(result_.index(1, 1).data(Qt::ToolTipRole).toString(), "b");
  std::unique_ptr<QMimeData> data(result_.mimeData(wholeRows(result_, {0})));
  EXPECT_EQ(names(decodePortNetworkBlocksMimeData(data.get())), QStringList({"a_Z.s2p"}));
}

TEST_F(NetworkParameterLists, ARowWithoutNetworkIsLeftOutOfTheDrag) {
  addInput(network("a"));
  // Built by hand instead of through createRow, so its cells hold text and no network.
  input_.appendRow({new QStandardItem("S"), new QStandardItem("lost"), new QStandardItem()});
  orim_test::LogCapture log;
  // The row without a network comes first, which shows that the encoder skips it and carries on to
  // row 0 instead of stopping.
  std::unique_ptr<QMimeData> data(input_.mimeData(wholeRows(input_, {1, 0})));
  EXPECT_EQ(names(decodePortNetworkBlocksMimeData(data.get())), QStringList({"a"}));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: block")) << log.text();
}

TEST_F(NetworkParameterLists, ThePortOrderDelegateWritesIntoTheRowsNetwork) {
  view_.setModel(&input_);
  NetworkParametersPortOrderComboBoxDelegate delegate(&view_);
  EXPECT_EQ(delegate.comparedRole(), Qt::UserRole);
  const PortNetworkPtr odd_even = network("a", 4);
  odd_even->setPortOrder(PortNetwork::PortOrderOddEven);
  const PortNetworkPtr sequential = network("b", 4);
  sequential->setPortOrder(PortNetwork::PortOrderSequential);
  addInput(odd_even);
  addInput(sequential);
  // The spies start once both rows are in, so their counts cover the edits alone.
  QSignalSpy committed(&delegate, &ComboBoxDelegate::changedValueCommited);
  QSignalSpy changed(&input_, &QAbstractItemModel::dataChanged);

  // An order-0 network set to sequential: the very network of the row changes.
  choosePortOrder(delegate, 0, PortNetwork::PortOrderSequential);
  EXPECT_EQ(opened_with_, "1->2, 3->4, ... , 2N-1->2N");
  EXPECT_EQ(odd_even->getPortOrder(), PortNetwork::PortOrderSequential);
  // Same pointer as before the edit: the order is changed in place, so other holders of the
  // network see it too.
  EXPECT_EQ(input_.networkAt(0), odd_even);
  EXPECT_EQ(input_.index(0, 2).data().toString(), "1->N+1, 2->N+2, ... , N->2N");
  EXPECT_EQ(input_.index(0, 2).data(Qt::UserRole).toInt(), 1);
  EXPECT_EQ(committed.count(), 1);
  EXPECT_GE(changed.count(), 2);  // the cell and the network's cell

  // The first commit on a row is stored even when it equals the order.
  choosePortOrder(delegate, 1, PortNetwork::PortOrderSequential);
  EXPECT_EQ(opened_with_, "1->N+1, 2->N+2, ... , N->2N");
  EXPECT_EQ(committed.count(), 2);
  // The cell had no code under the compared role, so even an unchanged choice counted as a change.
  // From here on it holds 1, the sequential code, and choosing 1 again is no change.
  EXPECT_EQ(input_.index(1, 2).data(Qt::UserRole).toInt(), 1);
  // Later commits only when the choice changed.
  choosePortOrder(delegate, 1, PortNetwork::PortOrderSequential);
  // The count runs 1, 2, 2, 3 over the four edits; this is the repeated choice that adds nothing.
  EXPECT_EQ(committed.count(), 2);
  choosePortOrder(delegate, 1, PortNetwork::PortOrderOddEven);
  EXPECT_EQ(committed.count(), 3);
  EXPECT_EQ(sequential->getPortOrder(), PortNetwork::PortOrderOddEven);
  EXPECT_EQ(input_.index(1, 2).data().toString(), "1->2, 3->4, ... , 2N-1->2N");
}

// Sets up the layout alone, so the values read are those of the form itself and not ones a tool
// has applied.
class NetworkParameterForm : public orim_test::WidgetTest {
 protected:
  NetworkParameterForm() { ui_.setupUi(&page_); }
  QWidget page_;
  Ui::NetworkParameterWidget ui_;
};

TEST_F(NetworkParameterForm, StartsOnTheCombinePageWithItsDefaults) {
  EXPECT_EQ(ui_.param_per_type_stacked_widget->count(), 6);
  // The position in this array is the page's index in the stack, so moving a page in the form
  // breaks the test.
  const char* pages[] = {"empty_conv_page",  "portdef_conv_page", "reorder_ports_page",
                         "interpolate_page", "port_order_page",   "combine_page"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ui_.param_per_type_stacked_widget->widget(i)->objectName(), pages[i]);
  EXPECT_EQ(ui_.param_per_type_stacked_widget->currentWidget(), ui_.combine_page);
  EXPECT_TRUE(ui_.combine_use_custom_groupbox->isCheckable());
  EXPECT_FALSE(ui_.combine_use_custom_groupbox->isChecked());
  EXPECT_EQ(ui_.combine_freq_per_decade_spinbox->value(), 100);
  // A spin box clamps what it is given: 1 becomes 2, the least count of points that spans a range.
  ui_.interpolate_num_points_spinbox->setValue(1);
  EXPECT_EQ(ui_.interpolate_num_points_spinbox->value(), 2);
  EXPECT_EQ(ui_.interpolate_num_points_spinbox->maximum(), 1000000000);
  // Clamped in the same way, 0 becomes 1, so an output port count of zero can't be entered.
  ui_.portdef_output_numports_spinbox->setValue(0);
  EXPECT_EQ(ui_.portdef_output_numports_spinbox->value(), 1);
  EXPECT_EQ(ui_.portdef_output_numports_spinbox->maximum(), 100000);
  EXPECT_EQ(ui_.input_pns_tableview->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(ui_.result_pns_tableview->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(ui_.result_pns_tableview->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(ui_.convert_all_button->text(), "&Convert");
}

TEST_F(NetworkParameterForm, AltAAndAltRClickTheInputButtons) {
  page_.show();
  page_.activateWindow();
  // Shortcuts reach active windows only, so without this wait the key clicks below could go
  // nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page_));
  QSignalSpy add(ui_.add_input_file_button, &QPushButton::clicked);
  QSignalSpy remove(ui_.remove_input_pns_button, &QPushButton::clicked);
  // Focus sits in the table, so the test also shows that the table doesn't swallow the Alt keys.
  ui_.input_pns_tableview->setFocus();
  // A shortcut animates the click: the signal follows a moment later.
  QTest::keyClick(ui_.input_pns_tableview, Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(add.wait(2000));
  // Checked before the second key, to prove that Alt+A doesn't click the remove button as well.
  EXPECT_EQ(remove.count(), 0);
  QTest::keyClick(ui_.input_pns_tableview, Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(remove.wait(2000));
  EXPECT_EQ(add.count(), 1);
  EXPECT_EQ(remove.count(), 1);
}

TEST(NetworkParameterPlugin, IdentityAndSharedWindowParts) {
  // Widgets need an application object, and this test has no fixture to provide one.
  orim_test::widgetTestApp();
  PluginToolNetworkParameter plugin;
  EXPECT_EQ(plugin.getName(), "Network Parameters Tool");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 250);
  orim_test::LogCapture log;
  EXPECT_TRUE(plugin.setupWindow(nullptr));
  // The first setup passes the check that no shared widgets exist yet. This relies on no earlier
  // test in the same process having set up the window.
  EXPECT_FALSE(log.contains("!widgets_"));
  NetworkParameterTool::setupWindow(nullptr);
  // The second setup, made directly on the tool class, trips that check exactly once, so the
  // plugin's call and this one work on the same shared state.
  EXPECT_EQ(QString::fromStdString(log.text()).count("ASSERTION FAILED: !widgets_"), 1)
      << log.text();
}

}  // namespace
