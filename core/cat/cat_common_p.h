#pragma once
// Helpers shared by the compliance core's files.

#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

namespace Core {

inline QString catTr(const char* text) {
  return QCoreApplication::translate("Core::Cat", text);
}

// Aggressors are combined point by point: refuses (ELogicError) frequencies that are not the
// first aggressor's, in count or, beyond 1e-9 of its top frequency, in value.
void catCheckSameFrequencyPoints(const std::vector<double>& first,
                                 const std::vector<double>& freqs);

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
