/*
 * Builds a random symmetric 16-port matrix and cuts 4-port pieces out of it, so that a test can
 * assemble the pieces and compare the result with the matrix they came from. One port table serves
 * both steps: it decides which 2x2 blocks get values and which rows and columns a piece copies.
 */
#include "testing/snp_to_smp/snp_to_smp_networks.h"

#include "libraries/support/units.h"
#include "testing/synthetic_networks.h"

#include <algorithm>
#include <complex>
#include <random>

namespace orim_test {

using namespace SnpToSmp;

std::array<int, 4> sixteenPortPiecePorts(PortLabel label) {
  switch (label) {
    case IL_TX0:
      return {1, 2, 9, 10};
    case IL_RX0:
      return {3, 4, 11, 12};
    case IL_TX1:
      return {5, 6, 13, 14};
    case IL_RX1:
      return {7, 8, 15, 16};
    case NEXT_TX0_RX0:
      return {1, 2, 3, 4};
    case NEXT_TX0_RX1:
      return {1, 2, 7, 8};
    case NEXT_TX1_RX0:
      return {3, 4, 5, 6};
    case NEXT_TX1_RX1:
      return {5, 6, 7, 8};
    case NEXT_TX0_TX1:
      return {1, 2, 5, 6};
    case NEXT_RX0_RX1:
      return {3, 4, 7, 8};
    case FEXT_TX0_RX1:
      return {1, 2, 15, 16};
    case FEXT_TX1_RX0:
      return {5, 6, 11, 12};
    case FEXT_RX0_TX1:
      return {3, 4, 13, 14};
    case FEXT_RX1_TX0:
      return {7, 8, 9, 10};
    case FEXT_TX0_TX1:
      return {1, 2, 13, 14};
    case FEXT_RX0_RX1:
      return {3, 4, 15, 16};
  }
  // Reached only by a label not listed above; ports count from 1, so 0 names none.
  return {0, 0, 0, 0};
}

PelzoParameterMatrix knownSixteenPort(Method method, int points, unsigned seed) {
  // The 2x2 blocks (by port pair 0..7) some piece fills.
  bool filled[8][8] = {};
  for (PortLabel label : snpToSmpAllPortLabels()) {
    if (!snpToSmpIsPortLabelUsed(label, method))
      continue;
    const std::array<int, 4> ports = sixteenPortPiecePorts(label);
    const int p = (ports[0] - 1) / 2;
    const int q = (ports[2] - 1) / 2;
    // FEXT_TX0_RX1 has ports 1, 2, 15, 16, so p = 0 and q = 7: it fills (0,0), (7,7), (0,7) and
    // (7,0). Several labels may mark the same diagonal block.
    filled[p][p] = filled[q][q] = filled[p][q] = filled[q][p] = true;
  }
  // Lane inputs fill their own near-end and far-end diagonal blocks; a coupling input's
  // diagonal blocks belong to the lanes, so they carry the lanes' values (set below).
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-0.5, 0.5);
  std::vector<std::complex<double>> k(size_t(points) * 256);
  for (int i = 0; i < points; ++i)
    for (int r = 0; r < 16; ++r)
      for (int c = r; c < 16; ++c) {
        // A skipped block keeps the vector's initial zero and draws no random number, so one seed
        // gives different values for methods that fill different blocks.
        if (!filled[r / 2][c / 2])
          continue;
        const std::complex<double> v(value(random), value(random));
        // Only c >= r is visited, and each value is stored on both sides: for i = 1, r = 0, c = 9
        // at 265 and 400.
        k[256 * size_t(i) + 16 * r + c] = k[256 * size_t(i) + 16 * c + r] = v;
      }
  return orim_test::makeMatrix(16, orim_test::linearFreqs(1e9, 1e8, points),
                               [&k](int r, int c, double f) {
                                 // Turns the frequency back into its point index, 1.3e9 into 3;
                                 // rounding absorbs floating-point error that truncation could
                                 // turn into the point before. The constants must match those
                                 // given to linearFreqs.
                                 const int i = int(std::lround((f - 1e9) / 1e8));
                                 return k[256 * size_t(i) + 16 * r + c];
                               });
}

PortNetworkPtr sixteenPortPiece(const PelzoParameterMatrix& k, PortLabel label, bool odd_even) {
  std::array<int, 4> ports = sixteenPortPiecePorts(label);
  // For IL_TX0 this turns 1, 2, 9, 10 into 1, 9, 2, 10.
  if (odd_even)
    ports = {ports[0], ports[2], ports[1], ports[3]};  // paths 1->2 and 3->4
  const std::vector<double> f = k.getFreqValues(FrequencyHz);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(
      orim_test::makeMatrix(4, f,
                            [&](int r, int c, double freq) {
                              // The search needs ascending frequencies and a freq taken from f;
                              // one beyond the last point would give an index past the end.
                              const size_t i =
                                  size_t(std::lower_bound(f.begin(), f.end(), freq) - f.begin());
                              return k.getComplex(ports[r] - 1, ports[c] - 1, i);
                            }),
      true);
  network->setPortOrder(odd_even ? Core::PortNetwork::PortOrderOddEven
                                 : Core::PortNetwork::PortOrderSequential);
  network->setName(snpToSmpPortLabelFileName(label));
  return network;
}

InputMap sixteenPortPieces(const PelzoParameterMatrix& k, Method method, bool odd_even) {
  InputMap inputs;
  for (PortLabel label : snpToSmpAllPortLabels())
    if (snpToSmpIsPortLabelUsed(label, method))
      inputs.insert(label, sixteenPortPiece(k, label, odd_even));
  return inputs;
}

double maxElementDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  double worst = 0.0;
  // Runs over both matrices by flat index, with the count taken from a alone, so b must have the
  // same ports and points.
  const size_t count = size_t(a.getNumPorts()) * a.getNumPorts() * a.getNumFreqs();
  for (size_t i = 0; i < count; ++i)
    worst = std::max(worst, std::abs(a.getComplex(i) - b.getComplex(i)));
  return worst;
}

}  // namespace orim_test
