#pragma once
// The modal "Add THRU / NEXT / FEXT" dialog: the user picks one THRU 4-port and any number of
// NEXT and FEXT aggressor 4-ports from Touchstone files; OK builds the system the calling tool
// adds to its input list. The system shares the network objects the dialog listed.

#include "core/cat/cat_common.h"
#include "core/port_network/port_network.h"

#include <QDialog>
#include <QList>
#include <QStandardItemModel>
#include <QString>

#include <memory>

class PortNetworkChecker;

namespace Ui {
class CatAddPortNetworkSystemDialog;
}

class CatAddPortNetworkSystemDialog : public QDialog {
  Q_OBJECT
 public:
  // `settings_prefix` is the calling tool's settings-key prefix; the file chooser remembers its
  // folder under it.
  explicit CatAddPortNetworkSystemDialog(const QString& settings_prefix, QWidget* parent = nullptr);
  ~CatAddPortNetworkSystemDialog() override;

  // The system built by the last acceptance; null before (and after Cancel).
  Core::CatPortNetworkSystemPtr getPortNetworkSystem() const { return pn_system_; }

  void accept() override;

 protected slots:
  void onThruPnBrowseClicked();
  void onFextPnBrowseClicked();
  void onFextPnRemoveClicked();
  void onFextPnRemoveAllClicked();
  void onNextPnBrowseClicked();
  void onNextPnRemoveClicked();
  void onNextPnRemoveAllClicked();
  // OK only with a THRU; each remove button only with a selection, each clear button only
  // with rows in its list.
  void updateWidgetStates();

 private:
  void setThruPn(const PortNetworkPtr& pn);
  void addToPnList(const PortNetworkPtr& pn, bool fext);
  void addPnsToList(const QList<PortNetworkPtr>& pns, bool fext);
  void removeSelectedRows(bool fext);
  // Exactly four ports with a valid matrix; the same file may be chosen again.
  static PortNetworkChecker createPortNetworkChecker();

  std::unique_ptr<Ui::CatAddPortNetworkSystemDialog> ui_;
  QString settings_prefix_;
  PortNetworkPtr thru_pn_;
  QStandardItemModel fext_pns_model_;
  QStandardItemModel next_pns_model_;
  Core::CatPortNetworkSystemPtr pn_system_;
};
