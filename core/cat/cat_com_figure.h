#pragma once
// The COM figure: every channel equalised with the chosen setting, the voltage distributions
// of ISI, crosstalk, noise and jitter and their sums, the interference exceeded with the
// target probability, the bathtub curves, and the channel's signal-to-noise ratio at the baud
// rate.

#include "core/cat/cat_com_algo.h"
#include "core/cat/cat_com_equalizer.h"

#include <array>
#include <utility>
#include <vector>

namespace Core {

using CatComBathtubHalves = std::pair<CatComAmplitudeDistribution, CatComAmplitudeDistribution>;

struct CatComBathtubCurves {
  // Slots: ISI, crosstalk, (empty), ISI plus crosstalk, total.
  std::array<CatComAmplitudeDistribution, 5> distributions;
  std::array<std::vector<double>, 5> lists;
  std::array<CatComBathtubHalves, 5> halves;
};

// The figures of one COM evaluation (V unless named otherwise).
struct CatComFigures {
  double com_db = 0.0;
  double signal_amplitude = 0.0;
  double peak_interference = 0.0;  // A_ni
  double peak_isi = 0.0;
  double peak_next = 0.0;
  double peak_fext = 0.0;
  double peak_crosstalk = 0.0;
  double peak_channel_interference = 0.0;  // ISI plus crosstalk
  double equivalent_crosstalk_sigma = 0.0;
  double steady_state_voltage = 0.0;
  double veo = 0.0;
  double veo_normalized = 0.0;
  double vec_db = 0.0;
  double dfe4_rss = 0.0;
  double bin_size = 0.0;
  CatComBathtubCurves bathtubs;
};

namespace CatComAlgo {

// ISI of the thru (what the DFE and the cursor UI leave) or the worst-phase crosstalk of an
// aggressor, from the channel's equalized_pulse_response.
CatComAmplitudeDistribution interferenceDistribution(const CatComChannel& channel, double bin_size,
                                                     qint32 cursor_index,
                                                     const CatComParameters& parameters);
CatComBathtubCurves bathtubCurves(double signal_amplitude, const CatComAmplitudeDistribution& isi,
                                  const CatComAmplitudeDistribution& crosstalk,
                                  const CatComAmplitudeDistribution& isi_and_crosstalk,
                                  const CatComAmplitudeDistribution& total, double bin_size);
// Channel SNR at the baud rate in dB (more loss gives a lower SNR).
double channelSnrAtBaudRate(std::vector<CatComChannel> channels, CatComParameters parameters);
// Bin of the distributions: |A_s|/1000, at most 1e-5 V.
double comBinSize(double signal_amplitude);
// Final CTLE, transmitter equaliser (thru and far-end aggressors) and pulse of every channel.
void equalizeChannels(const CatComEqualizerResult& equalizer, const CatComParameters& parameters,
                      std::vector<CatComChannel>& channels);
// The distributions and figures of channels whose equalized_pulse_response is set.
CatComFigures comFromEqualizedChannels(const CatComEqualizerResult& equalizer,
                                       const CatComParameters& parameters,
                                       std::vector<CatComChannel>& channels);
// equalizeChannels, then comFromEqualizedChannels.
CatComFigures comFigures(const CatComEqualizerResult& equalizer, const CatComParameters& parameters,
                         std::vector<CatComChannel>& channels);
// |amplitude| of the first bin where the running sum reaches `probability`; the first bin's
// when it never does.
double distributionPeak(const CatComAmplitudeDistribution& distribution, double probability);

}  // namespace CatComAlgo
}  // namespace Core
