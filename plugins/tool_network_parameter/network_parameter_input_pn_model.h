#pragma once
// The input list of the Network Parameters tool: one row per input network,
// with its parameter type, its name and its port order, which the user edits
// in place. The row's network sits on column 0 under kNetworkRole and is the
// very object the next job sends. Rows drag to other tools as
// "application/x-pelzo-blocks" data of their networks.

#include "core/port_network/port_network.h"

#include <QList>
#include <QModelIndexList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QMimeData;
class QStandardItem;

class NetworkParameterInputPnModel : public QStandardItemModel {
  Q_OBJECT
 public:
  enum Column { kTypeColumn = 0, kNameColumn = 1, kPortOrderColumn = 2, kColumnCount = 3 };
  enum Role {
    kPortOrderRole = Qt::UserRole,    // int: the port order code chosen in the cell
    kNetworkRole = Qt::UserRole + 1,  // PortNetworkPtr, on column 0
  };

  explicit NetworkParameterInputPnModel(QObject* parent = nullptr);
  ~NetworkParameterInputPnModel() override;

  // The three items of a new row for the network (not null). The port-order
  // cell holds no kPortOrderRole value until its first edit.
  static QList<QStandardItem*> createRow(const PortNetworkPtr& pn);
  // The network of a row; null outside the list.
  PortNetworkPtr networkAt(int row) const;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

// "1->2, 3->4, ... , 2N-1->2N" for odd/even pairs, "1->N+1, 2->N+2, ... , N->2N"
// for sequential pairs, empty for any other code.
QString networkParameterPortOrderText(int port_order);

// The networks of the rows of the column-0 indexes, in list order, as one
// block payload; null for an empty list. A row without network logs a soft
// assertion and is left out.
QMimeData* networkParameterBlocksMimeData(const QModelIndexList& indexes);
