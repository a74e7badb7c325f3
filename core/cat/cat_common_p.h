#pragma once
// Helpers shared by the compliance core's files.

#include "core/cat/cat_common.h"
#include "core/port_network/port_network.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QString>

#include <complex>
#include <utility>
#include <vector>

namespace Core {

inline QString catTr(const char* text) {
  return QCoreApplication::translate("Core::Cat", text);
}

// Aggressors are combined point by point: refuses (ELogicError) frequencies that are not the
// first aggressor's, in count or, beyond 1e-9 of its top frequency, in value.
void catCheckSameFrequencyPoints(const std::vector<double>& first,
                                 const std::vector<double>& freqs);

// The dB curves of `elements` (row, column) of a network after setPortOrder(port_order) and the
// default differential conversion, the values getDb gives of the converted copy to the last bit,
// read from the stored matrix without converting a copy; false where only a converted copy
// gives them.
bool catDifferentialDb(const PortNetworkPtr& network, int port_order,
                       const std::vector<std::pair<size_t, size_t>>& elements,
                       std::vector<std::vector<double>>& db);

// Refuses (ERuntimeError) a missing network or one without parameter data, one holding a
// value or a frequency that is not finite (catRequireFiniteValues), and with mixed_mode one that
// is not mixed mode; `role` names it in the message ("THRU", "NEXT", ...).
void catRequireNetwork(const PortNetworkPtr& pn, const QString& role, bool mixed_mode);
// The same where the check reads only the points in `read`: a value that is not finite
// elsewhere is left for catUnreadValuesNote to name.
void catRequireNetwork(const PortNetworkPtr& pn, const QString& role, bool mixed_mode,
                       const CatReadRanges& read);
// Refuses a network that holds a value or a frequency that is not finite, naming the element,
// the point and its frequency: no limit can judge such a point. Read as it is, it fails the
// criteria whose components it enters and leaves the others passing. With `read`, only values
// at points in those ranges are refused; a frequency that is not finite always is, since no
// range can place it.
void catRequireFiniteValues(const PortNetworkPtr& pn, const QString& role,
                            const CatReadRanges* read = nullptr);

}  // namespace Core

// A hard assertion whose reported condition is given as text (the mixed-mode test reads the
// same as the other compliance checks report it).
#define CAT_HARD_ASSERT_TEXT(cond, text)                                   \
  do {                                                                     \
    if (!(cond))                                                           \
      ::hardAssertFailed((text), __PRETTY_FUNCTION__, __FILE__, __LINE__); \
  } while (false)

#define CAT_HYBRID_CONDITION \
  "pn->getMatrix().getPortDefinitionType() == PelzoParameterMatrix::PortDefinitionHybrid"
