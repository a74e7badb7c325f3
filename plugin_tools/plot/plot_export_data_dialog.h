#pragma once
// "Export Plot Data": lists the exportable items of a plot (legend curves, spectrograms,
// vector-field items, markers), lets the user tick and order them, and writes their columns
// as one CSV file, optionally headed by names and with one shared x column for curves that
// share their x values.

#include "plugin_tools/plot/item_export_data.h"

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVector>

class PlotWidget;
class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class PlotExportDataDialog : public QDialog {
  Q_OBJECT

 public:
  // key_prefix: the plot's settings-key prefix followed by "/plot".
  PlotExportDataDialog(const QPointer<PlotWidget>& plot, const QString& key_prefix, QWidget* parent,
                       Qt::WindowFlags flags = Qt::WindowFlags());
  ~PlotExportDataDialog() override;

  // At least one row is checked.
  bool isValid() const;
  void accept() override;

 private slots:
  void onCurveTreeSelectionChanged();
  void onCurveModelItemChanged(QStandardItem* item);
  void onTreeItemDoubleClicked(const QModelIndex& index);
  void onCurveMoveUpButtonClicked();
  void onCurveMoveDownButtonClicked();
  void updateWidgetStates();
  void updateValid();

 private:
  static constexpr int kRecordRole = Qt::UserRole + 1;

  int selectedRow() const;
  void moveRow(int from, int to);
  QString proposedFileName() const;

  QPointer<PlotWidget> plot_;
  QString key_prefix_;
  QStandardItemModel* curve_model_ = nullptr;
  QVector<ItemExportData> export_data_;

  QCheckBox* include_names_checkbox_ = nullptr;
  QCheckBox* one_xdata_only_checkbox_ = nullptr;
  QTreeView* curves_treeview_ = nullptr;
  QPushButton* move_up_button_ = nullptr;
  QPushButton* move_down_button_ = nullptr;
  QDialogButtonBox* button_box_ = nullptr;
};
