#pragma once
// The curves of the USB cable page's input and TDR plots: the magnitude and phase of chosen
// matrix elements of the loaded files, and the differential impedance profiles of the TDR jobs.
// GUI thread only.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "plugin_tools/port_network_matrix_widget.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class PlotCurveSettings;
class PlotWidget;

// A network and the name its curves carry.
struct UsbCableNamedNetwork {
  QString name;
  PortNetworkPtr network;
};

// A TDR profile and the name of its file type.
struct UsbCableTdrProfile {
  QString name;
  QSharedPointer<Core::TdrTdtResult> result;
};

using UsbCableCurveSettingsList = QVector<QSharedPointer<PlotCurveSettings>>;

// The curve name of a network: a Touchstone file name ("dir/cable.S12P") loses its folder
// and suffix, any other name stays.
QString usbCableCurveNetworkName(const QString& name);

// Clears the plot, titles it "Input" and draws one curve per element and network (elements
// outside, networks inside): magnitudes in dB on the left axis, phases on the right. Without
// elements or networks, or with `clear`, the plot shows its title alone. False when the plot
// ran out of memory (it is then left empty).
bool renderUsbCableInputPlot(PlotWidget& plot, const QVector<UsbCableNamedNetwork>& networks,
                             const QList<PortNetworkMatrixWidget::Component>& elements, bool clear,
                             UsbCableCurveSettingsList& curves);

// Clears the plot, titles it "TDR Impedance" and draws one differential impedance curve per
// profile over time in ns. False when the plot ran out of memory (it is then left empty).
bool renderUsbCableTdrPlot(PlotWidget& plot, const QVector<UsbCableTdrProfile>& profiles,
                           bool clear, UsbCableCurveSettingsList& curves);
