/*
 * Runs the plot's modal dialogs and holds the global pointer through which another PlotDialogs
 * object can take over. Callers reach the virtual methods through plotDialogs(), so the overrides
 * of an installed object answer in place of the real dialogs.
 */
#include "plugin_tools/plot/plot_dialogs.h"

#include "plugin_tools/plot/plot_axis_range_dialog.h"
#include "plugin_tools/plot/plot_curve_dialog.h"
#include "plugin_tools/plot/plot_export_data_dialog.h"
#include "plugin_tools/plot/plot_properties_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

// Not owned: an installed object must stay alive until another one, or null, is installed.
PlotDialogs* g_installed = nullptr;

}  // namespace

bool PlotDialogs::execPrintDialog(QPrinter* printer, QWidget* parent) {
  QPrintDialog dialog(printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

int PlotDialogs::execCurveDialog(const QSharedPointer<PlotCurveSettings>& curve_settings,
                                 const QSharedPointer<PlotSettings>& plot_settings,
                                 QWidget* parent) {
  PlotCurveDialog dialog(curve_settings, plot_settings, parent);
  return dialog.exec();
}

int PlotDialogs::execPropertiesDialog(const QPointer<PlotWidget>& plot, QWidget* parent) {
  PlotPropertiesDialog dialog(plot, parent);
  return dialog.exec();
}

int PlotDialogs::execExportDataDialog(const QPointer<PlotWidget>& plot,
                                      const QString& settings_prefix, QWidget* parent) {
  PlotExportDataDialog dialog(plot, settings_prefix, parent);
  return dialog.exec();
}

int PlotDialogs::execAxisRangeDialog(const QPointer<PlotWidget>& plot, QWidget* parent) {
  PlotAxisRangeDialog dialog(plot, parent);
  return dialog.exec();
}

PlotDialogs& plotDialogs() {
  static PlotDialogs standard;
  // The pointer is read on each call, so an installation counts from the next call on; a reference
  // fetched earlier still names the former object.
  return g_installed != nullptr ? *g_installed : standard;
}

PlotDialogs* installPlotDialogs(PlotDialogs* dialogs) {
  // Handing the earlier pointer back lets installations nest: pass it in again to restore the
  // former state.
  PlotDialogs* previous = g_installed;
  g_installed = dialogs;
  return previous;
}
