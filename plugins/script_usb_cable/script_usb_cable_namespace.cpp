#include "plugins/script_usb_cable/script_usb_cable_namespace.h"

#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/script_usb_cable/script_usb_cable_records.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using ScriptCall::guardedCall;

}  // namespace

QList<ScriptPortNetwork*> ScriptUsbCableNamespace::loadPortNetworksFromDirectory(
    QString dir, ScriptUsbCableSettings* settings) {
  return guardedCall<QList<ScriptPortNetwork*>>(context(), [&] {
    PELZO_HARD_ASSERT(settings && settings->getData());
    const QVector<int> file_types =
        Core::UsbCable::getAllFileTypes(settings->getData()->getComplianceType());
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QMap<int, QString> found;
    for (int type : file_types) {
      const QRegularExpression pattern(
          QStringLiteral("^%1\\.s4p$")
              .arg(QRegularExpression::escape(Core::UsbCable::getFileTypeName(type))),
          QRegularExpression::CaseInsensitiveOption);
      const auto match = std::find_if(files.begin(), files.end(), [&](const QString& name) {
        return pattern.match(name).hasMatch();
      });
      if (match == files.end())
        PELZO_THROW_LOGIC_ERROR(tr("The chosen directory does not contain a file named \"%1\".")
                                    .arg(Core::UsbCable::getFileTypeName(type)));
      found.insert(type, *match);
    }
    if (file_types.isEmpty())
      PELZO_THROW_LOGIC_ERROR(tr("The chosen directory does not contain any compatible files."));
    QList<ScriptPortNetwork*> networks;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
      const QString path = dir + QLatin1Char('/') + it.value();
      auto network = Core::PortNetworkPtr::create();
      if (!network->loadMatrixFromTouchstone(path).isEmpty()) {
        emitMessageOutput(MessageLevel::Warning,
                          tr("Error loading \"%1\"").arg(QDir::toNativeSeparators(path)));
        continue;
      }
      networks.append(new ScriptPortNetwork(network));
    }
    return networks;
  });
}

ScriptUsbCableResult* ScriptUsbCableNamespace::calculateUsb31TypeC(
    QList<ScriptPortNetwork*> input_pns, ScriptUsbCableSettings* settings) {
  return guardedCall<ScriptUsbCableResult*>(
      context(), "ScriptUsbCableNamespace::calculateUsb31TypeC",
      [] { return tr("Error calculating results for USB."); },
      [&]() -> ScriptUsbCableResult* {
        PELZO_HARD_ASSERT(!input_pns.empty());
        PELZO_HARD_ASSERT(settings && settings->getData());
        QVector<Core::PortNetworkPtr> networks;
        for (int i = 0; i < input_pns.size(); ++i) {
          PELZO_HARD_ASSERT(input_pns[i]);
          networks.append(input_pns[i]->getData());
        }
        auto result = QSharedPointer<Core::UsbCableResult>::create();
        Core::usbCableCalculate31TypeC(networks, *settings->getData(), *result);
        return new ScriptUsbCableResult(result);
      });
}
