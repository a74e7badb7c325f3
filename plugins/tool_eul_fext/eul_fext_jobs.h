#pragma once
// The two solver jobs of the EUL FEXT page. Each runs one script in the solver, collects what
// comes back by data id and keeps the script's own success flag in `status` (data id -1):
// jobFinished(true) says only that the end marker arrived.
//
//   EulFextCalculateJob       a THRU and an EUL structure, each a DUT or a total with its
//                             2x THRU, the working folder and the settings -> the de-embedded
//                             DUTs (1, 2, only for totals), the smooth and rough models (3, 4)
//                             and the result (5)
//   EulFextCalculateRoughJob  the working folder, the settings and an edited result -> the
//                             rough model (1)
//
// Members whose data id never arrives stay null.

#include "common/comm/local_message.h"
#include "core/material_characterization/eul_fext.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// What the jobs send and their scripts resemble the Material Characterization jobs only in
// shape: each script has its own data ids and steps. How the replies are read is shared
// (material_characterization_job_messages.h).
class EulFextCalculateJob : public SolverJob {
  Q_OBJECT
 public:
  EulFextCalculateJob();
  ~EulFextCalculateJob() override;

  // A side whose input 2 is given is a total (input 1) with its 2x THRU (input 2); otherwise
  // input 1 is its DUT. False, with nothing sent and no jobFinished, without THRU or EUL input
  // 1 or settings, or without a solver; otherwise whether the script went out.
  bool execute(const PortNetworkPtr& thru_input_pn1, const PortNetworkPtr& thru_input_pn2,
               const PortNetworkPtr& eul_input_pn1, const PortNetworkPtr& eul_input_pn2,
               const QString& tmp_dir, const QSharedPointer<Core::EulFextSettings>& settings);

  // The script sent by execute(), byte for byte.
  static QString script();

  PortNetworkPtr thru_dut_pn;                  // 1: de-embedded, single-ended
  PortNetworkPtr eul_dut_pn;                   // 2: de-embedded, single-ended
  PortNetworkPtr smooth_pn;                    // 3
  PortNetworkPtr rough_pn;                     // 4
  QSharedPointer<Core::EulFextResult> result;  // 5
  bool status = false;                         // -1
  QStringList warnings;                        // the run's warnings, in the order emitted

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};

class EulFextCalculateRoughJob : public SolverJob {
  Q_OBJECT
 public:
  EulFextCalculateRoughJob();
  ~EulFextCalculateRoughJob() override;

  // False, with nothing sent and no jobFinished, without settings or result, or without a
  // solver; otherwise whether the script went out.
  bool execute(const QString& tmp_dir, const QSharedPointer<Core::EulFextSettings>& settings,
               const QSharedPointer<Core::EulFextResult>& result);

  static QString script();

  PortNetworkPtr rough_pn;  // 1
  bool status = false;      // -1

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
