/*
 * Builds the rows of the check list and tells the view what may be done with each cell.
 * createRow() puts the network and its check state on the file item, and networkAt() and
 * fileIndex() lead from a row or cell back to that item. flags() reads the network and the live
 * tick of the mixed-mode box, so ticking the box is what opens the port order and submatrix cells
 * of the row for editing.
 */
#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"

#include "libraries/support/errors.h"
#include "plugin_tools/port_network_tools.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QStandardItem>

namespace {

// The free functions at the end have no class tr() to call; this one looks their texts up in the
// model's context.
QString tr(const char* text) {
  return QCoreApplication::translate("PcrCheckMatrixModel", text);
}

}  // namespace

PcrCheckMatrixModel::PcrCheckMatrixModel(QObject* parent) : QStandardItemModel(parent) {}

PcrCheckMatrixModel::~PcrCheckMatrixModel() = default;

QStringList PcrCheckMatrixModel::headerLabels() {
  return {tr("File"),      tr("Mixed-Mode"), tr("Port Order"), tr("Submatrix"),
          tr("Passivity"), tr("Causality"),  tr("Reciprocity")};
}

// The items have no owner until the caller puts them into a model. The network must not be null,
// as its name is read at once.
QList<QStandardItem*> PcrCheckMatrixModel::createRow(const PortNetworkPtr& pn) {
  auto* file = new QStandardItem(pn->getName());
  if (!pn->getMatrixFile().isEmpty())
    file->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  file->setData(QVariant::fromValue(pn), kNetworkRole);
  file->setData(QVariant::fromValue(Core::PcrCheckInfoPtr()), kCheckInfoRole);
  file->setData(QVariant(), kEnforcedInfoRole);
  file->setData(-1, kSubmatrixRole);
  file->setData(QVariant(), kMatrixSettingsRole);

  // flags() tests the same limit of four ports; change both together, or a row shows a check box
  // in a disabled cell.
  const bool mixed_mode_possible = pn->getNumPorts() >= 4;
  auto* mixed_mode = new QStandardItem();
  auto* port_order = new QStandardItem();
  if (mixed_mode_possible) {
    mixed_mode->setText(tr("Mixed-mode"));
    mixed_mode->setCheckable(true);
    mixed_mode->setCheckState(Qt::Unchecked);
    port_order->setText(pcrPortOrderText(pn->getPortOrder()));
  } else {
    mixed_mode->setText(tr("Single-ended"));
  }
  QList<QStandardItem*> row = {file, mixed_mode, port_order,
                               new QStandardItem(pcrSubmatrixText(pn, -1))};
  // Four cells so far and these three make the seven of kColumnCount.
  for (int i = 0; i < 3; ++i) {
    auto* quality = new QStandardItem();
    setQualityEstimationCellStyles(quality, Core::PcrQualityUndetermined, VoltageValue{0.0, 2});
    row.append(quality);
  }
  return row;
}

// item() gives null for a row out of range, so -1 may be passed.
PortNetworkPtr PcrCheckMatrixModel::networkAt(int row) const {
  const QStandardItem* file = item(row, kFileColumn);
  return file != nullptr ? file->data(kNetworkRole).value<PortNetworkPtr>() : PortNetworkPtr();
}

QModelIndex PcrCheckMatrixModel::fileIndex(const QModelIndex& index) {
  return index.sibling(index.row(), kFileColumn);
}

QStringList PcrCheckMatrixModel::mimeTypes() const {
  return {QString::fromLatin1(kPortNetworkBlocksMimeType)};
}

// Only file cells are accepted, which fits flags(), where no other column can be selected or
// dragged. An index without a network trips the assertion and is left out of the data.
QMimeData* PcrCheckMatrixModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty())
    return nullptr;
  QList<PortNetworkPtr> pns;
  for (const QModelIndex& index : indexes) {
    PortNetworkPtr pn;
    if (index.column() == kFileColumn)
      pn = index.data(kNetworkRole).value<PortNetworkPtr>();
    if (!PELZO_SOFT_ASSERT(pn))
      continue;
    pns.append(pn);
  }
  return encodePortNetworkBlocksMimeData(pns);
}

Qt::ItemFlags PcrCheckMatrixModel::flags(const QModelIndex& index) const {
  // None of the branches below sets the drop flag again, so it stays off for cells and for the
  // empty area alike.
  Qt::ItemFlags f = QStandardItemModel::flags(index) & ~Qt::ItemIsDropEnabled;
  const auto set = [&f](Qt::ItemFlag flag, bool on) { f = on ? (f | flag) : (f & ~flag); };
  if (!index.isValid()) {
    set(Qt::ItemIsEnabled, true);
    set(Qt::ItemIsSelectable, false);
    set(Qt::ItemIsEditable, false);
    set(Qt::ItemIsDragEnabled, false);
    return f;
  }
  const PortNetworkPtr pn = networkAt(index.row());
  const QStandardItem* mixed_mode = item(index.row(), kMixedModeColumn);
  const bool mixed_mode_checked = mixed_mode != nullptr && mixed_mode->checkState() == Qt::Checked;
  bool enabled = true;
  bool selectable = false;
  bool editable = false;
  bool draggable = false;
  switch (index.column()) {
    case kFileColumn:
      selectable = true;
      draggable = !pn.isNull();
      break;
    case kMixedModeColumn:
      enabled = !pn.isNull() && pn->getNumPorts() >= 4;
      break;
    case kPortOrderColumn:
    case kSubmatrixColumn:
      enabled = mixed_mode_checked;
      editable = mixed_mode_checked;
      break;
    // The quality cells stay enabled though they cannot be selected: Qt still makes an enabled
    // cell the current one on a click, and the page picks the check type from the current cell.
    default:
      break;
  }
  set(Qt::ItemIsEnabled, enabled);
  set(Qt::ItemIsSelectable, selectable);
  set(Qt::ItemIsEditable, editable);
  set(Qt::ItemIsDragEnabled, draggable);
  return f;
}

QString pcrPortOrderText(int port_order) {
  // N is half the number of ports. With four ports N is 2, so the first form pairs 1->2 and 3->4,
  // the second 1->3 and 2->4.
  switch (port_order) {
    case Core::PortNetwork::PortOrderOddEven:
      return QStringLiteral("1->2, ... , 2N-1->2N");
    case Core::PortNetwork::PortOrderSequential:
      return QStringLiteral("1->N+1, ... , N->2N");
    default:
      return QString();
  }
}

QString pcrSubmatrixText(const PortNetworkPtr& pn, int submatrix) {
  static const char* const kNames[] = {"DD", "DC", "CD", "CC"};
  // Guards the table lookup, so a number outside 0 to 3 also reads as the total. For a network
  // with the letter S, 1 gives "SDC"; a null network leaves just "DC".
  if (submatrix < 0 || submatrix > 3)
    return tr("Total");
  const QString letter = pn.isNull()
                             ? QString()
                             : QString::fromLatin1(PelzoParameterMatrix::getParameterTypeLetter(
                                   pn->getMatrix().getParameterType()));
  return QStringLiteral("%1%2").arg(letter, QLatin1String(kNames[submatrix]));
}
