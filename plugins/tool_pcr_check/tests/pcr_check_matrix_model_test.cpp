/*
 * Examines the input list as a view would see it: cell texts, item flags, colours, delegate edits
 * and drag data. The fixture joins the model to a table view, whose viewport serves as parent for
 * the delegates' editors. A test adds rows with add() and addresses cells by the row number it
 * returns. The file cell in column 0 holds the network, the submatrix number and the check record,
 * so the edit tests compare the visible text with what is stored behind it.
 */
#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"

#include "core/startup/core_meta_types.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_pcr_check/pcr_port_order_combo_box_delegate.h"
#include "plugins/tool_pcr_check/pcr_submatrix_combo_box_delegate.h"

#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItem>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Core::PortNetwork;
using M = PcrCheckMatrixModel;

// Name and path follow from the port count, and the tests rely on them: 4 gives "net4" and
// "/data/net4.s4p". The path has %1 twice, and a single arg() fills both.
PortNetworkPtr network(int ports, int order = PortNetwork::PortOrderSequential) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(QString("net%1").arg(ports));
  pn->setMatrixFile(QString("/data/net%1.s%1p").arg(ports));
  pn->setPortOrder(order);
  return pn;
}

class PcrInputList : public orim_test::WidgetTest {
 protected:
  PcrInputList() {
    registerCoreMetaTypes();
    model_.setColumnCount(M::kColumnCount);
    model_.setHorizontalHeaderLabels(M::headerLabels());
    view_.setModel(&model_);
  }
  int add(const PortNetworkPtr& pn) {
    model_.appendRow(M::createRow(pn));
    return model_.rowCount() - 1;
  }
  QString text(int row, int column) const { return model_.index(row, column).data().toString(); }
  Qt::ItemFlags flags(int row, int column) const { return model_.flags(model_.index(row, column)); }
  // One pass of the delegate's editing cycle, choosing the entry with `value`.
  void choose(ComboBoxDelegate& delegate, int row, int column, int value) {
    const QModelIndex index = model_.index(row, column);
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(view_.viewport(), QStyleOptionViewItem(), index));
    // Fills the combo box, so it has to run before findData() can find the wanted entry. A value
    // that is not among the entries would give -1 and clear the selection.
    delegate.setEditorData(editor.get(), index);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findData(value));
    delegate.setModelData(editor.get(), &model_, index);
  }

  // Declared before the view so that it is destroyed after it and the view never outlives its
  // model.
  M model_;
  QTableView view_;
};

// A two-port cannot be split into mixed-mode pairs, so its cell is greyed out and the port order
// stays empty. A four-port offers the check box, and only ticking it opens the port order and
// submatrix cells for editing.
TEST_F(PcrInputList, RowsOfSmallAndMixedModeNetworks) {
  EXPECT_EQ(M::headerLabels(), QStringList({"File", "Mixed-Mode", "Port Order", "Submatrix",
                                            "Passivity", "Causality", "Reciprocity"}));
  const int two = add(network(2));
  EXPECT_EQ(text(two, 0), "net2");
  EXPECT_EQ(model_.index(two, 0).data(Qt::ToolTipRole).toString(), "/data/net2.s2p");
  EXPECT_EQ(text(two, 1), "Single-ended");
  EXPECT_EQ(text(two, 2), "");
  EXPECT_EQ(text(two, 3), "Total");
  EXPECT_FALSE(flags(two, 1) & Qt::ItemIsEnabled) << "greyed out";
  EXPECT_FALSE(flags(two, 2) & Qt::ItemIsEditable);
  EXPECT_FALSE(flags(two, 3) & Qt::ItemIsEditable);
  // Masks the four flags of interest and compares for equality, which also proves that the file
  // cell is neither editable nor a drop target.
  EXPECT_EQ(flags(two, 0) & (Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEditable |
                             Qt::ItemIsDropEnabled),
            Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
  const QModelIndex file = model_.index(two, 0);
  EXPECT_EQ(file.data(M::kSubmatrixRole).toInt(), -1);
  EXPECT_TRUE(file.data(M::kCheckInfoRole).value<Core::PcrCheckInfoPtr>().isNull());

  const int four = add(network(4, PortNetwork::PortOrderSequential));
  EXPECT_EQ(text(four, 1), "Mixed-mode");
  EXPECT_EQ(model_.index(four, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(text(four, 2), "1->N+1, ... , N->2N");
  EXPECT_TRUE(flags(four, 1) & Qt::ItemIsEnabled);
  EXPECT_FALSE(flags(four, 2) & Qt::ItemIsEditable);
  model_.item(four, 1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(flags(four, 2) & Qt::ItemIsEditable);
  EXPECT_TRUE(flags(four, 3) & Qt::ItemIsEditable);
  // Only the file column can be selected, and that is the column whose cells hold the networks to
  // drag.
  for (int column = 1; column < M::kColumnCount; ++column)
    EXPECT_FALSE(flags(four, column) & Qt::ItemIsSelectable) << column;
}

TEST_F(PcrInputList, QualityCellsStartUndetermined) {
  const int row = add(network(2));
  for (int column = M::kPassivityColumn; column <= M::kReciprocityColumn; ++column) {
    const QModelIndex cell = model_.index(row, column);
    EXPECT_EQ(cell.data().toString(), "Undetermined");
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#D0D0D0"));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "Quality estimation: Undetermined");
  }
  QStandardItem item;
  // The second member selects the unit: 2345 in unit 0 reads 2.345 mV, so unit 0 is microvolts,
  // and 0.5 in unit 2 reads 500.000 mV, so unit 2 is volts. The unknown unit 7 yields 0.000 mV.
  setQualityEstimationCellStyles(&item, Core::PcrQualityGood, VoltageValue{2345.0, 0});
  EXPECT_EQ(item.text(), "Good");
  EXPECT_EQ(item.foreground().color(), QColor(255, 255, 255)) << "white on dark green";
  EXPECT_EQ(item.toolTip(), "Quality estimation: Good (2.345 mV)");
  setQualityEstimationCellStyles(&item, Core::PcrQualityAcceptable, VoltageValue{0.5, 2});
  EXPECT_EQ(item.foreground().color(), QColor(0, 0, 0));
  EXPECT_EQ(item.toolTip(), "Quality estimation: Acceptable (500.000 mV)");
  EXPECT_EQ(pcrVoltageText(VoltageValue{1.0, 7}), "0.000 mV");

  orim_test::LogCapture log;
  // A null item is reported in the log and otherwise ignored, so the test runs on.
  setQualityEstimationCellStyles(nullptr, 0, VoltageValue{});
  EXPECT_TRUE(log.contains("ASSERTION FAILED: item")) << log.text();
}

TEST_F(PcrInputList, DelegatesEditPortOrderAndSubmatrix) {
  const PortNetworkPtr pn = network(4, PortNetwork::PortOrderSequential);
  const int row = add(pn);
  // Puts the row in mixed mode, the state in which a view would let these two cells be edited.
  model_.item(row, 1)->setCheckState(Qt::Checked);

  PcrSubmatrixComboBoxDelegate submatrix(&view_);
  QSignalSpy committed(&submatrix, &ComboBoxDelegate::changedValueCommited);
  {
    // This editor is only looked at and is destroyed without setModelData(), so it commits
    // nothing. The count of 2 further down comes from the two choose() calls alone.
    const QModelIndex index = model_.index(row, 3);
    std::unique_ptr<QWidget> editor(
        submatrix.createEditor(view_.viewport(), QStyleOptionViewItem(), index));
    submatrix.setEditorData(editor.get(), index);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    EXPECT_EQ(entries, QStringList({"Total", "SDD", "SDC", "SCD", "SCC"}));
    EXPECT_EQ(combo->currentText(), "Total");
  }
  // The last argument is the entry's data, not its position: 1 is SDC, although SDC stands third
  // in the list after Total (-1) and SDD (0).
  choose(submatrix, row, 3, 1);
  EXPECT_EQ(text(row, 3), "SDC");
  EXPECT_EQ(model_.index(row, 0).data(M::kSubmatrixRole).toInt(), 1);
  choose(submatrix, row, 3, -1);
  EXPECT_EQ(text(row, 3), "Total");
  EXPECT_EQ(model_.index(row, 0).data(M::kSubmatrixRole).toInt(), -1);
  EXPECT_EQ(committed.count(), 2);

  PcrPortOrderComboBoxDelegate port_order(&view_);
  choose(port_order, row, 2, PortNetwork::PortOrderOddEven);
  EXPECT_EQ(text(row, 2), "1->2, ... , 2N-1->2N");
  // Reads the order back from the network itself, since the cell text alone would not show that
  // the delegate passed it on.
  EXPECT_EQ(model_.networkAt(row)->getPortOrder(), PortNetwork::PortOrderOddEven);
}

TEST_F(PcrInputList, RowsDragTheirNetworks) {
  add(network(2));
  const int row = add(network(4));
  EXPECT_EQ(model_.mimeTypes(), QStringList{"application/x-pelzo-blocks"});
  // With no cells there is nothing to drag, and the result is null rather than empty data.
  EXPECT_EQ(model_.mimeData({}), nullptr);
  // The caller owns the returned data, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(model_.mimeData({model_.index(row, 0)}));
  const QList<PortNetworkPtr> dragged = decodePortNetworkBlocksMimeData(data.get());
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getName(), "net4");
  // The drag carries a copy: the decoded network has the same name but is another object, so
  // changes to it do not reach the row.
  EXPECT_NE(dragged[0], model_.networkAt(row));

  // A cell of another column holds no network: skipped with a soft assertion.
  orim_test::LogCapture log;
  // The cell without a network is put first on purpose of the order: "net2" after it must still be
  // encoded, which shows that the loop goes on past a bad cell instead of giving up.
  std::unique_ptr<QMimeData> other(model_.mimeData({model_.index(row, 3), model_.index(0, 0)}));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: pn")) << log.text();
  const QList<PortNetworkPtr> one = decodePortNetworkBlocksMimeData(other.get());
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one[0]->getName(), "net2");
}

}  // namespace
