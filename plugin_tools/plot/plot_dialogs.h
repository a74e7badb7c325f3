#pragma once
// The one way the plot widget runs its modal dialogs: the print dialog and the curve, plot
// appearance, data export and axis-range dialogs. Production code calls plotDialogs(); the
// default runs the real dialogs. A test installs its own answers so that no dialog blocks a
// run (file choosers and message boxes go through the widget library's ModalQuestions).

#include <QPointer>
#include <QSharedPointer>
#include <QString>

class PlotCurveSettings;
class PlotSettings;
class PlotWidget;
class QPrinter;
class QWidget;

class PlotDialogs {
 public:
  virtual ~PlotDialogs() = default;

  // True when the user accepted the print dialog for the printer.
  virtual bool execPrintDialog(QPrinter* printer, QWidget* parent);
  // Each returns the dialog's exec result (1 accepted, 0 rejected).
  virtual int execCurveDialog(const QSharedPointer<PlotCurveSettings>& curve_settings,
                              const QSharedPointer<PlotSettings>& plot_settings, QWidget* parent);
  virtual int execPropertiesDialog(const QPointer<PlotWidget>& plot, QWidget* parent);
  virtual int execExportDataDialog(const QPointer<PlotWidget>& plot, const QString& settings_prefix,
                                   QWidget* parent);
  virtual int execAxisRangeDialog(const QPointer<PlotWidget>& plot, QWidget* parent);
};

// The dialogs in force: the installed ones, else the real dialogs.
PlotDialogs& plotDialogs();
// Installs the dialogs (null: the real ones again) and returns the previous ones. The caller
// keeps ownership. GUI thread only.
PlotDialogs* installPlotDialogs(PlotDialogs* dialogs);
