/*
 * Measures how far a de-embedded result moves when one fixture element is nudged. Both public
 * functions only choose a SweepForm and hand over to sweep(), which prepares the fixtures, runs
 * deembedSequential() four times while swapping the matrix of one block between runs, and keeps
 * the largest change per result element. The block is shared with the caller's settings, so a
 * BlockRestorer created before the first swap puts its matrix back.
 */
#include "core/sfd/sfd_sensitivity.h"

#include "core/port_network/port_network.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_algo_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QElapsedTimer>

#include <cmath>

namespace Core {

namespace {

// 2π/3 in radians, so the three shifts are spread evenly around a circle of radius delta.
constexpr double kThirdTurn = 2.0943951023931953;

// Puts a fixture block's matrix back on every way out of a sweep.
class BlockRestorer {
 public:
  BlockRestorer(PortNetworkPtr block, PelzoParameterMatrix matrix)
      : block_(std::move(block)), matrix_(std::move(matrix)) {}
  ~BlockRestorer() { block_->setMatrix(matrix_, true); }
  // A copy would write the matrix back a second time, at the end of its own lifetime.
  BlockRestorer(const BlockRestorer&) = delete;
  BlockRestorer& operator=(const BlockRestorer&) = delete;

 private:
  // The shared pointer keeps the block alive until the destructor has written to it.
  PortNetworkPtr block_;
  PelzoParameterMatrix matrix_;
};

// Whether fixture `index` was reversed by the preparation (a flipped port info names it).
bool reversedFixture(const SmartFixtureDeembeddingSettings& settings, int index) {
  for (const SmartTotalStructurePortInfo& info : settings.port_infos_)
    if (info.isFlipped() && info.getFixtureIndex() == index)
      return true;
  return false;
}

// The port of a reversed block that holds the caller's port k: 2-port 1 - k,
// 4-port (k + 2) mod 4 (in mixed mode D1 <-> D2 and C1 <-> C2).
int mirrored(int k, int ports, bool mixed_mode) {
  if (ports == 2)
    return 1 - k;
  // Flipping the lowest bit swaps 0 with 1 and 2 with 3, which fits the order D1, D2, C1, C2.
  if (mixed_mode)
    return k ^ 1;
  // In single-ended order the two sides are ports 0, 1 and 2, 3, so port 3 becomes (3 + 2) mod 4 =
  // 1.
  return (k + 2) % 4;
}

// Which parts of a sweep are in mixed mode: the compared result (modal) and the shifted element
// (modal_fixture). The default is the plain single-ended sweep, and modal_fixture is only passed
// on together with modal.
struct SweepForm {
  bool modal = false;
  bool modal_fixture = false;
};

void sweep(const PelzoParameterMatrix& total, SmartFixtureDeembeddingSettings& settings,
           double delta, int port_info, int row, int column, std::vector<double>& out,
           bool first_run, SweepForm form) {
  const int n = total.getNumPorts();
  PELZO_HARD_ASSERT(port_info >= 0 && port_info < settings.port_infos_.size());
  const int f = settings.port_infos_[port_info].getFixtureIndex();
  PELZO_HARD_ASSERT(f >= 0 && f < settings.fixtures_.size() && settings.fixtures_[f].getBlock());
  // Tested before the preparation, so a declined modal sweep leaves the fixture networks untouched
  // as well as the output.
  if (form.modal &&
      (n != 4 || (form.modal_fixture && settings.fixtures_[f].getBlock()->getNumPorts() != 4)))
    return;
  sfdCheckSettingsFit(settings, n);
  // Only the list is copied: each SmartFixture copy still points at the same networks as the
  // settings, which is why the block has to be restored afterwards.
  QVector<SmartFixture> fixtures = settings.fixtures_;
  PelzoParameterMatrix g;
  SfdDetail::prepareFixtureBlocks(fixtures, settings.port_infos_, total, g, first_run);
  // Taken after the preparation, so the restorer puts back the prepared matrix, the state a later
  // sweep with first_run false starts from.
  const PortNetworkPtr block = fixtures[f].getBlock();
  const PelzoParameterMatrix single_ended = block->getMatrix();
  BlockRestorer restore(block, single_ended);
  // w is the unshifted matrix in the form where the element is addressed. makeDifferentialBlock()
  // converts a clone, so the block itself stays single-ended.
  PelzoParameterMatrix w = single_ended;
  if (form.modal_fixture)
    w = makeDifferentialBlock(block)->getMatrix();
  if (reversedFixture(settings, f)) {
    row = mirrored(row, w.getNumPorts(), form.modal_fixture);
    column = mirrored(column, w.getNumPorts(), form.modal_fixture);
  }
  PELZO_HARD_ASSERT(row >= 0 && row < w.getNumPorts() && column >= 0 && column < w.getNumPorts());

  const int ports = form.modal ? 4 : n;
  const size_t points = g.getNumFreqs();
  // Leaves out the last frequency point: a 4-port total on 101 points gives 100 * 4 * 4 = 1600
  // values.
  const size_t count = (points - 1) * static_cast<size_t>(ports) * ports;
  out.assign(count, 0.0);
  // deembedSequential() works in sequential port order. A single-ended result is put back into
  // odd-even order below, so that its elements line up with the caller's ports.
  if (!settings.sequential_port_order_)
    g.reorderPorts(SfdDetail::oddEvenToSequential(n));
  QElapsedTimer timer;
  timer.start();
  PortNetwork modal_network;
  modal_network.setName(QStringLiteral("result_pn"));
  std::vector<double> base_re, base_im;
  // Run 0 uses the block as it is and gives the baseline; runs 1 to 3 shift the element.
  for (int j = 0; j <= 3; ++j) {
    if (j > 0) {
      // Read from w again in every run, so each shift starts from the original element and the
      // shifts do not add up.
      std::vector<double> re = w.getReValues();
      std::vector<double> im = w.getImValues();
      const size_t wp = static_cast<size_t>(w.getNumPorts());
      for (size_t p = 0; p < w.getNumFreqs(); ++p) {
        // Columns run fastest, then rows, then points: in a 4-port, row 1, column 2, point 3 is 2
        // + 4 * (1 + 4 * 3) = 54.
        const size_t index = column + wp * (row + wp * p);
        // With delta 0.001, run 1 adds about -0.0005 + 0.000866i and run 3 adds 0.001 with
        // practically no imaginary part.
        re[index] += delta * std::cos(j * kThirdTurn);
        im[index] += delta * std::sin(j * kThirdTurn);
      }
      PelzoParameterMatrix shifted = w;
      shifted.setReIm(std::move(re), std::move(im));
      // The de-embedding takes single-ended blocks, so a shift made in mixed mode is converted
      // back first.
      if (form.modal_fixture)
        shifted.convertToSingleEnded();
      block->setMatrix(std::move(shifted), true);
    }
    PelzoParameterMatrix d = SfdDetail::deembedSequential(fixtures, settings.port_infos_, g);
    // The result is still in sequential order here, and the network is told so before the default
    // mapping pairs its ports.
    if (form.modal) {
      modal_network.setMatrix(std::move(d), true);
      modal_network.setPortOrder(PortNetwork::PortOrderSequential);
      modal_network.convertMatrixToDifferentialWithDefaultMapping(true);
      d = modal_network.getMatrix();
    } else if (!settings.sequential_port_order_) {
      d.reorderPorts(SfdDetail::sequentialToOddEven(n));
    }
    const std::vector<double> re = d.getReValues();
    const std::vector<double> im = d.getImValues();
    if (j == 0) {
      base_re = re;
      base_im = im;
      continue;
    }
    for (size_t p = 0; p < count && p < re.size(); ++p) {
      // The length of the complex change per unit of shift: a change of 0.003 - 0.004i at delta
      // 0.001 gives 0.005 / 0.001 = 5. A NaN fails the comparison below and leaves the stored
      // value alone.
      const double s = std::hypot(base_re[p] - re[p], base_im[p] - im[p]) / delta;
      if (s > out[p])
        out[p] = s;
    }
  }
  // The timer started after the preparation, so the reported time covers the four de-embeddings
  // and their comparison.
  emitMessageOutput(MessageLevel::Info,
                    (form.modal ? SfdDetail::trSfd("Modal derivative sensitivity sweep time: %1.")
                                : SfdDetail::trSfd("Derivative sensitivity sweep time: %1."))
                        .arg(SfdDetail::elapsedText(timer.elapsed())));
}

}  // namespace

void sfdSensitivitySweep(const PelzoParameterMatrix& total,
                         SmartFixtureDeembeddingSettings& settings, double delta, int port_info,
                         int row, int column, std::vector<double>& sensitivities, bool first_run) {
  sweep(total, settings, delta, port_info, row, column, sensitivities, first_run, SweepForm());
}

void sfdModalSensitivitySweep(const PelzoParameterMatrix& total,
                              SmartFixtureDeembeddingSettings& settings, double delta,
                              int port_info, int row, int column,
                              std::vector<double>& sensitivities, bool first_run,
                              bool modal_fixture) {
  SweepForm form;
  form.modal = true;
  form.modal_fixture = modal_fixture;
  sweep(total, settings, delta, port_info, row, column, sensitivities, first_run, form);
}

}  // namespace Core
