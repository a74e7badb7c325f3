#pragma once
// The input check of a tool: before a batch of networks (files opened or dropped, blocks
// dragged in, networks handed over by another tool) joins the tool's inputs, a checker built
// from those inputs refuses what the tool already holds, networks without a usable matrix and
// port counts the tool cannot work with, and says why in one line the user reads.

#include "core/port_network/port_network.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class PortNetworkChecker {
 public:
  enum Option {
    OddPorts = 1,
    EvenPorts = 2,
    // Every accepted network has the port count of the first one this checker accepted.
    SamePortCount = 4,
    // A refusal of the port count says which counts the tool takes and what the network has.
    NamePortCounts = 8,
  };

  PortNetworkChecker(const QSet<QString>& known_files = {}, const QSet<QString>& known_names = {},
                     int options = 0);
  // allowed_port_counts empty: any count.
  PortNetworkChecker(const QSet<QString>& known_files, const QSet<QString>& known_names,
                     const QSet<int>& allowed_port_counts, int options);

  // Empty when the network is accepted, else the reason. An acceptance may fix the port count
  // that SamePortCount holds the later networks to.
  QString check(const PortNetworkPtr& pn);
  // The accepted networks in input order; each refused one is appended to `refused` with its
  // reason. Earlier networks of the list count for SamePortCount.
  QList<PortNetworkPtr> checkAll(const QList<PortNetworkPtr>& pns,
                                 QList<QPair<PortNetworkPtr, QString>>& refused);

  int options() const { return options_; }
  const QSet<int>& allowedPortCounts() const { return allowed_port_counts_; }
  int firstPortCount() const { return first_port_count_; }

 private:
  QSet<QString> known_files_;
  QSet<QString> known_names_;
  int options_ = 0;
  QSet<int> allowed_port_counts_;
  int first_port_count_ = 0;
};
