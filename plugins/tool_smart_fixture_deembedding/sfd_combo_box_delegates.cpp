/*
 * Supplies the drop-down choices for fixture types and port orders in table cells. Each delegate
 * fills its combo box with texts that carry a number, and on storing writes the text to the cell's
 * display role and the number to its user role, so the two stay in step.
 */
#include "plugins/tool_smart_fixture_deembedding/sfd_combo_box_delegates.h"

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture.h"

#include <QComboBox>
#include <QCoreApplication>

// Every value other than the odd-even order gets the sequential text.
QString sfdPortOrderText(int port_order) {
  return port_order != Core::PortNetwork::PortOrderOddEven
             ? QCoreApplication::translate("QObject", "1->N+1, 2->N+2, ... , N->2N")
             : QCoreApplication::translate("QObject", "1->2, 3->4, ... , 2N-1->2N");
}

FixtureTypeComboBoxDelegate::FixtureTypeComboBoxDelegate(QObject* parent)
    : ComboBoxDelegate(parent, Qt::UserRole) {}

void FixtureTypeComboBoxDelegate::fillComboBox(QComboBox* combo, const QModelIndex& index) const {
  QList<qint32> types = Core::getAllSmartFixtureTypes();
  // The two paired types and the short-open type are offered for two or four ports only; with
  // eight ports, for example, all three are left out.
  if (port_count_ != 2 && port_count_ != 4) {
    types.removeAll(Core::SmartFixturePaired1xOpen);
    types.removeAll(Core::SmartFixturePaired1xShort);
    types.removeAll(Core::SmartFixture1xShortOpen);
  }
  for (qint32 type : types) combo->addItem(Core::getSmartFixtureTypeName(type), type);
  combo->setCurrentIndex(index.data(Qt::UserRole).toInt());
}

void FixtureTypeComboBoxDelegate::storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                                                  const QModelIndex& index) const {
  // The type comes from the item's data and not from its position, because the list can be
  // shortened.
  const int type = combo->currentData().toInt();
  model->setData(index, Core::getSmartFixtureTypeName(type), Qt::DisplayRole);
  model->setData(index, type, Qt::UserRole);
}

LoadPortOrderComboBoxDelegate::LoadPortOrderComboBoxDelegate(QObject* parent)
    : ComboBoxDelegate(parent, Qt::UserRole) {}

void LoadPortOrderComboBoxDelegate::fillComboBox(QComboBox* combo, const QModelIndex& index) const {
  combo->addItem(sfdPortOrderText(Core::PortNetwork::PortOrderOddEven),
                 int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(sfdPortOrderText(Core::PortNetwork::PortOrderSequential),
                 int(Core::PortNetwork::PortOrderSequential));
  combo->setCurrentIndex(index.data(Qt::UserRole).toInt());
}

void LoadPortOrderComboBoxDelegate::storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                                                    const QModelIndex& index) const {
  // Read from the item's data, so storing does not depend on the sequence in which the two orders
  // were added.
  const int order = combo->currentData().toInt();
  model->setData(index, sfdPortOrderText(order), Qt::DisplayRole);
  model->setData(index, order, Qt::UserRole);
}
