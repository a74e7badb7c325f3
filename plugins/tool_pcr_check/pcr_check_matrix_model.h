#pragma once
// The input list of the PCR check tool: one row per network to check, with its mixed-mode
// choice, port order, submatrix and, after a check, its three quality cells. The row's data
// sits on the item of column 0 under the roles below. Rows are dragged to other tools as
// "application/x-pelzo-blocks" data of their networks.

#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "libraries/support/units.h"
#include "plugins/common_pcr/pcr_quality_cells.h"

#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class QStandardItem;

class PcrCheckMatrixModel : public QStandardItemModel {
  Q_OBJECT
 public:
  enum Column {
    kFileColumn = 0,
    kMixedModeColumn = 1,
    kPortOrderColumn = 2,
    kSubmatrixColumn = 3,
    kPassivityColumn = 4,
    kCausalityColumn = 5,
    kReciprocityColumn = 6,
    kColumnCount = 7,
  };
  enum Role {
    kNetworkRole = Qt::UserRole + 1,         // PortNetworkPtr
    kCheckInfoRole = Qt::UserRole + 2,       // PcrCheckInfoPtr of the last check
    kEnforcedInfoRole = Qt::UserRole + 3,    // enforced and interpolated networks
    kSubmatrixRole = Qt::UserRole + 4,       // int: -1 total, 0 DD, 1 DC, 2 CD, 3 CC
    kMatrixSettingsRole = Qt::UserRole + 5,  // settings of the last check
  };

  explicit PcrCheckMatrixModel(QObject* parent = nullptr);
  ~PcrCheckMatrixModel() override;

  // The seven header labels, in column order.
  static QStringList headerLabels();
  // The seven items of a new row for the network: undetermined quality, "Total".
  static QList<QStandardItem*> createRow(const PortNetworkPtr& pn);
  // The network of a row (null outside the list).
  PortNetworkPtr networkAt(int row) const;
  // The file cell of the index's row, which holds the row's data (the editors of the other
  // cells read and write there).
  static QModelIndex fileIndex(const QModelIndex& index);

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// "1->2, ... , 2N-1->2N" for odd/even pairs, "1->N+1, ... , N->2N" for sequential pairs, else
// empty.
QString pcrPortOrderText(int port_order);
// "Total" for -1, else the parameter letter and the submatrix ("SDD" ... "SCC").
QString pcrSubmatrixText(const PortNetworkPtr& pn, int submatrix);
