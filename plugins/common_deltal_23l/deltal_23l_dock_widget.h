#pragma once
// The input panel of the two-trace and three-trace Delta-L tools: up to three
// loaded traces (never unloaded, only replaced), each with its port order and
// length, one length unit for all, the Calculate button and the "Components
// to Plot" picker that the result page reads for its input plot. The third
// trace is shown and required only for the three-trace tool.

#include "core/port_network/port_network.h"
#include "plugin_tools/port_network_checker.h"

#include <QString>
#include <QWidget>

#include <memory>

class PortNetworkMatrixWidget;
namespace Ui {
class DeltaL23LDockWidget;
}

// One trace as the dock holds it.
struct DeltaL23LTraceInput {
  PortNetworkPtr network;  // null when not loaded
  int port_order = Core::PortNetwork::PortOrderOddEven;
  double length = 0.0;
  int length_unit = 0;  // LengthUnit

  // A deep copy with the port order set, in mixed-mode form when
  // `differential` (2-port and odd port counts stay single-ended). Null
  // without a network or when the conversion fails (the reason goes to the
  // output pane).
  PortNetworkPtr getPreparedNetwork(bool differential) const;
};

class DeltaL23LDockWidget : public QWidget {
  Q_OBJECT
 public:
  DeltaL23LDockWidget(bool three_traces, const QString& settings_prefix);
  ~DeltaL23LDockWidget() override;

  DeltaL23LTraceInput getTrace1Input() const;
  DeltaL23LTraceInput getTrace2Input() const;
  DeltaL23LTraceInput getTrace3Input() const;

  // Checks the network against the trace's checker and stores it, or shows
  // why it was refused and keeps the trace as it was. Null is ignored.
  void setTraceNetwork(int trace, const PortNetworkPtr& pn);
  // Trace 1 takes 2 or 4 ports; traces 2 and 3 the port count of trace 1,
  // else of the other of them, else 2 or 4.
  PortNetworkChecker createTraceChecker(int trace) const;

  bool hasThreeTraces() const { return three_traces_; }
  const QString& settingsPrefix() const { return prefix_; }
  Ui::DeltaL23LDockWidget* form() const { return ui_.get(); }

  std::unique_ptr<PortNetworkMatrixWidget> components_widget_;

 signals:
  void inputChanged();
  void calculationRequested();

 public slots:
  void onBlockBrowseButtonClicked();
  void onLengthUnitComboChanged();
  void updateWidgetStates();

 private:
  DeltaL23LTraceInput traceInput(const PortNetworkPtr& pn, int port_order_data,
                                 double length) const;
  PortNetworkPtr& traceSlot(int trace);

  std::unique_ptr<Ui::DeltaL23LDockWidget> ui_;
  QString prefix_;
  bool three_traces_;
  PortNetworkPtr trace1_;
  PortNetworkPtr trace2_;
  PortNetworkPtr trace3_;
};

// The inputs (port orders, lengths, unit; not the networks) under
// prefix + "/trace1_port_order_combo" and the like. An empty prefix in the
// restore means the dock's own; missing keys take the first-start values
// (10, 5 and 2 in, odd/even pairing).
void deltaL23LSaveDockState(const DeltaL23LDockWidget& dock, const QString& prefix);
void deltaL23LRestoreDockState(DeltaL23LDockWidget& dock, const QString& prefix);
