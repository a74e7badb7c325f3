#pragma once
// The NEXT/FEXT envelope tool: the page on which the user lists THRU/NEXT/FEXT systems, picks
// an envelope mode and port order, checks every system in the solver and inspects the
// pass/fail table, the totals and criterion plots of the selected system, and the CSV and PDF
// reports.

#include "core/cat/cat_common.h"
#include "core/cat/cat_next_fext.h"
#include "plugins/common_cat/cat_system_list.h"
#include "plugins/common_cat/cat_tool_base.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_plots.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>

#include <memory>
#include <optional>

class CatNextFextEnvelopeJob;
class ComponentPlotData;
class PlotWidget;
class QAction;

namespace Ui {
class CatNextFextEnvelopeWidget;
}

class CatNextFextEnvelopeTool : public CatToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "cat_next_fext_envelope";
  // Columns of the input list: name, the mode's verdict, then one per criterion id.
  static constexpr int kFirstCriterionColumn = 2;
  static constexpr int kCriterionCount = 9;

  CatNextFextEnvelopeTool();
  ~CatNextFextEnvelopeTool() override;

  // Creates the class-wide window parts (none so far); a second call is a fault of the caller
  // and replaces them.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  // Folders only: each dropped folder's systems are listed.
  bool acceptDrop(QDropEvent* event, bool perform) override;

  void addEntryToInputList(const Core::CatPortNetworkSystemPtr& system);
  void loadSystemsFromDirectories(const QStringList& folders);
  // Hides the other mode's columns, shows the range and rebuilds the criterion tabs when the
  // mode changed since the last call.
  void updateModeDependentWidgets();
  void updateInputRows(const QList<int>& rows);
  void updateAllInputRows();
  // The mode's built-in settings with the page's port order and mode.
  Core::CatNextFextModeSettings checkSettings() const;
  QSharedPointer<ComponentPlotData> plotToolGetInputPnData(int) const override;

  // For tests that drive the page.
  Ui::CatNextFextEnvelopeWidget* ui() const { return ui_.get(); }
  QStandardItemModel* inputModel() { return &input_model_; }
  CatNextFextEnvelopeJob* job() const { return job_.get(); }
  PlotWidget* totalsPlot() const { return totals_plot_.data(); }
  PlotWidget* criterionPlot(int criterion) const {
    return criterion_plots_.value(criterion).data();
  }
  QAction* savePdfAction() const { return save_pdf_action_.data(); }
  QAction* saveCsvAction() const { return save_csv_action_.data(); }

 public slots:
  void onAddInputEntryClicked();
  void onAddInputFolderClicked();
  void onRemoveInputFilesClicked();
  void onClearInputFileListClicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void onInputSettingsChanged();
  void onInputTableViewSelectionChanged();
  void onSaveCsvReportActionTriggered();
  void onSavePdfReportActionTriggered();
  void renderResultPlots();
  void updateWidgetStates();
  void reloadToolMenus() override;

 private:
  int currentMode() const;
  void clearResults();
  // The rows' systems and results in row order, for the reports.
  void collectRows(QList<Core::CatPortNetworkSystemPtr>& systems,
                   QList<Core::CatNextFextResultPtr>& results) const;
  void renderPlots(const Core::CatPortNetworkSystemPtr& system);

  std::unique_ptr<Ui::CatNextFextEnvelopeWidget> ui_;
  std::optional<qint32> applied_mode_;
  QHash<int, QSharedPointer<PlotWidget>> criterion_plots_;
  QHash<int, CatNextFextCurveSettings> criterion_curves_;
  QHash<int, QPointer<QWidget>> criterion_pages_;
  QSharedPointer<PlotWidget> totals_plot_;
  CatNextFextCurveSettings totals_curves_;
  std::unique_ptr<CatNextFextEnvelopeJob> job_;
  QStandardItemModel input_model_;
  std::unique_ptr<CatSystemList> system_list_;
  // The systems the running job was given, to put each result on its own system's row.
  QList<Core::CatPortNetworkSystemPtr> job_systems_;
  QSharedPointer<QMenu> plot_menu_;
  std::unique_ptr<QMenu> report_menu_;
  QPointer<QAction> save_pdf_action_;
  QPointer<QAction> save_csv_action_;
};
