// Rational fit with residue passivity enforcement of a 16-port model with
// 100 poles over 2000 points, and the pieces that dominate it.
//   build/bench/orim_bench --benchmark_filter=RationalFit
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/utilities/passivity_violation.h"
#include "core/utilities/rational_fit.h"
#include "core/utilities/utilities.h"
#include "libraries/support/log.h"
#include "testing/thread_count.h"

#include <QObject>

#include <lapacke.h>
#include <omp.h>

using Core::Utilities::ComplexVector;
using cd = std::complex<double>;

namespace {

// The case built below needs an even pole count of at least 4: poles are filled as conjugate
// pairs, and the spacing divides by kPoles / 2 - 1.
constexpr int kPorts = 16;
constexpr int kPoles = 100;
constexpr int kPoints = 2000;

struct Model {
  ComplexVector poles, C;  // C element-major: (i·P + j)·N + k
  QVector<double> D;
};

// Sums D plus residue over (s - pole) for element e, whose 100 residues lie together from e * 100.
// On the imaginary axis no denominator reaches zero, because the poles built below have negative
// real parts.
cd evaluate(const Model& m, int e, cd s) {
  cd sum = m.D[e];
  for (int k = 0; k < kPoles; ++k) sum += m.C[e * kPoles + k] / (s - m.poles[k]);
  return sum;
}

// A symmetric, lightly non-passive network: 50 damped resonances over
// 0.2..19 GHz with random symmetric residue matrices, scaled so that the
// largest singular value over the samples is 1.03.
struct Case {
  Model model;
  QVector<double> freq;
  ComplexVector samples;  // frequency-major

  // The fixed seed makes every run fit the same network. Poles and residues come first, then D,
  // then the scaling, and the samples last because they must come from the scaled model.
  Case() {
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int P = kPorts, N = kPoles;
    for (int i = 0; i < N / 2; ++i) {
      // With 50 pairs, i = 0 gives 0.2 GHz and i = 49 gives 0.2 + 49 * 18.8 / 49 = 19 GHz.
      const double beta = 2 * M_PI * (0.2e9 + i * (18.8e9 / (N / 2 - 1)));
      model.poles << cd(-0.03 * beta, beta) << cd(-0.03 * beta, -beta);
    }
    model.C.fill(cd(0, 0), P * P * N);
    for (int k = 0; k < N; k += 2)
      for (int i = 0; i < P; ++i)
        for (int j = i; j < P; ++j) {
          // Scaling with the pole's real part gives resonances at low and high frequency similar
          // peaks: at s = j beta the term is c / (0.03 beta), so its real and imaginary parts stay
          // within 0.06 on the diagonal and 0.018 off it.
          const double scale = 0.06 * std::abs(model.poles[k].real()) * (i == j ? 1.0 : 0.3);
          const cd c(scale * u(gen), scale * u(gen));
          // Writing (i, j) and (j, i) together keeps the matrix symmetric; on the diagonal both
          // are the same entry.
          for (int e : {i * P + j, j * P + i}) {
            model.C[e * N + k] = c;
            // The conjugate residue belongs to the conjugate pole at k + 1; without this pairing
            // the model would not have a real impulse response.
            model.C[e * N + k + 1] = std::conj(c);
          }
        }
    model.D.fill(0.0, P * P);
    for (int i = 0; i < P; ++i)
      for (int j = i; j < P; ++j) model.D[i * P + j] = model.D[j * P + i] = 0.02 * u(gen);

    // The step is 19.99 GHz / 1999 = 10 MHz, so the points run from 10 MHz to exactly 20 GHz.
    for (int l = 0; l < kPoints; ++l) freq << 10e6 + l * (20e9 - 10e6) / (kPoints - 1);
    double worst = 0.0;
    ComplexVector S(P * P);
    for (int l = 0; l < kPoints; ++l) {
      const cd s(0.0, 2 * M_PI * freq[l]);
      for (int e = 0; e < P * P; ++e) S[e] = evaluate(model, e, s);
      worst = std::max(worst, Core::Utilities::largestSingularValue(P, S));
    }
    // The response is linear in C and D, so one factor on both scales every singular value alike
    // and leaves the poles in place.
    const double factor = 1.03 / worst;
    for (auto& c : model.C) c *= factor;
    for (auto& d : model.D) d *= factor;
    samples.resize(kPoints * P * P);
    for (int l = 0; l < kPoints; ++l)
      for (int e = 0; e < P * P; ++e)
        samples[l * P * P + e] = evaluate(model, e, cd(0.0, 2 * M_PI * freq[l]));
  }
};

// Built on the first call and then shared read-only; callers fetch it before their timing loop, so
// its construction is not measured.
const Case& sharedCase() {
  static const Case c;
  return c;
}

void runFit(benchmark::State& state, bool enforce) {
  const Case& c = sharedCase();
  const int Nc = kPorts * kPorts;
  int messages = 0;
  // The iteration count is taken from the log messages. The counter is not reset between passes,
  // so it describes one fit only because the benchmarks are registered with Iterations(1).
  const auto connection = QObject::connect(&MessageOutputRegisterer::instance(),
                                           &MessageOutputRegisterer::messageReceived,
                                           [&](MessageLevel::Type, QString) { ++messages; });
  for (auto _ : state) {
    ComplexVector fitted(Nc * kPoints), extra, poles, residues;
    QVector<double> fittedFreq(kPoints), D;
    double rms = 0.0;
    Core::Utilities::enforceResiduePassivity(
        kPoints, c.samples, Nc, c.freq, kPoles, fitted, fittedFreq, extra, {}, 0, rms, enforce,
        static_cast<int>(state.range(0)), poles, residues, D, true, true);
    state.counters["rms"] = rms;
    benchmark::DoNotOptimize(fitted.data());
  }
  // The lambda holds a reference to the local counter, so the connection must end before this
  // function returns.
  QObject::disconnect(connection);
  // One "D matrix is passive" line plus one line per iteration.
  state.counters["iterations"] = messages > 0 ? messages - 1 : 0;
}

void BM_RationalFitOnly(benchmark::State& state) {
  runFit(state, false);
}
void BM_RationalFitAndEnforce(benchmark::State& state) {
  runFit(state, true);
}

// One violation search of the original model: the 1600-state eigenvalue
// problem plus the band sampling.
void BM_RationalFitViolationSearch(benchmark::State& state) {
  const Case& c = sharedCase();
  for (auto _ : state) {
    Core::Utilities::FrequencyBandList bands;
    const int count = Core::Utilities::findViolationBands(kPorts, kPoles, c.model.poles, c.model.C,
                                                          c.model.D, bands);
    state.counters["bands"] = count;
  }
}

// The eigen-solve inside each violation search on its own: eigenvalues of a
// real nonsymmetric matrix with P·N = 1600 rows, single-threaded as the search
// runs it.
void BM_RationalFitEigenSolve(benchmark::State& state) {
  const int n = kPorts * kPoles;
  std::mt19937 gen(99);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  QVector<double> matrix(n * n);
  for (double& v : matrix) v = u(gen);
  const orim_test::ThreadCountScope scope(1);
  for (auto _ : state) {
    // dgeev overwrites its input, so each pass works on a copy. QVector shares the data until
    // a.data() detaches it, which puts the copying inside the timing.
    QVector<double> a(matrix), wr(n), wi(n), work(1);
    double dummy = 0.0;
    // A work length of -1 only asks for the best workspace size, returned in work[0]. With 'N' for
    // both eigenvector sides the dummy arguments are not referenced.
    LAPACKE_dgeev_work(LAPACK_COL_MAJOR, 'N', 'N', n, a.data(), n, wr.data(), wi.data(), &dummy, 1,
                       &dummy, 1, work.data(), -1);
    work.resize(static_cast<int>(work[0]));
    LAPACKE_dgeev_work(LAPACK_COL_MAJOR, 'N', 'N', n, a.data(), n, wr.data(), wi.data(), &dummy, 1,
                       &dummy, 1, work.data(), work.size());
    benchmark::DoNotOptimize(wr.data());
  }
}

}  // namespace

BENCHMARK(BM_RationalFitEigenSolve)->Unit(benchmark::kSecond)->Iterations(1);
// runFit reads state.range(0), so both fit benchmarks need an Arg, even this one without
// enforcement.
BENCHMARK(BM_RationalFitOnly)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RationalFitViolationSearch)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RationalFitAndEnforce)->Arg(10)->Unit(benchmark::kSecond)->Iterations(1);
