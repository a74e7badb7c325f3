/*
 * Collects the inputs of a TDT variation report, calculates the report data for a folder and
 * writes them as PDF or CSV. The setters come first, then calculate, which checks the inputs and
 * fills dir_info_; the save methods work from dir_info_ and refuse to run without it. Failures in
 * calculate and in saving are wrapped in a message naming the folder or the file and then raised
 * as script errors.
 */
#include "plugins/script_tdr_tdt/script_tdt_variation_report.h"

#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_settings.h"
#include "plugins/script_tdr_tdt/tdt_report.h"
#include "plugins/script_tdr_tdt/tdt_report_pdf.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

QString native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

// The free functions here have no tr() of their own; naming the class as context puts their texts
// with those of its methods.
QString trReport(const char* text) {
  return QCoreApplication::translate("ScriptTdtVariationReport", text);
}

// A start and stop time in ns as a setter took them: numbers, stop not before start; with
// open_end neither negative and a stop of 0 an open end that needs no order.
void checkRange(double start, double stop, const QString& what, const char* setter, bool open_end) {
  // NaN is refused explicitly, for either end and in both modes.
  const bool numbers = !std::isnan(start) && !std::isnan(stop);
  const bool not_negative = !open_end || (start >= 0 && stop >= 0);
  // With an open end, 2 to 0 passes as "from 2 ns on", while 2 to 1 is refused. Without one, 2 to
  // 0 is refused too, but negative times are allowed, so -1 to 0 passes.
  const bool ordered = (open_end && stop == 0) || stop >= start;
  if (numbers && not_negative && ordered)
    return;
  const QString rule =
      open_end ? trReport(
                     "neither may be negative, and a stop other than 0 (an open end) may "
                     "not lie before the start.")
               : trReport("the stop may not lie before the start.");
  // The message names the setter, because the check runs in calculate, possibly long after the
  // call that supplied the numbers.
  PELZO_THROW_RUNTIME_ERROR(trReport("The %1 %2 ns to %3 ns (set by %4) are no range: %5")
                                .arg(what)
                                .arg(start)
                                .arg(stop)
                                .arg(QString::fromLatin1(setter), rule));
}

}  // namespace

ScriptTdtVariationReport::ScriptTdtVariationReport(QObject* parent) : QObject(parent) {}

ScriptTdtVariationReport::~ScriptTdtVariationReport() = default;

void ScriptTdtVariationReport::setInputFolder(QString input_folder) {
  input_folder_ = input_folder;
}

void ScriptTdtVariationReport::setSettings(ScriptTdrTdtSettings* settings_se,
                                           ScriptTdrTdtSettings* settings_diff) {
  ScriptCall::guardedVoidCall(context(), [&] {
    try {
      const QString expected = tr("a TdrTdtSettings object");
      // Both records are checked before either is stored, so a failed call keeps the previous pair
      // and never leaves one new record beside one old.
      const auto single_ended =
          ScriptArguments::requireRecord(settings_se, "setSettings", 1, expected);
      const auto differential =
          ScriptArguments::requireRecord(settings_diff, "setSettings", 2, expected);
      settings_se_ = single_ended;
      settings_diff_ = differential;
    } catch (...) {
      throwWrapperMessageError(tr("Error setting TDR/TDT settings, empty settings passed."),
                               "ScriptTdtVariationReport::setSettings", __FILE__, __LINE__);
    }
  });
}

// Stores the times unchecked, as the other range setters do; calculate refuses a bad range.
void ScriptTdtVariationReport::setCutPoints(double cut_start_ns, double cut_stop_ns) {
  cut_start_ns_ = cut_start_ns;
  cut_stop_ns_ = cut_stop_ns;
}

void ScriptTdtVariationReport::setReliabilitySettings(double reliability_start_ns,
                                                      double reliability_stop_ns,
                                                      double reliability_threshold_mV) {
  reliability_start_ns_ = reliability_start_ns;
  reliability_stop_ns_ = reliability_stop_ns;
  reliability_threshold_mV_ = reliability_threshold_mV;
}

// Read when the PDF is saved, so thickness and compensation can be changed between two saves
// without calculating again. The ranges and the threshold take effect only with the next
// calculate.
void ScriptTdtVariationReport::setPlotCurveThickness(int curve_thickness) {
  plot_curve_thickness_ = curve_thickness;
}

void ScriptTdtVariationReport::setCompensationCalculationRangeNs(double x_offset_start_ns,
                                                                 double x_offset_stop_ns) {
  x_comp_offset_start_ns_ = x_offset_start_ns;
  x_comp_offset_stop_ns_ = x_offset_stop_ns;
}

void ScriptTdtVariationReport::setCompensateInPdf(bool compensate) {
  compensate_in_pdf_ = compensate;
}

// Checks the folder, the settings and the ranges in this order before any report data are created,
// so the first problem found is the one reported.
void ScriptTdtVariationReport::calculate() {
  ScriptCall::guardedVoidCall(context(), [&] {
    try {
      info(tr("Creating TDT variation report for \"%1\".").arg(native(input_folder_)));
      if (input_folder_.isEmpty() || !QFileInfo(input_folder_).isDir())
        PELZO_THROW_LOGIC_ERROR(
            tr("Input directory \"%1\" doesn't exist.").arg(native(input_folder_)));
      // Has to precede the call below, which dereferences both pointers.
      if (!settings_se_ || !settings_diff_)
        PELZO_THROW_RUNTIME_ERROR(tr("No TDR/TDT settings: call setSettings before calculate."));
      checkRange(cut_start_ns_, cut_stop_ns_, tr("cut points"), "setCutPoints", true);
      checkRange(reliability_start_ns_, reliability_stop_ns_, tr("reliability range"),
                 "setReliabilitySettings", true);
      // The only range without an open end: a stop of 0 is an ordinary time here, and both ends
      // may be negative.
      checkRange(x_comp_offset_start_ns_, x_comp_offset_stop_ns_,
                 tr("compensation calculation range"), "setCompensationCalculationRangeNs", false);
      // The assignment happens only when the calculation returns, so after a failure dir_info_
      // still holds what it held before.
      dir_info_ = ScriptHelpers::createTdtReportData(
          input_folder_, *settings_se_, *settings_diff_, cut_start_ns_, cut_stop_ns_,
          reliability_start_ns_, reliability_stop_ns_, reliability_threshold_mV_,
          x_comp_offset_start_ns_, x_comp_offset_stop_ns_);
    } catch (...) {
      throwWrapperMessageError(
          tr("Error creating TDT variation report for \"%1\".").arg(native(input_folder_)),
          "ScriptTdtVariationReport::calculate", __FILE__, __LINE__);
    }
  });
}

// Relative names are resolved against the input folder, not the working directory: with the input
// folder C:/data, "report.pdf" becomes C:/data/report.pdf. An absolute path is returned unchanged.
QString ScriptTdtVariationReport::outputPath(const QString& name) const {
  return QFileInfo(name).isRelative() ? input_folder_ + QStringLiteral("/") + name : name;
}

void ScriptTdtVariationReport::savePdfFile(QString output_pdf_file) {
  ScriptCall::guardedVoidCall(context(), [&] {
    // Worked out before the try so that the handler can name the file. An empty name is kept
    // empty, because outputPath would turn it into the input folder with a slash.
    const QString path = output_pdf_file.isEmpty() ? QString() : outputPath(output_pdf_file);
    try {
      // Missing data are reported ahead of a missing file name when both apply.
      if (!dir_info_)
        PELZO_THROW_RUNTIME_ERROR(tr("No report data: call calculate before savePdfFile."));
      if (output_pdf_file.isEmpty())
        PELZO_THROW_LOGIC_ERROR(tr("Output PDF file not specified."));
      ScriptHelpers::saveTdtVariationReportPdf(path, *dir_info_, compensate_in_pdf_,
                                               plot_curve_thickness_);
      info(tr("TDT report PDF saved to \"%1\".").arg(native(path)));
    } catch (...) {
      throwWrapperMessageError(
          tr("Error creating TDT variation report PDF file \"%1\".").arg(native(path)),
          "ScriptTdtVariationReport::savePdfFile", __FILE__, __LINE__);
    }
  });
}

void ScriptTdtVariationReport::saveCsvFile(QString output_csv_file) {
  ScriptCall::guardedVoidCall(context(), [&] {
    const QString path = output_csv_file.isEmpty() ? QString() : outputPath(output_csv_file);
    try {
      if (!dir_info_)
        PELZO_THROW_RUNTIME_ERROR(tr("No report data: call calculate before saveCsvFile."));
      if (output_csv_file.isEmpty())
        PELZO_THROW_LOGIC_ERROR(tr("Output CSV file not specified."));
      // The CSV depends on the calculated data alone; curve thickness and the PDF compensation
      // switch have no part in it.
      ScriptHelpers::saveTdtVariationReportCsv(path, *dir_info_);
      info(tr("TDT report CSV saved to \"%1\".").arg(native(path)));
    } catch (...) {
      throwWrapperMessageError(
          tr("Error creating TDT variation report CSV file \"%1\".").arg(native(path)),
          "ScriptTdtVariationReport::saveCsvFile", __FILE__, __LINE__);
    }
  });
}
