#pragma once
// The compliance plots of a USB cable result: one result data type for one input file type,
// drawn into a PlotWidget. Shared by the tool's result view, the full report and the plot CSV
// files. GUI thread (or the script's thread) only.

#include "core/usb_cable/usb_cable_result.h"

#include <QPair>
#include <QSharedPointer>
#include <QVector>

class PlotWidget;

// Clears the plot and titles it "<result data type><br/><file type>"; with `clear` set or
// without a result the plot shows the title alone. Result data types 10 to 15 have no curves.
void renderUsbCableResultPlot(const QSharedPointer<PlotWidget>& plot, int result_data_type,
                              const QSharedPointer<Core::UsbCableResult>& result, int file_type,
                              bool clear);

// The (result data type, file type) pairs of a compliance type in report order.
QVector<QPair<int, int>> usbCablePlotList(int compliance_type);
