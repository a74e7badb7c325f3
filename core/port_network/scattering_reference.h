#pragma once
// The S-parameters of a network seen from one reference impedance on every port.
//
// Limits, package models and envelopes are written for S-parameters at one
// reference. A file stored as Z, Y, T or ABCD, or as S at another reference,
// describes the same physical network; read as S at that reference without
// conversion it would be judged as another one. Renormalising is exact: no
// point is resampled and nothing is fitted.

#include "core/port_network/port_network.h"

#include <QString>

namespace Core {

// Whether `matrix` holds S-parameters at exactly `ohms` (a value the readers
// take as they are).
bool isScatteringAtReference(const PelzoParameterMatrix& matrix, double ohms);

// `matrix` as S-parameters referred to `ohms` on every port (real/imaginary):
// its S form (scatteringForm; a mixed-mode matrix of another type holds that type of its
// modal S matrix, so its S form is in the same modes), renormalised (scatteringFormAt) by
// S' = (S - gI)(I - gS)^-1 with g = (ohms - own) / (ohms + own). A mixed-mode
// S matrix is renormalised as it stands: its mode transform is an orthogonal
// similarity transform, with which this renormalisation commutes when every
// port has the same reference. Already S at `ohms`: a plain copy. Types without an S form raise the
// conversion's ERuntimeError; a reference that is not a positive finite number, and a point where I
// - gS has no inverse, raise ERuntimeError.
PelzoParameterMatrix scatteringAtReference(const PelzoParameterMatrix& matrix, double ohms);

// `network` itself when it already holds S at `ohms`, so that its values stay
// as they are to the last bit; otherwise a clone (name, source file and port
// order kept) holding scatteringAtReference of its matrix. Null stays null.
PortNetworkPtr networkAsScatteringAt(const PortNetworkPtr& network, double ohms);

// `network` itself when it holds S-parameters (or is null); otherwise a clone
// (name, source file and port order kept) holding its S form at its own
// reference. A type without an S form (H, G) raises the conversion's
// ERuntimeError.
PortNetworkPtr networkScatteringForm(const PortNetworkPtr& network);

// How a matrix is stored, for messages: "S at 75 ohm", "Z at 50 ohm".
QString storedFormText(const PelzoParameterMatrix& matrix);

}  // namespace Core
