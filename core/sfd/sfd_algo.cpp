/*
 * Removes fixtures from a measured total structure and leaves the network of the device between
 * them. sfdCalculate runs the whole path: it checks its inputs, splits a fixture standard into two
 * halves, assigns them to ports, optionally corrects them or strips mode conversion from the
 * total, and calls sfdDeembed. That step brings blocks and total onto one frequency grid and into
 * sequential port order, builds one network per side and takes these off the total. Port entries
 * link a port to a fixture index and are applied in sequential port numbering, whatever order the
 * total arrives in. Alignment has to come before placement, because placement reads the blocks by
 * the total's frequency index.
 */
#include "core/sfd/sfd_algo.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/scattering_reference.h"
#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/fixture_characterization.h"
#include "core/sfd/one_x_fixture_characterization.h"
#include "core/sfd/sfd_algo_p.h"
#include "core/sfd/sfd_inputs.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QSet>

#include <algorithm>

namespace Core {

using SfdDetail::kSfdSource;
using SfdDetail::trSfd;

namespace SfdDetail {

// Returns 1 for left, 2 for right and 0 when no port entry names the fixture. The first matching
// entry decides, so entries of one fixture are expected to lie on the same side. A fixture without
// a block is treated as a 2-port; `index` itself must be valid.
int sideOfFixture(const SmartFixtureDeembeddingSettings& settings, int index, int total_ports) {
  const PortNetworkPtr& block = settings.fixtures_.at(index).getBlock();
  const int block_ports = block ? block->getNumPorts() : 2;
  for (const SmartTotalStructurePortInfo& info : settings.port_infos_)
    if (info.getFixtureIndex() == index)
      return placedLeft(info.port_, block_ports, total_ports) ? 1 : 2;
  return 0;
}

// Builds a 1-based order list: odd positions take the numbers of the first half, even positions
// those of the second. Four ports give {1, 3, 2, 4}, six give {1, 4, 2, 5, 3, 6}. The port count
// must be even.
std::vector<pelzo_int32> oddEvenToSequential(int ports) {
  std::vector<pelzo_int32> order(static_cast<size_t>(ports));
  for (int k = 1; k <= ports; ++k) order[k - 1] = k % 2 == 1 ? (k + 1) / 2 : k / 2 + ports / 2;
  return order;
}

// The inverse permutation of oddEvenToSequential: six ports give {1, 3, 5, 2, 4, 6}. With two or
// four ports both lists are the same and undo themselves, so the direction only matters from six
// ports up. The port count must be even.
std::vector<pelzo_int32> sequentialToOddEven(int ports) {
  std::vector<pelzo_int32> order(static_cast<size_t>(ports));
  for (int m = 1; m <= ports / 2; ++m) {
    order[m - 1] = 2 * m - 1;
    order[ports / 2 + m - 1] = 2 * m;
  }
  return order;
}

// Puts the total and the fixture blocks on a common grid. With `prepare` set, the blocks are also
// rewritten in the form sfdCascadeFixtureBlocks expects: sequential port order, the total's
// points, and flipped ones turned round. Without it the fixtures stay as they are and only
// `common_total` is delivered. Every fixture must have a block.
void prepareFixtureBlocks(QVector<SmartFixture>& fixtures,
                          const QVector<SmartTotalStructurePortInfo>& port_infos,
                          const PelzoParameterMatrix& total, PelzoParameterMatrix& common_total,
                          bool prepare) {
  if (prepare) {
    for (SmartFixture& fixture : fixtures) {
      const PortNetworkPtr& block = fixture.getBlock();
      // Marking the block as sequential afterwards keeps a later call from swapping the middle
      // ports a second time, which would bring back the odd/even order.
      if (block->getNumPorts() == 4 && block->getPortOrder() == PortNetwork::PortOrderOddEven) {
        PelzoParameterMatrix matrix = block->getMatrix();
        matrix.reorderPorts({1, 3, 2, 4});
        block->setMatrix(matrix, true);
        block->setPortOrder(PortNetwork::PortOrderSequential);
      }
    }
  }
  // Collected after the reordering, so the aligned copies already carry sequential ports. The
  // order follows `fixtures`, which lets aligned[i] go back to fixtures[i] below.
  std::vector<const PelzoParameterMatrix*> blocks;
  for (const SmartFixture& fixture : fixtures) blocks.push_back(&fixture.getBlock()->getMatrix());
  std::vector<PelzoParameterMatrix> aligned(blocks.size());
  // Blocks already on the total's points (fixtures prepared by an earlier
  // de-embedding of the same total) are taken as they are: resampling onto
  // the same points would only add rounding.
  const std::vector<double> total_freqs = total.getFreqValues(0);
  // The frequencies must match exactly, point by point; one differing block sends all of them
  // through the resampling. With no fixtures the total alone decides.
  bool same_grid = total.getNumFreqs() > 2;
  for (const PelzoParameterMatrix* block : blocks)
    same_grid = same_grid && block->getFreqValues(0) == total_freqs;
  if (same_grid) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      aligned[i] = *blocks[i];
      aligned[i].convertPortDefinitionType(PortDefinitionSingleEnded, {});
      aligned[i].convertDataFormat(FormatReIm);
      aligned[i].setFreq(total_freqs, 0);
    }
    // In real/imaginary form, as resampled matrices are: the cascades read
    // them element by element.
    common_total = total;
    common_total.convertDataFormat(FormatReIm);
    common_total.setFreq(total_freqs, 0);
  } else {
    ParameterMatrixOperations::alignMatricesForCascading(blocks, &total, aligned, common_total);
  }
  if (!prepare)
    return;
  // Has to come before the turning below: the aligned copies were made from unturned blocks and
  // would overwrite the result.
  for (int i = 0; i < fixtures.size(); ++i)
    fixtures[i].getBlock()->setMatrix(std::move(aligned[i]), true);
  QSet<int> reversed;
  for (const SmartTotalStructurePortInfo& info : port_infos) {
    const int f = info.getFixtureIndex();
    // A fixture can appear in several port entries, such as one 2-port block serving ports 2 and 3
    // of a 4-port total. It must be turned only once, since a second turn would restore the
    // original direction.
    if (!info.isFlipped() || f == -1 || reversed.contains(f))
      continue;
    reversed.insert(f);
    const PortNetworkPtr& block = fixtures[f].getBlock();
    PelzoParameterMatrix matrix = block->getMatrix();
    // Both lists exchange the block's two ends. For four ports the pair 1, 2 trades places with
    // the pair 3, 4 while the order inside each pair is kept. The first fixture's port count
    // stands for all, which relies on the equal counts enforced by sfdCheckSettingsFit.
    if (fixtures.first().getBlock()->getNumPorts() == 4)
      matrix.reorderPorts({3, 4, 1, 2});
    else
      matrix.reorderPorts({2, 1});
    block->setMatrix(matrix, true);
  }
}

// Tells which sides carry at least one fixture. A side without any is left out of the de-embedding
// chain instead of being removed as an ideal through.
void usedSides(const QVector<SmartFixture>& fixtures,
               const QVector<SmartTotalStructurePortInfo>& port_infos, int total_ports,
               bool& left_used, bool& right_used) {
  left_used = right_used = false;
  for (const SmartTotalStructurePortInfo& info : port_infos) {
    if (info.getFixtureIndex() < 0)
      continue;
    const int b = fixtures[info.getFixtureIndex()].getBlock()->getNumPorts();
    (placedLeft(info.port_, b, total_ports) ? left_used : right_used) = true;
  }
}

// Takes the fixtures off a total that is already in sequential order and on the blocks' grid, as
// prepareFixtureBlocks leaves it. Without any fixture in use the total is returned unchanged.
PelzoParameterMatrix deembedSequential(const QVector<SmartFixture>& fixtures,
                                       const QVector<SmartTotalStructurePortInfo>& port_infos,
                                       const PelzoParameterMatrix& sequential_total) {
  bool left_used = false, right_used = false;
  usedSides(fixtures, port_infos, sequential_total.getNumPorts(), left_used, right_used);
  if (!left_used && !right_used)
    return sequential_total;
  PelzoParameterMatrix left, right;
  sfdCascadeFixtureBlocks(fixtures, port_infos, left, right, sequential_total);
  // The chain holds pointers to the local `left` and `right`, in signal order from left to right,
  // and so must not outlive this call.
  std::vector<const PelzoParameterMatrix*> chain;
  if (left_used)
    chain.push_back(&left);
  if (right_used)
    chain.push_back(&right);
  // The position of the unknown device in the chain. With both sides used it sits before entry 1,
  // the right network; with only a right side before entry 0; with only a left side the index 1
  // equals the chain length, so the device comes last.
  const int unknown_before_index = left_used ? 1 : 0;
  // The cascade puts the fixtures on the total's points: they are already on
  // one grid, and resampling them again would only cost time.
  const std::vector<double> freqs = sequential_total.getFreqValues(0);
  for (const PelzoParameterMatrix* known : chain)
    if (known->getFreqValues(0) != freqs)
      return ParameterMatrixOperations::deembed(chain, sequential_total, unknown_before_index);
  const PelzoParameterMatrixPtr device(
      pelzoSequentialDeembedding(&sequential_total, chain.data(),
                                 static_cast<pelzo_int32>(chain.size()), unknown_before_index));
  // A null result means the cascade could not be solved, and is turned into an exception here
  // because the device is dereferenced right after.
  if (!device)
    throwLogicError(trSfd("Error performing de-embedding."), "Core::SfdDetail::deembedSequential",
                    kSfdSource, __LINE__);
  device->setFreq(freqs, 0);
  return *device;
}

}  // namespace SfdDetail

namespace {

// Never returns, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void refuse(const QString& message, const char* function, int line) {
  throwRuntimeError(message, function, kSfdSource, line);
}

bool validNetwork(const PortNetworkPtr& network) {
  return network && network->getMatrix().getNumPorts() > 0 && network->getMatrix().isValid();
}

// Moves the values out of `re` and `im`, so the caller must not read the vectors afterwards. It
// works for any port count, as the cascade uses it for 4-port networks too.
void setTwoPortBlock(PelzoParameterMatrix& matrix, std::vector<double>& re,
                     std::vector<double>& im) {
  matrix.setReIm(std::move(re), std::move(im));
}

}  // namespace

// Run before the alignment, which resamples and needs at least three points. The exception names
// sfdDeembed as its source.
void sfdCheckTotalFit(const PelzoParameterMatrix& total) {
  if (total.getNumFreqs() < 3)
    refuse(trSfd("The total structure has %1 frequency points; at least 3 are needed.")
               .arg(total.getNumFreqs()),
           "Core::sfdDeembed", __LINE__);
}

// The checks build on each other: blocks are proven present before their ports are read, port
// counts equal before the last one stands for all, and fixture indices valid before the placement
// is worked out.
void sfdCheckSettingsFit(const SmartFixtureDeembeddingSettings& settings, int total_ports) {
  const char* function = "Core::sfdDeembed";
  const QVector<SmartFixture>& fixtures = settings.fixtures_;
  for (int i = 0; i < fixtures.size(); ++i) {
    if (!fixtures[i].getBlock())
      refuse(trSfd("Fixture %1 has no block.").arg(i), function, __LINE__);
    // Every block is resampled onto the common grid, which needs three points to interpolate.
    const size_t points = fixtures[i].getBlock()->getMatrix().getNumFreqs();
    if (points < 3)
      refuse(trSfd("The block of fixture %1 has %2 frequency points; at least 3 are needed.")
                 .arg(i)
                 .arg(points),
             function, __LINE__);
  }
  int block_ports = 0;
  for (int i = 0; i < fixtures.size(); ++i) {
    const int ports = fixtures[i].getBlock()->getNumPorts();
    if (i > 0 && ports != block_ports)
      refuse(trSfd("The fixtures have different port counts (%1 and %2); all must have the same.")
                 .arg(block_ports)
                 .arg(ports),
             function, __LINE__);
    block_ports = ports;
  }
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const SmartTotalStructurePortInfo& info = settings.port_infos_[i];
    // -1 marks a port without a fixture. Any other negative index is refused just below.
    if (info.getFixtureIndex() == -1)
      continue;
    if (info.getFixtureIndex() < 0 || info.getFixtureIndex() >= fixtures.size())
      refuse(trSfd("Port entry %1 names fixture %2, but there are %3 fixtures.")
                 .arg(i)
                 .arg(info.getFixtureIndex())
                 .arg(fixtures.size()),
             function, __LINE__);
    if (info.port_ < 0 || info.port_ >= total_ports)
      refuse(trSfd("Port entry %1 names port %2, but the total structure has %3 ports.")
                 .arg(i)
                 .arg(info.port_)
                 .arg(total_ports),
             function, __LINE__);
  }
  // With no fixtures any port count passes, because nothing will be placed. The loop above has by
  // then refused every entry with an index other than -1.
  if (fixtures.isEmpty())
    return;
  const bool layout_ok = (total_ports == 2 && block_ports == 2) ||
                         (total_ports == 4 && (block_ports == 2 || block_ports == 4));
  if (!layout_ok)
    refuse(trSfd("De-embedding needs 2-port fixtures on a 2-port total structure, or 2- or 4-port "
                 "fixtures on a 4-port total structure."),
           function, __LINE__);
  // Every block port must land inside the structure's networks.
  const int half = total_ports / 2;
  for (int i = 0; i < settings.port_infos_.size(); ++i) {
    const SmartTotalStructurePortInfo& info = settings.port_infos_[i];
    if (info.getFixtureIndex() < 0)
      continue;
    const int e = info.port_ * block_ports / 2;
    const bool left = SfdDetail::placedLeft(info.port_, block_ports, total_ports);
    const int lowest = left ? e : e - half;
    const int highest = left ? e + half - 1 : e - block_ports / 2 + block_ports - 1;
    if (lowest < 0 || highest >= total_ports)
      refuse(trSfd("Port entry %1 places a %2-port fixture on port %3, outside the total "
                   "structure's %4 ports.")
                 .arg(i)
                 .arg(block_ports)
                 .arg(info.port_)
                 .arg(total_ports),
             function, __LINE__);
  }
}

// Splits a standard into its two halves. Networks already passed in are filled in place, and null
// pointers receive new ones. `fixture` must not be null.
void sfdExtractFixtures(PortNetworkPtr& left, PortNetworkPtr& right, const PortNetworkPtr& fixture,
                        int fixture_type, bool tdr_method) {
  PELZO_HARD_ASSERT(fixture);
  const PelzoParameterMatrix standard = fixture->getMatrix();
  FixtureCharacterizationSettings settings;
  settings.ideal_line_ = false;
  settings.reflection_run_ = false;
  settings.estimate_impedance_ = true;
  // A 4-port standard needs a mapping that tells the characterisation where its pairs lie:
  // odd/even data have their middle ports swapped to reach sequential order. Other port orders and
  // port counts keep the settings' default mapping.
  if (fixture->getNumPorts() == 4) {
    if (fixture->getPortOrder() == PortNetwork::PortOrderOddEven)
      settings.port_mapping_ = {1, 3, 2, 4};
    else if (fixture->getPortOrder() == PortNetwork::PortOrderSequential)
      settings.port_mapping_ = {1, 2, 3, 4};
  }
  for (PortNetworkPtr* half : {&left, &right}) {
    // Only a newly created half takes over the standard's port order; a network supplied by the
    // caller keeps its own, so sfdCalculate sets the order on both afterwards.
    if (half->isNull()) {
      half->reset(new PortNetwork());
      (*half)->setPortOrder(fixture->getPortOrder());
    }
  }
  FixtureCharacterizationResult result;
  calculateFixtureCharacterization(standard, settings, result, fixture_type, tdr_method);
  left->setMatrix(result.left_fixture_, true);
  right->setMatrix(result.right_fixture_, true);
}

// Builds one network per side with as many ports as the total, ports 0 to n/2 - 1 facing left and
// the rest facing right. Blocks must already be sequential, turned and on the total's points. With
// no fixtures it returns at once and leaves `left` and `right` untouched.
void sfdCascadeFixtureBlocks(QVector<SmartFixture> fixtures,
                             QVector<SmartTotalStructurePortInfo> port_infos,
                             PelzoParameterMatrix& left, PelzoParameterMatrix& right,
                             const PelzoParameterMatrix& total) {
  if (fixtures.isEmpty())
    return;
  const int n = total.getNumPorts();
  const int half = n / 2;
  const size_t points = total.getNumFreqs();
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<double> left_re(nn * points, 0.0), left_im(nn * points, 0.0);
  std::vector<double> right_re(nn * points, 0.0), right_im(nn * points, 0.0);
  for (size_t p = 0; p < points; ++p) {
    // Both networks start as ideal throughs, port i joined to port i + half with transmission 1
    // and no reflection. For four ports the ones lie at (0,2), (1,3), (2,0) and (3,1). Ports
    // without a fixture keep this and pass the signal unchanged.
    for (int i = 0; i < half; ++i) {
      for (std::vector<double>* re : {&left_re, &right_re}) {
        (*re)[nn * p + static_cast<size_t>(i) * n + i + half] = 1.0;
        (*re)[nn * p + static_cast<size_t>(i + half) * n + i] = 1.0;
      }
    }
  }
  for (int i = 0; i < port_infos.size(); ++i) {
    const SmartTotalStructurePortInfo& info = port_infos[i];
    const int f = info.getFixtureIndex();
    if (f < 0)
      continue;
    const PelzoParameterMatrix& block = fixtures.at(f).getBlock()->getMatrix();
    // The copy below reads the block with the total's frequency index, so a different number of
    // points would pair wrong frequencies or run past the block's end.
    if (block.getNumFreqs() != points)
      refuse(trSfd("The block of fixture %1 has %2 frequency points, but the total structure has "
                   "%3.")
                 .arg(f)
                 .arg(block.getNumFreqs())
                 .arg(points),
             "Core::sfdCascadeFixtureBlocks", __LINE__);
    const int b = block.getNumPorts();
    // The first total port the block covers. For 4-port blocks `port_` counts pairs, not single
    // ports: on a 4-port total, port_ 1 gives e = 1 * 4 / 2 = 2, the start of the second pair.
    const int e = info.port_ * b / 2;
    const bool on_left = SfdDetail::placedLeft(info.port_, b, n);
    // Maps each block port to a port of the side network. With n = 4 and 2-port blocks, port 1 on
    // the left gives {1, 3} and port 3 on the right gives {3 - 2, 3 - 1 + 1} = {1, 3}. The first
    // half of a block therefore always faces left: outwards on the left side, towards the device
    // on the right.
    std::vector<int> target(static_cast<size_t>(b));
    for (int k = 0; k < b; ++k) {
      if (on_left)
        target[k] = k < b / 2 ? e + k : e + half - b / 2 + k;
      else
        target[k] = k < b / 2 ? e - half + k : e - b / 2 + k;
    }
    std::vector<double>& re = on_left ? left_re : right_re;
    std::vector<double>& im = on_left ? left_im : right_im;
    for (size_t p = 0; p < points; ++p) {
      for (int r = 0; r < b; ++r) {
        for (int c = 0; c < b; ++c) {
          const std::complex<double> v = block.getComplex(r, c, p);
          // Values are stored frequency by frequency, then by row, then by column. The block's own
          // entries replace the ideal through at its ports, while coupling to the ports of other
          // blocks stays zero.
          const size_t index = nn * p + static_cast<size_t>(target[r]) * n + target[c];
          re[index] = v.real();
          im[index] = v.imag();
        }
      }
    }
  }
  const std::vector<double> freqs = total.getFreqValues(0);
  for (PelzoParameterMatrix* network : {&left, &right}) {
    network->setNumPorts(n);
    network->setFreq(freqs, 0);
  }
  setTwoPortBlock(left, left_re, left_im);
  setTwoPortBlock(right, right_re, right_im);
}

// Writes the device to `result`, creating the network if the pointer is null, and hands the
// prepared fixtures back through `settings`. The data keep the total's port order, but the order
// mark on `result` is not set here, so the caller has to do it.
void sfdDeembed(const PelzoParameterMatrix& total, SmartFixtureDeembeddingSettings& settings,
                PortNetworkPtr& result) {
  const int n = total.getNumPorts();
  sfdCheckTotalFit(total);
  sfdCheckSettingsFit(settings, n);
  QVector<SmartFixture> fixtures = settings.fixtures_;
  PelzoParameterMatrix u;
  // `u` becomes the total on the common grid and is used from here on, since `total` may still
  // have other frequency points than the blocks.
  SfdDetail::prepareFixtureBlocks(fixtures, settings.port_infos_, total, u, true);
  bool left_used = false, right_used = false;
  SfdDetail::usedSides(fixtures, settings.port_infos_, n, left_used, right_used);
  if (result.isNull())
    result.reset(new PortNetwork());
  result->setName(QStringLiteral("result_pn"));
  if (left_used || right_used) {
    // The cascade joins ports 0 to n/2 - 1 with the rest, which only holds in sequential order.
    // Odd/even data are reordered for the de-embedding and put back afterwards.
    if (!settings.sequential_port_order_)
      u.reorderPorts(SfdDetail::oddEvenToSequential(n));
    PelzoParameterMatrix device = SfdDetail::deembedSequential(fixtures, settings.port_infos_, u);
    if (!settings.sequential_port_order_)
      device.reorderPorts(SfdDetail::sequentialToOddEven(n));
    result->setMatrix(std::move(device), true);
  } else {
    // No port has a fixture, so the result is the total itself, possibly resampled by the
    // alignment.
    result->setMatrix(std::move(u), true);
  }
  settings.setFixtures(fixtures);
}

// Odd/even order needs exactly four ports because sfdRemoveDCModes restores it with a fixed 4-port
// list. Sequential order has no such limit here.
void sfdCheckRemoveDCModes(const PortNetworkPtr& block, bool port_order_odd_even) {
  PELZO_HARD_ASSERT(block);
  const int ports = block->getMatrix().getNumPorts();
  if (port_order_odd_even && ports != 4)
    refuse(trSfd("Removing the mode conversion in odd/even port order needs a 4-port network "
                 "(one differential pair); \"%1\" has %2 ports.")
               .arg(block->getName())
               .arg(ports),
           "Core::sfdRemoveDCModes", __LINE__);
}

// Expects a mixed-mode matrix with one mode in the first half of its indices and the other mode in
// the second. It clears the terms between the modes and returns a new single-ended network,
// leaving `block` unchanged. On single-ended data the same step would erase the through terms.
PortNetworkPtr sfdRemoveDCModes(const PortNetworkPtr& block, bool port_order_odd_even) {
  sfdCheckRemoveDCModes(block, port_order_odd_even);
  PelzoParameterMatrix matrix = block->getMatrix();
  std::vector<double> re = matrix.getReValues();
  std::vector<double> im = matrix.getImValues();
  const size_t n = static_cast<size_t>(matrix.getNumPorts());
  const size_t half = n / 2;
  for (size_t p = 0; p < matrix.getNumFreqs(); ++p)
    for (size_t r = 0; r < n; ++r)
      for (size_t c = 0; c < n; ++c)
        if ((r < half) != (c < half)) {
          // With four ports this clears the two off-diagonal 2 x 2 quadrants, 8 of 16 terms, such
          // as (0,2) and (3,1). Terms within one mode are kept.
          re[c + n * (r + n * p)] = 0.0;
          im[c + n * (r + n * p)] = 0.0;
        }
  matrix.setReIm(std::move(re), std::move(im));
  matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  PortNetworkPtr network(new PortNetwork());
  if (port_order_odd_even) {
    // The conversion leaves the ports in sequential order, so odd/even data need the middle ports
    // swapped back before the order is marked.
    matrix.reorderPorts({1, 3, 2, 4});
    network->setPortOrder(PortNetwork::PortOrderOddEven);
  } else {
    network->setPortOrder(PortNetwork::PortOrderSequential);
  }
  network->setMatrix(std::move(matrix), true);
  network->setName(block->getName());
  return network;
}

// Merges a short and an open measurement into one standard in the layout the 1x characterisation
// reads: the open in the first half of the ports, the short in the second. Both inputs are copied,
// so the fixtures passed in stay unchanged.
SmartFixture sfdMakeShortOpenFixture(const SmartFixture& short_fixture,
                                     const SmartFixture& open_fixture) {
  PELZO_HARD_ASSERT(short_fixture.getBlock() && open_fixture.getBlock());
  PelzoParameterMatrix s = short_fixture.getBlock()->getMatrix();
  PelzoParameterMatrix o = open_fixture.getBlock()->getMatrix();
  if (s.getNumPorts() != o.getNumPorts())
    throwLogicError(trSfd("Paired fixtures must have the same number of ports"),
                    "Core::sfdMakeShortOpenFixture", kSfdSource, __LINE__);
  if (s.getNumPorts() != 2 && s.getNumPorts() != 4)
    throwLogicError(trSfd("Paired fixtures must 2 or 4 ports"), "Core::sfdMakeShortOpenFixture",
                    kSfdSource, __LINE__);
  s.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  o.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  o.convertDataFormat(s.getDataFormat());
  const std::vector<double> fs = s.getFreqValues(0);
  const std::vector<double> fo = o.getFreqValues(0);
  if (fs != fo) {
    // Both go onto the grid that ends lower, so neither is extended above its measured band. A
    // short up to 20 GHz and an open up to 40 GHz end on the short's points.
    if (fs.back() > fo.back())
      s.interpolate(fo);
    else
      o.interpolate(fs);
    // Value pairs are copied from both matrices into one below, so the two must still share a data
    // format after the interpolation.
    o.convertDataFormat(s.getDataFormat());
  }
  // Starting from a copy of the open gives the result its grid and format. All terms are then
  // cleared, because the two measurements are separate and have no transmission between them.
  PelzoParameterMatrix m = o;
  const int n = m.getNumPorts();
  const std::vector<PelzoParameterMatrix::ValuePair> zeros(m.getNumFreqs(), {0.0, 0.0});
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) m.setData(r, c, zeros);
  if (n == 2) {
    m.setData(0, 0, o.getData(0, 0));
    m.setData(1, 1, s.getData(0, 0));
  } else {
    // The two ports of the measured pair: indices 0 and 1 in sequential order, 0 and 2 otherwise.
    // Each fixture is asked separately, as their port orders may differ.
    auto pairOf = [](const SmartFixture& fixture) {
      return fixture.getBlock()->getPortOrder() == PortNetwork::PortOrderSequential
                 ? std::make_pair(0, 1)
                 : std::make_pair(0, 2);
    };
    const auto [oa, ob] = pairOf(open_fixture);
    const auto [sa, sb] = pairOf(short_fixture);
    m.setData(0, 0, o.getData(oa, oa));
    m.setData(1, 1, o.getData(ob, ob));
    m.setData(0, 1, o.getData(oa, ob));
    m.setData(1, 0, o.getData(ob, oa));
    m.setData(2, 2, s.getData(sa, sa));
    m.setData(3, 3, s.getData(sb, sb));
    m.setData(2, 3, s.getData(sa, sb));
    m.setData(3, 2, s.getData(sb, sa));
  }
  PortNetworkPtr merged = short_fixture.getBlock()->clone();
  merged->setMatrix(std::move(m), true);
  // The clone carries the short's port order, but the terms above were laid out pair by pair, so
  // the mark must be set anew.
  merged->setPortOrder(PortNetwork::PortOrderSequential);
  SmartFixture result;
  result.fixture_type_ = SmartFixture1xShortOpen;
  result.setBlock(merged);
  return result;
}

// The network pointers are taken by value: a caller who passes null for an output never sees the
// network created for it. Inputs are checked before any output is written, but the two halves are
// filled before the de-embedding, so they stay changed if that step throws.
void sfdCalculate(const PortNetworkPtr& fixture_2x, const PortNetworkPtr& total_matrix,
                  PortNetworkPtr result, PortNetworkPtr out_left_fixture_block,
                  PortNetworkPtr out_right_fixture_block, bool modal_deembedding,
                  bool autocorrection, int fixture_type) {
  const char* function = "Core::sfdCalculate";
  if (!validNetwork(fixture_2x))
    throwLogicError(trSfd("Invalid fixture matrix supplied to SFD."), function, kSfdSource,
                    __LINE__);
  if (fixture_2x->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded)
    throwLogicError(trSfd("SFD: Fixture matrix has to be single-ended."), function, kSfdSource,
                    __LINE__);
  if (!validNetwork(total_matrix))
    throwLogicError(trSfd("Invalid total matrix supplied to SFD."), function, kSfdSource, __LINE__);
  if (total_matrix->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded)
    throwLogicError(trSfd("SFD: Total matrix has to be single-ended."), function, kSfdSource,
                    __LINE__);
  const int fixture_ports = fixture_2x->getNumPorts();
  const int total_ports = total_matrix->getMatrix().getNumPorts();
  const bool layout_ok = (total_ports == 2 && fixture_ports == 2) ||
                         (total_ports == 4 && (fixture_ports == 2 || fixture_ports == 4));
  if (!layout_ok)
    refuse(trSfd("De-embedding needs 2-port fixtures on a 2-port total structure, or 2- or 4-port "
                 "fixtures on a 4-port total structure."),
           function, __LINE__);

  // The halves keep the standard's reference and are removed from the total
  // as they are; both are read as S-parameters, and the device comes back as
  // S at that reference.
  sfdRequireCommonReference(*fixture_2x, *total_matrix);
  const PortNetworkPtr standard = networkScatteringForm(fixture_2x);

  // 1 means open, 2 short and 3 both; any other value is treated as a 2x-thru.
  int characterization_type = SmartFixture2xThru;
  if (fixture_type == 1)
    characterization_type = SmartFixture1xOpen;
  else if (fixture_type == 2)
    characterization_type = SmartFixture1xShort;
  else if (fixture_type == 3)
    characterization_type = SmartFixture1xShortOpen;
  const PelzoParameterMatrix total = networkScatteringForm(total_matrix)->getMatrix();

  sfdExtractFixtures(out_left_fixture_block, out_right_fixture_block, standard,
                     characterization_type, true);
  for (const PortNetworkPtr& half : {out_left_fixture_block, out_right_fixture_block})
    half->setPortOrder(fixture_2x->getPortOrder());

  SmartFixtureDeembeddingSettings settings;
  settings.sequential_port_order_ =
      total_matrix->getPortOrder() == PortNetwork::PortOrderSequential;
  emitMessageOutput(MessageLevel::Info, settings.sequential_port_order_
                                            ? trSfd("Port order: sequential.")
                                            : trSfd("Port order: odd/even."));
  auto makeFixture = [&](const char* name, const PortNetworkPtr& half) {
    SmartFixture fixture;
    fixture.name_ = trSfd(name);
    fixture.fixture_type_ = SmartFixture2xThru;
    fixture.tdr_method_ = true;
    fixture.extracted_ = false;
    // The blocks are cloned because the de-embedding reorders, resamples and turns them, while the
    // caller's halves should stay as extracted.
    fixture.block_ = half->clone();
    fixture.source_2x_block_ = standard->clone();
    return fixture;
  };
  settings.fixtures_ = {makeFixture("Left Fixture", out_left_fixture_block),
                        makeFixture("Right Fixture", out_right_fixture_block)};
  // Four single ports share two 2-port fixtures, two entries each. Otherwise one entry per fixture
  // is enough, and the same list fits 2-port and 4-port blocks because `port_` then counts whole
  // blocks per side.
  if (fixture_ports == 2 && total_ports == 4)
    settings.port_infos_ = {{0, 0, false}, {1, 0, false}, {2, 1, true}, {3, 1, true}};
  else
    settings.port_infos_ = {{0, 0, false}, {1, 1, true}};

  // Works on the settings before the de-embedding, so the corrected fixtures are the ones removed.
  if (autocorrection) {
    if (fixture_ports == 2)
      FixtureAutoCorrectionSE(total, settings);
    else
      FixtureAutoCorrectionModal(total, settings);
  }
  PortNetworkPtr result_network = result;
  if (modal_deembedding) {
    emitMessageOutput(MessageLevel::Info, trSfd("Modal deembedding."));
    PortNetworkPtr differential(new PortNetwork());
    differential->setName(QStringLiteral("total_block_differential"));
    differential->setMatrix(total, true);
    differential->setPortOrder(total_matrix->getPortOrder());
    differential->convertMatrixToDifferentialWithDefaultMapping(true);
    // A network the conversion leaves single-ended (2 ports) has no mode
    // conversion to remove: zeroing its cross terms would cut its through path.
    if (differential->getMatrix().getPortDefinitionType() == PortDefinitionSingleEnded) {
      sfdDeembed(total, settings, result_network);
    } else {
      const PortNetworkPtr without = sfdRemoveDCModes(
          differential, total_matrix->getPortOrder() == PortNetwork::PortOrderOddEven);
      // The stripped total is single-ended again and in the original port order, so the same
      // settings apply to it as to the plain total.
      sfdDeembed(without->getMatrix(), settings, result_network);
    }
  } else {
    sfdDeembed(total, settings, result_network);
  }
  // The data are in the total's port order.
  result_network->setPortOrder(total_matrix->getPortOrder());
  if (characterization_type != SmartFixture2xThru)
    warnIfOneXDutActive(result_network->getMatrix());
}

}  // namespace Core
