#pragma once
// The script objects of the USB cable records: "UsbCableSettings" (the compliance type) and
// "UsbCableResult" (the report table as CSV text, the PDF report and the plot CSV files).

#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "solver/public/script_object.h"

#include <QScriptable>
#include <QSharedPointer>
#include <QString>

class ScriptUsbCableSettings : public ScriptObject {
  Q_OBJECT
 public:
  ScriptUsbCableSettings() = default;
  explicit ScriptUsbCableSettings(QSharedPointer<Core::UsbCableSettings> data)
      : data_(std::move(data)) {}

  const QSharedPointer<Core::UsbCableSettings>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::UsbCableSettings>& data) { data_ = data; }
  void clear() override { data_.reset(); }

  // Any integer is kept; a cleared object fails its condition outside the script's errors.
  Q_INVOKABLE void setComplianceType(int type);

 private:
  QSharedPointer<Core::UsbCableSettings> data_;
};

class ScriptUsbCableResult : public ScriptObject {
  Q_OBJECT
 public:
  ScriptUsbCableResult() = default;
  explicit ScriptUsbCableResult(QSharedPointer<Core::UsbCableResult> data)
      : data_(std::move(data)) {}

  const QSharedPointer<Core::UsbCableResult>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::UsbCableResult>& data) { data_ = data; }
  void clear() override { data_.reset(); }

  Q_INVOKABLE QString getReportTableCsv(ScriptUsbCableSettings* settings);
  // Both need the widget application (no -g).
  Q_INVOKABLE void savePdfReport(QString file, ScriptUsbCableSettings* settings);
  Q_INVOKABLE void saveResultPlotCsvFiles(QString dir, ScriptUsbCableSettings* settings);

 private:
  QSharedPointer<Core::UsbCableResult> data_;
};
