/*
 * Builds sample values that are the same on every run, so a value that has been encoded and read
 * back can be checked against the one that was sent. The network, causality records and sweeper do
 * not depend on each other. encodedNetwork() exists because comparing two network pointers says
 * nothing about their content.
 */
#pragma once
// Small core values for the chunk tests and the echo partner.

#include "core/port_network/port_network.h"
#include "core/records/causality_info.h"
#include "core/records/frequency_sweeper.h"
#include "libraries/support/safe_data_stream.h"

#include <vector>

inline PortNetworkPtr makeTestNetwork() {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(2);
  const int points = 3;
  std::vector<double> freq(points);
  for (int p = 0; p < points; ++p) freq[p] = 1e9 * (p + 1);
  matrix.setFreq(freq, 0);
  // Two ports give 2 * 2 = 4 values per frequency point, so three points need 12. No two entries
  // are equal within a part, so a shifted or swapped one shows.
  std::vector<double> re(4 * points), im(4 * points);
  for (int i = 0; i < 4 * points; ++i) {
    re[i] = 0.5 / (i + 1);
    im[i] = -0.25 * i;
  }
  matrix.setReIm(re, im);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(matrix, true);
  network->setName(QStringLiteral("thru.s2p"));
  network->setMatrixFile(QStringLiteral("/data/thru.s2p"));
  return network;
}

inline QVector<Core::CausalityInfo> makeTestCausalityInfos() {
  QVector<Core::CausalityInfo> infos(2);
  // The two records fill different fields, so exchanging them would also show.
  infos[0].freq_ = {1e9, 2e9};
  infos[0].re_ = {0.1, 0.2};
  infos[0].causal_ = true;
  infos[1].time_ = {0.0, 2.5e-10};
  infos[1].non_causality_ = 1e-3;
  infos[1].reference_time_ = 1e-11;
  return infos;
}

inline FrequencySweeper makeTestSweeper() {
  FrequencySweeper sweeper;
  sweeper.sweep_type_ = 1;
  sweeper.start_ = 0.01;
  sweeper.stop_ = 20.0;
  sweeper.points_per_decade_ = 50;
  sweeper.freq_unit_ = 3;
  return sweeper;
}

// The encode() bytes of a network, to compare two networks exactly.
inline QByteArray encodedNetwork(const PortNetworkPtr& network) {
  QByteArray bytes;
  SafeDataStream stream(&bytes, QIODevice::WriteOnly);
  network->encode(stream);
  return bytes;
}
