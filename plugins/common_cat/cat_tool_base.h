#pragma once
// What the compliance tool pages share as workbench tools: their place in the tool list (the
// "Channel Assessment" applications), their one page widget, the prefix of their settings
// keys, drags onto the page handed to acceptDrop(), the plot button's menu that hands the
// selected network to a component-plot tool, and the questions around saving a report.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"

#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class ComponentPlotData;
class QPushButton;

class CatToolBase : public ToolBase {
  Q_OBJECT
 public:
  QStringList getCategories() const override;
  int getToolGroup() const override;
  // No window actions to give up or take over, unless a tool has some.
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  // Only the page itself.
  bool ownsWidget(QPointer<QWidget> widget) const override;
  // A drag-enter or drop on the page that acceptDrop() takes ends there; any other event goes
  // on to the base.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The data handed to a plot tool: a clone of the selected network; null (a fault of the
  // caller) without one.
  virtual QSharedPointer<ComponentPlotData> plotToolGetInputPnData(int action) const = 0;

 public slots:
  // Rebuilds the tool's menus from the window's tool list.
  virtual void reloadToolMenus() = 0;

 protected:
  // `prefix`, or else the tool's key (its id while the tool list has given it none).
  QString keyPrefix(const QString& prefix = QString()) const;
  // Calls reloadToolMenus() (queued) whenever the window's tool list changes.
  void reloadToolMenusOnToolListChange();
  // With a window and tool list: `menu` becomes the list's menu of component-plot tools (each
  // entry fed with plotToolGetInputPnData() for as long as this tool lives) and `button`'s
  // menu. Without, both stay as they are.
  void reloadComponentPlotMenu(QPushButton* button, QSharedPointer<QMenu>& menu);
  // The plot data of a clone of `pn`; null, with a soft assertion, for a null network.
  static QSharedPointer<ComponentPlotData> clonedPlotData(const PortNetworkPtr& pn);

  // The icons of the input list's buttons, each at least the buttons' icon size, and the
  // shortcut in the tool tips of the first add button and the remove button. `add_folder` is
  // null on a page that lists files, not systems.
  static void setupInputListButtons(QPushButton* add_folder, QPushButton* add_entry,
                                    QPushButton* remove, QPushButton* remove_all,
                                    QPushButton* plot);

  enum ReportFile { CsvReportFile, PdfReportFile };
  // Asks where to save a report, proposed as `name` in the folder last used for the tool's
  // imports and exports; "" when the user cancels.
  QString askReportFile(ReportFile kind, const QString& name) const;
  // A report that could not be written: "Cannot Export to File" with the reason; nothing for
  // an empty one.
  void showReportExportError(const QString& error) const;
};
