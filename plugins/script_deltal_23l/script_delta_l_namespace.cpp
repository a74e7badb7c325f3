/*
 * Gives scripts the 2L and 3L Delta-L analysis: de-embedding of network pairs, report tables as
 * CSV text, a PDF report, plot data, plot images and the numeric helpers behind them. Each public
 * method runs its body in a guarded call that gets the script context, a function name and an
 * error text. Methods that take networks check them before handing them to the core or report
 * code, and those that plot or write files then ask for the widget application. A script would
 * normally de-embed first and pass the resulting networks on to the tables, report and plots.
 * Nothing is kept between calls.
 */
#include "plugins/script_deltal_23l/script_delta_l_namespace.h"

#include "core/delta_l/delta_l_deembedding.h"
#include "core/delta_l/delta_l_fit.h"
#include "libraries/support/errors.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_23l_pdf_report.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "plugins/common_deltal/delta_l_plot_image.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

#include <QDir>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using ScriptCall::guardedCall;
using ScriptCall::guardedVoidCall;

// Every builder and plot of these functions reads the plot looks stored
// under the 3L tool's prefix, for 2L data too.
const QString kPrefix = QStringLiteral("/deltal_3l");

// The networks of a list that may be empty or hold gaps (the optional time-domain list).
DeltaLResultList networksOf(const QList<ScriptPortNetwork*>& wrappers) {
  // A null entry becomes a null network at the same index and is not dropped, so the list keeps
  // its length: [a, null, b] gives three entries, and b stays the third.
  DeltaLResultList networks;
  for (ScriptPortNetwork* wrapper : wrappers)
    networks.append(wrapper ? wrapper->getData() : Core::PortNetworkPtr());
  return networks;
}

// The networks of a list the function needs: refused when empty or with an entry that holds no
// network.
DeltaLResultList requiredNetworks(const QList<ScriptPortNetwork*>& wrappers, const char* function,
                                  int position) {
  // The position is the argument's number as the script counts it, from 1, and is meant for the
  // error message. The check throws on a bad list, so the conversion to the report code's list
  // type is reached with usable networks alone.
  const QVector<Core::PortNetworkPtr> networks =
      ScriptArguments::requireNetworkList(wrappers, function, position);
  return DeltaLResultList(networks.begin(), networks.end());
}

// The size and resolution of a plot image, three arguments from `position` on.
void requireImageSize(const char* function, int position, int width_px, int height_px, int dpi) {
  // The three arguments have to stand next to each other in the script function, in the order
  // width, height, resolution. With position 8 they are reported as arguments 8, 9 and 10.
  ScriptArguments::requirePositive(width_px, function, position,
                                   ScriptDeltaLNamespace::tr("a width in pixels"));
  ScriptArguments::requirePositive(height_px, function, position + 1,
                                   ScriptDeltaLNamespace::tr("a height in pixels"));
  ScriptArguments::requirePositive(dpi, function, position + 2,
                                   ScriptDeltaLNamespace::tr("a resolution in dpi"));
}

// Script lengths are plain numbers in inches; the report builders want the unit along with the
// value.
LengthValue inches(double value) {
  return LengthValue{value, LengthIn};
}

// A writer's error, in a message with the file as %1 and the error as %2.
void throwIfWriteError(const QString& error, const QString& message, const QString& file) {
  // The writers report failure by returning a text, and an empty text means success. Throwing here
  // brings that failure into the guarded call like the others. Both placeholders are filled by one
  // arg() call, so a file name that itself contains %2 is not mistaken for the place of the error.
  if (!error.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(message.arg(QDir::toNativeSeparators(file), error));
}

// Builds one plot with the stored look under kPrefix + key_suffix and writes it as an image.
void savePlotImage(
    const QString& key_suffix, const QString& png_file, int width_px, int height_px, int dpi,
    const std::function<void(const QSharedPointer<PlotWidget>&, DeltaLCurveSettingsList&)>& build) {
  // The builders take the plot as a shared pointer, so it cannot be a plain local object. The
  // suffix completes the settings key, for example "/deltal_3l" and "/uncertainty_plot" make
  // "/deltal_3l/uncertainty_plot".
  QSharedPointer<PlotWidget> plot(new PlotWidget(kPrefix + key_suffix));
  plot->setFlags(PlotWidget::kFlagCurves);
  // The builder needs a list for the curve looks. It lives for this one image and is dropped
  // afterwards.
  DeltaLCurveSettingsList looks;
  build(plot, looks);
  // Throws when the image cannot be written. The shared pointer lets go of the plot on that path
  // too.
  deltaLSavePlotImageOrThrow(*plot, png_file, width_px, height_px, dpi);
}

// Reads both networks without a null check, so callers have to run requireNetworkWithData() on
// them first. The result is a new network and the inputs stay owned by their wrappers. The port
// order is taken from the first network and set before the calculation fills the result.
Core::PortNetworkPtr deltaL2L(ScriptPortNetwork* total, ScriptPortNetwork* thru) {
  Core::PortNetworkPtr result(new Core::PortNetwork());
  result->setPortOrder(total->getData()->getPortOrder());
  Core::calculateDeltaL2L(total->getData(), thru->getData(), result);
  return result;
}

// The table writer gives UTF-8 bytes, so they have to be decoded as UTF-8 or characters outside
// ASCII would be garbled.
QString csvOf(const DeltaLReportTable& table) {
  return QString::fromUtf8(deltaLTableToCsvText(table));
}

}  // namespace

// The checks run inside the guarded body, so a wrong argument takes the same path to a script
// error as a failed calculation. The wrapper is allocated here and not kept, so it leaves with the
// return value.
ScriptPortNetwork* ScriptDeltaLNamespace::calculateDeltaL2L(ScriptPortNetwork* matrix1,
                                                            ScriptPortNetwork* matrix2) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptDeltaLNamespace::calculateDeltaL2L",
      [] { return tr("Error calculating Delta-L+ (2L)"); },
      [&]() -> ScriptPortNetwork* {
        ScriptArguments::requireNetworkWithData(matrix1, "calculateDeltaL2L", 1, true);
        ScriptArguments::requireNetworkWithData(matrix2, "calculateDeltaL2L", 2, true);
        return new ScriptPortNetwork(deltaL2L(matrix1, matrix2));
      });
}

// De-embeds the three pairs of the measurements and returns them in the fixed order 1-2, 2-3, 1-3.
// Scripts and later calls depend on that order, as the list carries no labels.
QList<ScriptPortNetwork*> ScriptDeltaLNamespace::calculateDeltaL3L(ScriptPortNetwork* matrix1,
                                                                   ScriptPortNetwork* matrix2,
                                                                   ScriptPortNetwork* matrix3) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptDeltaLNamespace::calculateDeltaL3L",
      [] { return tr("Error calculating Delta-L+ (3L)."); },
      [&]() -> QList<ScriptPortNetwork*> {
        ScriptArguments::requireNetworkWithData(matrix1, "calculateDeltaL3L", 1, true);
        ScriptArguments::requireNetworkWithData(matrix2, "calculateDeltaL3L", 2, true);
        ScriptArguments::requireNetworkWithData(matrix3, "calculateDeltaL3L", 3, true);
        // The 1-3 result comes from its own pair of measurements and is not combined from the
        // other two. All three are calculated before the first wrapper is allocated, so an
        // exception in any of them leaves no wrapper behind.
        const Core::PortNetworkPtr l12 = deltaL2L(matrix1, matrix2);
        const Core::PortNetworkPtr l23 = deltaL2L(matrix2, matrix3);
        const Core::PortNetworkPtr l13 = deltaL2L(matrix1, matrix3);
        return {new ScriptPortNetwork(l12), new ScriptPortNetwork(l23), new ScriptPortNetwork(l13)};
      });
}

// The result networks must be present. The three lengths are passed on as given, with no check at
// this level.
QString ScriptDeltaLNamespace::getTraceReportTableCsv(QList<ScriptPortNetwork*> result_pns,
                                                      double trace1_len_inch,
                                                      double trace2_len_inch,
                                                      double trace3_len_inch) {
  return guardedCall<QString>(
      context(), "ScriptDeltaLNamespace::getTraceReportTableCsv",
      [] { return tr("Error creating Delta-L+ trace report CSV."); },
      [&] {
        const DeltaLResultList results = requiredNetworks(result_pns, "getTraceReportTableCsv", 1);
        return csvOf(deltaL23LBuildTraceReportTable(
            results, inches(trace1_len_inch), inches(trace2_len_inch), inches(trace3_len_inch)));
      });
}

// Works on the measured input networks, not on the de-embedded results that the other two tables
// take.
QString ScriptDeltaLNamespace::getImpedanceReportTableCsv(QList<ScriptPortNetwork*> input_pns) {
  return guardedCall<QString>(
      context(), "ScriptDeltaLNamespace::getImpedanceReportTableCsv",
      [] { return tr("Error creating Delta-L+ impedance report CSV."); },
      [&] {
        const DeltaLResultList inputs =
            requiredNetworks(input_pns, "getImpedanceReportTableCsv", 1);
        // The second list is the optional time-domain networks. Scripts cannot pass them to this
        // function, so it stays empty.
        return csvOf(deltaL23LBuildImpedanceReportTable(inputs, DeltaLResultList()));
      });
}

// The report frequencies are in GHz already and go on with that unit named, so no scaling is done
// here.
QString ScriptDeltaLNamespace::getFreqReportTableCsv(QList<ScriptPortNetwork*> result_pns,
                                                     QList<double> freq_points_ghz,
                                                     double trace1_len_inch, double trace2_len_inch,
                                                     double trace3_len_inch) {
  return guardedCall<QString>(
      context(), "ScriptDeltaLNamespace::getFreqReportTableCsv",
      [] { return tr("Error creating Delta-L+ frequency report CSV."); },
      [&] {
        const DeltaLResultList results = requiredNetworks(result_pns, "getFreqReportTableCsv", 1);
        return csvOf(deltaL23LBuildFreqReportTable(results, freq_points_ghz, FrequencyGHz,
                                                   inches(trace1_len_inch), inches(trace2_len_inch),
                                                   inches(trace3_len_inch)));
      });
}

// Inputs and results are required and refused when empty or with gaps, while time_pns may be empty
// or hold null entries. That is why the first two go through requiredNetworks() and the last
// through networksOf().
void ScriptDeltaLNamespace::savePdfReport(QString file, QList<ScriptPortNetwork*> input_pns,
                                          QList<ScriptPortNetwork*> result_pns,
                                          QList<ScriptPortNetwork*> time_pns,
                                          QList<double> freq_points_ghz, double trace1_len_inch,
                                          double trace2_len_inch, double trace3_len_inch) {
  guardedVoidCall(
      context(), "ScriptDeltaLNamespace::savePdfReport",
      [] { return tr("Error saving Delta-L+ report."); },
      [&] {
        ScriptArguments::requireText(file, "savePdfReport", 1, tr("a file name"));
        const DeltaLResultList inputs = requiredNetworks(input_pns, "savePdfReport", 2);
        const DeltaLResultList results = requiredNetworks(result_pns, "savePdfReport", 3);
        // Asked for after the argument checks, so a wrong argument is named even when the program
        // runs without widgets, and before any work on the report starts.
        deltaLRequireWidgetApplication();
        throwIfWriteError(
            deltaL23LSavePdfReport(kPrefix, file, inputs, results, networksOf(time_pns),
                                   freq_points_ghz, inches(trace1_len_inch),
                                   inches(trace2_len_inch), inches(trace3_len_inch)),
            tr("Error saving report to \"%1\": %2"), file);
      });
}

// Writes the data of the uncertainty plot to a file instead of drawing it. The mode goes to the
// writer unchanged, as it goes to the plot builder in saveUncertaintyPlot().
void ScriptDeltaLNamespace::saveUncertaintyPlotData(QString file,
                                                    QList<ScriptPortNetwork*> result_pns,
                                                    QList<double> freq_points_ghz,
                                                    double trace1_len_inch, double trace2_len_inch,
                                                    double trace3_len_inch, int mode) {
  guardedVoidCall(
      context(), "ScriptDeltaLNamespace::saveUncertaintyPlotData",
      [] { return tr("Error saving Delta-L+ report."); },
      [&] {
        ScriptArguments::requireText(file, "saveUncertaintyPlotData", 1, tr("a file name"));
        const DeltaLResultList results = requiredNetworks(result_pns, "saveUncertaintyPlotData", 2);
        deltaLRequireWidgetApplication();
        throwIfWriteError(deltaL23LSaveUncertaintyPlotData(
                              kPrefix, file, results, freq_points_ghz, inches(trace1_len_inch),
                              inches(trace2_len_inch), inches(trace3_len_inch), mode),
                          tr("Error saving report to \"%1\": %2"), file);
      });
}

// Takes no report frequencies, unlike the uncertainty functions: the insertion loss data depend on
// the networks and lengths alone.
void ScriptDeltaLNamespace::saveInsertionLossPlotData(QString file,
                                                      QList<ScriptPortNetwork*> result_pns,
                                                      double trace1_len_inch,
                                                      double trace2_len_inch,
                                                      double trace3_len_inch) {
  guardedVoidCall(
      context(), "ScriptDeltaLNamespace::saveInsertionLossPlotData",
      [] { return tr("Error saving insertion loss plot data."); },
      [&] {
        ScriptArguments::requireText(file, "saveInsertionLossPlotData", 1, tr("a file name"));
        const DeltaLResultList results =
            requiredNetworks(result_pns, "saveInsertionLossPlotData", 2);
        deltaLRequireWidgetApplication();
        // The writer returns its error as text, so without the check around it a failed write
        // would look like success to the script.
        throwIfWriteError(
            deltaL23LSaveInsertionLossPlotData(kPrefix, file, results, inches(trace1_len_inch),
                                               inches(trace2_len_inch), inches(trace3_len_inch)),
            tr("Error saving insertion loss plot data to \"%1\": %2"), file);
      });
}

// The error text names the image file, so its lambda captures the arguments, unlike the fixed
// texts of the table functions.
void ScriptDeltaLNamespace::saveUncertaintyPlot(QString png_file,
                                                QList<ScriptPortNetwork*> result_pns,
                                                QList<double> freq_points_ghz,
                                                double trace1_len_inch, double trace2_len_inch,
                                                double trace3_len_inch, int mode, int width_px,
                                                int height_px, int dpi) {
  guardedVoidCall(
      context(), "ScriptDeltaLNamespace::saveUncertaintyPlot",
      [&] { return tr("Error saving plot image to \"%1\".").arg(png_file); },
      [&] {
        ScriptArguments::requireText(png_file, "saveUncertaintyPlot", 1, tr("a file name"));
        const DeltaLResultList results = requiredNetworks(result_pns, "saveUncertaintyPlot", 2);
        // Counted from 1, the arguments are file, networks, frequencies, three lengths and mode,
        // which puts the width at 8. Adding an argument in front means changing this number, or
        // the messages point at the wrong one.
        requireImageSize("saveUncertaintyPlot", 8, width_px, height_px, dpi);
        deltaLRequireWidgetApplication();
        savePlotImage(QStringLiteral("/uncertainty_plot"), png_file, width_px, height_px, dpi,
                      [&](const QSharedPointer<PlotWidget>& plot, DeltaLCurveSettingsList& looks) {
                        // Called back by savePlotImage() before it returns, so capturing the
                        // arguments and the local network list by reference is valid.
                        deltaL23LBuildUncertaintyPlot(
                            plot, results, freq_points_ghz, FrequencyGHz, inches(trace1_len_inch),
                            inches(trace2_len_inch), inches(trace3_len_inch), mode, looks, false);
                      });
      });
}

// Follows the same steps as saveUncertaintyPlot(), with its own settings key and without
// frequencies and mode.
void ScriptDeltaLNamespace::saveInsertionLossPlot(QString png_file,
                                                  QList<ScriptPortNetwork*> result_pns,
                                                  double trace1_len_inch, double trace2_len_inch,
                                                  double trace3_len_inch, int width_px,
                                                  int height_px, int dpi) {
  guardedVoidCall(
      context(), "ScriptDeltaLNamespace::saveInsertionLossPlot",
      [&] { return tr("Error saving plot image to \"%1\".").arg(png_file); },
      [&] {
        ScriptArguments::requireText(png_file, "saveInsertionLossPlot", 1, tr("a file name"));
        const DeltaLResultList results = requiredNetworks(result_pns, "saveInsertionLossPlot", 2);
        // There are no frequencies and no mode here, so the width is argument 6, after the file,
        // the networks and three lengths.
        requireImageSize("saveInsertionLossPlot", 6, width_px, height_px, dpi);
        deltaLRequireWidgetApplication();
        savePlotImage(QStringLiteral("/insertion_loss_plot"), png_file, width_px, height_px, dpi,
                      [&](const QSharedPointer<PlotWidget>& plot, DeltaLCurveSettingsList& looks) {
                        deltaL23LBuildInsertionLossPlot(plot, results, inches(trace1_len_inch),
                                                        inches(trace2_len_inch),
                                                        inches(trace3_len_inch), looks, false);
                      });
      });
}

// The length is a plain number of inches, since the core function takes a double and not a length
// with a unit.
QVector<double> ScriptDeltaLNamespace::getLossperInch(QVector<double> y_data, double length_in) {
  return guardedCall<QVector<double>>(
      context(), "ScriptDeltaLNamespace::getLossperInch",
      [] { return tr("Error getting loss per inch."); },
      [&] {
        // The core function wants a buffer to work in and also returns the series; the returned
        // one goes to the script.
        QVector<double> out;
        return Core::DeltaLGetLossPerInch(out, y_data, length_in);
      });
}

// Takes frequencies in Hz, as networks give them, and returns the fitted values in the order of
// the input points.
QVector<double> ScriptDeltaLNamespace::getFittedCurve(QVector<double> x_data_hz,
                                                      QVector<double> y_data) {
  return guardedCall<QVector<double>>(
      context(), "ScriptDeltaLNamespace::getFittedCurve",
      [] { return tr("Error getting fitted curve."); },
      [&] {
        // The fit works in GHz, so 5e9 becomes 5. The parameter is a copy, so the series the
        // script passed stays in Hz.
        for (double& f : x_data_hz) f *= 1e-9;
        QVector<double> out;
        Core::DeltaLGetFittedCurve(x_data_hz, y_data, out);
        return out;
      });
}

// Returns a flat list with two numbers for each report frequency: the uncertainty, then the loss
// at the centre of its window. For [4, 8] that is four numbers, and frequency r has its pair at 2r
// and 2r + 1. The data frequencies come in Hz, the report frequencies in GHz.
QList<double> ScriptDeltaLNamespace::getUncertainty(QVector<double> x_data_hz,
                                                    QVector<double> y_data_loss,
                                                    QVector<double> y_data_fitted,
                                                    QList<double> uncertainty_frequencies_ghz) {
  return guardedCall<QList<double>>(
      context(), "ScriptDeltaLNamespace::getUncertainty",
      [] { return tr("Error getting uncertainty data."); },
      [&] {
        // Brings the data to the unit of the report frequencies. Both the window search and the
        // range check below compare the two directly, and 4 GHz would lie far below data left in
        // Hz.
        for (double& f : x_data_hz) f *= 1e-9;
        const QVector<double> report(uncertainty_frequencies_ghz.begin(),
                                     uncertainty_frequencies_ghz.end());
        QVector<int> centres;
        QVector<double> uncertainties;
        // Fills one centre index and one uncertainty per report frequency, in the same order. The
        // loops below rely on this when they index both with r.
        Core::DeltaLGetUncertainty(x_data_hz, y_data_loss, y_data_fitted, report, centres,
                                   uncertainties);
        // Outside the data the window falls back to the series' ends, and a value there
        // would be read as the uncertainty at that frequency.
        const double first = x_data_hz.first(), last = x_data_hz.last();
        for (int r = 0; r < report.size(); ++r) {
          // Written as a negation so that NaN is refused too, because every comparison with NaN is
          // false. The ends count as inside: with data from 1 to 5 GHz, 5 passes and 5.1 is
          // refused. Taking the first and last entries as the limits requires ascending
          // frequencies.
          if (!(report[r] >= first && report[r] <= last))
            PELZO_THROW_RUNTIME_ERROR(
                tr("The report frequency %1 GHz lies outside the data (%2 to %3 GHz).")
                    .arg(report[r])
                    .arg(first)
                    .arg(last));
          // Catches NaN as well as both infinities, so a division by a zero fitted value ends in a
          // message and not in a number a script might go on calculating with.
          if (!std::isfinite(uncertainties[r]))
            PELZO_THROW_RUNTIME_ERROR(
                tr("The uncertainty at %1 GHz is not a number: the fitted curve is zero there "
                   "or the data are not finite.")
                    .arg(report[r]));
        }
        // Filled after all frequencies have passed, so a script gets the complete list or an
        // error, not a part of it.
        QList<double> out;
        // value() gives NaN for a centre index outside the loss series, for example when that
        // series is shorter than the frequencies, where plain indexing would read past its end.
        for (int r = 0; r < report.size(); ++r)
          out << uncertainties[r]
              << y_data_loss.value(centres[r], std::numeric_limits<double>::quiet_NaN());
        return out;
      });
}
