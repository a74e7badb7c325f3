/*
 * Answers queries about one plotted file: how many curves it has, their names, value types, and x
 * and y values. Most queries first pick the active network and read the custom curves when there
 * is none. With a network, elementIndex turns the component index into the matrix element that
 * both names and values are taken from, which keeps them in step. The Smith chart goes through a
 * cached S form, while PDN values are worked out from the source network. Binding a network or
 * switching differential mode drops these derived matrices.
 */
#include "plugins/common_plot/public/component_plot_data.h"

#include "core/matrix_operations/matrix_components.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <complex>
#include <exception>
#include <limits>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ComponentPlotData", text);
}

// 1000^(from - to) for two frequency-unit codes, 0 when either lies outside 0..3.
double frequencyUnitFactor(int from, int to) {
  // Entry 3 is the factor for equal units. From 3 (GHz) to 2 (MHz) the index is 4, so 2.5 becomes
  // 2500; the range check keeps the index within 0 to 6.
  static const double kFactors[] = {1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9};
  if (from < 0 || from > 3 || to < 0 || to > 3)
    return 0.0;
  return kFactors[from - to + 3];
}

QString valueTypeLabel(int value_type) {
  switch (value_type) {
    case Core::ComponentDb:
      return tr("Magn");
    case Core::ComponentAngle:
      return tr("Phase");
    case Core::ComponentRe:
      return tr("Real");
    case Core::ComponentIm:
      return tr("Imag");
    default:
      return QString();
  }
}

}  // namespace

void ComponentPlotData::setSourcePortNetwork(const PortNetworkPtr& network) {
  source_port_network_ = network;
  // Both are derived from the network just replaced. The Smith form is tied to the active network
  // by such resets alone, so new code that switches networks has to reset it too.
  plot_port_network_.reset();
  smith_form_.reset();
  if (!PELZO_SOFT_ASSERT(network)) {
    port_network_data_ = false;
    return;
  }
  // Must come before name_ is read, so that the data gets the fallback name as well.
  if (network->getName().isEmpty())
    network->setName(QFileInfo(network->getMatrixFile()).fileName());
  name_ = network->getName();
  display_path_ = QDir::toNativeSeparators(network->getMatrixFile());
  port_network_data_ = true;
}

// Drops the old copy before any check, so a false return leaves the source network as the active
// one.
bool ComponentPlotData::setDiffMode(int port_order) {
  plot_port_network_.reset();
  smith_form_.reset();
  if (!source_port_network_ || source_port_network_->getNumPorts() % 2 != 0)
    return false;
  try {
    // Works on a clone because the source network is a shared object. The member is assigned last,
    // so an exception halfway leaves no half-converted copy in use.
    PortNetworkPtr copy = source_port_network_->clone();
    copy->setPortOrder(port_order);
    copy->convertMatrixToDifferentialWithDefaultMapping(true);
    plot_port_network_ = copy;
  } catch (const std::exception& error) {
    // The plot goes on showing the single-ended matrix; the caller sees the refusal.
    logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
             QString::fromStdString(getExceptionMessages(error)));
    return false;
  }
  return true;
}

const Core::PortNetwork* ComponentPlotData::activeNetwork() const {
  if (plot_port_network_)
    return plot_port_network_.data();
  return source_port_network_.data();
}

// For n = 4, types 0 and 1 accept indices 0 to 31: index 9 gives element 4, which is row 1 and
// column 0, and being odd it stands for the phase or imaginary part. The Smith chart reaches the
// same element with index 4.
int ComponentPlotData::elementIndex(int index, int plot_type) const {
  const Core::PortNetwork* network = activeNetwork();
  const qint64 n = network != nullptr ? network->getMatrix().getNumPorts() : 0;
  if (n <= 0 || index < 0)
    return -1;
  const qint64 elements = n * n;
  if (plot_type == PlotComponentSmith)
    return index < elements ? index : -1;
  return index < 2 * elements ? index / 2 : -1;
}

// Returns a copy. Its vectors share their data with the stored curve until written to, so a caller
// can scale them without touching the original.
CustomComponent ComponentPlotData::customComponent(int index) const {
  return index >= 0 && index < custom_components_.size() ? custom_components_[index]
                                                         : CustomComponent();
}

int ComponentPlotData::getNumComponents(int plot_type) const {
  const Core::PortNetwork* network = activeNetwork();
  if (network == nullptr)
    return custom_components_.size();
  const int n = network->getMatrix().getNumPorts();
  switch (plot_type) {
    case PlotComponentRealImag:
    case PlotComponentMagnPhase:
      return 2 * n * n;
    case PlotComponentPdn:
      return 1;
    case PlotComponentSmith:
      return n * n;
    default:
      PELZO_SOFT_ASSERT(0);
      return custom_components_.size();
  }
}

QString ComponentPlotData::getElementName(int index, int plot_type) const {
  const Core::PortNetwork* network = activeNetwork();
  if (network == nullptr)
    return customComponent(index).name;
  const PelzoParameterMatrix& matrix = network->getMatrix();
  // PDN has to be settled before elementIndex, which would read its index like a real/imaginary
  // one.
  if (plot_type == PlotComponentPdn)
    return index == 0 && matrix.getNumPorts() > 0 ? tr("S21 (PDN)") : QString();
  const int element = elementIndex(index, plot_type);
  if (element < 0)
    return QString();
  const int n = matrix.getNumPorts();
  // smithMatrix is asked last, so only a Smith query on a matrix of another type starts the
  // conversion. Where there is no S form, the name keeps the stored type.
  const ParameterType type = plot_type == PlotComponentSmith &&
                                     matrix.getParameterType() != ParameterS &&
                                     smithMatrix() != nullptr
                                 ? ParameterS
                                 : matrix.getParameterType();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      type, matrix.getPortDefinitionType(), matrix.getPortDefinitionMappings(), n,
      pelzo_uint64(element / n), pelzo_uint64(element % n), true));
}

// A stored S matrix is returned itself, another type through the cache. Either pointer is borrowed
// and lasts no longer than the network or the cached form behind it.
const PelzoParameterMatrix* ComponentPlotData::smithMatrix() const {
  const Core::PortNetwork* network = activeNetwork();
  if (network == nullptr)
    return nullptr;
  const PelzoParameterMatrix& stored = network->getMatrix();
  if (stored.getParameterType() == ParameterS)
    return &stored;
  if (!smith_form_) {
    try {
      smith_form_ = std::make_shared<const PelzoParameterMatrix>(scatteringForm(stored));
    } catch (const std::exception& error) {
      logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
               QString::fromStdString(getExceptionMessages(error)));
      // An empty matrix marks the failure, so the conversion is not tried and logged again with
      // each query; the test below turns it into null.
      smith_form_ = std::make_shared<const PelzoParameterMatrix>();
    }
  }
  return smith_form_->getParameterType() == ParameterS && smith_form_->getNumPorts() > 0
             ? smith_form_.get()
             : nullptr;
}

QString ComponentPlotData::getComponentName(int index, int plot_type) const {
  if (activeNetwork() == nullptr)
    return customComponent(index).name;
  const QString element = getElementName(index, plot_type);
  if (element.isEmpty() ||
      (plot_type != PlotComponentRealImag && plot_type != PlotComponentMagnPhase))
    return element;
  return valueTypeLabel(getComponentValueType(index, plot_type == PlotComponentRealImag)) + "(" +
         element + ")";
}

QString ComponentPlotData::getFullComponentName(int index, int plot_type) const {
  if (activeNetwork() == nullptr) {
    const CustomComponent component = customComponent(index);
    return component.prefix_with_data_name ? name_ + " " + component.name : component.name;
  }
  const QString component = getComponentName(index, plot_type);
  return component.isEmpty() ? QString() : name_ + "_" + component;
}

int ComponentPlotData::getComponentValueType(int index, bool real_imaginary) const {
  if (activeNetwork() == nullptr)
    return customComponent(index).value_type;
  // Parity alone decides, in line with elementIndex, which places the two parts of element e at 2e
  // and 2e + 1.
  if ((index & 1) == 0)
    return real_imaginary ? Core::ComponentRe : Core::ComponentDb;
  return real_imaginary ? Core::ComponentIm : Core::ComponentAngle;
}

bool ComponentPlotData::hasFrequencyXValues(int index) const {
  return activeNetwork() != nullptr || customComponent(index).x_is_frequency;
}

bool ComponentPlotData::suppressesValueAxisTitles(int index) const {
  return activeNetwork() == nullptr && customComponent(index).suppress_value_axis_titles;
}

QVector<double> ComponentPlotData::getComponentXValues(int index, int frequency_unit,
                                                       int x_log_scale) const {
  QVector<double> values;
  if (const Core::PortNetwork* network = activeNetwork()) {
    // Every component of the network shares the frequencies; the widest component range
    // (types 0 and 1) tells whether the index addresses one at all.
    if (elementIndex(index, PlotComponentRealImag) < 0)
      return values;
    const std::vector<double> frequencies = network->getMatrix().getFreqValues(frequency_unit);
    values = QVector<double>(frequencies.begin(), frequencies.end());
  } else {
    const CustomComponent component = customComponent(index);
    values = component.x_values;
    if (component.x_is_frequency && component.frequency_unit != frequency_unit) {
      const double factor = frequencyUnitFactor(component.frequency_unit, frequency_unit);
      for (double& value : values) value *= factor;
    }
  }
  if (x_log_scale == 1)
    values = adjustFrequenciesForLogScale(std::move(values));
  return values;
}

QVector<double> ComponentPlotData::pdnValues(int index) const {
  QVector<double> values;
  // Reads the source network and not the mixed-mode copy, whose element (1, 0) need not be the
  // single-ended S21.
  if (index != 0 || !source_port_network_)
    return values;
  const PelzoParameterMatrix& stored = source_port_network_->getMatrix();
  // Clamped first, since a negative count cast to unsigned would pass the test for two ports.
  const pelzo_uint64 n = pelzo_uint64(std::max(stored.getNumPorts(), 0));
  if (n < 2)
    return values;
  // The formula needs S21: a matrix stored as Z, Y, T or ABCD is converted
  // first (an S matrix is read as it is, without a copy).
  PelzoParameterMatrix converted;
  if (stored.getParameterType() != ParameterS) {
    try {
      // Converts a copy, because the stored matrix belongs to the shared source network and must
      // keep its type.
      converted = stored;
      converted.convertParameterType(ParameterS);
    } catch (const std::exception& error) {
      logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
               QString::fromStdString(getExceptionMessages(error)));
      return values;
    }
    // Types without a conversion to S stay as they were: no S21 to show.
    if (converted.getParameterType() != ParameterS)
      return values;
  }
  // Binds to one of the two without copying; converted is declared outside the if block so that it
  // still exists here.
  const PelzoParameterMatrix& matrix = stored.getParameterType() == ParameterS ? stored : converted;
  // A shunt Z between two ports of reference z0 gives S21 = 2Z / (2Z + z0), so
  // Z = (z0 / 2) S21 / (1 - S21) at the network's own reference, whatever it is.
  const double half_reference = 0.5 * matrix.getRefImpedanceOhms();
  // Element (1, 0) of point p sits at n * (1 + n p) of the stored vectors.
  const int points = int(matrix.getNumFreqs());
  values.resize(points);
  for (int p = 0; p < points; ++p) {
    // With n = 2 and p = 3 the index is 14: three points of 4 values each, then 2 to reach row 1.
    const std::complex<double> s = matrix.getComplex(n * (1 + n * pelzo_uint64(p)));
    const std::complex<double> denominator = 1.0 - s;
    // S21 = 1 is a through without shunt: an open circuit.
    if (denominator == 0.0) {
      values[p] = std::numeric_limits<double>::infinity();
      continue;
    }
    const std::complex<double> ratio = s / denominator;
    // S21 = 0.5 at a reference of 50 ohms gives a ratio of 1 and so 25 ohms.
    values[p] = half_reference * std::hypot(ratio.real(), ratio.imag());
  }
  return values;
}

QVector<double> ComponentPlotData::getComponentYValues(int index, int plot_type, int value_type,
                                                       int y_log_scale) const {
  QVector<double> values;
  if (const Core::PortNetwork* network = activeNetwork()) {
    if (plot_type == PlotComponentPdn) {
      // value_type plays no part for PDN or custom curves, which have a single set of values.
      values = pdnValues(index);
    } else {
      const int element = elementIndex(index, plot_type);
      // Null when the network has no S form, which leaves the curve empty.
      const PelzoParameterMatrix* matrix =
          plot_type == PlotComponentSmith ? smithMatrix() : &network->getMatrix();
      if (element >= 0 && matrix != nullptr) {
        const int n = matrix->getNumPorts();
        values = Core::getMatrixComponentValues(*matrix, element / n, element % n, value_type);
      }
    }
  } else {
    values = customComponent(index).y_values;
  }
  if (y_log_scale == 1)
    values = adjustValuesForLogScale(std::move(values));
  return values;
}

QVector<QPointF> ComponentPlotData::getComponentPoints(int frequency_unit, int index, int plot_type,
                                                       int value_type, int x_log_scale,
                                                       int y_log_scale) const {
  const QVector<double> x = getComponentXValues(index, frequency_unit, x_log_scale);
  const QVector<double> y = getComponentYValues(index, plot_type, value_type, y_log_scale);
  // Pairs by position, so the log-scale adjustments have to keep count and order. Where the
  // lengths differ the surplus is ignored: 101 x values and 100 y values give at most 100 points.
  const int count = std::min(x.size(), y.size());
  QVector<QPointF> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i]))
      points.append(QPointF(x[i], y[i]));
  }
  return points;
}
