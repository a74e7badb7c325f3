#pragma once
// The input panel of one Gating tool, shown in the main window's shared Gating dock while its
// tool is active: the input network, differential handling with its port order, the delay of
// the conversion to time, the time calculation button, and what the plots show (quantity,
// original and gated curves, gate intervals, elements in the tabs "Time", "Magn." and
// "Phase"). It writes the rise time and delay into the tool's gating settings and keeps its
// state under the tool's settings prefix.

#include "core/gating/gating_settings.h"
#include "core/port_network/port_network.h"
#include "plugins/tool_gating/gating_plot_settings.h"

#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <memory>

class PortNetworkMatrixWidget;

namespace Ui {
class GatingDockWidget;
}

class GatingDockWidget : public QWidget {
  Q_OBJECT
 public:
  explicit GatingDockWidget(const QString& prefix);
  ~GatingDockWidget() override;

  // Writes the rise time (NaN seconds, the default, unless a custom one is on) and the delay.
  void getGatingSettings(const QSharedPointer<Core::GatingSettings>& settings) const;
  // A copy of the input carrying the chosen port order in differential mode, converted to
  // mixed mode when asked (a 2-port or odd port count stays single-ended); null without input
  // or when the copy fails (reported in the output pane).
  PortNetworkPtr getInputPortNetwork(bool convert_to_mixed_mode) const;
  GatingPlotSettings getPlotSettings() const;
  // Shows a delay applied from elsewhere (imported settings) without signals.
  void showDelay(const TimeValue& delay);

  // An empty prefix is the panel's own.
  void saveUiState(QString prefix);
  void restoreUiState(QString prefix);

  // Takes the network as input when it passes the tool's check; otherwise says why in a box
  // and keeps the previous input.
  void setInputPortNetwork(PortNetworkPtr pn);

  // The form and the element picker, which the tool reads and connects.
  Ui::GatingDockWidget* form() const { return ui_.get(); }
  PortNetworkMatrixWidget* matrixWidget() const { return matrix_widget_.get(); }
  PortNetworkPtr inputNetwork() const { return input_pn_; }

 signals:
  // A network was accepted, or the differential mode or port order changed.
  void inputPnChanged();
  // The rise time or the delay changed.
  void inputSignalChanged();
  void plotSettingsChanged();
  void calculateTimeRequested();

 public slots:
  void onInputPnBrowseClicked();
  void onRiseTimeUseCustomToggled();
  void onDiffModeCheckboxToggled();
  void onDiffModePortOrderComboChanged();
  void reloadPlotMatrixWidget();
  void fillDefaultRiseTime();
  void updateWidgetStates();

 private:
  QString prefixOr(const QString& prefix) const { return prefix.isEmpty() ? prefix_ : prefix; }

  std::unique_ptr<Ui::GatingDockWidget> ui_;
  QString prefix_;
  PortNetworkPtr input_pn_;
  std::unique_ptr<PortNetworkMatrixWidget> matrix_widget_;
};
