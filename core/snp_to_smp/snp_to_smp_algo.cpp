#include "core/snp_to_smp/snp_to_smp_algo.h"

#include "core/port_network/reference_impedance_check.h"
#include "core/snp_to_smp/snp_to_smp.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace Core {

namespace {

using SnpToSmp::PortLabel;
using Series = std::vector<std::complex<double>>;

constexpr int kPorts = 16;

QString tr(const char* text) {
  return QCoreApplication::translate("SnpToSmp", text);
}

// The values of element (row, col) (0-based) at every point of the network.
Series extractElementSeries(const PortNetworkPtr& network, int row, int col) {
  const PelzoParameterMatrix& m = network->getMatrix();
  const std::vector<double> re = m.getRe(row, col);
  const std::vector<double> im = m.getIm(row, col);
  Series values(re.size());
  for (size_t i = 0; i < re.size(); ++i) values[i] = {re[i], im[i]};
  return values;
}

// One output element pair (or diagonal element) and the input element it takes (all 1-based).
struct Placement {
  int out_row, out_col, in_row, in_col;
};

// A lane's block: its near-end pair from port a, its far-end pair from port b.
std::vector<Placement> lanePlacements(int a, int b, bool tx0) {
  return {{a, a, 1, 1},         {a, a + 1, 1, 2}, {a + 1, a + 1, 2, 2},
          {a, b, 1, 3},         {a, b + 1, 1, 4}, {a + 1, b, tx0 ? 3 : 2, tx0 ? 2 : 3},
          {a + 1, b + 1, 2, 4}, {b, b, 3, 3},     {b, b + 1, 3, 4},
          {b + 1, b + 1, 4, 4}};
}

// A coupling block: the input's ports 1, 2 on output ports p, p + 1, its ports 3, 4 on q, q + 1.
std::vector<Placement> couplingPlacements(int p, int q) {
  return {{p, q, 1, 3}, {p, q + 1, 1, 4}, {p + 1, q, 2, 3}, {p + 1, q + 1, 2, 4}};
}

struct Block {
  PortLabel label;
  std::vector<Placement> placements;
};

const std::vector<Block>& layout() {
  static const std::vector<Block> blocks = {
      {SnpToSmp::IL_TX0, lanePlacements(1, 9, true)},
      {SnpToSmp::IL_RX0, lanePlacements(3, 11, false)},
      {SnpToSmp::IL_TX1, lanePlacements(5, 13, false)},
      {SnpToSmp::IL_RX1, lanePlacements(7, 15, false)},
      {SnpToSmp::NEXT_TX0_RX0, couplingPlacements(1, 3)},
      {SnpToSmp::NEXT_TX0_RX1, couplingPlacements(1, 7)},
      {SnpToSmp::NEXT_TX1_RX0, couplingPlacements(3, 5)},
      {SnpToSmp::NEXT_TX1_RX1, couplingPlacements(5, 7)},
      {SnpToSmp::NEXT_TX0_TX1, couplingPlacements(1, 5)},
      {SnpToSmp::NEXT_RX0_RX1, couplingPlacements(3, 7)},
      {SnpToSmp::FEXT_TX0_RX1, couplingPlacements(1, 15)},
      {SnpToSmp::FEXT_TX1_RX0, couplingPlacements(5, 11)},
      {SnpToSmp::FEXT_RX0_TX1, couplingPlacements(3, 13)},
      {SnpToSmp::FEXT_RX1_TX0, couplingPlacements(7, 9)},
      {SnpToSmp::FEXT_TX0_TX1, couplingPlacements(1, 13)},
      {SnpToSmp::FEXT_RX0_RX1, couplingPlacements(3, 15)},
  };
  return blocks;
}

bool hasTwoPoints(const PelzoParameterMatrix& m) {
  const size_t points =
      m.getParameterType() == ParameterTime ? m.getTimePoints().size() : m.getNumFreqs();
  return m.getNumPorts() >= 1 && points >= 2;
}

QString ghz(double hz) {
  return QString::number(hz * 1e-9, 'g', 6);
}

// "LABEL (first to last GHz)" of an input's band.
QString bandText(PortLabel label, const std::vector<double>& hz) {
  return tr("%1 (%2 to %3 GHz)").arg(snpToSmpPortLabelName(label), ghz(hz.front()), ghz(hz.back()));
}

// Resampling outside an input's band would hold its edge values or extrapolate them: made-up
// values in the result. Points that agree to a few parts in 10^10 (the same grid written in
// other units) count as covered.
bool coversGrid(const std::vector<double>& band, const std::vector<double>& grid) {
  if (band.empty())
    return false;
  const double tolerance = 1e-10 * std::max(std::abs(grid.front()), std::abs(grid.back()));
  return band.front() <= grid.front() + tolerance && band.back() >= grid.back() - tolerance;
}

void calculateInput12x4_Output16(const SnpToSmpSettings& settings, SnpToSmpResult* result) {
  const SnpToSmp::Method method = settings.getMethod();
  if (method != SnpToSmp::Symmetric && method != SnpToSmp::Asymmetric)
    PELZO_THROW_RUNTIME_ERROR(tr("Invalid assembly method."));

  // Sequential, resampled copies of the inputs; IL_RX0 (the first label) gives the grid.
  QHash<PortLabel, PortNetworkPtr> copies;
  std::vector<double> grid;
  QStringList uncovered;
  for (PortLabel label : snpToSmpAllPortLabels()) {
    if (!snpToSmpIsPortLabelUsed(label, method))
      continue;
    const PortNetworkPtr input = settings.getInput12x4Pn(label);
    if (!input || !hasTwoPoints(input->getMatrix()))
      PELZO_THROW_RUNTIME_ERROR(tr("Empty or invalid matrix supplied."));
    PortNetworkPtr copy = input->clone();
    // The blocks are placed as S-parameters, at the inputs' shared reference: a Z, Y, T or
    // ABCD block of a 4-port is no block of the 16-port's matrix of that type, and its values
    // taken as S would be no network at all. S values are resampled rather than Z or Y, whose
    // poles interpolation smears.
    const ParameterType stored = copy->getMatrix().getParameterType();
    if (stored != ParameterS && stored != ParameterTime)
      copy->setMatrix(scatteringForm(copy->getMatrix()), true);
    copy->convertPortOrderToSequential();
    if (copies.isEmpty()) {
      grid = copy->getMatrix().getFreqValues(FrequencyHz);
    } else if (copy->getMatrix().getParameterType() != ParameterTime &&
               !coversGrid(copy->getMatrix().getFreqValues(FrequencyHz), grid)) {
      uncovered << bandText(label, copy->getMatrix().getFreqValues(FrequencyHz));
      continue;
    } else {
      PelzoParameterMatrix matrix = copy->getMatrix();
      matrix.interpolate(grid);
      copy->setMatrix(std::move(matrix), true);
    }
    copies.insert(label, copy);
  }
  if (!uncovered.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(
        tr("The inputs do not cover the frequencies of %1, which the result takes: %2.")
            .arg(bandText(SnpToSmp::IL_RX0, grid), uncovered.join(QStringLiteral(", "))));
  // The values are placed as they are: the result is referred to what the
  // inputs share, and inputs of different references make no one matrix.
  std::vector<NamedReferenceImpedance> references;
  for (PortLabel label : snpToSmpAllPortLabels())
    if (const PortNetworkPtr copy = copies.value(label))
      references.push_back({snpToSmpPortLabelName(label), copy->getMatrix().getRefImpedanceOhms()});
  requireCommonReferenceImpedance(references);
  const ImpedanceValue reference = copies.value(SnpToSmp::IL_RX0)->getMatrix().getRefImpedance();

  const size_t points = grid.size();
  std::vector<double> re(points * kPorts * kPorts, 0.0);
  std::vector<double> im(re.size(), 0.0);
  for (const Block& block : layout()) {
    const PortNetworkPtr copy = copies.value(block.label);
    if (!copy)
      continue;  // a coupling the method does not read
    for (const Placement& place : block.placements) {
      const Series values = extractElementSeries(copy, place.in_row - 1, place.in_col - 1);
      PELZO_HARD_ASSERT(values.size() == points);
      const size_t r = size_t(place.out_row - 1);
      const size_t c = size_t(place.out_col - 1);
      for (size_t i = 0; i < points; ++i) {
        const size_t base = kPorts * kPorts * i;
        re[base + kPorts * r + c] = re[base + kPorts * c + r] = values[i].real();
        im[base + kPorts * r + c] = im[base + kPorts * c + r] = values[i].imag();
      }
    }
  }

  PelzoParameterMatrix matrix;
  matrix.setNumPorts(kPorts);
  matrix.setRefImpedance(reference);
  matrix.setFreq(std::move(grid), FrequencyHz);
  matrix.setReIm(std::move(re), std::move(im));
  PortNetworkPtr output(new PortNetwork());
  output->setPortOrder(PortNetwork::PortOrderSequential);
  output->setName(tr("result matrix"));
  output->setMatrix(std::move(matrix), true);
  result->setOutput16(output);
}

}  // namespace

void snpToSmpCalculate(const SnpToSmpSettings& settings, SnpToSmpResult* result) {
  PELZO_HARD_ASSERT(result);
  if (settings.getMode() == SnpToSmp::Input12x4_Output16)
    calculateInput12x4_Output16(settings, result);
}

}  // namespace Core
