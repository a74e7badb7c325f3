#pragma once
// The wizard's three solver calculations. Each job runs one script in the
// solver, collects what comes back by data id and keeps the script's own
// success flag in `status` (data id -1): jobFinished(true) says only that the
// end marker arrived, and the wizard decides what a false status means.
//
//   SmartFixtureDeembeddingJob       total (1) + settings (2) -> the result,
//                                    then upper and lower bound when asked
//   SmartFixtureCharacterizationJob  per fixture k: block, type, TDR method,
//                                    start and stop message (5k+2 .. 5k+6)
//                                    -> left and right half under 2k, 2k+1
//   FixtureAutoCorrectionJob         total (1) + settings (2) -> corrected
//                                    settings under 1

#include "common/comm/local_message.h"
#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

// What the three jobs share: the script's success flag from the end marker
// and the start with a total under id 1 and the settings under id 2.
class SmartFixtureJobBase : public SolverJob {
  Q_OBJECT
 public:
  // The script's own success flag (data id -1); false until it arrives.
  bool status = false;

 protected:
  // False, with nothing sent, for a null total or no solver.
  bool sendTotalAndSettings(const PortNetworkPtr& total,
                            const Core::SmartFixtureDeembeddingSettings& settings,
                            const QString& script);
  // The data chunk of a message, or null for other kinds and for the end
  // marker, which sets `status` and ends listening.
  QSharedPointer<DataChunkMessage> resultChunk(const LocalMessagePtr& msg);
};

class SmartFixtureDeembeddingJob : public SmartFixtureJobBase {
  Q_OBJECT
 public:
  SmartFixtureDeembeddingJob();
  ~SmartFixtureDeembeddingJob() override;

  // False, with nothing sent, for a null input or no solver; otherwise
  // whether the script was sent.
  bool executeCalculateFixtureDeembedding(const PortNetworkPtr& input,
                                          const Core::SmartFixtureDeembeddingSettings& settings);

  static QString script();

  // The network the job was given (the wizard prepares it: the modal de-embedding sends a
  // mixed-mode copy of the total).
  PortNetworkPtr input_pn;
  // In arrival order: [result] or [result, upper bound, lower bound].
  QVector<PortNetworkPtr> result_pns;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};

class SmartFixtureCharacterizationJob : public SmartFixtureJobBase {
  Q_OBJECT
 public:
  SmartFixtureCharacterizationJob();
  ~SmartFixtureCharacterizationJob() override;

  // False, with nothing sent, for an empty list or no solver. The blocks
  // are not checked: a null block fails in the solver.
  bool executeExtractFixtures(const QVector<Core::SmartFixture>& fixtures);

  static QString script(int fixture_count);

  // The fixtures as they were sent, so the results can be named and sourced
  // from them whatever happened to the wizard's lists meanwhile.
  QVector<Core::SmartFixture> fixtures;
  // Twice the sent fixtures, all null at the start: 2k and 2k+1 receive the
  // left and the right half of fixture k (a half the extraction does not
  // give stays null).
  QVector<PortNetworkPtr> result_pns;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};

class FixtureAutoCorrectionJob : public SmartFixtureJobBase {
  Q_OBJECT
 public:
  FixtureAutoCorrectionJob();
  ~FixtureAutoCorrectionJob() override;

  // False, with nothing sent, for a null total or no solver.
  bool executeAutoCorrectFixture(const PortNetworkPtr& total_matrix,
                                 const Core::SmartFixtureDeembeddingSettings& settings);

  static QString script();

  // A default record until the corrected settings arrive; after a failed
  // script it is still the default, so check `status` before taking it.
  Core::SmartFixtureDeembeddingSettings result_settings;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
