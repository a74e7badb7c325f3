#pragma once
// The control panel of the Analysis tool: the list of input networks and the options of its
// three modes (frequency plots, TDR/TDT responses, eye diagrams). It computes nothing: it
// tells the tool by signals when the mode, the inputs or a plot option changed and when a
// calculation is asked for, and builds on request the inputs prepared for the mode and the
// settings records of the two calculations. The time page assigns the four instrument
// channels to ports of the first input through the channel diagram.

#include "core/eye_analysis/eye_analysis_records.h"
#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "plugin_tools/port_network_checker.h"

#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QString>
#include <QWidget>

#include <memory>

class PortNetworkMatrixWidget;
class QComboBox;
class TdrTdtBlockView;

namespace Ui {
class AnalysisDockWidget;
}

class AnalysisDockWidget : public QWidget {
  Q_OBJECT
 public:
  enum Mode { FreqDomain = 0, TimeDomain = 1, EyeDiagram = 2 };

  explicit AnalysisDockWidget(const QString& settings_prefix);
  ~AnalysisDockWidget() override;

  Mode getMode() const;
  // Copies of the first `limit` listed networks (0: all) prepared for the mode: single-ended
  // or mixed-mode ports and the chosen parameter type in frequency mode, mixed-mode ports in
  // eye mode, unchanged in time mode. A copy that fails to convert is reported and returned
  // as far as it got; the listed networks never change.
  QList<PortNetworkPtr> getInputPortNetworks(int limit = 0) const;
  // The same for reading only: a listed network that the mode leaves as it is comes back
  // itself rather than as a copy, so that a redraw does not copy large inputs for nothing.
  QList<PortNetworkPtr> getInputPortNetworksToRead(int limit = 0) const;
  // With the eye's Diff. mode on, the message of every input whose through paths the eye's
  // port order misses; empty when all carry their signal.
  QStringList eyePortOrderProblems() const;
  // The time page as a TDR/TDT settings record (the working channel assignment included).
  QSharedPointer<Core::TdrTdtSettings> getTdrTdtSettings() const;
  QSharedPointer<Core::EyeAnalysisSettings> getEyeAnalysisSettings() const;
  // Refuses networks already listed, without a matrix, or of another port count than the
  // listed ones (an empty list takes even port counts, all alike).
  PortNetworkChecker createPortNetworkChecker() const;
  // Appends the networks the checker accepts; one box lists the refused ones.
  void addPortNetworks(const QList<PortNetworkPtr>& port_networks);

  // The controls under "<prefix>/<object name>"; an empty prefix means the widget's own.
  void saveUiState(QString prefix);
  void restoreUiState(QString prefix);

  Ui::AnalysisDockWidget* ui() const { return ui_.get(); }
  PortNetworkMatrixWidget* matrixWidget() const { return matrix_widget_; }
  QStandardItemModel* inputModel() { return &input_model_; }
  // The state the time page edits: channel-to-port map and port order.
  QSharedPointer<Core::TdrTdtSettings> workingTdrTdtSettings() const { return tdr_tdt_settings_; }
  TdrTdtBlockView* channelDiagram() const { return channel_diagram_; }

 signals:
  void modeChanged();
  void inputChanged();
  void timeCalculationRequested();
  void eyeCalculationRequested();

 public slots:
  void onModeRadioChanged(bool checked);
  void onInputPnAddButtonClicked();
  void onInputPnRemoveButtonClicked();
  void onInputPnRemoveAllButtonClicked();
  void onFreqDiffModeCheckboxToggled();
  void onXAxisScaleTypeRadioToggled();
  void onYAxisScaleTypeRadioToggled();
  void onFreqComponentTypeRadioToggled();
  void onTimeAutoAssignChannelsClicked();
  void onTimeUnassignChannelsClicked();
  void onTimePortChannelChange(int port, int channel);
  void onTimeBlockPortOrderChanged(Core::PortNetwork::PortOrderType port_order);
  void onTimeSourceComboChanged();
  void updateWidgetStates();

 private:
  // Time and eye pages (analysis_dock_widget_pages.cpp).
  void setupTimeAndEyePages();
  void createPolarityIcons();
  void updateSourceChannelCombos();
  void resolveSourceChannelConflict(QComboBox* changed_combo);
  void refreshChannelDiagram();
  void updateTimePageStates();
  void updateEyePageStates();
  // The listed network of row 0 itself (not a copy), or null.
  PortNetworkPtr getFirstInputPortNetwork() const;
  void reloadMatrixWidgetWithFirstInput();
  QList<PortNetworkPtr> preparedInputs(int limit, bool share_unchanged) const;

  std::unique_ptr<Ui::AnalysisDockWidget> ui_;
  QString settings_prefix_;
  PortNetworkMatrixWidget* matrix_widget_ = nullptr;
  QStandardItemModel input_model_;
  QSharedPointer<Core::TdrTdtSettings> tdr_tdt_settings_;
  TdrTdtBlockView* channel_diagram_ = nullptr;
};
