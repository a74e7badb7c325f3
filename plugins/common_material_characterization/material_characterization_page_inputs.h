#pragma once
// The measured networks of both material pages: how a taken network is named and shown, and
// the copies the jobs and plots get, so that no job or plot changes the page's own network.

#include "core/port_network/port_network.h"

#include <optional>

class QLineEdit;

// The network's empty name becomes its file name.
void nameMaterialInputAfterFile(const PortNetworkPtr& pn);

// Shows a network's name in its line edit, with its file as tool tip; both empty without one.
void showMaterialInput(QLineEdit* edit, const PortNetworkPtr& pn);

// `copy` (the page's own copy of a measured network) converted leniently to mixed mode. The
// analyses read its modal S-parameters: a T or ABCD matrix goes over to S first, since its
// modes would relate the differential modes to the common ones (none at all for a balanced
// pair). Throws what the conversions throw (H and G have no S form).
void convertMaterialInputToModes(Core::PortNetwork& copy);

// A deep copy with the port order given (else the network's own), converted leniently to mixed
// mode when asked (convertMaterialInputToModes); null without the network or when copying or
// converting fails, whose reason goes to the message output.
PortNetworkPtr preparedMaterialInputCopy(const PortNetworkPtr& pn, std::optional<int> port_order,
                                         bool to_mixed_mode);

// The copy a plot draws, beside the line models or under an S name: the network's S form at the
// models' reference of 50 ohm (a network stored as Z, Y, T or ABCD, or as S at another reference,
// is the same line), then prepared as preparedMaterialInputCopy does. Null without the network,
// or when it has no S form (H, G), which the message output is told naming the network; with
// `told`, only for a network not in it yet (a page draws one input in several plots), which is
// then added.
PortNetworkPtr materialPlotCopy(const PortNetworkPtr& pn, std::optional<int> port_order,
                                bool to_mixed_mode, QList<PortNetworkPtr>* told = nullptr);
