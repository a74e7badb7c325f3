/*
 * Enforces passivity on a private copy of the network, one frequency point at a time, and moves
 * the result over the caller's matrix only when the whole copy is done, so an exception during
 * clipping leaves the caller's data as it was. S matrices are clipped directly. Other types go
 * through their S form, and comparing that form before and after clipping tells which points to
 * write back in the stored type.
 */
#include "core/utilities/passivity_enforce.h"

#include "core/records/wrapper_message_error.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace Core {
namespace Utilities {

namespace {

// Clips every point of a single-ended S matrix in place, with progress.
void clipEveryPoint(PelzoParameterMatrix& s) {
  const pelzo_uint64 points = s.getNumFreqs();
  setGlobalProgress(ProgressState::Value, 0.0, true, "%p%");
  for (pelzo_uint64 i = 0; i < points; ++i) {
    pelzo_int32 status = 0;
    pelzoPassivityEnforceByFrequencySVD(&s, i, &status);
    setGlobalProgress(ProgressState::Value, static_cast<double>(i + 1) / points, true, "%p%");
  }
}

// The network is clipped in its S form and given back in its stored type; a point that needed no
// clipping keeps its stored values exactly (a round trip through S would move them by rounding).
void enforceThroughScatteringForm(PelzoParameterMatrix& matrix) {
  const ParameterType stored = matrix.getParameterType();
  // Single-ended real/imaginary data is the base for the merge below, so kept and clipped points
  // end up in one format.
  PelzoParameterMatrix original = matrix;
  original.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  original.convertDataFormat(FormatReIm);
  PelzoParameterMatrix s = scatteringForm(original);
  // Kept for the comparison below, since clipEveryPoint works in place and does not report which
  // points it changed.
  const PelzoParameterMatrix unclipped = s;
  clipEveryPoint(s);
  PelzoParameterMatrix back = s;
  back.convertParameterType(stored);
  back.convertDataFormat(FormatReIm);

  // Values lie point after point: with 4 ports per_point is 16, and point 2 begins at value 32.
  const size_t per_point = size_t(s.getNumPorts()) * size_t(s.getNumPorts());
  std::vector<double> first = original.getFirstValues();
  std::vector<double> second = original.getSecondValues();
  for (size_t p = 0; p < s.getNumFreqs(); ++p) {
    const size_t begin = p * per_point;
    const auto from = s.getFirstValues().begin() + std::ptrdiff_t(begin);
    const auto from_second = s.getSecondValues().begin() + std::ptrdiff_t(begin);
    // The comparison is exact, without a tolerance: one changed value in either component has the
    // whole point replaced.
    const bool clipped = !std::equal(from, from + std::ptrdiff_t(per_point),
                                     unclipped.getFirstValues().begin() + std::ptrdiff_t(begin)) ||
                         !std::equal(from_second, from_second + std::ptrdiff_t(per_point),
                                     unclipped.getSecondValues().begin() + std::ptrdiff_t(begin));
    if (!clipped)
      continue;
    std::copy_n(back.getFirstValues().begin() + std::ptrdiff_t(begin), per_point,
                first.begin() + std::ptrdiff_t(begin));
    std::copy_n(back.getSecondValues().begin() + std::ptrdiff_t(begin), per_point,
                second.begin() + std::ptrdiff_t(begin));
  }
  original.setDataVectors(std::move(first), std::move(second));
  matrix = std::move(original);
}

}  // namespace

bool passivityEnforce(PelzoParameterMatrix& matrix) {
  try {
    if (matrix.getParameterType() == ParameterS) {
      PelzoParameterMatrix copy = matrix;
      clipEveryPoint(copy);
      matrix = std::move(copy);
    } else {
      enforceThroughScatteringForm(matrix);
    }
    emitMessageOutput(
        MessageLevel::Info,
        QCoreApplication::translate("Core::Utilities", "Passivity enforced successfully."));
    return true;
  } catch (const std::exception&) {
    // Thrown inside the handler, while the cause is still the current exception, so that it can be
    // nested.
    throwWrapperMessageError(
        QCoreApplication::translate("Core::Utilities", "Error enforcing passivity."),
        "Core::Utilities::passivityEnforce", "core/utilities", __LINE__);
  }
}

}  // namespace Utilities
}  // namespace Core
