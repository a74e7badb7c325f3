#pragma once
// The COM tool: the page on which the user lists THRU/NEXT/FEXT systems, edits the COM
// parameter table, computes the channel operating margin of every system in the solver and
// inspects the selected system's figures, report and plots.

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_common.h"
#include "plugins/common_cat/cat_system_list.h"
#include "plugins/common_cat/cat_tool_base.h"
#include "plugins/tool_cat_com/cat_com_result_plots.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>

#include <memory>

class CatComCalculateJob;
class ComponentPlotData;
class PlotWidget;

namespace Ui {
class CatComWidget;
}

class CatComTool : public CatToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "com";

  CatComTool();
  ~CatComTool() override;

  // The first call creates the window actions all instances share (none so far); a later one
  // is a fault of the caller.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  // Folders only: each dropped folder's systems are listed.
  bool acceptDrop(QDropEvent* event, bool perform) override;

  void addEntryToInputList(const Core::CatPortNetworkSystemPtr& system);
  void loadSystemsFromDirectories(const QStringList& folders);
  // The result of the selected system (a selected child counts for its parent); null without.
  Core::CatComResultPtr getSelectedResult() const;
  void updateInputRows(const QList<int>& rows);
  void updateAllInputRows();
  // Drops every result and makes "Settings" current.
  void clearResults();
  void reloadParameterTable();
  // The selected row's network (the THRU, or the selected aggressor), cloned for a plot tool.
  QSharedPointer<ComponentPlotData> plotToolGetInputPnData(int) const override;

  // For tests that drive the page.
  Ui::CatComWidget* ui() const { return ui_.get(); }
  QStandardItemModel* inputModel() { return &input_model_; }
  QStandardItemModel* parameterModel() { return &params_model_; }
  QStandardItemModel* reportModel() { return &report_model_; }
  CatComCalculateJob* job() const { return job_.get(); }
  QSharedPointer<Core::CatComSettings> settings() const { return settings_; }
  PlotWidget* plot(CatComPlotKind kind) const { return plots_[kind].plot.data(); }
  QMenu* plotMenu() const { return plot_menu_.data(); }

 public slots:
  void onAddInputEntryClicked();
  void onAddInputFolderClicked();
  void onRemoveInputFilesClicked();
  void onClearInputFileListClicked();
  void onExportParamsClicked();
  void onImportParamsClicked();
  void onExportReportTableClicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void showSelectedEntry();
  void onInputTableViewSelectionChanged();
  void updateWidgetStates();
  void reloadToolMenus() override;
  void renderBathtubPlot(bool clear = false);
  void renderIldPlot(bool clear = false);
  void renderFilPlot(bool clear = false);
  void renderIcrPlot(bool clear = false);

 private slots:
  void onParameterValueEdited();

 private:
  struct PlotSlot {
    QSharedPointer<PlotWidget> plot;
    CatComCurveSettings curves;
  };

  void renderPlot(CatComPlotKind kind, bool clear);
  void showResultReport(const Core::CatComResultPtr& result);

  std::unique_ptr<Ui::CatComWidget> ui_;
  std::unique_ptr<CatComCalculateJob> job_;
  QSharedPointer<Core::CatComSettings> settings_;
  PlotSlot plots_[4];
  QStandardItemModel input_model_;
  QStandardItemModel params_model_;
  QStandardItemModel report_model_;
  std::unique_ptr<CatSystemList> system_list_;
  // The systems the running job was given, to put each result on its own system's row.
  QList<Core::CatPortNetworkSystemPtr> job_systems_;
  QSharedPointer<QMenu> plot_menu_;
};
