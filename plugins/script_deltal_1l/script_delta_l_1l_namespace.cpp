/*
 * Gives scripts the Delta-L 1L evaluation: it reads 4-port files into a map from DUT name to
 * networks, derives the time-parameter map from it, and writes tables, a report, curve data and
 * images. The script carries both maps from call to call: the loss plots take the loaded map, the
 * TDR plots the time map, and the tables and the report take both. Loading raises its script
 * errors itself and returns an empty map; the calculation and the save methods throw inside a
 * guard that turns exceptions into script errors.
 */
#include "plugins/script_deltal_1l/script_delta_l_1l_namespace.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/port_order_check.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_1l_plots.h"
#include "plugins/common_deltal/delta_l_1l_report.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"
#include "plugins/common_deltal/delta_l_plot_image.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <qwt_plot.h>

#include <limits>

namespace {

using ScriptCall::guardedVoidCall;

// Start of the plot names, which newPlot completes to "/deltal_1l/dut_plot" or
// "/deltal_1l/tdr_plot"; the report and the CSV export get it too.
const QString kPrefix = QStringLiteral("/deltal_1l");
// The DUT of a folder loaded without sub-folders (the 1L tool's default name).
const QString kSingleDutName = QStringLiteral("L 1");

LengthValue inches(double value) {
  return LengthValue{value, LengthIn};
}

QVector<double> series(const QList<double>& values) {
  return QVector<double>(values.begin(), values.end());
}

// For helpers that return their error as text, with an empty text for success. The message must
// come with one open %1, which takes the error.
void throwIfError(const QString& error, const QString& message) {
  if (!error.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(message.arg(error));
}

QSharedPointer<PlotWidget> newPlot(const char* suffix) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(kPrefix + QLatin1String(suffix)));
  plot->setFlags(PlotWidget::kFlagCurves);
  return plot;
}

// A name the map does not hold would draw an empty plot and write it as a file.
void requireDut(const DeltaL1LDutMap& map, const QString& dut) {
  if (!map.contains(dut))
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate("ScriptDeltaL1LNamespace", "There is no DUT named \"%1\".")
            .arg(dut));
}

// Used by both saveDutPlotCsv and saveDutPlot, so the data file and the image come from the same
// curves. The name is checked first, which means that an unknown DUT fails before a file is
// written.
QSharedPointer<PlotWidget> dutPlot(const DeltaL1LDutMap& input, const QString& dut,
                                   double trace_len_inch) {
  requireDut(input, dut);
  const QSharedPointer<PlotWidget> plot = newPlot("/dut_plot");
  deltaL1LBuildSdd21Plot(plot, dut, input.value(dut), inches(trace_len_inch), {}, false);
  return plot;
}

// The counterpart of dutPlot for the time-parameter map, shared by saveTdrPlotCsv and saveTdrPlot.
QSharedPointer<PlotWidget> tdrPlot(const DeltaL1LDutMap& tdr_output, const QString& dut) {
  requireDut(tdr_output, dut);
  const QSharedPointer<PlotWidget> plot = newPlot("/tdr_plot");
  deltaL1LBuildTdrPlot(plot, dut, tdr_output.value(dut), {}, false);
  return plot;
}

}  // namespace

// Appends the folder's networks to the list. False means that a script error has been raised, and
// the list may then hold the files read before it. True does not promise a network: a folder
// without .s4p files also ends there, so the caller has to look at the list.
bool ScriptDeltaL1LNamespace::loadDutFolder(const QString& folder,
                                            QVector<Core::PortNetworkPtr>& networks, bool diff_mode,
                                            bool odd_even) {
  // Takes "a.s4p" and "A.S4P", but neither "a.s2p" nor "a.s4p.bak".
  static const QRegularExpression four_port(QStringLiteral("\\.s4p$"),
                                            QRegularExpression::CaseInsensitiveOption);
  // Sorted by name, so the order of a DUT's networks does not depend on the file system.
  const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
  for (const QString& name : names) {
    if (!four_port.match(name).hasMatch())
      continue;
    const QString path = folder + QLatin1Char('/') + name;
    Core::PortNetworkPtr network(new Core::PortNetwork());
    const QString error = network->loadMatrixFromTouchstone(path);
    // One file that does not load ends the whole folder; it is not skipped, since the results
    // would then silently lack a trace.
    if (!error.isEmpty()) {
      emitMessageOutput(MessageLevel::Error, error);
      throwScriptError(context(), tr("Error loading DUT matrix from \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(path), error));
      return false;
    }
    // The losses and the TDR profiles are formed from S-parameters: a file
    // stored as Z or Y is taken as its S form, before any resampling, since Z
    // and Y of a line have poles between the points.
    if (network->getMatrix().getParameterType() != ParameterS) {
      // loadDutFiles runs without a call guard, so an exception of the conversion has to become a
      // script error here.
      try {
        network->setMatrix(scatteringForm(network->getMatrix()), true);
      } catch (const std::exception& e) {
        throwScriptError(context(),
                         tr("Error loading DUT matrix from \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
        return false;
      }
    }
    // The port count comes from the loaded matrix and not from the suffix; a network with fewer
    // than four ports stays single-ended.
    if (diff_mode && network->getNumPorts() >= 4) {
      const int order =
          odd_even ? Core::PortNetwork::PortOrderOddEven : Core::PortNetwork::PortOrderSequential;
      // A pairing that misses the through paths would fill the tables with inf and nan.
      const QString problem = Core::portOrderProblem(*network, order);
      if (!problem.isEmpty()) {
        throwScriptError(context(), problem);
        return false;
      }
      // The order is set before the conversion, whose call names no order of its own.
      network->setPortOrder(order);
      network->convertMatrixToDifferentialWithDefaultMapping(true);
    }
    networks.append(network);
  }
  return true;
}

// With sub-folders, each direct one that holds .s4p files becomes a DUT under its folder name:
// with two such files in A and none in B the map is A with 2 networks. Files lying in input_dir
// itself are not read in that mode. Without sub-folders only those are read, and they form the
// single DUT "L 1".
DeltaL1LDutMap ScriptDeltaL1LNamespace::loadDutFiles(QString input_dir, bool diff_mode,
                                                     bool odd_even, bool search_in_subdirs) {
  // Asked first, so that a missing name is reported as such and not as a directory called "".
  if (input_dir.isEmpty()) {
    throwScriptError(context(), tr("loadDutFiles expects a folder name as its first argument."));
    return {};
  }
  if (!QFileInfo(input_dir).isDir()) {
    throwScriptError(
        context(),
        tr("The DUT directory \"%1\" does not exist.").arg(QDir::toNativeSeparators(input_dir)));
    return {};
  }
  DeltaL1LDutMap map;
  if (search_in_subdirs) {
    const QStringList folders = QDir(input_dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
      QVector<Core::PortNetworkPtr> networks;
      // A failure in one folder drops the DUTs already read: the script gets an error, not part of
      // a map.
      if (!loadDutFolder(input_dir + QLatin1Char('/') + name, networks, diff_mode, odd_even))
        return {};
      // A sub-folder without 4-port files is passed over; only when none has any does the load
      // fail.
      if (!networks.isEmpty())
        map.insert(name, networks);
    }
    if (map.isEmpty()) {
      throwScriptError(context(), tr("No valid SNP files found in the sub-folders of the DUT "
                                     "directory \"%1\".")
                                      .arg(QDir::toNativeSeparators(input_dir)));
      return {};
    }
    return map;
  }
  QVector<Core::PortNetworkPtr> networks;
  if (!loadDutFolder(input_dir, networks, diff_mode, odd_even))
    return {};
  if (networks.isEmpty()) {
    throwScriptError(context(), tr("No valid SNP files found in DUT directory"));
    return {};
  }
  map.insert(kSingleDutName, networks);
  return map;
}

// Returns a map with the same names and the same order of networks, each network holding time
// parameters instead of its frequency data. The input map stays usable for the loss plots.
DeltaL1LDutMap ScriptDeltaL1LNamespace::calculateTimeParametersFromDutFiles(DeltaL1LDutMap input) {
  return ScriptCall::guardedCall<DeltaL1LDutMap>(
      context(), "ScriptDeltaL1LNamespace::calculateTimeParametersFromDutFiles",
      [] { return tr("Error calculating T-Parameters."); },
      [&] {
        // Copying the map copies the pointers and not the networks, so both maps share them at
        // first. That is why each entry is replaced by a clone below and never changed in place.
        DeltaL1LDutMap result = input;
        for (auto it = result.begin(); it != result.end(); ++it) {
          for (Core::PortNetworkPtr& network : it.value()) {
            const Core::PortNetworkPtr block = network;
            // Checked before the first use of the pointer, and the DUT is named because the script
            // cannot see into the map.
            if (!block)
              ScriptArguments::refuse(
                  "calculateTimeParametersFromDutFiles", 1, tr("a map of DUT networks"),
                  tr("DUT \"%1\" holds an entry that is no network.").arg(it.key()));
            PelzoParameterMatrix time;
            // Adds the name of the network that failed; the guard's own heading says only that
            // T-parameters could not be calculated.
            try {
              Core::ParameterMatrixOperations::convertFreqParametersToTime(
                  block->getMatrix(), time,
                  TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
                  TimeValue{0.0, TimeS});
            } catch (...) {
              throwWrapperMessageError(
                  tr("Error calculating T-Parameters for \"%1\".")
                      .arg(block->getName(Core::PortNetwork::NameAsStored)),
                  "ScriptDeltaL1LNamespace::calculateTimeParametersFromDutFiles", __FILE__,
                  __LINE__);
            }
            // The clone keeps what belongs to the network besides its matrix, and then takes over
            // the time matrix. That matrix is declared inside the loop, so moving it out leaves
            // nothing behind for the next network.
            Core::PortNetworkPtr copy = block->clone();
            copy->setMatrix(std::move(time), true);
            // network is a reference into the result's list, so this puts the copy in the place of
            // the shared original.
            network = copy;
          }
        }
        return result;
      });
}

// These are the names the single-plot methods accept; others are refused by requireDut.
QList<QString> ScriptDeltaL1LNamespace::getDutNames(DeltaL1LDutMap input) {
  return input.keys();
}

// The list holds two texts, the loss table first and the impedance table second. After an error it
// is empty, so a script must not index it then.
QList<QString> ScriptDeltaL1LNamespace::getTableCsvs(DeltaL1LDutMap input,
                                                     DeltaL1LDutMap tdr_output,
                                                     double trace_len_inch,
                                                     QList<double> freq_points_ghz) {
  QString loss, impedance;
  try {
    // Fills both texts through its last two arguments. Exceptions are passed to the script without
    // a heading, unlike in the save methods.
    deltaL1LGetTableCsvs(input, tdr_output, inches(trace_len_inch), series(freq_points_ghz), loss,
                         impedance);
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
    return {};
  }
  return {loss, impedance};
}

void ScriptDeltaL1LNamespace::savePdfReport(QString report_file, DeltaL1LDutMap input,
                                            DeltaL1LDutMap tdr_output, double trace_len_inch,
                                            QList<double> freq_points_ghz) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::savePdfReport",
      [] { return tr("Error saving Delta-L+ report."); },
      [&] {
        // The number given is the argument's place in the script call, counted from 1.
        ScriptArguments::requireText(report_file, "savePdfReport", 1, tr("a file name"));
        // Asked before any plot is built, since Qt widgets cannot exist without a QApplication.
        deltaLRequireWidgetApplication();
        // The message is filled in two steps. The first arg puts the path into %1 and a literal
        // "%1" into %2, and throwIfError then fills that with the error: r.pdf and "disk full"
        // give: Error saving report to "r.pdf": disk full.
        throwIfError(deltaL1LSavePdfReport(kPrefix, report_file, input, tdr_output,
                                           inches(trace_len_inch), series(freq_points_ghz)),
                     tr("Error saving report to \"%1\": %2")
                         .arg(QDir::toNativeSeparators(report_file), QStringLiteral("%1")));
      });
}

void ScriptDeltaL1LNamespace::savePlotCsvs(QString output_dir, DeltaL1LDutMap input,
                                           DeltaL1LDutMap tdr_output, double trace_len_inch,
                                           QList<double>) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::savePlotCsvs",
      [] { return tr("Error saving Delta-L+ CSV files."); },
      [&] {
        ScriptArguments::requireText(output_dir, "savePlotCsvs", 1, tr("a folder name"));
        deltaLRequireWidgetApplication();
        throwIfError(
            deltaL1LSavePlotCsvs(kPrefix, output_dir, input, tdr_output, inches(trace_len_inch)),
            tr("Error saving plot CSV files to \"%1\": %2")
                .arg(QDir::toNativeSeparators(output_dir), QStringLiteral("%1")));
      });
}

void ScriptDeltaL1LNamespace::saveDutPlotCsv(QString csv_file, DeltaL1LDutMap input,
                                             QString dut_name, double trace_len_inch) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::saveDutPlotCsv",
      [&] { return tr("Error saving plot CSV to \"%1\".").arg(csv_file); },
      [&] {
        ScriptArguments::requireText(csv_file, "saveDutPlotCsv", 1, tr("a file name"));
        // Place 3, because the map is the second argument.
        ScriptArguments::requireText(dut_name, "saveDutPlotCsv", 3, tr("a DUT name"));
        deltaLRequireWidgetApplication();
        throwIfError(deltaLSavePlotDataCsv(csv_file, dutPlot(input, dut_name, trace_len_inch)),
                     tr("Error saving plot CSV file to \"%1\": %2")
                         .arg(QDir::toNativeSeparators(csv_file), QStringLiteral("%1")));
      });
}

void ScriptDeltaL1LNamespace::saveTdrPlotCsv(QString csv_file, DeltaL1LDutMap tdr_output,
                                             QString dut_name) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::saveTdrPlotCsv",
      [&] { return tr("Error saving plot CSV to \"%1\".").arg(csv_file); },
      [&] {
        ScriptArguments::requireText(csv_file, "saveTdrPlotCsv", 1, tr("a file name"));
        ScriptArguments::requireText(dut_name, "saveTdrPlotCsv", 3, tr("a DUT name"));
        deltaLRequireWidgetApplication();
        throwIfError(deltaLSavePlotDataCsv(csv_file, tdrPlot(tdr_output, dut_name)),
                     tr("Error saving plot CSV file to \"%1\": %2")
                         .arg(QDir::toNativeSeparators(csv_file), QStringLiteral("%1")));
      });
}

void ScriptDeltaL1LNamespace::saveDutPlot(QString png_file, DeltaL1LDutMap input, QString dut_name,
                                          double trace_len_inch, int width_px, int height_px,
                                          int dpi) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::saveDutPlot",
      [&] { return tr("Error saving plot image to \"%1\".").arg(png_file); },
      [&] {
        ScriptArguments::requireText(png_file, "saveDutPlot", 1, tr("a file name"));
        ScriptArguments::requireText(dut_name, "saveDutPlot", 3, tr("a DUT name"));
        deltaLRequireWidgetApplication();
        const QSharedPointer<PlotWidget> plot = dutPlot(input, dut_name, trace_len_inch);
        // Throws by itself on failure, so no error text is passed through throwIfError here.
        deltaLSavePlotImageOrThrow(*plot, png_file, width_px, height_px, dpi);
      });
}

// The four range values work in pairs, one for the time axis and one for the impedance axis. A
// pair of two zeros leaves that axis as the plot was built, and each axis can be set without the
// other.
void ScriptDeltaL1LNamespace::saveTdrPlot(QString png_file, DeltaL1LDutMap tdr_output,
                                          QString dut_name, int width_px, int height_px, int dpi,
                                          double plot_start_time_ns, double plot_stop_time_ns,
                                          double plot_z_ohm_min, double plot_z_ohm_max) {
  guardedVoidCall(
      context(), "ScriptDeltaL1LNamespace::saveTdrPlot",
      [&] { return tr("Error saving plot image to \"%1\".").arg(png_file); },
      [&] {
        ScriptArguments::requireText(png_file, "saveTdrPlot", 1, tr("a file name"));
        ScriptArguments::requireText(dut_name, "saveTdrPlot", 3, tr("a DUT name"));
        deltaLRequireWidgetApplication();
        const QSharedPointer<PlotWidget> plot = tdrPlot(tdr_output, dut_name);
        bool ranged = false;
        // Only both values at 0 mean "not set": 0 to 2 ns is a range and is applied, although its
        // start is 0.
        if (!(plot_start_time_ns == 0.0 && plot_stop_time_ns == 0.0)) {
          // A step of 0 leaves the spacing of the ticks to Qwt.
          plot->getQwtPlot()->setAxisScale(QwtPlot::xBottom, plot_start_time_ns, plot_stop_time_ns,
                                           0);
          ranged = true;
        }
        if (!(plot_z_ohm_min == 0.0 && plot_z_ohm_max == 0.0)) {
          plot->getQwtPlot()->setAxisScale(QwtPlot::yLeft, plot_z_ohm_min, plot_z_ohm_max, 0);
          ranged = true;
        }
        // Drawn again once, after both axes are set and before the image is saved; a plot without
        // given ranges is saved as it was built.
        if (ranged)
          plot->render(true);
        deltaLSavePlotImageOrThrow(*plot, png_file, width_px, height_px, dpi);
      });
}
