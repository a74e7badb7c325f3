// The PCR check's inputs: taking networks from files, drops and other tools, the input
// list and its rows, and the network, settings and mixed-mode form of the current row.

#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "ide/public/tool_list_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"

#include <qwt_plot.h>
#include "ui_pcr_check_tool.h"

#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Networks arrive from the file dialog, a drop or another tool's public action, and all of them
// end in addToInputPnList, which appends a row holding a clone. What is known of a network then
// lives on its row in pn_model_, mostly as data roles of the file item. The getters for the
// current row read those roles through rowData, which answers a missing row or role with a default
// value, so callers test for null. Without ui_ rows can still be added, but there is no current
// row.
PortNetworkChecker PcrCheckTool::createPortNetworkChecker() const {
  return PortNetworkChecker({}, {}, ui_ ? int(PortNetworkChecker::EvenPorts) : 0);
}

bool PcrCheckTool::eventFilter(QObject* watched, QEvent* event) {
  // The test of watched comes first: if the tool widget is gone, a null watched object would
  // otherwise compare equal to it.
  const bool own_widget = watched && watched == getToolWidget().data();
  if (own_widget && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    // One cast serves both events, as Qt derives QDragEnterEvent from QDropEvent. On drag enter
    // acceptDrop is asked with perform false, and only the drop itself is to add rows. A refused
    // event goes on to the base class.
    auto* drop = static_cast<QDropEvent*>(event);
    if (acceptDrop(drop, event->type() == QEvent::Drop)) {
      drop->acceptProposedAction();
      return true;
    }
  }
  return ToolBase::eventFilter(watched, event);
}

bool PcrCheckTool::acceptDrop(QDropEvent* event, bool perform) {
  // The helper receives the checker factory, so the networks it hands back are added with check
  // false. A null event is passed on as null mime data.
  return acceptPortNetworkDrop(
      event != nullptr ? event->mimeData() : nullptr, perform, getToolWidget(),
      [this] { return createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& pns) { addMatricesToInputPnList(pns, false); });
}

void PcrCheckTool::handlePublicAction(int action, PortNetworkPtr pn) {
  // The network comes from another tool and has not met this tool's checker, hence check is true.
  handOverPortNetwork(action, pn, getToolWidget(), [this](const PortNetworkPtr& block) {
    return addToInputPnList(block, true);
  });
}

QString PcrCheckTool::addMatricesToInputPnList(const QList<PortNetworkPtr>& pns, bool check) {
  if (check) {
    QList<QPair<PortNetworkPtr, QString>> refused;
    PortNetworkChecker checker = createPortNetworkChecker();
    checker.checkAll(pns, refused);
    // All or nothing: one refused network returns here before any row is added, so of three
    // networks with one refused none gets in.
    if (!refused.isEmpty())
      return portNetworkRefusalLines(refused);
  }
  // The old row count is the index of the first new row. With 2 rows present and 3 networks added,
  // the new rows are 2, 3 and 4, and row 2 becomes current. If nothing was added the index is
  // invalid and selectInputRow leaves the selection alone.
  const int first_new_row = pn_model_.rowCount();
  if (ui_)
    ui_->pn_tableview->setUpdatesEnabled(false);
  for (const PortNetworkPtr& pn : pns) addToInputPnList(pn, false);
  selectInputRow(first_new_row);
  if (ui_)
    ui_->pn_tableview->setUpdatesEnabled(true);
  return QString();
}

// A null network adds no row and also returns an empty string, so an empty result alone does not
// prove that a row was added.
QString PcrCheckTool::addToInputPnList(PortNetworkPtr pn, bool check) {
  if (!PELZO_SOFT_ASSERT(pn))
    return QString();
  if (check) {
    const QString refusal = createPortNetworkChecker().check(pn);
    if (!refusal.isEmpty())
      return refusal;
  }
  // The row's own copy: renaming it and editing its port order must not reach the network
  // another tool handed over.
  PortNetworkPtr copy = pn->clone();
  // An unnamed network is shown by its file name without the folder: "data/line.s4p" becomes
  // "line.s4p". The name is set on the copy, before the row is made from it.
  if (copy->getName().isEmpty())
    copy->setName(QFileInfo(copy->getMatrixFile()).fileName());
  pn_model_.appendRow(PcrCheckMatrixModel::createRow(copy));
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
  return QString();
}

void PcrCheckTool::selectInputRow(int row) {
  if (!ui_)
    return;
  const QModelIndex index = pn_model_.index(row, 0);
  if (!index.isValid())
    return;
  ui_->pn_tableview->scrollTo(index, QAbstractItemView::EnsureVisible);
  ui_->pn_tableview->setCurrentIndex(index);
}

void PcrCheckTool::onAddEntryClicked() {
  // The dialog is given the checker, so its networks are added without a second check. An empty
  // list changes nothing.
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      getToolWidget(), prefixOrKey(QString()) + QStringLiteral("/import_export/dialog_path"),
      createPortNetworkChecker(), true);
  if (!pns.isEmpty())
    addMatricesToInputPnList(pns, false);
}

void PcrCheckTool::onRemoveEntryClicked() {
  if (!ui_)
    return;
  ui_->pn_tableview->setUpdatesEnabled(false);
  const QModelIndex current = ui_->pn_tableview->currentIndex();
  if (current.isValid())
    pn_model_.removeRow(current.row());
  ui_->pn_tableview->setUpdatesEnabled(true);
}

void PcrCheckTool::onRemoveAllEntriesClicked() {
  if (pn_model_.rowCount() > 0)
    pn_model_.removeRows(0, pn_model_.rowCount());
}

void PcrCheckTool::updatePnListRowForMixedMode(int row) {
  if (!PELZO_SOFT_ASSERT(row >= 0 && row < pn_model_.rowCount()))
    return;
  // The model's flags enable the port-order and submatrix cells from the check box; a repaint
  // shows them.
  if (ui_)
    ui_->pn_tableview->viewport()->update();
}

// The template's body is in this source file, so a type used from another source file needs an
// explicit instantiation below, or linking fails. Types used only here are instantiated by their
// calls.
template <class T>
T PcrCheckTool::rowData(int row, int role) const {
  // The range test also takes the -1 of currentRow, so the getters below can pass it on untested.
  const QStandardItem* item = row >= 0 && row < pn_model_.rowCount()
                                  ? pn_model_.item(row, PcrCheckMatrixModel::kFileColumn)
                                  : nullptr;
  // A role that was never set converts to a default T: a null pointer for the pointer types, an
  // invalid QVariant for QVariant.
  return item != nullptr ? item->data(role).value<T>() : T();
}

// The runs read a row's submatrix and matrix settings from their own file.
template QVariant PcrCheckTool::rowData<QVariant>(int, int) const;
template PcrMatrixSettingsPtr PcrCheckTool::rowData<PcrMatrixSettingsPtr>(int, int) const;

int PcrCheckTool::currentRow() const {
  if (!ui_)
    return -1;
  const QModelIndex index = ui_->pn_tableview->currentIndex();
  return index.isValid() ? index.row() : -1;
}

// This is the row's own network, not a copy. Clone it before changing it, as mixedModeForm and
// createPlotData do.
PortNetworkPtr PcrCheckTool::getCurrentPn() const {
  return rowData<PortNetworkPtr>(currentRow(), PcrCheckMatrixModel::kNetworkRole);
}

Core::PcrCheckInfoPtr PcrCheckTool::getCurrentCheckInfo() const {
  return rowData<Core::PcrCheckInfoPtr>(currentRow(), PcrCheckMatrixModel::kCheckInfoRole);
}

// The models here were brought onto the input's frequency points by updatePnListRowForResult;
// those in getCurrentCheckInfo keep the points of the check.
PcrInterpolatedEnforcedPnInfoPtr PcrCheckTool::getCurrentEnforcedPnInfo() const {
  return rowData<PcrInterpolatedEnforcedPnInfoPtr>(currentRow(),
                                                   PcrCheckMatrixModel::kEnforcedInfoRole);
}

// These settings tell how the network was sent for the result now on the row, and are null before
// the first one. The row's check box and port order may have changed since.
PcrMatrixSettingsPtr PcrCheckTool::getCurrentMatrixSettings() const {
  return rowData<PcrMatrixSettingsPtr>(currentRow(), PcrCheckMatrixModel::kMatrixSettingsRole);
}

bool PcrCheckTool::getPnMixedModeChecked(int row) const {
  const QStandardItem* item = row >= 0 && row < pn_model_.rowCount()
                                  ? pn_model_.item(row, PcrCheckMatrixModel::kMixedModeColumn)
                                  : nullptr;
  return item != nullptr && item->checkState() == Qt::Checked;
}

bool PcrCheckTool::getCurrentPnMixedModeChecked() const {
  const int row = currentRow();
  return row >= 0 && getPnMixedModeChecked(row);
}

// The network must not be null. The result is the cached object itself, so callers may read it or
// copy its matrix but must not alter it.
PortNetworkPtr PcrCheckTool::mixedModeForm(const PortNetworkPtr& pn, int port_order) const {
  // The views convert the same row again at every redraw; one cached copy keeps picking an
  // element of a large network quick. The row's network never changes its matrix, and the
  // cache holds it, so its address cannot be reused by another network.
  if (mixed_cache_.source == pn && mixed_cache_.port_order == port_order && mixed_cache_.converted)
    return mixed_cache_.converted;
  // The conversion works in place, so it runs on a clone and the row keeps its single-ended
  // matrix. The port order is set first, for the conversion to use.
  PortNetworkPtr copy = pn->clone();
  copy->setPortOrder(port_order);
  copy->convertMatrixToDifferentialWithDefaultMapping(true);
  // Stored only once the conversion has succeeded; if it throws, the earlier entry stays. There is
  // a single entry, so another network or another port order replaces it.
  mixed_cache_ = {pn, port_order, copy};
  return copy;
}

void PcrCheckTool::onPnListChanged() {
  updateWidgetStates();
}
