// The PCR check of a 16-port with 10 000 points (10 MHz .. 100 GHz): the
// frequency-domain metrics on 8 threads, the time-domain work of one element
// at the default settings (M = 64 001 samples) on one thread, and the whole
// check with the encoding of its record.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include <QCryptographicHash>

#include "bench/realistic_vna_network.h"
#include "common/comm/data_chunk_core.h"
#include "core/pcr/pcr_algo.h"
#include "core/pcr/pcr_algo_p.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kPorts = 16;
constexpr int kPoints = 10000;
constexpr double kDf = 10e6;

std::complex<double> element(int r, int c, double f) {
  const double delay = (r == c ? 0.2e-9 : 1e-9) * (1 + 0.05 * ((r + c) % 5));
  const double amplitude = r == c ? 0.1 : (std::abs(r - c) == kPorts / 2 ? 0.9 : 0.02);
  const std::complex<double> lowpass = 1.0 / std::pow(std::complex<double>(1.0, f / 30e9), 3);
  return amplitude * lowpass * std::polar(1.0, -2 * kPi * f * delay);
}

const PelzoParameterMatrix& benchMatrix() {
  static const PelzoParameterMatrix matrix =
      orim_test::makeMatrix(kPorts, orim_test::linearFreqs(kDf, kDf, kPoints), element);
  return matrix;
}

void BM_PcrFrequencyDomainMetrics(benchmark::State& state) {
  const PelzoParameterMatrix& matrix = benchMatrix();
  const orim_test::ThreadCountScope scope(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double causality = 0, reciprocity = 0, passivity = 0;
    std::vector<double> elements, norms;
    Core::PcrImpl::pcrCalculateFrequencyDomainMetrics(matrix, kPoints, kPorts, causality, elements,
                                                      reciprocity, passivity, norms);
    benchmark::DoNotOptimize(norms.data());
  }
}
BENCHMARK(BM_PcrFrequencyDomainMetrics)
    ->Arg(8)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One element's share of the estimate: its causal model, the four responses
// and the three differences, with the pulse spectra made once as in the
// calculation.
void BM_PcrElementTimeDomain(benchmark::State& state) {
  using namespace Core::PcrImpl;
  const orim_test::ThreadCountScope scope(1);
  RealVector u(32001);
  for (size_t k = 0; k < u.size(); ++k) u[k] = double(k) * kDf;
  ComplexVector H(u.size()), Hc(u.size()), Hp(u.size());
  for (size_t k = 0; k < u.size(); ++k) {
    H[k] = element(9, 1, u[k]);
    Hc[k] = element(1, 9, u[k]);
    Hp[k] = 0.99 * H[k];
  }
  const double rate = 20e9, rise = 0.4;
  const std::uint64_t M = 2 * u.size() - 1;
  const double dt = pcrTimeStep(u);
  const ComplexVector filter = pcrPulseFilter(u, rate, rise, 0);
  const ComplexVector pulse = pcrPulseSpectrum(dt, rate, M, rise, 0);
  ComplexVector delay_pulse;
  pcrRectangularPulseSpectrum(dt, rate, M, rise, delay_pulse);
  for (auto _ : state) {
    ComplexVector G, work;
    RealVector grid, yD, yT, yP, yC;
    double delay = 0;
    pcrGetCausalModelWithPulse(u, H, rate, rise, delay_pulse, G, grid, delay);
    pcrSpectrumPulseResponse(H, filter, pulse, yD, work);
    pcrSpectrumPulseResponse(Hc, filter, pulse, yT, work);
    pcrSpectrumPulseResponse(Hp, filter, pulse, yP, work);
    pcrSpectrumPulseResponse(G, filter, pulse, yC, work);
    double d = pcrElementDifference(yC.data(), yD.data(), std::int64_t(M), rate, dt, true, delay);
    d += pcrElementDifference(yT.data(), yD.data(), std::int64_t(M), rate, dt, false, 0);
    d += pcrElementDifference(yP.data(), yD.data(), std::int64_t(M), rate, dt, false, 0);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_PcrElementTimeDomain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole check of one network and the encoding of its record, at the
// default settings (20 Gbps, 32 samples per UI: the grid reaches 320 GHz).
// Arguments: ports, frequency step in MHz (points up to 100 GHz). The peak
// resident memory (getrusage) is meaningful when the case runs alone.
void BM_PcrCalculateAllAndEncode(benchmark::State& state) {
  const int ports = static_cast<int>(state.range(0));
  const double step = double(state.range(1)) * 1e6;
  const int points = static_cast<int>(std::lround(100e9 / step));
  const orim_test::ThreadCountScope scope(8);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(
      orim_test::makeMatrix(ports, orim_test::linearFreqs(step, step, points), element), true);
  network->setName("bench.snp");
  qint64 encoded = 0;
  for (auto _ : state) {
    Core::PcrCheckInfo info;
    Core::pcrCalculateAll(network, Core::PcrSettings(), info);
    QByteArray bytes;
    {
      SafeDataStream stream(&bytes);
      info.encode(stream);
    }
    encoded = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["encoded_MB"] = double(encoded) / 1e6;
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PcrCalculateAllAndEncode)
    ->Args({16, 10})
    ->Args({8, 10})
    ->Args({4, 10})
    ->Args({8, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole check of the realistic file on 8 threads; with argument 1 the encoding of its
// record too, as the solver sends it to the workbench: the data chunk's parcel in pieces
// while the record is encoded, each piece gone (to the socket) before the next is made.
// The label is the start of the record's SHA-256 (the parcel less its chunk header), to
// compare two builds byte for byte; the digest runs with the clock stopped, it costs
// more than the encoding. The peak resident memory (getrusage) is meaningful when the
// case runs alone, e.g.
//   orim_bench --benchmark_filter='BM_PcrRealisticVna/0'
void BM_PcrRealisticVna(benchmark::State& state) {
  const bool encode = state.range(0) != 0;
  const orim_test::ThreadCountScope scope(8);
  const PortNetworkPtr network = orim_bench::realisticVnaNetwork();
  qint64 encoded = 0;
  for (auto _ : state) {
    Core::PcrCheckInfo info;
    Core::pcrCalculateAll(network, Core::PcrSettings(), info);
    if (encode) {
      const qint64 header = 24 + qint64(sizeof(Core::PcrCheckInfo::kChunkTypeName)) - 1;
      QCryptographicHash digest(QCryptographicHash::Sha256);
      qint64 parcel = 0;
      const bool sent = DataChunkMessage::streamParcel(
          info, 0, LocalMessageComm::kStreamPieceSize, [&](const QByteArray& piece) {
            state.PauseTiming();
            const qint64 skip = std::clamp<qint64>(header - parcel, 0, piece.size());
            digest.addData(piece.constData() + skip, int(piece.size() - skip));
            parcel += piece.size();
            state.ResumeTiming();
            return true;
          });
      if (!sent)
        state.SkipWithError("the record was not sent whole");
      encoded = parcel - header;
      state.SetLabel(digest.result().toHex().left(16).toStdString());
    }
    benchmark::DoNotOptimize(info.passivity_info_.percentage_);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["encoded_MB"] = double(encoded) / 1e6;
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PcrRealisticVna)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 2-port of 10 000 points whose band (5, 10 or 20 GHz, the argument) ends below the default
// pulse's at 20 Gbps: the grid reaches 320 GHz in steps of a tenth of a per cent of the band.
PortNetworkPtr bandLimitedNetwork(double f_last) {
  PortNetworkPtr network(new Core::PortNetwork());
  const double step = f_last / 10000;
  network->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(step, step, 10000),
                                           [](int r, int c, double f) {
                                             return r == c ? 0.3 * element(0, 0, f)
                                                           : element(kPorts / 2, 0, f);
                                           }),
                     true);
  network->setName("band_limited.s2p");
  return network;
}

// That 2-port's grid from DC at 20 Gbps with the default pulse's filter and spectrum on it.
struct BandLimitedGrid {
  explicit BandLimitedGrid(double band_end) : f_last(band_end) {
    using namespace Core::PcrImpl;
    const double step = f_last / 10000;
    u = pcrUniformGrid(pcrExtendedFrequencies(orim_test::linearFreqs(step, step, 10000),
                                              size_t(std::ceil(0.5 * rate * 32 / step))));
    filter = pcrPulseFilter(u, rate, rise, 0);
    pulse = pcrPulseSpectrum(pcrTimeStep(u), rate, 2 * u.size() - 1, rise, 0);
  }
  double f_last, rate = 20e9, rise = 0.4;
  Core::PcrImpl::RealVector u;
  Core::PcrImpl::ComplexVector filter, pulse;
};

// The words of the band reason alone (the rise time or shape that fits) on that grid, with the
// settings' own filter and pulse made outside, as the check makes them.
void BM_PcrBandReason(benchmark::State& state) {
  const BandLimitedGrid g(double(state.range(0)) * 1e9);
  for (auto _ : state) {
    const QString reason =
        Core::PcrImpl::pcrPulseBandReason(g.u, g.f_last, g.rate, g.rise, 0, g.filter, g.pulse);
    benchmark::DoNotOptimize(reason.size());
  }
  state.counters["grid_points"] = double(g.u.size());
}
BENCHMARK(BM_PcrBandReason)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pulse's readings beyond the band on that grid (what the band beyond could add to an
// estimate, per unit of the data's level), as the check makes them once for all elements.
void BM_PcrBeyondBandReadings(benchmark::State& state) {
  const BandLimitedGrid g(double(state.range(0)) * 1e9);
  for (auto _ : state) {
    const Core::PcrImpl::PcrBeyondBandReadings readings =
        Core::PcrImpl::pcrPulseBeyondBandReadings(g.u, g.f_last, g.rate, g.filter, g.pulse);
    benchmark::DoNotOptimize(readings.causal);
  }
  state.counters["grid_points"] = double(g.u.size());
}
BENCHMARK(BM_PcrBeyondBandReadings)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole check of that 2-port on 8 threads at the default settings.
void BM_PcrCheckBandBelowPulse(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(8);
  const PortNetworkPtr network = bandLimitedNetwork(double(state.range(0)) * 1e9);
  for (auto _ : state) {
    Core::PcrCheckInfo info;
    Core::pcrCalculateAll(network, Core::PcrSettings(), info);
    benchmark::DoNotOptimize(info.passivity_info_.percentage_);
  }
}
BENCHMARK(BM_PcrCheckBandBelowPulse)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
