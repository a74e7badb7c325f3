/*
 * Builds the rows of an input-network list and packs dragged rows for other tools. createRow()
 * stores the network's shared pointer on the row's first item; networkAt() and the drag code read
 * it back from there, so that item alone links a row to its network. mimeTypes() names the format
 * that a drag carries and has to match what the encoder writes.
 */
#include "plugins/tool_network_parameter/network_parameter_input_pn_model.h"

#include "libraries/sparameters/complex_representation.h"
#include "libraries/support/errors.h"
#include "plugin_tools/port_network_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QStandardItem>

NetworkParameterInputPnModel::NetworkParameterInputPnModel(QObject* parent)
    : QStandardItemModel(parent) {}

NetworkParameterInputPnModel::~NetworkParameterInputPnModel() = default;

// The caller owns the three items until it puts them into a model. Only the port order item stays
// editable.
QList<QStandardItem*> NetworkParameterInputPnModel::createRow(const PortNetworkPtr& pn) {
  auto* type = new QStandardItem(getParameterTypeName(pn->getMatrix().getParameterType()));
  type->setToolTip(tr("Parameter type"));
  type->setData(QVariant::fromValue(pn), kNetworkRole);
  type->setEditable(false);
  auto* name = new QStandardItem(pn->getName());
  if (!pn->getMatrixFile().isEmpty())
    name->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  name->setEditable(false);
  auto* port_order = new QStandardItem(networkParameterPortOrderText(pn->getPortOrder()));
  return {type, name, port_order};
}

PortNetworkPtr NetworkParameterInputPnModel::networkAt(int row) const {
  const QStandardItem* type = item(row, kTypeColumn);
  // An item without a stored network also gives null, because an empty QVariant converts to a
  // default pointer.
  return type != nullptr ? type->data(kNetworkRole).value<PortNetworkPtr>() : PortNetworkPtr();
}

QStringList NetworkParameterInputPnModel::mimeTypes() const {
  return {QString::fromLatin1(kPortNetworkBlocksMimeType)};
}

QMimeData* NetworkParameterInputPnModel::mimeData(const QModelIndexList& indexes) const {
  return networkParameterBlocksMimeData(indexes);
}

QString networkParameterPortOrderText(int port_order) {
  switch (port_order) {
    case Core::PortNetwork::PortOrderOddEven:
      return QCoreApplication::translate("NetworkParametersPortOrderComboBoxDelegate",
                                         "1->2, 3->4, ... , 2N-1->2N");
    case Core::PortNetwork::PortOrderSequential:
      return QCoreApplication::translate("NetworkParametersPortOrderComboBoxDelegate",
                                         "1->N+1, 2->N+2, ... , N->2N");
    default:
      return QString();
  }
}

QMimeData* networkParameterBlocksMimeData(const QModelIndexList& indexes) {
  // Qt's item views start no drag when the mime data is null.
  if (indexes.isEmpty())
    return nullptr;
  QList<PortNetworkPtr> blocks;
  for (const QModelIndex& index : indexes) {
    // Whole rows are selected: each row counts once, through column 0.
    if (index.column() != 0)
      continue;
    // Two selected rows arrive as six indexes, one per cell, and leave as two blocks.
    const PortNetworkPtr block = index.sibling(index.row(), 0)
                                     .data(NetworkParameterInputPnModel::kNetworkRole)
                                     .value<PortNetworkPtr>();
    if (!PELZO_SOFT_ASSERT(block))
      continue;
    blocks.append(block);
  }
  return encodePortNetworkBlocksMimeData(blocks);
}
