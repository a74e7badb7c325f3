/*
 * Loads a cable's Touchstone files from a folder and runs the Type-C calculation on a list of
 * networks. The list from the first call can be passed to the second, which relies on its order by
 * file type. Both run their bodies inside guardedCall, check the script's arguments before using
 * them, and report failure by throwing. They keep working data in shared pointers and create
 * script objects only at the end, when nothing else can fail.
 */
#include "plugins/script_usb_cable/script_usb_cable_namespace.h"

#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/regular_file.h"
#include "plugins/script_usb_cable/script_usb_cable_records.h"
#include "solver/public/script_argument_checks.h"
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
    const QSharedPointer<Core::UsbCableSettings> record = ScriptArguments::requireRecord(
        settings, "loadPortNetworksFromDirectory", 2, tr("a UsbCableSettings object"));
    const QVector<int> file_types = Core::UsbCable::getAllFileTypes(record->getComplianceType());
    // Entries that are no regular file (a FIFO, a folder) are listed too, so that one named
    // like a required file is reported as what it is.
    const QStringList files = QDir(dir).entryList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Keyed by type number, so the load loop below runs in ascending type order, whatever order
    // the folder or file_types has.
    QMap<int, QString> found;
    // Each type is matched to a name before any file is read, so a missing file ends the call
    // without loading the others.
    for (int type : file_types) {
      // The type name is escaped so that its characters match literally. For a type named "a.b"
      // the pattern is ^a\.b\.s4p$, which accepts "A.B.S4P" but not "aXb.s4p".
      const QRegularExpression pattern(
          QStringLiteral("^%1\\.s4p$")
              .arg(QRegularExpression::escape(Core::UsbCable::getFileTypeName(type))),
          QRegularExpression::CaseInsensitiveOption);
      // Where the file system keeps names that differ only in letter case, the first one in the
      // sorted listing is taken.
      const auto match = std::find_if(files.begin(), files.end(), [&](const QString& name) {
        return pattern.match(name).hasMatch();
      });
      if (match == files.end())
        PELZO_THROW_LOGIC_ERROR(tr("The chosen directory does not contain a file named \"%1\".")
                                    .arg(Core::UsbCable::getFileTypeName(type)));
      found.insert(type, *match);
    }
    // With no file types the loop above does nothing, and without this check the script would get
    // an empty list as a success.
    if (file_types.isEmpty())
      PELZO_THROW_LOGIC_ERROR(tr("The chosen directory does not contain any compatible files."));
    QVector<Core::PortNetworkPtr> loaded;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
      const QString path = dir + QLatin1Char('/') + it.value();
      // Every file type needs its network: leaving one out would shift the later ones into the
      // places of other file types.
      const QString kind = nonRegularFileKind(path);
      // Tested before the load because opening a FIFO for reading can block until something writes
      // to it.
      if (!kind.isEmpty())
        PELZO_THROW_RUNTIME_ERROR(
            tr("\"%1\" is %2, not a Touchstone file.").arg(QDir::toNativeSeparators(path), kind));
      auto network = Core::PortNetworkPtr::create();
      const QString error = network->loadMatrixFromTouchstone(path);
      if (!error.isEmpty())
        PELZO_THROW_RUNTIME_ERROR(
            tr("Error loading \"%1\": %2").arg(QDir::toNativeSeparators(path), error));
      loaded.append(network);
    }
    // The raw script objects are created only after each load has succeeded; an exception in the
    // loop above then has just shared pointers to release.
    QList<ScriptPortNetwork*> networks;
    for (const Core::PortNetworkPtr& network : loaded)
      networks.append(new ScriptPortNetwork(network));
    return networks;
  });
}

ScriptUsbCableResult* ScriptUsbCableNamespace::calculateUsb31TypeC(
    QList<ScriptPortNetwork*> input_pns, ScriptUsbCableSettings* settings) {
  return guardedCall<ScriptUsbCableResult*>(
      context(), "ScriptUsbCableNamespace::calculateUsb31TypeC",
      [] { return tr("Error calculating results for USB."); },
      [&]() -> ScriptUsbCableResult* {
        const QVector<Core::PortNetworkPtr> networks =
            ScriptArguments::requireNetworkList(input_pns, "calculateUsb31TypeC", 1);
        const QSharedPointer<Core::UsbCableSettings> record = ScriptArguments::requireRecord(
            settings, "calculateUsb31TypeC", 2, tr("a UsbCableSettings object"));
        // The calculation fills this record in place; if it throws, the shared pointer frees the
        // partly filled record and no script object exists yet.
        auto result = QSharedPointer<Core::UsbCableResult>::create();
        Core::usbCableCalculate31TypeC(networks, *record, *result);
        return new ScriptUsbCableResult(result);
      });
}
