/*
 * Holds the finished networks as two-column rows, a status cell and a name cell, and lets usable
 * ones be dragged out. createRow stores the network and its validity on the status item; the
 * accessors and the drag flags read them back from there, so the name cell carries nothing but
 * text. Validity is worked out once, when the row is built.
 */
#include "plugins/tool_network_parameter/network_parameter_result_pn_model.h"

#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_network_parameter/network_parameter_input_pn_model.h"

#include <QMimeData>
#include <QStandardItem>

NetworkParameterResultPnModel::NetworkParameterResultPnModel(QObject* parent)
    : QStandardItemModel(parent) {}

NetworkParameterResultPnModel::~NetworkParameterResultPnModel() = default;

QList<QStandardItem*> NetworkParameterResultPnModel::createRow(const PortNetworkPtr& result,
                                                               const QString& name) {
  // A missing result becomes an empty network, so networkAt still returns an object for a failed
  // row.
  const PortNetworkPtr pn = result ? result : PortNetworkPtr(new Core::PortNetwork());
  // Renames the network that was passed in, not a copy, so other holders of the pointer see the
  // new name too.
  pn->setName(name);
  const bool valid = pn->getMatrix().isValid(true);
  auto* status = new QStandardItem();
  status->setToolTip(valid ? tr("Conversion succeeded") : tr("Conversion failed"));
  status->setIcon(
      createMultiIcon(QStringLiteral("ide_icons:"),
                      valid ? QStringLiteral("dialog-ok-apply") : QStringLiteral("list-remove")));
  status->setData(QVariant::fromValue(pn), kNetworkRole);
  // Stored as a snapshot: a later change to the network's matrix changes neither the icon nor the
  // drag permission until the row is built again.
  status->setData(valid, model_status_role);
  auto* name_item = new QStandardItem(pn->getName());
  name_item->setToolTip(pn->getName(Core::PortNetwork::NameWithExt));
  return {status, name_item};
}

PortNetworkPtr NetworkParameterResultPnModel::networkAt(int row) const {
  const QStandardItem* status = item(row, kStatusColumn);
  // An item is missing when the row is out of range, for example -1 without a selection; the
  // result is then a null pointer.
  return status != nullptr ? status->data(kNetworkRole).value<PortNetworkPtr>() : PortNetworkPtr();
}

bool NetworkParameterResultPnModel::isValidAt(int row) const {
  const QStandardItem* status = item(row, kStatusColumn);
  return status != nullptr && status->data(model_status_role).toBool();
}

QStringList NetworkParameterResultPnModel::mimeTypes() const {
  return {QString::fromLatin1(kPortNetworkBlocksMimeType)};
}

QMimeData* NetworkParameterResultPnModel::mimeData(const QModelIndexList& indexes) const {
  return networkParameterBlocksMimeData(indexes);
}

Qt::ItemFlags NetworkParameterResultPnModel::flags(const QModelIndex& index) const {
  // Both flags are cleared first because the base model grants them by default. Dragging is then
  // given back by the status of the row, read through the sibling in column 0, so dragging from
  // the name cell follows the same rule.
  Qt::ItemFlags f =
      QStandardItemModel::flags(index) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  if (index.isValid() && index.sibling(index.row(), kStatusColumn).data(model_status_role).toBool())
    f |= Qt::ItemIsDragEnabled;
  return f;
}
