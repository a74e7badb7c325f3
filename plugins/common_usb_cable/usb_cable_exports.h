#pragma once
// The exports of a USB cable result shared by the tool and the script namespace: the full PDF
// report (heading, report table, a picture of every compliance plot) and one CSV file of plot
// data per compliance plot. GUI thread (or the script's thread) only.

#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"

#include <QSharedPointer>
#include <QString>

class PlotWidget;

// Prints the report on US Letter pages at 1200 dpi into `file` (replaced only by a whole
// report), drawing every plot into `plot`, which shows the last one afterwards. Returns "" or
// "Cannot save to file: " with the reason; missing arguments print an empty report.
QString writeUsbCablePdfReport(const QSharedPointer<PlotWidget>& plot, const QString& file,
                               const QSharedPointer<Core::UsbCableSettings>& settings,
                               const QSharedPointer<Core::UsbCableResult>& result);

// writeUsbCablePdfReport with an off-screen plot whose looks live under prefix + "/result_plot".
// Without the widget application it returns usbCableNeedsWidgetsText() instead.
QString saveUsbCablePdfReport(const QString& prefix, const QString& file,
                              const QSharedPointer<Core::UsbCableSettings>& settings,
                              const QSharedPointer<Core::UsbCableResult>& result);

// One file "<dir>/<result data type> <file type>.csv" per plot of the compliance type ("/" in a
// name makes a subfolder); stops at the first file that cannot be written and returns its
// "Cannot save to file: ..." text, else "". Needs the widget application like the report.
QString saveUsbCableResultPlotCsvFiles(const QString& prefix, const QString& dir,
                                       const QSharedPointer<Core::UsbCableSettings>& settings,
                                       const QSharedPointer<Core::UsbCableResult>& result);

// The refusal of the two save functions in a solver without the widget application.
QString usbCableNeedsWidgetsText();
