#include "core/utilities/passivity_enforce.h"

#include "core/records/wrapper_message_error.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <QCoreApplication>

namespace Core {
namespace Utilities {

bool passivityEnforce(PelzoParameterMatrix& matrix) {
  try {
    PelzoParameterMatrix copy = matrix;
    const pelzo_uint64 points = copy.getNumFreqs();
    setGlobalProgress(ProgressState::Value, 0.0, true, "%p%");
    for (pelzo_uint64 i = 0; i < points; ++i) {
      pelzo_int32 status = 0;
      pelzoPassivityEnforceByFrequencySVD(&copy, i, &status);
      setGlobalProgress(ProgressState::Value, static_cast<double>(i + 1) / points, true, "%p%");
    }
    matrix = std::move(copy);
    emitMessageOutput(
        MessageLevel::Info,
        QCoreApplication::translate("Core::Utilities", "Passivity enforced successfully."));
    return true;
  } catch (const std::exception&) {
    throwWrapperMessageError(
        QCoreApplication::translate("Core::Utilities", "Error enforcing passivity."),
        "Core::Utilities::passivityEnforce", "core/utilities", __LINE__);
  }
}

}  // namespace Utilities
}  // namespace Core
