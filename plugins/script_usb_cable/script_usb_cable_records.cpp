#include "plugins/script_usb_cable/script_usb_cable_records.h"

#include "libraries/support/errors.h"
#include "plugins/common_usb_cable/usb_cable_exports.h"
#include "solver/public/script_call_guard.h"

#include <QDir>

namespace {

using ScriptCall::guardedCall;
using ScriptCall::guardedVoidCall;

// The plot looks of the script's exports live under the tool's prefix.
const QString kPrefix = QStringLiteral("/usb_cable");

void throwIfError(const QString& error, const QString& message, const QString& path) {
  if (!error.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(message.arg(QDir::toNativeSeparators(path), error));
}

}  // namespace

void ScriptUsbCableSettings::setComplianceType(int type) {
  PELZO_HARD_ASSERT(data_);
  data_->setComplianceType(type);
}

QString ScriptUsbCableResult::getReportTableCsv(ScriptUsbCableSettings* settings) {
  return guardedCall<QString>(context(), [&] {
    PELZO_HARD_ASSERT(data_);
    PELZO_HARD_ASSERT(settings && settings->getData());
    return data_->getReportTableCsv(*settings->getData());
  });
}

void ScriptUsbCableResult::savePdfReport(QString file, ScriptUsbCableSettings* settings) {
  guardedVoidCall(
      context(), "ScriptUsbCableResult::savePdfReport",
      [] { return tr("Error saving USB cable report."); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PELZO_HARD_ASSERT(settings && settings->getData());
        throwIfError(saveUsbCablePdfReport(kPrefix, file, settings->getData(), data_),
                     tr("Error saving report to \"%1\": %2"), file);
      });
}

void ScriptUsbCableResult::saveResultPlotCsvFiles(QString dir, ScriptUsbCableSettings* settings) {
  guardedVoidCall(
      context(), "ScriptUsbCableResult::saveResultPlotCsvFiles",
      [] { return tr("Error saving USB result CSV files."); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PELZO_HARD_ASSERT(settings && settings->getData());
        throwIfError(saveUsbCableResultPlotCsvFiles(kPrefix, dir, settings->getData(), data_),
                     tr("Error saving result CSV files to \"%1\": %2"), dir);
      });
}
