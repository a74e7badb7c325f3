/*
 * Moves a port order between the combo box and the network of the same row, going through the
 * row's file cell, which keeps the network under kNetworkRole, while the edited cell takes only
 * the order's text.
 */
#include "plugins/tool_pcr_check/pcr_port_order_combo_box_delegate.h"

#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"

#include <QComboBox>

PcrPortOrderComboBoxDelegate::PcrPortOrderComboBoxDelegate(QObject* parent)
    : ComboBoxDelegate(parent, Qt::UserRole) {}

PcrPortOrderComboBoxDelegate::~PcrPortOrderComboBoxDelegate() = default;

void PcrPortOrderComboBoxDelegate::fillComboBox(QComboBox* combo, const QModelIndex& index) const {
  combo->addItem(tr("1->2, ... , 2N-1->2N"), int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(tr("1->N+1, ... , N->2N"), int(Core::PortNetwork::PortOrderSequential));
  const PortNetworkPtr pn = PcrCheckMatrixModel::fileIndex(index)
                                .data(PcrCheckMatrixModel::kNetworkRole)
                                .value<PortNetworkPtr>();
  // Without a network nothing is picked here, so the box stays on its first entry, odd/even.
  if (!pn.isNull())
    combo->setCurrentIndex(combo->findData(pn->getPortOrder()));
}

void PcrPortOrderComboBoxDelegate::storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                                                   const QModelIndex& index) const {
  const int order = combo->currentData().toInt();
  model->setData(index, pcrPortOrderText(order), Qt::DisplayRole);
  const QModelIndex file = PcrCheckMatrixModel::fileIndex(index);
  const PortNetworkPtr pn = file.data(PcrCheckMatrixModel::kNetworkRole).value<PortNetworkPtr>();
  // The text is already in the cell by now, so a row without a network shows the choice but stores
  // no order.
  if (pn.isNull())
    return;
  pn->setPortOrder(order);
  model->setData(file, QVariant::fromValue(pn), PcrCheckMatrixModel::kNetworkRole);
}
