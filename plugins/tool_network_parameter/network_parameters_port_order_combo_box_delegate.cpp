/*
 * Fills the in-place combo of an input row from its network's port order and, on commit, writes
 * the choice to two places: as text and code into the edited cell, and into the network object
 * held in another column of the same row.
 */
#include "plugins/tool_network_parameter/network_parameters_port_order_combo_box_delegate.h"

#include "plugins/tool_network_parameter/network_parameter_input_pn_model.h"

#include <QComboBox>

namespace {

// The network hangs under a role of the type column, not in the edited cell, so filling and
// storing both step sideways to it.
QModelIndex networkIndex(const QModelIndex& index) {
  return index.sibling(index.row(), NetworkParameterInputPnModel::kTypeColumn);
}

}  // namespace

NetworkParametersPortOrderComboBoxDelegate::NetworkParametersPortOrderComboBoxDelegate(
    QObject* parent)
    : ComboBoxDelegate(parent, NetworkParameterInputPnModel::kPortOrderRole) {}

NetworkParametersPortOrderComboBoxDelegate::~NetworkParametersPortOrderComboBoxDelegate() = default;

void NetworkParametersPortOrderComboBoxDelegate::fillComboBox(QComboBox* combo,
                                                              const QModelIndex& index) const {
  combo->addItem(tr("1->2, 3->4, ... , 2N-1->2N"), int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(tr("1->N+1, 2->N+2, ... , N->2N"), int(Core::PortNetwork::PortOrderSequential));
  const PortNetworkPtr pn =
      networkIndex(index).data(NetworkParameterInputPnModel::kNetworkRole).value<PortNetworkPtr>();
  // The match is by code, not by text; a code other than the two listed gives -1 and leaves the
  // combo without a choice.
  if (pn)
    combo->setCurrentIndex(combo->findData(pn->getPortOrder()));
}

void NetworkParametersPortOrderComboBoxDelegate::storeComboValue(QComboBox* combo,
                                                                 QAbstractItemModel* model,
                                                                 const QModelIndex& index) const {
  const int code = combo->currentData().toInt();
  model->setData(index, networkParameterPortOrderText(code), Qt::DisplayRole);
  model->setData(index, code, NetworkParameterInputPnModel::kPortOrderRole);
  const QModelIndex network = networkIndex(index);
  const PortNetworkPtr pn =
      network.data(NetworkParameterInputPnModel::kNetworkRole).value<PortNetworkPtr>();
  // Without a network the cell still keeps the text and code written above.
  if (!pn)
    return;
  pn->setPortOrder(code);
  // Written back so that views and listeners see the change of the row.
  model->setData(network, QVariant::fromValue(pn), NetworkParameterInputPnModel::kNetworkRole);
}
