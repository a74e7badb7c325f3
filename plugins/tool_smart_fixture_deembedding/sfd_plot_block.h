#pragma once
// The wizard's view of one of its own blocks (the total structure, the de-embedded result):
// the block and its time-parameter form, which the plots show as stored or in mixed mode.

#include "core/port_network/port_network.h"

// A copy of a total structure in mixed mode: sequential port order first; for 8 and 12 ports
// the near-end pairs first and the far-end pairs after them (new port k is source port 1, 2, 5,
// 6, 3, 4, 7, 8 for 8 ports and 1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12 for 12 ports), so that
// the default pairing of adjacent ports makes one differential port of each pair. Named like
// makeDifferentialBlock's copies ("total.s8p" gives "total_diff"). Null for a null network or
// fewer than 4 ports; the given network is not changed.
PortNetworkPtr makeTotalStructureDifferentialBlock(const PortNetworkPtr& network);

struct SfdPlotBlock {
  PortNetworkPtr block;
  PortNetworkPtr t_parameters_block;

  // A new block: its time-parameter form no longer fits and is dropped.
  void setBlock(const PortNetworkPtr& network) {
    block = network;
    t_parameters_block.reset();
  }
  bool hasBlock() const { return !block.isNull(); }
  const PortNetworkPtr& getBlock() const { return block; }
  // The time-parameter block (t_parameters) or the block, as stored (single_ended) or as a new
  // mixed-mode copy made on every call (null below 4 ports, and where the network has no
  // mixed-mode form of its type, which the output is told).
  PortNetworkPtr getPlotBlock(bool t_parameters, bool single_ended) const;
};
