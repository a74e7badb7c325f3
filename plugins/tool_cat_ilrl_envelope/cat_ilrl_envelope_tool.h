#pragma once
// The IL/RL Envelope tool: the page on which the user lists 4-port networks, picks the port
// order and one of seven insertion- and return-loss criteria (coefficients or custom CSV
// limit files), optionally the passivity, causality and reciprocity check, checks every
// network in the solver and inspects the verdict table, the plots of the selected network and
// the CSV and PDF reports.

#include "core/cat/cat_ilrl.h"
#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "plugins/common_cat/cat_tool_base.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_plots.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSharedPointer>
#include <QStandardItemModel>

#include <memory>
#include <optional>

class CatILRLEnvelopeJob;
class ComponentPlotData;
class PlotWidget;
class PortNetworkChecker;
class QAction;
class QLineEdit;

namespace Ui {
class CatILRLEnvelopeWidget;
}

class CatILRLEnvelopeTool : public CatToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "cat_ilrl_envelope";
  enum Role : int {
    kNetworkRole = Qt::UserRole + 1,
    kPcrResultRole = Qt::UserRole + 2,
    kResultRole = Qt::UserRole + 3,
    // Why the row's PCR result did not arrive, as the output pane said it; empty otherwise.
    kPcrFailureRole = Qt::UserRole + 4,
  };
  enum Column : int { kName = 0, kILPassed, kRLPassed, kPassivity, kCausality, kReciprocity };
  // The largest custom criterion file taken (197.65625 MiB).
  static constexpr qint64 kMaxCriterionFileSize = 207257600;

  CatILRLEnvelopeTool();
  ~CatILRLEnvelopeTool() override;

  // Creates the class-wide window parts (none so far); a second call is a fault of the caller
  // and replaces them.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  // Touchstone files and dragged network blocks.
  bool acceptDrop(QDropEvent* event, bool perform) override;

  // Refuses listed files and names, and anything but valid 4-ports.
  PortNetworkChecker createPortNetworkChecker() const;
  void addInputPortNetworks(const QList<PortNetworkPtr>& pns);
  void addInputRow(const PortNetworkPtr& pn);
  // Coefficient rows, values (all of them with reset, else only empty ones) and range of the
  // current criterion.
  void applyCriterionDefaults(bool reset);
  // The page's criterion, coefficients and custom files into the settings.
  void fillCriterionSettings(Core::CatILRLCriterionSettings& settings) const;
  Core::CatILRLCriterionSettings criterionSettings() const;
  void updateResultRows(const QList<int>& rows);
  void updateAllResultRows();
  // Drops every row's verdicts and PCR results, and with them the report.
  void clearResults();
  // Whether the rows hold results of a run whose criterion, coefficients, custom files, port
  // order or PCR check differ from the page's now.
  bool resultsOfOtherSettings() const;
  QSharedPointer<ComponentPlotData> plotToolGetInputPnData(int) const override;

  // For tests that drive the page.
  Ui::CatILRLEnvelopeWidget* ui() const { return ui_.get(); }
  QStandardItemModel* inputModel() { return &input_model_; }
  CatILRLEnvelopeJob* job() const { return job_.get(); }
  PlotWidget* ilPlot() const { return il_plot_.data(); }
  PlotWidget* rlPlot() const { return rl_plot_.data(); }
  QAction* savePdfAction() const { return save_pdf_report_action_.data(); }
  QAction* saveCsvAction() const { return save_csv_report_action_.data(); }
  QMenu* plotToolMenu() const { return plot_tool_menu_.data(); }
  QSharedPointer<Core::PcrSettings> pcrSettings() const { return pcr_settings_; }

 public slots:
  void onAddInputFileClicked();
  void onRemoveInputFilesClicked();
  void onClearInputFileListClicked();
  void onBrowseCustomILCriterionFileClicked();
  void onBrowseCustomIRCriterionFileClicked();
  void onPcrCheckToggled();
  void onPcrSettingsClicked();
  void onCalculateClicked();
  void onCalculateJobFinished(bool all_ok);
  void onEnvelopeCriterionChanged();
  void onInputSettingsChanged();
  // A setting the results depend on was changed: results of other settings are cleared.
  void onResultSettingsChanged();
  void onInputTableViewSelectionChanged();
  void onSaveCsvReportActionTriggered();
  void onSavePdfReportActionTriggered();
  void renderResultPlots();
  void updateWidgetStates();
  void reloadToolMenus() override;

 private:
  int currentCriterion() const;
  int currentPortOrder() const;
  bool pcrChecked() const;
  void browseCriterionFile(const QString& title, QLineEdit* edit);
  // What a run's results depend on, as bytes: the criterion settings, the port order and the
  // PCR check with its settings.
  QByteArray runSettingsKey() const;
  // A clone with the port order, converted to mixed mode where it can be.
  static PortNetworkPtr convertedClone(const PortNetworkPtr& pn, int port_order);
  // The criterion and port order the rows' results came from (the page's before a run).
  Core::CatILRLCriterionSettings resultSettings() const;
  int resultPortOrder() const;
  // What the check of a row's network says beside its verdicts; empty where it cannot be read.
  QList<Core::CatCoverageNote> coverageNotes(int row) const;

  std::unique_ptr<Ui::CatILRLEnvelopeWidget> ui_;
  QSharedPointer<Core::PcrSettings> pcr_settings_;
  QSharedPointer<PlotWidget> il_plot_;
  CatILRLCurveSettings il_curve_settings_;
  QSharedPointer<PlotWidget> rl_plot_;
  CatILRLCurveSettings rl_curve_settings_;
  std::unique_ptr<CatILRLEnvelopeJob> job_;
  // What the results in the rows were computed with, for the PDF report.
  std::optional<Core::CatILRLCriterionSettings> job_settings_;
  int job_port_order_ = 0;
  // runSettingsKey() of the run whose results the rows hold; empty before any run.
  QByteArray job_settings_key_;
  QStandardItemModel input_model_;
  QSharedPointer<QMenu> plot_tool_menu_;
  QSharedPointer<QMenu> report_menu_;
  QPointer<QAction> save_pdf_report_action_;
  QPointer<QAction> save_csv_report_action_;
};

// The rows keep their results in item data.
Q_DECLARE_METATYPE(Core::CatILRLResultPtr)
