/*
 * Implements the script calls on the USB cable records: setting the compliance type, and turning a
 * result into CSV text, a PDF report or plot CSV files. The result's calls take the settings as a
 * separate argument, because a result object holds only its own record. Each body runs inside a
 * guard and throws on failure.
 */
#include "plugins/script_usb_cable/script_usb_cable_records.h"

#include "libraries/support/errors.h"
#include "plugins/common_usb_cable/usb_cable_exports.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using ScriptCall::guardedCall;
using ScriptCall::guardedVoidCall;

// The plot looks of the script's exports live under the tool's prefix.
const QString kPrefix = QStringLiteral("/usb_cable");

// Turns an error text into an exception; an empty text means success. The message needs %1 for the
// path and %2 for the error. Both go into one arg() call, so a path that itself contains "%2" is
// not filled in by mistake.
void throwIfError(const QString& error, const QString& message, const QString& path) {
  if (!error.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(message.arg(QDir::toNativeSeparators(path), error));
}

// A free function has no tr() of its own, so the translation context is named by hand.
QString settingsObject() {
  return QCoreApplication::translate("ScriptUsbCableResult", "a UsbCableSettings object");
}

}  // namespace

void ScriptUsbCableSettings::setComplianceType(int type) {
  ScriptCall::guardedRecordCall<bool>(context(), "ScriptUsbCableSettings::setComplianceType", data_,
                                      [type](Core::UsbCableSettings& settings) {
                                        // The returned true only satisfies the bool result type of
                                        // the guarded call; nothing reads it.
                                        settings.setComplianceType(type);
                                        return true;
                                      });
}

QString ScriptUsbCableResult::getReportTableCsv(ScriptUsbCableSettings* settings) {
  return guardedCall<QString>(context(), [&] {
    // Checked ahead of the argument, so a result emptied by clear() fails here whatever settings
    // are passed.
    PELZO_HARD_ASSERT(data_);
    const auto values =
        ScriptArguments::requireRecord(settings, "getReportTableCsv", 1, settingsObject());
    return data_->getReportTableCsv(*values);
  });
}

void ScriptUsbCableResult::savePdfReport(QString file, ScriptUsbCableSettings* settings) {
  guardedVoidCall(
      context(), "ScriptUsbCableResult::savePdfReport",
      [] { return tr("Error saving USB cable report."); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        ScriptArguments::requireText(file, "savePdfReport", 1, tr("a file name"));
        const auto values =
            ScriptArguments::requireRecord(settings, "savePdfReport", 2, settingsObject());
        // The export reports failure through its returned text, not by throwing; without
        // throwIfError a failed save would look like a success to the script.
        throwIfError(saveUsbCablePdfReport(kPrefix, file, values, data_),
                     tr("Error saving report to \"%1\": %2"), file);
      });
}

void ScriptUsbCableResult::saveResultPlotCsvFiles(QString dir, ScriptUsbCableSettings* settings) {
  guardedVoidCall(
      context(), "ScriptUsbCableResult::saveResultPlotCsvFiles",
      [] { return tr("Error saving USB result CSV files."); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The folder name is checked before the settings, so when both are wrong the script hears
        // about the first argument.
        ScriptArguments::requireText(dir, "saveResultPlotCsvFiles", 1, tr("a folder name"));
        const auto values =
            ScriptArguments::requireRecord(settings, "saveResultPlotCsvFiles", 2, settingsObject());
        throwIfError(saveUsbCableResultPlotCsvFiles(kPrefix, dir, values, data_),
                     tr("Error saving result CSV files to \"%1\": %2"), dir);
      });
}
