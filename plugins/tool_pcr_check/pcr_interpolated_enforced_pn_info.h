#pragma once
// The passive, causal and reciprocal model networks of a row's last check on the frequency
// points of the row's input network, so that the enforced curves lie on the measured points
// and can be handed to a plot tool. A slot is null when its model is missing or cannot be
// resampled. Where a model already has the input's points the slot holds that model itself.

#include "core/port_network/port_network.h"

#include <QMetaType>
#include <QSharedPointer>

struct PcrInterpolatedEnforcedPnInfo {
  PortNetworkPtr passive;
  PortNetworkPtr causal;
  PortNetworkPtr reciprocal;
};

using PcrInterpolatedEnforcedPnInfoPtr = QSharedPointer<PcrInterpolatedEnforcedPnInfo>;

Q_DECLARE_METATYPE(PcrInterpolatedEnforcedPnInfoPtr)
