/*
 * Moves the submatrix choice between the combo box and kSubmatrixRole of the row's file cell,
 * which holds the number, while the edited cell holds only its text.
 */
#include "plugins/tool_pcr_check/pcr_submatrix_combo_box_delegate.h"

#include "plugins/tool_pcr_check/pcr_check_matrix_model.h"

#include <QComboBox>

PcrSubmatrixComboBoxDelegate::PcrSubmatrixComboBoxDelegate(QObject* parent)
    : ComboBoxDelegate(parent, Qt::UserRole) {}

PcrSubmatrixComboBoxDelegate::~PcrSubmatrixComboBoxDelegate() = default;

void PcrSubmatrixComboBoxDelegate::fillComboBox(QComboBox* combo, const QModelIndex& index) const {
  const QModelIndex file = PcrCheckMatrixModel::fileIndex(index);
  const PortNetworkPtr pn = file.data(PcrCheckMatrixModel::kNetworkRole).value<PortNetworkPtr>();
  combo->addItem(tr("Total"), -1);
  // Each entry carries its submatrix number as data because numbers and positions differ: Total is
  // -1 at position 0, so submatrix 2 sits at position 3. Selecting and storing must therefore go
  // through the data, not through the position in the list.
  for (int submatrix = 0; submatrix < 4; ++submatrix)
    combo->addItem(pcrSubmatrixText(pn, submatrix), submatrix);
  combo->setCurrentIndex(combo->findData(file.data(PcrCheckMatrixModel::kSubmatrixRole).toInt()));
}

void PcrSubmatrixComboBoxDelegate::storeComboValue(QComboBox* combo, QAbstractItemModel* model,
                                                   const QModelIndex& index) const {
  const int submatrix = combo->currentData().toInt();
  const QModelIndex file = PcrCheckMatrixModel::fileIndex(index);
  const PortNetworkPtr pn = file.data(PcrCheckMatrixModel::kNetworkRole).value<PortNetworkPtr>();
  model->setData(index, pcrSubmatrixText(pn, submatrix), Qt::DisplayRole);
  model->setData(file, submatrix, PcrCheckMatrixModel::kSubmatrixRole);
}
