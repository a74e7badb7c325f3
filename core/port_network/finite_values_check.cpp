/*
 * Looks for the first number that is not finite, frequencies before matrix values, and returns a
 * sentence fragment for the caller to complete. Both passes stop at their first hit, so a bad
 * frequency hides any bad element. The network is only read, and the texts are translated in the
 * context of the port network.
 */
#include "core/port_network/finite_values_check.h"

#include "core/port_network/port_network.h"
#include "libraries/support/units.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

QString kindOf(double value) {
  return std::isnan(value) ? tr("a value that is not a number") : tr("an infinite value");
}

}  // namespace

QString nonFiniteValueProblem(const PortNetwork& network) {
  const PelzoParameterMatrix& m = network.getMatrix();
  const std::vector<double> hz = m.getFreqValues(FrequencyHz);
  for (size_t p = 0; p < hz.size(); ++p)
    if (!std::isfinite(hz[p]))
      return tr("holds a frequency that is not finite at point %1 of %2").arg(p + 1).arg(hz.size());
  const std::vector<double>& first = m.getFirstValues();
  const std::vector<double>& second = m.getSecondValues();
  // A negative port count becomes 0; the loop then never runs, which keeps n out of the divisions
  // below.
  const size_t n = size_t(std::max(m.getNumPorts(), 0));
  const size_t count = std::min(first.size(), second.size());
  for (size_t i = 0; i < count && n > 0; ++i) {
    if (std::isfinite(first[i]) && std::isfinite(second[i]))
      continue;
    // Values lie point by point, row by row.
    const size_t p = i / (n * n);
    // With n = 2, i = 6 gives p = 1, row 1 and column 0, reported as point 2.
    const QString element = QString::fromStdString(PelzoParameterMatrix::getComponentName(
        m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
        m.getNumPorts(), (i / n) % n, i % n, false));
    // Without a frequency for this point, the element is named alone.
    const QString where = p < hz.size() ? tr("%1 at %2 (point %3 of %4)")
                                              .arg(element, frequencyText(hz[p], 6))
                                              .arg(p + 1)
                                              .arg(hz.size())
                                        : element;
    return tr("holds %1 in %2").arg(kindOf(std::isfinite(first[i]) ? second[i] : first[i]), where);
  }
  return QString();
}

}  // namespace Core
