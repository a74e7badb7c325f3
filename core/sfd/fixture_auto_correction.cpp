/*
 * Corrects the blocks of 2x-thru fixtures with the measured total structure, either per
 * single-ended port pair or per mode of one differential pair. Both entry points check the port
 * entries, let prepareFixtures bring blocks and total to one frequency grid, and provide a 2x-thru
 * by cascading a block with its mirror image where a named fixture has none. correctAtOwnReference
 * then runs the correction at 50 ohm and restores the former reference. The results are collected
 * in a working list that goes into the settings through setFixtures as the last step, so an error
 * or an early return skips that step.
 */
#include "core/sfd/fixture_auto_correction.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/port_network.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/sfd_algo_p.h"
#include "core/sfd/smart_fixture_correction.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <functional>
#include <memory>

namespace Core {

using SfdDetail::kSfdSource;
using SfdDetail::trSfd;

namespace {

using Complex = std::complex<double>;

const ImpedanceValue kReference(50.0, Ohm);

// `matrix` seen from the correction's own reference: the correction's
// profiles and thresholds are those of a 50 ohm system, and a network of
// another reference is the same network renormalised there (the modes of a
// pair move by the same factor, so their parts are renormalised alike).
PelzoParameterMatrix atCorrectionReference(PelzoParameterMatrix matrix) {
  // The matrix was passed by value, so the caller's network keeps its own reference.
  renormalizeReference(matrix, kReference.ohms());
  return matrix;
}

// The correction of one fixture part at the correction's reference, given
// back at the reference of `result` on entry.
void correctAtOwnReference(const PelzoParameterMatrix& total_part,
                           const PelzoParameterMatrix& thru_part, PelzoParameterMatrix& result,
                           FixtureCorrectionWorkspace& workspace) {
  // The old reference must be read before the next line replaces the matrix, or there would be
  // nothing to return to.
  const double own = result.getRefImpedanceOhms();
  result = atCorrectionReference(result);
  // Taken after the renormalisation, so that both arguments of the correction are at 50 ohm.
  PelzoParameterMatrix copy = result;
  smartFixtureCorrectrion(atCorrectionReference(total_part), atCorrectionReference(thru_part),
                          result, copy, kReference, workspace);
  renormalizeReference(result, own);
}

PelzoParameterMatrix cascaded(const PelzoParameterMatrix& first,
                              const PelzoParameterMatrix& second) {
  // The cascade hands back a raw pointer that this function owns. The value is copied out on
  // return, before the deleter frees it.
  std::unique_ptr<PelzoParameterMatrix, PelzoParameterMatrixDeleter> result(
      pelzoCascadeTwoParameterMatrices(&first, &second));
  if (!result)
    throwRuntimeError("Error cascading: One of the matrices is NULL.", __PRETTY_FUNCTION__,
                      kSfdSource, __LINE__);
  return *result;
}

// The 2x-thru of a fixture made from its block and the block's mirror image.
PortNetworkPtr madeTwoXThru(const PelzoParameterMatrix& block, int index,
                            const std::vector<pelzo_int32>& mirror) {
  PelzoParameterMatrix mirrored = block;
  // The mirror list counts ports from 1. For a two-port, {2, 1} exchanges the ports, so the
  // block's port 2 meets its own image and port 1 appears at both ends of the thru.
  mirrored.reorderPorts(mirror);
  PortNetworkPtr network(new PortNetwork());
  network->setName(QStringLiteral("block_2x_%1").arg(index));
  network->setPortOrder(PortNetwork::PortOrderSequential);
  network->setMatrix(cascaded(block, mirrored), true);
  return network;
}

// The working copy of the fixtures on one grid with the total; every check of
// the port infos comes first, so a refused settings value is left untouched.
QVector<SmartFixture> prepareFixtures(const PelzoParameterMatrix& total,
                                      SmartFixtureDeembeddingSettings& settings,
                                      PelzoParameterMatrix& aligned_total) {
  const char* function = "Core::FixtureAutoCorrection";
  const QVector<SmartFixture>& fixtures = settings.fixtures_;
  for (int i = 0; i < fixtures.size(); ++i)
    if (!fixtures[i].getBlock())
      throwRuntimeError(trSfd("Fixture %1 has no block.").arg(i), function, kSfdSource, __LINE__);
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const SmartTotalStructurePortInfo& info = settings.port_infos_[i];
    // An index of -1 marks a port without a fixture. Such an entry is skipped before its port
    // number is tested.
    if (info.getFixtureIndex() == -1)
      continue;
    if (info.getFixtureIndex() < 0 || info.getFixtureIndex() >= fixtures.size())
      throwRuntimeError(trSfd("Port entry %1 names fixture %2, but there are %3 fixtures.")
                            .arg(i)
                            .arg(info.getFixtureIndex())
                            .arg(fixtures.size()),
                        function, kSfdSource, __LINE__);
    if (info.port_ < 0 || info.port_ >= total.getNumPorts())
      throwRuntimeError(trSfd("Port entry %1 names port %2, but the total structure has %3 ports.")
                            .arg(i)
                            .arg(info.port_)
                            .arg(total.getNumPorts()),
                        function, kSfdSource, __LINE__);
  }
  QVector<SmartFixture> working = fixtures;
  std::vector<const PelzoParameterMatrix*> blocks;
  // These pointers refer to matrices that the blocks still own, so no block may get a new matrix
  // until the alignment is done.
  for (const SmartFixture& fixture : working) blocks.push_back(&fixture.getBlock()->getMatrix());
  std::vector<PelzoParameterMatrix> aligned(blocks.size());
  ParameterMatrixOperations::alignMatricesForCascading(blocks, &total, aligned, aligned_total);
  // The aligned matrices have the order of the working list, which is why the same index fits
  // both.
  for (int i = 0; i < working.size(); ++i)
    working[i].getBlock()->setMatrix(std::move(aligned[i]), true);
  return working;
}

// Tells whether the fixture named by the port entry is of the 2x-thru type, and logs a warning if
// not. The fixture index must already be checked and must not be -1. The callers return on false
// without throwing, so the warning is the only sign that no correction was stored.
bool onlyTwoXThrus(const SmartFixtureDeembeddingSettings& settings,
                   const QVector<SmartFixture>& working, const SmartTotalStructurePortInfo& info) {
  if (working[info.getFixtureIndex()].fixture_type_ == SmartFixture2xThru)
    return true;
  Q_UNUSED(settings);
  emitMessageOutput(MessageLevel::Warning,
                    trSfd("Auto-correction option only supports fixtures extracted from 2x Thru."));
  return false;
}

}  // namespace

// Returns the zero-based port at the other end of the line that starts at p. In sequential order
// with n = 4 the pairs are 0 and 2, 1 and 3. The result is not limited to the range of ports:
// without sequential order, n = 3 and p = 2 give 3, so the caller has to check it.
int sfdAutoCorrectionPartner(int& p, int n, bool sequential) {
  const int h = n / 2;
  if (sequential)
    return p < h ? p + h : p - h;
  // Here p itself changes for the caller: 1 becomes 2 with partner 3, and 2 becomes 1 with partner
  // 0. Ports 0 and 3 stay and get the partners 1 and 2.
  if (n == 4 && (p == 1 || p == 2))
    p = 3 - p;
  return p % 2 == 1 ? p - 1 : p + 1;
}

// Replaces the values of target with the 2x2 part of source for two zero-based ports. Only the
// values are set, so target must already have two ports and as many frequencies as source. With a
// list of any other length than two, target stays as it is.
void sfdExtractPortPairMatrix(PelzoParameterMatrix& target, PelzoParameterMatrix source,
                              std::vector<int> ports) {
  if (ports.size() != 2)
    return;
  const int p = ports[0];
  const int q = ports[1];
  const pelzo_uint64 points = source.getNumFreqs();
  std::vector<double> re(4 * points), im(4 * points);
  for (pelzo_uint64 k = 0; k < points; ++k) {
    // The order is row by row, pp, pq, qp, qq, and fills four neighbouring places for each
    // frequency; point k = 1 takes the indexes 4 to 7.
    const Complex values[4] = {source.getComplex(p, p, k), source.getComplex(p, q, k),
                               source.getComplex(q, p, k), source.getComplex(q, q, k)};
    for (int e = 0; e < 4; ++e) {
      re[4 * k + e] = values[e].real();
      im[4 * k + e] = values[e].imag();
    }
  }
  target.setReIm(std::move(re), std::move(im));
}

void FixtureAutoCorrectionSE(const PelzoParameterMatrix& total,
                             SmartFixtureDeembeddingSettings& settings) {
  // The partners must lie inside the total before anything changes.
  const int n = total.getNumPorts();
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const SmartTotalStructurePortInfo& info = settings.port_infos_[i];
    // Ports outside the total are passed over here because prepareFixtures reports them with its
    // own message.
    if (info.getFixtureIndex() == -1 || info.port_ < 0 || info.port_ >= n)
      continue;
    // A local copy, since the partner search may change p and the port entry must keep its number.
    int p = info.port_;
    const int q = sfdAutoCorrectionPartner(p, n, settings.sequential_port_order_);
    if (q < 0 || q >= n)
      throwRuntimeError(trSfd("Port entry %1 names port %2, whose partner %3 is outside the total "
                              "structure's %4 ports.")
                            .arg(i)
                            .arg(info.port_)
                            .arg(q)
                            .arg(n),
                        "Core::FixtureAutoCorrectionSE", kSfdSource, __LINE__);
  }
  PelzoParameterMatrix t;
  QVector<SmartFixture> working = prepareFixtures(total, settings, t);
  // There is one pair for each port entry, not for each fixture; entries without a fixture leave
  // an empty matrix that the second loop skips.
  std::vector<PelzoParameterMatrix> pairs(static_cast<size_t>(settings.port_infos_.size()));
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const SmartTotalStructurePortInfo& info = settings.port_infos_[i];
    const int f = info.getFixtureIndex();
    if (f == -1)
      continue;
    // All pairs and 2x-thrus are made before the second loop corrects the first block. A fixture
    // of the wrong type therefore ends the function with no block corrected, and every thru made
    // here comes from an uncorrected block.
    if (!onlyTwoXThrus(settings, working, info))
      return;
    SmartFixture& fixture = working[f];
    if (fixture.getBlock()->getNumPorts() != 2)
      throwRuntimeError(trSfd("Error performing fixture auto-correction: Only total fixtures with "
                              "2 ports are supported."),
                        "Core::FixtureAutoCorrectionSE", kSfdSource, __LINE__);
    int p = info.port_;
    const int q = sfdAutoCorrectionPartner(p, t.getNumPorts(), settings.sequential_port_order_);
    // The block's matrix is copied first to supply the two ports and the frequency grid; the next
    // line overwrites its values with those of the total.
    pairs[i] = fixture.getBlock()->getMatrix();
    sfdExtractPortPairMatrix(pairs[i], t, {p, q});
    if (!fixture.source_2x_block_)
      fixture.source_2x_block_ = madeTwoXThru(fixture.getBlock()->getMatrix(), f, {2, 1});
  }
  // One set of buffers for all corrections: their grids are the total's.
  FixtureCorrectionWorkspace workspace;
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const int f = settings.port_infos_[i].getFixtureIndex();
    if (f == -1)
      continue;
    SmartFixture& fixture = working[f];
    // The start value is the block as it is now, so a fixture named by two port entries is
    // corrected a second time from its first result.
    PelzoParameterMatrix result = fixture.getBlock()->getMatrix();
    correctAtOwnReference(pairs[i], fixture.source_2x_block_->getMatrix(), result, workspace);
    fixture.getBlock()->setMatrix(std::move(result), true);
  }
  settings.setFixtures(working);
}

void FixtureAutoCorrectionModal(const PelzoParameterMatrix& total,
                                SmartFixtureDeembeddingSettings& settings) {
  const char* function = "Core::FixtureAutoCorrectionModal";
  // The modal correction reads the two modes of one differential pair.
  if (total.getNumPorts() != 4)
    throwRuntimeError(trSfd("Error performing fixture auto-correction: the modal correction needs "
                            "a 4-port total structure (one differential pair); this one has %1 "
                            "ports.")
                          .arg(total.getNumPorts()),
                      function, kSfdSource, __LINE__);
  PelzoParameterMatrix t;
  QVector<SmartFixture> working = prepareFixtures(total, settings, t);
  for (const SmartTotalStructurePortInfo& info : settings.port_infos_) {
    const int f = info.getFixtureIndex();
    if (f == -1)
      continue;
    if (!onlyTwoXThrus(settings, working, info))
      return;
    SmartFixture& fixture = working[f];
    const PortNetworkPtr& block = fixture.getBlock();
    // Setting the order to sequential below also keeps a fixture named by several port entries
    // from being reordered twice, as the next visit takes the other branch.
    if (block->getNumPorts() == 4 && block->getPortOrder() == PortNetwork::PortOrderOddEven) {
      PelzoParameterMatrix matrix = block->getMatrix();
      // Port numbers count from 1: the odd ports 1 and 3 come first and the even ports 2 and 4
      // follow, so each side of the block is contiguous.
      matrix.reorderPorts({1, 3, 2, 4});
      block->setMatrix(matrix, true);
      block->setPortOrder(PortNetwork::PortOrderSequential);
      if (fixture.source_2x_block_) {
        PelzoParameterMatrix source = fixture.source_2x_block_->getMatrix();
        // A 2x-thru that came with the fixture must be reordered like its block, or its ports
        // would no longer match.
        source.reorderPorts({1, 3, 2, 4});
        fixture.source_2x_block_->setMatrix(source, true);
        fixture.source_2x_block_->setPortOrder(PortNetwork::PortOrderSequential);
      } else {
        // The list exchanges the two sides and keeps the lines: 1 changes place with 3, and 2 with
        // 4.
        fixture.source_2x_block_ = madeTwoXThru(matrix, f, {3, 4, 1, 2});
      }
    } else if (block->getNumPorts() == 4 &&
               block->getPortOrder() == PortNetwork::PortOrderSequential) {
      if (!fixture.source_2x_block_)
        fixture.source_2x_block_ = madeTwoXThru(block->getMatrix(), f, {3, 4, 1, 2});
    } else {
      throwRuntimeError(
          trSfd("Error performing fixture auto-correction: Unsupported number of ports."), function,
          kSfdSource, __LINE__);
    }
  }
  std::vector<PortNetworkPtr> differential(static_cast<size_t>(working.size()));
  std::vector<PortNetworkPtr> differential_2x(differential.size());
  // This runs over all fixtures, also those that no port entry names. They too need a 4-port
  // differential 2x-thru, otherwise the function throws before any mode is corrected.
  for (int j = 0; j < working.size(); ++j) {
    differential[j] = makeDifferentialBlock(working[j].getBlock());
    differential_2x[j] = working[j].getDifferentialSource2xBlock();
    if (!differential[j] || !differential_2x[j] ||
        differential_2x[j]->getMatrix().getNumPorts() != 4)
      throwRuntimeError(
          trSfd("Error performing fixture auto-correction: Unsupported number of ports."), function,
          kSfdSource, __LINE__);
  }
  // The total must have the same sequential order as the blocks before it is converted to modes.
  if (!settings.sequential_port_order_)
    t.reorderPorts({1, 3, 2, 4});
  PortNetwork total_network;
  total_network.setName(QStringLiteral("result_pn_diff"));
  total_network.setPortOrder(PortNetwork::PortOrderSequential);
  total_network.setMatrix(t, true);
  total_network.convertMatrixToDifferentialWithDefaultMapping(true);
  // The modal matrix is copied out before the network is cleared; t itself still supplies the grid
  // and the reference for the two-ports below.
  const PelzoParameterMatrix tm = total_network.getMatrix();
  total_network.clearMatrix();
  const std::vector<double> freqs = t.getFreqValues(0);
  const pelzo_uint64 points = t.getNumFreqs();

  // Builds a two-port on the total's grid from a function that returns entry e, counted row by row
  // from 0 to 3, at frequency k. The port definition and its mappings are reset because the values
  // of one mode are handled as a plain two-port.
  auto twoPort = [&](const std::function<Complex(int, pelzo_uint64)>& value) {
    PelzoParameterMatrix matrix = t;
    matrix.setNumPorts(2);
    matrix.setPortDefinitionType(PortDefinitionSingleEnded);
    matrix.setPortDefinitionMappings({});
    std::vector<double> re(4 * points), im(4 * points);
    for (pelzo_uint64 k = 0; k < points; ++k) {
      for (int e = 0; e < 4; ++e) {
        const Complex v = value(e, k);
        re[4 * k + e] = v.real();
        im[4 * k + e] = v.imag();
      }
    }
    matrix.setReIm(std::move(re), std::move(im));
    return matrix;
  };
  // One set of buffers for the corrections of both modes of every fixture.
  FixtureCorrectionWorkspace workspace;
  for (int j = 0; j < working.size(); ++j) {
    PelzoParameterMatrix h = differential_2x[j]->getMatrix();
    // prepareFixtures aligned only the blocks and the total, so the 2x-thru may still have other
    // frequencies. Without this step the index k would mean different frequencies in h and tm.
    h.interpolate(freqs);
    // Against the side that names the fixture; by position when none does.
    const int side = SfdDetail::sideOfFixture(settings, j, t.getNumPorts());
    // With side 0 the fixtures alternate, even indexes to the left and odd ones to the right. Side
    // 1 is the left, and any other value is the right.
    const bool left = side == 0 ? j % 2 == 0 : side == 1;
    // Corrects one mode, whose two ports have the modal indexes first and first + 1. For a right
    // fixture a and b change places, so that its own side comes first: pick(2) then uses a = 3 and
    // b = 2.
    auto pick = [&](int first) {
      const int a = first + (left ? 0 : 1);
      const int b = first + (left ? 1 : 0);
      const PelzoParameterMatrix thru_part = twoPort([&](int e, pelzo_uint64 k) {
        // The entry number is split into row and column: e = 2 gives row first + 1 and column
        // first.
        const int r = first + e / 2, c = first + e % 2;
        return h.getComplex(r, c, k);
      });
      // The reflections on the diagonal come from the measured total, the transmissions from the
      // 2x-thru.
      const PelzoParameterMatrix total_part = twoPort([&](int e, pelzo_uint64 k) -> Complex {
        switch (e) {
          case 0:
            return tm.getComplex(a, a, k);
          case 1:
            return h.getComplex(a, b, k);
          case 2:
            return h.getComplex(b, a, k);
          default:
            return tm.getComplex(b, b, k);
        }
      });
      // Starting from total_part also sets the reference at which correctAtOwnReference gives the
      // result back.
      PelzoParameterMatrix result = total_part;
      correctAtOwnReference(total_part, thru_part, result, workspace);
      return result;
    };
    const PelzoParameterMatrix rd = pick(0);
    const PelzoParameterMatrix rc = pick(2);
    // Only the two 2x2 parts on the diagonal are replaced below; the entries that couple one mode
    // to the other keep the values of the uncorrected block.
    PelzoParameterMatrix v = differential[j]->getMatrix();
    std::vector<double> re = v.getReValues();
    std::vector<double> im = v.getImValues();
    const pelzo_uint64 count = differential[0]->getMatrix().getNumFreqs();
    for (pelzo_uint64 k = 0; k < count && k < rd.getNumFreqs(); ++k) {
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          const Complex d = rd.getComplex(r, c, k);
          const Complex cc = rc.getComplex(r, c, k);
          // There are 16 values for each frequency, row by row. For k = 1, r = 1 and c = 0 the
          // first mode goes to index 20, and the second mode, two rows and two columns further, to
          // index 30.
          re[16 * k + 4 * r + c] = d.real();
          im[16 * k + 4 * r + c] = d.imag();
          re[16 * k + 4 * (r + 2) + c + 2] = cc.real();
          im[16 * k + 4 * (r + 2) + c + 2] = cc.imag();
        }
      }
    }
    v.setReIm(std::move(re), std::move(im));
    // The values are still modal here, so the matrix must be marked as such before it is converted
    // back to single-ended ports.
    v.setPortDefinitionType(PortDefinitionHybrid);
    v.convertToSingleEnded();
    working[j].getBlock()->setMatrix(std::move(v), true);
  }
  // Blocks that came in odd-even order and were named by a port entry stay in sequential order in
  // the settings.
  settings.setFixtures(working);
}

}  // namespace Core
