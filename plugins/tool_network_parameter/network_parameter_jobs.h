#pragma once
// The solver job of the Network Parameters tool: one operation over a list of
// port networks per job object.
//
// Every operation sends its settings under the small ids 1, 2, ... first, then
// each input (and, for the per-input operations, its progress message under
// the next id), then its script. Results come back under 0, 1, ...: one per
// input for the per-input operations, two per input for extraction, one for
// cascading and combining. A slot that stays null got no result: the script
// reported that input's failure in the output pane and went on. The script
// wrapper's status arrives under -1 and ends the job; its value is not read.
//
//   operation             settings ids             per input i               results
//   convert type          1 letter, 2 message      4+2i network, 5+2i text   i
//   port definitions      1 ports, 2 mappings, 3   4+2i network, 5+2i text   i
//   reorder ports         1 order, 2 message       3+2i network, 4+2i text   i
//   interpolate           1..4 sweep, 5 message    6+2i network, 7+2i text   i
//   cascade               1 message                2+i network               0
//   extract               1 odd/even, 2 message    3+2i network, 4+2i text   2i, 2i+1
//   combine               1 flag, 2 sweep, 3       4+i network               0

#include "core/port_network/port_network.h"
#include "core/records/frequency_sweeper.h"
#include "ide/public/solver_job.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

class NetworkParameterJob : public SolverJob {
  Q_OBJECT
 public:
  enum Operation {
    ConvertParameterType = 0,
    ConvertPortDefinitions = 1,
    ReorderPorts = 2,
    Interpolate = 3,
    Cascade = 4,
    ExtractSubmatrices = 5,
    Combine = 6,
  };

  // The two port-order codes of extraction: pairs 1-2, 3-4 or 1-3, 2-4.
  enum ExtractionPortOrder { ExtractOddEven = 0, ExtractSequential = 1 };

  NetworkParameterJob();
  ~NetworkParameterJob() override;

  // Each returns whether the script went out; false, with nothing sent and no
  // jobFinished to follow, for an empty list or when no solver is connected.
  //
  // parameter_type: 0 S, 1 Y, 2 Z, 3 H, 4 G, 5 T, 6 ABCD.
  bool executeConvertParameterType(QVector<PortNetworkPtr> inputs, int parameter_type);
  // An empty port list keeps the inputs' ports; empty mappings convert back
  // to single-ended ports.
  bool executeConvertPortDefinitions(QVector<PortNetworkPtr> inputs, QVector<int> source_port_order,
                                     PelzoParameterMatrix::PortDefinitionMappings mappings);
  // new_order: port numbers from 1, one per port.
  bool executeReorderPorts(QVector<PortNetworkPtr> inputs, QList<int> new_order);
  // unit_index: 0 Hz, 1 kHz, 2 MHz, 3 GHz (any other: both frequencies 0);
  // scale_index: 0 linear, 1 logarithmic.
  bool executeInterpolate(QVector<PortNetworkPtr> inputs, double start, double stop, int num_points,
                          int unit_index, int scale_index);
  bool executeCascade(QVector<PortNetworkPtr> inputs);
  // port_order: an ExtractionPortOrder.
  bool executeExtractSubmatrices(QVector<PortNetworkPtr> inputs, int port_order);
  // Without a sweep the combination keeps the inputs' own frequency points.
  bool executeCombine(QVector<PortNetworkPtr> inputs, std::optional<FrequencySweeper> sweeper);

  // The script of the operation over `input_count` inputs, byte for byte as
  // it is sent.
  static QString script(Operation operation, int input_count);

  // One slot per expected result, in result-id order.
  QVector<PortNetworkPtr> result_pns;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;

 private:
  // The session of an operation over the inputs with `result_count` empty
  // result slots; null, with nothing sent, without inputs or solver.
  QSharedPointer<LocalMessageComm> beginOperation(const QVector<PortNetworkPtr>& inputs,
                                                  int result_count);
};
