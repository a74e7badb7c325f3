#pragma once
// The compliance calculation of a USB cable in the solver: the settings, the cable's networks
// and a script that runs UsbCable.calculateUsb31TypeC and sends the result back.
//
// Data ids to the solver: 1 the settings; for a file set 2 the number n of networks and
// 3 .. n + 2 the networks in ascending file-type order, for a 12-port input 2 the network.
// The result comes back under 1, the script's status under -1. The tool takes the result only
// when the job ended with success and script_status_ is true.

#include "core/port_network/port_network.h"
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "ide/public/solver_job.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>

class UsbCableCalculateJob : public SolverJob {
  Q_OBJECT
 public:
  UsbCableCalculateJob();
  ~UsbCableCalculateJob() override;

  // The fifteen (or one) networks of a file set, keyed by file type. A count the compliance
  // type does not take is a soft assertion and sends nothing. False also without a session.
  bool executeCalculateUsb31TypeC(const QMap<int, PortNetworkPtr>& input_pns,
                                  const QSharedPointer<Core::UsbCableSettings>& settings);
  // The one 12-port network; null is a soft assertion.
  bool executeCalculateUsb31TypeC(const PortNetworkPtr& input_s12p,
                                  const QSharedPointer<Core::UsbCableSettings>& settings);

  // The scripts sent, byte for byte.
  static QString fileSetScript();
  static QString twelvePortScript();

  // The result of data id 1, null until it arrived; shared with the tool that takes it.
  QSharedPointer<Core::UsbCableResult> received_result_;
  // The script's status (data id -1), false until it arrived.
  bool script_status_ = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
