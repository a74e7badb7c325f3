/*
 * Fills a checkable list with a plot's items and writes the ticked ones to a CSV file in row
 * order. The constructor copies each item's data into export_data_ and stores the record's index
 * in the row, so rows can be reordered without touching the data. Ticking, selecting and moving
 * all lead to updateWidgetStates, which sets the arrow buttons, the shared-x checkbox and the
 * Export button. On acceptance the table is built from the same rows, and the dialog closes only
 * once the file is saved.
 */
#include "plugin_tools/plot/plot_export_data_dialog.h"

#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <qwt_graphic.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>
#include <qwt_plot_marker.h>

#include <vector>

namespace {

// The widget takes over the layout, so pass one that is not installed elsewhere. Zero margins keep
// nested boxes from adding an indent at each level.
QWidget* boxWidget(const QString& name, QBoxLayout* layout, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(name);
  widget->setLayout(layout);
  layout->setContentsMargins(0, 0, 0, 0);
  return widget;
}

// Same length and equal values everywhere; NaN never equals.
bool sameValues(const QVector<double>& a, const QVector<double>& b) {
  // The length check also guards the indexing of b below. Two empty vectors count as equal.
  if (a.size() != b.size())
    return false;
  for (int i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i]))
      return false;
  }
  return true;
}

}  // namespace

PlotExportDataDialog::PlotExportDataDialog(const QPointer<PlotWidget>& plot,
                                           const QString& key_prefix, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), plot_(plot), key_prefix_(key_prefix) {
  setObjectName("PlotExportDataDialog");
  setWindowTitle(tr("Export Plot Data"));
  resize(402, 382);
  auto* layout = new QVBoxLayout(this);
  auto* widget_2 = boxWidget("widget_2", new QVBoxLayout(), this);
  layout->addWidget(widget_2);
  include_names_checkbox_ = new QCheckBox(tr("Include names as headers in CSV"), widget_2);
  include_names_checkbox_->setObjectName("include_names_checkbox");
  include_names_checkbox_->setChecked(true);
  one_xdata_only_checkbox_ =
      new QCheckBox(tr("Include X axis data in first column only (curves)"), widget_2);
  one_xdata_only_checkbox_->setObjectName("one_xdata_only_checkbox");
  auto* label = new QLabel(tr("Choose data to export:"), widget_2);
  label->setObjectName("curves_label");
  auto* widget_3 = boxWidget("widget_3", new QHBoxLayout(), widget_2);
  widget_2->layout()->addWidget(include_names_checkbox_);
  widget_2->layout()->addWidget(one_xdata_only_checkbox_);
  widget_2->layout()->addWidget(label);
  widget_2->layout()->addWidget(widget_3);
  curves_treeview_ = new QTreeView(widget_3);
  curves_treeview_->setObjectName("curves_treeview");
  curves_treeview_->setMinimumSize(350, 250);
  curves_treeview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  curves_treeview_->setAlternatingRowColors(true);
  curves_treeview_->setSelectionBehavior(QAbstractItemView::SelectRows);
  curves_treeview_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  curves_treeview_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  curves_treeview_->setRootIsDecorated(false);
  curves_treeview_->setHeaderHidden(true);
  auto* buttons_layout = new QVBoxLayout();
  auto* buttons = boxWidget("move_up_down_container_widget", buttons_layout, widget_3);
  move_up_button_ = new QPushButton(buttons);
  move_up_button_->setObjectName("move_up_button");
  move_up_button_->setToolTip(tr("Move selected element up"));
  move_down_button_ = new QPushButton(buttons);
  move_down_button_->setObjectName("move_down_button");
  move_down_button_->setToolTip(tr("Move selected element down"));
  buttons_layout->addWidget(move_up_button_);
  buttons_layout->addWidget(move_down_button_);
  buttons_layout->addItem(new QSpacerItem(20, 110, QSizePolicy::Minimum, QSizePolicy::Expanding));
  widget_3->layout()->addWidget(curves_treeview_);
  widget_3->layout()->addWidget(buttons);
  button_box_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  button_box_->setObjectName("dialog_button_box");
  layout->addWidget(button_box_);
  connect(button_box_, &QDialogButtonBox::accepted, this, &PlotExportDataDialog::accept);
  connect(button_box_, &QDialogButtonBox::rejected, this, &PlotExportDataDialog::reject);
  setTabOrder(curves_treeview_, move_up_button_);
  setTabOrder(move_up_button_, move_down_button_);
  setTabOrder(move_down_button_, button_box_);
  applyDpiScaling(this);

  for (QPushButton* button : {move_up_button_, move_down_button_}) {
    setButtonIcon(button, button == move_up_button_ ? "arrow-up" : "arrow-down");
    button->setIconSize(button->iconSize().expandedTo(QSize(24, 24)));
  }
  button_box_->button(QDialogButtonBox::Ok)->setText(tr("Export"));

  curve_model_ = new QStandardItemModel(this);
  curves_treeview_->setModel(curve_model_);
  const int s = curves_treeview_->style()->pixelMetric(QStyle::PM_ListViewIconSize);
  // If the plot is already gone the list stays empty, and Export is disabled for want of a ticked
  // row.
  if (plot_) {
    for (QwtPlotItem* item : plot_->getSortedMarkers()) {
      if (item == nullptr || !item->isVisible())
        continue;
      // Curves kept out of the legend are not offered; items of other kinds are not held to this.
      if (item->rtti() == QwtPlotItem::Rtti_PlotCurve &&
          !item->testItemAttribute(QwtPlotItem::Legend))
        continue;
      ItemExportData data = plot_->getMarkerExportData(item);
      // Done before the record is stored, so the row text, the column headers and the proposed
      // file name all come from the treated copy.
      data.replaceLineBreaks();
      auto* row =
          new QStandardItem(QIcon(item->legendIcon(0, QSizeF(s, s)).toPixmap()), data.title);
      row->setCheckable(true);
      // Markers start unticked and must be chosen; all other items are exported by default.
      row->setCheckState(item->rtti() == QwtPlotItem::Rtti_PlotMarker ? Qt::Unchecked
                                                                      : Qt::Checked);
      // The size before the append is the index this record is about to get: 0 for the first row,
      // 1 for the second. Swapping the two lines would make every row point one record too far.
      row->setData(export_data_.size(), kRecordRole);
      export_data_.append(data);
      curve_model_->appendRow(row);
    }
  }
  resizeTreeColumnsToContents(curves_treeview_);
  // Connected after setModel, which gives the view a new selection model, and after the rows are
  // in, so that filling the list triggers no updates. The call to updateWidgetStates below sets
  // the first state once.
  connect(curves_treeview_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PlotExportDataDialog::onCurveTreeSelectionChanged);
  connect(curves_treeview_, &QTreeView::doubleClicked, this,
          &PlotExportDataDialog::onTreeItemDoubleClicked);
  connect(curve_model_, &QStandardItemModel::itemChanged, this,
          &PlotExportDataDialog::onCurveModelItemChanged);
  connect(move_up_button_, &QPushButton::clicked, this,
          &PlotExportDataDialog::onCurveMoveUpButtonClicked);
  connect(move_down_button_, &QPushButton::clicked, this,
          &PlotExportDataDialog::onCurveMoveDownButtonClicked);
  updateWidgetStates();
  // The layout's minimum size stops the shrinking, so the dialog opens as small as its contents
  // allow.
  resize(1, 1);
}

PlotExportDataDialog::~PlotExportDataDialog() = default;

bool PlotExportDataDialog::isValid() const {
  for (int row = 0; row < curve_model_->rowCount(); ++row) {
    if (curve_model_->item(row)->checkState() == Qt::Checked)
      return true;
  }
  return false;
}

// The row in the current list order, or -1 without a selection. It is not an index into
// export_data_; that one is stored under kRecordRole.
int PlotExportDataDialog::selectedRow() const {
  const QModelIndexList rows = curves_treeview_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void PlotExportDataDialog::onCurveTreeSelectionChanged() {
  updateWidgetStates();
}

void PlotExportDataDialog::onCurveModelItemChanged(QStandardItem*) {
  updateWidgetStates();
}

void PlotExportDataDialog::onTreeItemDoubleClicked(const QModelIndex& index) {
  // Only column 0 carries the check box. Changing its state emits itemChanged, which refreshes the
  // buttons, so no update is needed here.
  QStandardItem* item = curve_model_->itemFromIndex(index.siblingAtColumn(0));
  if (item != nullptr)
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Both rows must exist, and to is counted after the removal: with A, B, C, moving 1 to 2 takes B
// out, leaving A, C, and inserts it at 2 for A, C, B. The items are moved, not rebuilt, so tick
// and record index go along.
void PlotExportDataDialog::moveRow(int from, int to) {
  const QList<QStandardItem*> items = curve_model_->takeRow(from);
  curve_model_->insertRow(to, items);
  // Taking the row out loses its selection; selecting it again lets repeated clicks carry the same
  // item further.
  curves_treeview_->setCurrentIndex(curve_model_->index(to, 0));
  updateWidgetStates();
}

void PlotExportDataDialog::onCurveMoveUpButtonClicked() {
  const int row = selectedRow();
  if (row > 0)
    moveRow(row, row - 1);
}

void PlotExportDataDialog::onCurveMoveDownButtonClicked() {
  const int row = selectedRow();
  // The first test also covers -1, which would otherwise pass the second one whenever the list has
  // a row.
  if (row >= 0 && row + 1 < curve_model_->rowCount())
    moveRow(row, row + 1);
}

void PlotExportDataDialog::updateWidgetStates() {
  const int row = selectedRow();
  move_up_button_->setEnabled(row > 0);
  move_down_button_->setEnabled(row >= 0 && row + 1 < curve_model_->rowCount());

  // The first ticked row supplies the reference x column, and the others are compared with it
  // until one differs. With 0, 1, 2 in two curves the column can be shared; a third with 0, 1 ends
  // that. With no row or one row ticked, shared stays true.
  bool first = true;
  QVector<double> reference;
  bool shared = true;
  for (int r = 0; r < curve_model_->rowCount() && shared; ++r) {
    const QStandardItem* item = curve_model_->item(r);
    if (item->checkState() != Qt::Checked)
      continue;
    const ItemExportData& data = export_data_.at(item->data(kRecordRole).toInt());
    // An item without columns counts as having an empty x, which differs from any x that holds
    // values.
    const QVector<double> x = data.columns.isEmpty() ? QVector<double>() : data.columns.first();
    if (first) {
      reference = x;
      first = false;
    } else if (!sameValues(reference, x)) {
      shared = false;
    }
  }
  // The tick is cleared, not just greyed out, so it does not come back by itself when the ticked
  // items share their x values again.
  if (!shared)
    one_xdata_only_checkbox_->setChecked(false);
  one_xdata_only_checkbox_->setEnabled(shared);
  updateValid();
}

void PlotExportDataDialog::updateValid() {
  button_box_->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

QString PlotExportDataDialog::proposedFileName() const {
  QString name = tr("plot_data", "filename");
  // Counts all listed items, ticked or not: a sole item lends the file its own title, ahead of the
  // plot's.
  if (export_data_.size() == 1 && !export_data_.first().title.isEmpty())
    return export_data_.first().title;
  if (plot_) {
    const QString title = plot_->getQwtPlot()->title().text();
    // A title with '<' is taken for rich text, whose tags do not belong in a file name, so the
    // default name stays.
    if (!title.contains('<'))
      name = title;
  }
  return name;
}

void PlotExportDataDialog::accept() {
  // The Export button is disabled in this state, but accept can also be called directly.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  const bool shared_x =
      one_xdata_only_checkbox_->isEnabled() && one_xdata_only_checkbox_->isChecked();
  const bool names = include_names_checkbox_->isChecked();
  // Each inner vector is one column, not one row, and starts with its header when names are
  // wanted. Columns may differ in length.
  std::vector<std::vector<QVariant>> table;
  for (int r = 0; r < curve_model_->rowCount(); ++r) {
    const QStandardItem* item = curve_model_->item(r);
    if (item->checkState() != Qt::Checked)
      continue;
    const ItemExportData& data = export_data_.at(item->data(kRecordRole).toInt());
    for (int j = 0; j < data.columns.size(); ++j) {
      // Only the first x column is kept. Two curves with x and y each give x, y1, y2 instead of x,
      // y1, x, y2. The test on the table, not on the row number, makes this work when the first
      // rows are unticked.
      if (shared_x && j == 0 && !table.empty())
        continue;
      std::vector<QVariant> column;
      column.reserve(data.columns[j].size() + 1);
      // value() yields an empty header when there are fewer headers than columns, so the data
      // still starts in the second cell.
      if (names)
        column.emplace_back(data.headers.value(j));
      for (double value : data.columns[j]) column.emplace_back(value);
      table.push_back(std::move(column));
    }
  }
  const QString file_name =
      showSaveDialog(this, tr("Export to File"), proposedFileName(), key_prefix_ + "/import_export",
                     {tr("CSV Files") + " (*.csv)", tr("All Files") + " (*)"}, {".csv", QString()});
  // Without a file name nothing is written, and the dialog stays open with its ticks and order
  // intact.
  if (file_name.isEmpty())
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QByteArray bytes = serializeTableToCsv(table, "\n");
  const QString error = saveDataToFile(file_name, bytes.constData(), bytes.size());
  // Override cursors stack, so each set needs one restore. It comes before the error check, or the
  // message box would show the wait cursor.
  QGuiApplication::restoreOverrideCursor();
  if (!error.isEmpty()) {
    modalQuestions().critical(this, tr("Error Saving File"), error, QMessageBox::Close);
    // After a failed save the dialog stays open, so the user can try another file.
    return;
  }
  QDialog::accept();
}
