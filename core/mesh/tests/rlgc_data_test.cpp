// RLGC data into the S-parameters of a line: a matched lossless line, the port order of one and
// two conductors, the refusals, and the binary form.

#include "core/mesh/rlgc_data.h"
#include "core/mesh/solver_output.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Core::Mesh::RlgcData;
using Complex = std::complex<double>;

constexpr double kPi = 3.141592653589793;

// Uncoupled conductors: conductor k has the (L, R) and (C, G) of the pairs given.
RlgcData uncoupled(const QVector<double>& freqs, const QVector<Complex>& lr,
                   const QVector<Complex>& cg) {
  RlgcData data;
  const int n = lr.size();
  // Two ports for each conductor, one at each end, so two (L, R) pairs give portCount 4. `cg` must
  // hold at least as many pairs as `lr`, since its index runs over the size of `lr`.
  data.portCount = 2 * n;
  data.freq = freqs;
  // The line constants do not vary with frequency: every point gets the same pair of matrices,
  // which keeps `rl` and `gc` as long as `freq`.
  for (int c = 0; c < freqs.size(); ++c) {
    // The elements start at zero and only the diagonal is filled below, so no mutual term couples
    // the conductors.
    RlgcData::Matrix l(n, QVector<Complex>(n)), g(n, QVector<Complex>(n));
    for (int k = 0; k < n; ++k) {
      l[k][k] = lr[k];
      g[k][k] = cg[k];
    }
    data.rl.append(l);
    data.gc.append(g);
  }
  return data;
}

// Reads one S-parameter at one frequency index. Taking the pair as real and imaginary part holds
// only for data in the FormatReIm form, which the first test checks.
Complex element(const PelzoParameterMatrix& m, int row, int col, int point) {
  const auto pair = m.getData(row, col)[point];
  return {pair.first, pair.second};
}

}  // namespace

TEST(RlgcData, MatchedLosslessLineIsAPureDelay) {
  const double l = 3.3e-7;
  // Choosing C = L / 50² makes √(L/C) equal to the 50 ohm reference, here 1.32e-10 F/m. The delay
  // per metre √(LC) is then 6.6e-9 s, so 1 in takes about 1.68e-10 s, or 1.05 rad at 1 GHz.
  const double c = l / (50.0 * 50.0);
  const QVector<double> freqs{1e8, 1e9, 1e10};
  const RlgcData data = uncoupled(freqs, {Complex(l, 0)}, {Complex(c, 0)});
  PelzoParameterMatrix s;
  data.calculateSParams(s, LengthValue{1.0, LengthIn}, ImpedanceValue(50.0, Ohm));
  ASSERT_EQ(s.getNumPorts(), 2);
  EXPECT_EQ(s.getFreqUnit(), FrequencyHz);
  EXPECT_EQ(s.getFreq(), (std::vector<double>{1e8, 1e9, 1e10}));
  EXPECT_EQ(s.getDataFormat(), FormatReIm);
  for (int p = 0; p < freqs.size(); ++p) {
    // A wave travelling down the line lags, hence the negative exponent; 0.0254 is the 1 in length
    // in metres, because L and C are per metre.
    const Complex delay = std::exp(Complex(0, -2 * kPi * freqs[p] * 0.0254 * std::sqrt(l * c)));
    // With the line matched to the reference nothing is reflected at either end.
    EXPECT_LT(std::abs(element(s, 0, 0, p)), 1e-9);
    EXPECT_LT(std::abs(element(s, 1, 1, p)), 1e-9);
    // The truncated series of the matrix functions loses about 1e-9 per doubling, so long
    // lines (10 rad at 10 GHz) are held to a looser bound than short ones.
    const double bound = p == 0 ? 1e-9 : 1e-6;
    EXPECT_LT(std::abs(element(s, 1, 0, p) - delay), bound) << p;
    EXPECT_LT(std::abs(element(s, 0, 1, p) - delay), bound) << p;
  }
}

// Two conductors become ports (1, 2) and (3, 4); the reference impedance is kept as given.
TEST(RlgcData, PortsOfEachConductorAreAdjacent) {
  const QVector<double> freqs{1e9, 5e9};
  // Each pair has its own losses and impedance, so a result assigned to the wrong conductor would
  // differ from its reference line.
  const Complex lr1(3e-7, 2.0), cg1(1.1e-10, 1e-4), lr2(4e-7, 5.0), cg2(0.9e-10, 2e-4);
  const ImpedanceValue z0(75.0, Ohm);
  PelzoParameterMatrix pair, one, two;
  // The three lengths are the same 5 cm written in metres, centimetres and millimetres, so the
  // comparison below also covers the unit conversion.
  uncoupled(freqs, {lr1, lr2}, {cg1, cg2}).calculateSParams(pair, {0.05, LengthM}, z0);
  uncoupled(freqs, {lr1}, {cg1}).calculateSParams(one, {5.0, LengthCm}, z0);
  uncoupled(freqs, {lr2}, {cg2}).calculateSParams(two, {50.0, LengthMm}, z0);
  ASSERT_EQ(pair.getNumPorts(), 4);
  EXPECT_EQ(pair.getRefImpedance().value, 75.0);
  EXPECT_EQ(pair.getRefImpedance().unit, Ohm);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // Indices 0 and 1 are the ends of the first conductor, 2 and 3 those of the second. Each
        // diagonal 2 x 2 block must equal the line solved alone, and the block between them must
        // vanish.
        EXPECT_LT(std::abs(element(pair, i, j, p) - element(one, i, j, p)), 1e-12);
        EXPECT_LT(std::abs(element(pair, 2 + i, 2 + j, p) - element(two, i, j, p)), 1e-12);
        EXPECT_LT(std::abs(element(pair, i, 2 + j, p)), 1e-12);
      }
  EXPECT_GT(std::abs(element(one, 0, 0, 1)), 1e-3);  // mismatched, so the check above bites
}

TEST(RlgcData, RefusesEmptyAndInconsistentRecords) {
  PelzoParameterMatrix s;
  const LengthValue length{1.0, LengthIn};
  // A record without frequencies meets a different check from the inconsistent ones below: its own
  // message, thrown as ELogicError.
  EXPECT_EQ(orim_test::errorText([&] { RlgcData().calculateSParams(s, length, {}); }),
            "Condition !getFreq().empty() failed.");
  EXPECT_THROW(RlgcData().calculateSParams(s, length, {}), ELogicError);

  // Two frequencies but, after the removal, a single RL matrix.
  RlgcData fewer = uncoupled({1e9, 2e9}, {Complex(3e-7, 0)}, {Complex(1e-10, 0)});
  fewer.rl.removeLast();
  RlgcData wrong_size = uncoupled({1e9}, {Complex(3e-7, 0)}, {Complex(1e-10, 0)});
  // Four ports call for 2 x 2 matrices, while the ones held here are 1 x 1.
  wrong_size.portCount = 4;
  RlgcData ragged = uncoupled({1e9}, {Complex(3e-7, 0), Complex(3e-7, 0)},
                              {Complex(1e-10, 0), Complex(1e-10, 0)});
  // The matrix keeps its two rows and only the second is one element short, so a check of the row
  // count alone would let it through.
  ragged.gc[0][1].removeLast();
  for (const RlgcData* d : {&fewer, &wrong_size, &ragged}) {
    EXPECT_EQ(orim_test::errorText([&] { d->calculateSParams(s, length, {}); }),
              "The RLGC data are inconsistent.");
  }
}

TEST(RlgcData, BinaryForm) {
  RlgcData original = uncoupled({1e9, 2e9}, {Complex(3e-7, 1), Complex(4e-7, 2)},
                                {Complex(1e-10, 1e-4), Complex(2e-10, 2e-4)});
  // The two flags get opposite values, so that exchanging them in the binary form would show after
  // reading.
  original.modified = true;
  original.secondaryFlag = false;
  QByteArray bytes;
  SafeDataStream out(&bytes);
  original.encode(out);
  EXPECT_EQ(bytes.size(), original.encodedSize());
  // 18 + 2 frequencies + two lists of 2 matrices of 2 rows of 2 elements.
  EXPECT_EQ(original.encodedSize(), 18 + 16 + 2 * (8 + 2 * (8 + 2 * (8 + 32))));
  // An empty record still writes the element counts of both matrix lists, 8 bytes each, on top of
  // the 18: 18 + 2 * 8 = 34. The filled record above comes to 402.
  EXPECT_EQ(RlgcData().encodedSize(), 34);

  SafeDataStream in(bytes);
  RlgcData read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(read.modified);
  EXPECT_FALSE(read.secondaryFlag);
  EXPECT_EQ(read.portCount, 4);
  EXPECT_EQ(read.freq, original.freq);
  EXPECT_EQ(read.rl, original.rl);
  EXPECT_EQ(read.gc, original.gc);

  // Offset 3 is the low byte of the version number at the head of the stream, so this turns
  // version 1 into 2 and leaves the rest intact.
  bytes[3] = 2;
  orim_test::LogCapture log;
  SafeDataStream bad(bytes);
  RlgcData untouched;
  untouched.unserialize(bad);
  EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
  // The version is tested before the fields are filled in, so a refused stream leaves the port
  // count at its default.
  EXPECT_EQ(untouched.portCount, 0);
  EXPECT_TRUE(log.contains("Datastream version mismatch: Found version 2, expected >=1, <=1."))
      << log.text();
}

namespace {

// A solver result reduced to a frequency and its matrix; the other fields keep their defaults.
Core::Mesh::SolverOutputData solved(double f, const RlgcData::Matrix& m) {
  Core::Mesh::SolverOutputData d;
  d.frequency = f;
  d.matrix = m;
  return d;
}

}  // namespace

// L and R come from the RL records, else L from the Lext records, else zero; the corrections
// scale each quantity by its own percentage.
TEST(RlgcExtraction, SourcesAndCorrections) {
  using Core::Mesh::SolverOutput;
  using Core::Mesh::SolverOutputFrequency;
  // Real parts hold C and imaginary parts G; in the RL matrices below they hold L and R.
  const RlgcData::Matrix gc{{Complex(1e-10, 1e-4), Complex(-2e-11, 0)},
                            {Complex(-2e-11, 0), Complex(1.2e-10, 2e-4)}};
  const RlgcData::Matrix rl{{Complex(3e-7, 5), Complex(4e-8, 1)},
                            {Complex(4e-8, 1), Complex(3e-7, 6)}};
  const RlgcData::Matrix lext{{Complex(2.5e-7, 0), Complex(3e-8, 0)},
                              {Complex(3e-8, 0), Complex(2.6e-7, 0)}};
  SolverOutput output;
  // The first entry has both RL and Lext, the second only Lext, the third neither, so each step of
  // the fallback is met once. The RL and Lext records carry frequency 0, yet the expected list is
  // 1, 2 and 3 GHz, that of the GC records.
  for (int k = 0; k < 3; ++k) {
    SolverOutputFrequency entry;
    entry.gc = solved(1e9 * (k + 1), gc);
    if (k == 0)
      entry.rl = solved(0, rl);
    if (k <= 1)
      entry.lext = solved(0, lext);
    output.frequencies.append(entry);
  }
  const RlgcData plain = Core::Mesh::rlExtractForMaterialCharacterization(output);
  EXPECT_TRUE(plain.modified);
  EXPECT_TRUE(plain.secondaryFlag);
  EXPECT_EQ(plain.portCount, 4);
  EXPECT_EQ(plain.freq, (QVector<double>{1e9, 2e9, 3e9}));
  // RL wins although Lext is present too.
  EXPECT_EQ(plain.rl[0], rl);
  EXPECT_EQ(plain.rl[1], lext);
  EXPECT_EQ(plain.rl[2], RlgcData::Matrix(2, QVector<Complex>(2)));
  for (const RlgcData::Matrix& m : plain.gc) EXPECT_EQ(m, gc);

  // A percentage p becomes the factor 1 + p / 100: 20 gives 1.2 and -50 gives 0.5. The four values
  // differ, so a mix-up between quantities would be noticed.
  output.corrections = {{Core::Mesh::RlgcR, 20.0},
                        {Core::Mesh::RlgcL, 10.0},
                        {Core::Mesh::RlgcG, -50.0},
                        {Core::Mesh::RlgcC, 5.0}};
  const RlgcData corrected = Core::Mesh::rlExtractForMaterialCharacterization(output);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // The L correction also applies to values taken from Lext, and the zero matrix of the
        // third entry stays zero.
        EXPECT_DOUBLE_EQ(corrected.rl[k][i][j].real(), plain.rl[k][i][j].real() * 1.1);
        EXPECT_DOUBLE_EQ(corrected.rl[k][i][j].imag(), plain.rl[k][i][j].imag() * 1.2);
        EXPECT_DOUBLE_EQ(corrected.gc[k][i][j].real(), gc[i][j].real() * 1.05);
        EXPECT_DOUBLE_EQ(corrected.gc[k][i][j].imag(), gc[i][j].imag() * 0.5);
      }

  // Output without entries is not an error here: it gives an empty record with `modified` left
  // false.
  const RlgcData empty = Core::Mesh::rlExtractForMaterialCharacterization(SolverOutput());
  EXPECT_FALSE(empty.modified);
  EXPECT_EQ(empty.portCount, 0);
  EXPECT_TRUE(empty.freq.isEmpty());

  // A later entry whose matrix is not N x N is refused.
  output.frequencies[2].gc.matrix.removeLast();
  EXPECT_EQ(orim_test::errorText([&] { Core::Mesh::rlExtractForMaterialCharacterization(output); }),
            "The RLGC data are inconsistent.");
}
