#pragma once
// The matrix element picker that tools embed to choose elements ("S21", "SDD21", ...) of one
// or more port networks, as a rule the curves a plot shows. It owns the selection logic and
// builds a tab widget that the tool puts into its own layout: each tab shows one network as a
// grid of checkable buttons laid out like the matrix, and a corner widget offers select all
// (current tab) and clear all (every tab). buttonsToggled() reports each change of the
// selection once, also after bulk changes; the tool then reads getCheckedComponents().
//
// The configuration members are public; a tool sets them before the reload they should
// affect. Every contract breach is a soft assertion that leaves the picker as it was.

#include "core/port_network/port_network.h"
#include "libraries/support_widgets/extended_tab_widget.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;
class QPushButton;
class QWidget;

class PortNetworkMatrixWidget : public QObject {
  Q_OBJECT
 public:
  // One checked element; row and column index the whole matrix, also when a submatrix shows.
  struct Component {
    int tab = 0;
    int row = 0;
    int column = 0;
    bool operator==(const Component& other) const {
      return tab == other.tab && row == other.row && column == other.column;
    }
  };
  // Called for every new element button before it is placed and connected.
  using ButtonCallback =
      std::function<void(QPushButton* button, PortNetworkPtr pn, int tab, int row, int column)>;

  // The tab widget becomes a child of parent (the parent owns it, not the picker).
  explicit PortNetworkMatrixWidget(QWidget* parent);
  ~PortNetworkMatrixWidget() override;

  ExtendedTabWidget* tabWidget() const { return tab_widget_.data(); }

  void setTabNames(const QStringList& names);
  // The same network (null: none) in every tab.
  void reloadTabWidgetMatrices(const PortNetworkPtr& pn);
  // pns[i] in tab i; the list must have one entry per tab.
  void reloadTabWidgetMatricesForTabs(const QList<PortNetworkPtr>& pns);
  // Empties every tab and removes all tabs.
  void clearMatrices();
  void setButtonChecked(int tab, int row, int column, bool checked);
  // Tab -1: every tab. Tabs ascending, each in row-major order.
  QList<Component> getCheckedComponents(int tab) const;
  void setStyleSheets(QWidget* page);

  // The style sheet every page starts from.
  static QString builtInStyleSheet();

  // Configuration and state.
  QPointer<ExtendedTabWidget> tab_widget_;
  QPointer<QPushButton> select_all_button_;
  QPointer<QPushButton> clear_all_button_;
  QButtonGroup* button_group_;  // owned; every element button of every tab
  QString style_sheet_;
  bool append_style_sheet_ = true;  // false: style_sheet_ replaces the built-in sheet
  ButtonCallback button_callback_;
  QMap<int, QSet<int>> checked_components_;  // tab -> row * ports + column
  QList<int> tab_port_counts_;               // ports shown per tab at the last reload
  bool emit_toggled_ = true;                 // off while bulk changes run
  std::optional<int> mixed_mode_submatrix_;  // 0 DD, 1 DC, 2 CD, 3 CC of a mixed-mode matrix
  // Set before setTabNames: each tab's grid scrolls inside its page, so that a large matrix
  // (16 ports and more) does not make the tool's page wider or crowd out its other controls.
  bool scroll_pages_ = false;

 signals:
  void buttonsToggled();

 public slots:
  void onMatrixButtonDestroy(QObject* object);
  void onMatrixButtonToggled(bool checked);
  void onSelectAllComponentsClicked();
  void onClearAllComponentsClicked();

 private:
  // Rebuilds the buttons of tab t; true when the selection changed.
  bool buildMatrixButtons(const PortNetworkPtr& pn, int t);
  QWidget* createTabPage() const;
};

Q_DECLARE_METATYPE(PortNetworkMatrixWidget::Component)
