/*
 * Gathers one THRU network and two lists of NEXT and FEXT networks, then bundles them into one
 * system when the user accepts. Each network comes in through the shared Touchstone open dialog,
 * is given a name if it has none, and is kept in the item data of a one-column model, so the
 * models are the only store of the two lists. Row and selection signals of both lists lead to
 * updateWidgetStates(), which sets the buttons. accept() reads the networks back from the models.
 */
#include "plugins/common_cat/cat_add_port_network_system_dialog.h"

#include "ui_cat_add_port_network_system_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/touchstone_file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

namespace {

const char kDialogPathKey[] = "/import_export/dialog_path";
// The item data role that holds the network itself. addToPnList() writes it and accept() reads it,
// while the item's text is only for display.
constexpr int kNetworkRole = Qt::UserRole + 1;

// A network loaded without a name is shown and carried under its file's name.
void nameAfterFile(const PortNetworkPtr& pn) {
  // The name is set on the shared network object, so it goes along into the finished system. A
  // network with neither name nor file stays unnamed.
  if (pn->getName().isEmpty())
    pn->setName(QFileInfo(pn->getMatrixFile()).fileName());
}

}  // namespace

CatAddPortNetworkSystemDialog::CatAddPortNetworkSystemDialog(const QString& settings_prefix,
                                                             QWidget* parent)
    : QDialog(parent),
      ui_(new Ui::CatAddPortNetworkSystemDialog),
      settings_prefix_(settings_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  setButtonIcon(ui_->thru_pn_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->add_next_pn_button, QStringLiteral("archive-insert"));
  setButtonIcon(ui_->add_fext_pn_button, QStringLiteral("archive-insert"));
  setButtonIcon(ui_->remove_next_pn_button, QStringLiteral("archive-remove"));
  setButtonIcon(ui_->remove_fext_pn_button, QStringLiteral("archive-remove"));
  setButtonIcon(ui_->remove_all_next_pn_button, QStringLiteral("edit-clear"));
  setButtonIcon(ui_->remove_all_fext_pn_button, QStringLiteral("edit-clear"));
  for (QPushButton* button :
       {ui_->add_next_pn_button, ui_->remove_next_pn_button, ui_->remove_all_next_pn_button,
        ui_->add_fext_pn_button, ui_->remove_fext_pn_button, ui_->remove_all_fext_pn_button})
    ensureMinimumButtonIconSize(button);

  fext_pns_model_.setColumnCount(1);
  next_pns_model_.setColumnCount(1);
  // setModel() gives each view its selection model, so it must come before the selectionChanged
  // connections below, which would otherwise have no object to connect to.
  ui_->fext_pns_tableview->setModel(&fext_pns_model_);
  ui_->next_pns_tableview->setModel(&next_pns_model_);
  for (QStandardItemModel* model : {&fext_pns_model_, &next_pns_model_}) {
    connect(model, &QAbstractItemModel::rowsInserted, this,
            &CatAddPortNetworkSystemDialog::updateWidgetStates);
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            &CatAddPortNetworkSystemDialog::updateWidgetStates);
  }
  for (QTableView* view : {ui_->fext_pns_tableview, ui_->next_pns_tableview})
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CatAddPortNetworkSystemDialog::updateWidgetStates);

  connect(ui_->thru_pn_browse_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onThruPnBrowseClicked);
  connect(ui_->add_fext_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onFextPnBrowseClicked);
  connect(ui_->remove_fext_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onFextPnRemoveClicked);
  connect(ui_->remove_all_fext_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onFextPnRemoveAllClicked);
  connect(ui_->add_next_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onNextPnBrowseClicked);
  connect(ui_->remove_next_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onNextPnRemoveClicked);
  connect(ui_->remove_all_next_pn_button, &QPushButton::clicked, this,
          &CatAddPortNetworkSystemDialog::onNextPnRemoveAllClicked);

  // No signal has fired yet, so the first button states are set by hand: with no THRU and empty
  // lists, OK and all remove buttons start disabled.
  updateWidgetStates();
  // Opens at the smallest size its layout allows.
  resize(1, 1);
}

// Defined here, where the Ui class is complete, because the header only forward-declares it and
// the unique_ptr has to delete it.
CatAddPortNetworkSystemDialog::~CatAddPortNetworkSystemDialog() = default;

// Each browse makes a new checker, so nothing a checker notes in one batch carries over to the
// next.
PortNetworkChecker CatAddPortNetworkSystemDialog::createPortNetworkChecker() {
  return PortNetworkChecker({}, {}, QSet<int>{4}, 0);
}

// An empty result, from a cancelled dialog or files that all failed, leaves the present THRU in
// place. A new choice replaces it.
void CatAddPortNetworkSystemDialog::onThruPnBrowseClicked() {
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      this, settings_prefix_ + kDialogPathKey, createPortNetworkChecker(), false);
  if (!pns.isEmpty())
    setThruPn(pns.first());
}

// Adds to the FEXT list and never replaces it. All three browse slots use the same settings key,
// so each starts in the folder last used by any of them.
void CatAddPortNetworkSystemDialog::onFextPnBrowseClicked() {
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      this, settings_prefix_ + kDialogPathKey, createPortNetworkChecker(), true);
  if (!pns.isEmpty())
    addPnsToList(pns, true);
}

void CatAddPortNetworkSystemDialog::onNextPnBrowseClicked() {
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      this, settings_prefix_ + kDialogPathKey, createPortNetworkChecker(), true);
  if (!pns.isEmpty())
    addPnsToList(pns, false);
}

void CatAddPortNetworkSystemDialog::onFextPnRemoveClicked() {
  removeSelectedRows(true);
}

void CatAddPortNetworkSystemDialog::onNextPnRemoveClicked() {
  removeSelectedRows(false);
}

// Removing the rows deletes their items and with them the list's hold on the networks. The
// rowsRemoved signal then updates the buttons.
void CatAddPortNetworkSystemDialog::onFextPnRemoveAllClicked() {
  fext_pns_model_.removeRows(0, fext_pns_model_.rowCount());
}

void CatAddPortNetworkSystemDialog::onNextPnRemoveAllClicked() {
  next_pns_model_.removeRows(0, next_pns_model_.rowCount());
}

// Removes the selected rows of one list and leaves a neighbouring row current, so that repeated
// clicks on the remove button can work through the list.
void CatAddPortNetworkSystemDialog::removeSelectedRows(bool fext) {
  QTableView* view = fext ? ui_->fext_pns_tableview : ui_->next_pns_tableview;
  QStandardItemModel& model = fext ? fext_pns_model_ : next_pns_model_;
  view->setUpdatesEnabled(false);
  QList<int> rows;
  // The row numbers are copied first, because each removal and each setCurrentIndex() below
  // changes the selection.
  for (const QModelIndex& index : view->selectionModel()->selectedRows(0)) rows.append(index.row());
  // Highest row first, so a removal does not shift the rows still to go. With rows 1 and 3 of five
  // selected, 3 goes and then 1, which leaves the old rows 0, 2 and 4.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) {
    model.removeRow(row);
    // The row that moved up into the gap becomes current, or the new last row if the end was
    // removed: taking row 4 of five gives min(4, 3) = 3. An emptied list has no row to select.
    if (model.rowCount() > 0)
      view->setCurrentIndex(model.index(std::min(row, model.rowCount() - 1), 0));
  }
  view->setUpdatesEnabled(true);
}

// The model signals arrive after the change, so rowCount() is already the new count here.
void CatAddPortNetworkSystemDialog::updateWidgetStates() {
  ui_->remove_fext_pn_button->setEnabled(ui_->fext_pns_tableview->selectionModel()->hasSelection());
  ui_->remove_all_fext_pn_button->setEnabled(fext_pns_model_.rowCount() > 0);
  ui_->remove_next_pn_button->setEnabled(ui_->next_pns_tableview->selectionModel()->hasSelection());
  ui_->remove_all_next_pn_button->setEnabled(next_pns_model_.rowCount() > 0);
  ui_->dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(!thru_pn_.isNull());
}

// A null network empties the field and disables OK again. The THRU is in no model, so no signal
// reports its change and the button update has to be called directly.
void CatAddPortNetworkSystemDialog::setThruPn(const PortNetworkPtr& pn) {
  thru_pn_ = pn;
  if (pn) {
    nameAfterFile(pn);
    ui_->thru_pn_lineedit->setText(pn->getName());
    ui_->thru_pn_lineedit->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  } else {
    ui_->thru_pn_lineedit->clear();
    ui_->thru_pn_lineedit->setToolTip(QString());
  }
  updateWidgetStates();
}

// Refuses a null network, so every row holds a real one. The model takes ownership of the item.
// Duplicates are not looked for: the same network added twice gives two rows.
void CatAddPortNetworkSystemDialog::addToPnList(const PortNetworkPtr& pn, bool fext) {
  if (!PELZO_SOFT_ASSERT(pn))
    return;
  nameAfterFile(pn);
  auto* item = new QStandardItem(pn->getName());
  if (!pn->getMatrixFile().isEmpty())
    item->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  item->setData(QVariant::fromValue(pn), kNetworkRole);
  (fext ? fext_pns_model_ : next_pns_model_).appendRow(item);
}

void CatAddPortNetworkSystemDialog::addPnsToList(const QList<PortNetworkPtr>& pns, bool fext) {
  QTableView* view = fext ? ui_->fext_pns_tableview : ui_->next_pns_tableview;
  QStandardItemModel& model = fext ? fext_pns_model_ : next_pns_model_;
  // The count before adding is the row of the first new entry: with three rows present, the new
  // ones start at row 3.
  const int first_new = model.rowCount();
  for (const PortNetworkPtr& pn : pns) addToPnList(pn, fext);
  // If nothing was added, first_new is past the end and there is no row to show.
  if (first_new < model.rowCount()) {
    const QModelIndex index = model.index(first_new, 0);
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
    view->setCurrentIndex(index);
  }
  resizeTableToContents(view, true);
  updateWidgetStates();
}

// Builds a new system at each acceptance, with the networks in list order and shared, not copied.
// It relies on OK being disabled until a THRU is set.
void CatAddPortNetworkSystemDialog::accept() {
  auto collect = [](const QStandardItemModel& model) {
    QList<PortNetworkPtr> pns;
    for (int row = 0; row < model.rowCount(); ++row)
      pns.append(model.index(row, 0).data(kNetworkRole).value<PortNetworkPtr>());
    return pns;
  };
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn = thru_pn_;
  system->next_pns = collect(next_pns_model_);
  system->fext_pns = collect(fext_pns_model_);
  // Stored before QDialog::accept() ends the dialog, because the caller fetches the system as soon
  // as exec() returns.
  pn_system_ = system;
  QDialog::accept();
}
