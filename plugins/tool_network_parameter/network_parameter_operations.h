#pragma once
// The twelve operations of the Network Parameters tool, by the code the
// operation combo carries, and the names their results are listed under.

#include "core/port_network/port_network.h"

#include <QString>
#include <QStringList>

enum NetworkParameterOperation : int {
  NetworkParameterToHybrid = 0,
  NetworkParameterToSingleEnded = 1,
  NetworkParameterReorderPorts = 2,
  NetworkParameterInterpolate = 3,
  NetworkParameterCascade = 4,
  NetworkParameterExtract = 5,
  NetworkParameterCombine = 6,
  NetworkParameterToS = 7,
  NetworkParameterToZ = 8,
  NetworkParameterToY = 9,
  NetworkParameterToT = 10,
  NetworkParameterToAbcd = 11,
  NetworkParameterOperationCount = 12,
};

// The combo text of an operation ("Convert to hybrid-mode", ...).
QString networkParameterOperationText(int operation);

// The parameter type code a conversion operation (7 to 11) asks for; -1 for
// the other operations.
int networkParameterTargetType(int operation);

// The name a result row shows. `slot` is the result's place in the job's
// results and `input_names` the names of the input rows at the job's end.
// A succeeded result is named after itself ("line_Z.s2p" from "line.s2p",
// "cascaded", ...); a failed one after the input it came from, or the
// placeholder name of the one-result operations. A failed result without
// its input row keeps the name it has.
QString networkParameterResultName(int operation, const PortNetworkPtr& result, bool succeeded,
                                   int slot, const QStringList& input_names);
