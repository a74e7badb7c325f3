#pragma once
// The two jobs of the Material Characterization page. The calculation de-embeds the DUT when a
// 2x THRU is given, extracts Dk and Df and, with the input stack-up enabled, builds the smooth
// and rough model matrices and the roughness level; the rough job rebuilds only the rough matrix
// from a result whose values the user edited. Both choose between the built-in cross-section
// solver and IMLCRun (which runs in the working folder) for the model matrices.

#include "core/material_characterization/material_characterization.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The scripts the jobs send, fixed texts.
namespace MaterialCharacterizationScripts {
QString calculate();
QString calculateRough();
}  // namespace MaterialCharacterizationScripts

class MaterialCharacterizationCalculateJob : public SolverJob {
  Q_OBJECT
 public:
  // False, sending nothing, without a total structure or a session. A null 2x THRU means the
  // total structure is the DUT itself.
  bool execute(const PortNetworkPtr& total_structure, const PortNetworkPtr& block_2x_thru,
               const QString& tmp_dir,
               const QSharedPointer<Core::MaterialCharacterizationSettings>& settings,
               bool use_imlcrun);
  bool execute(const PortNetworkPtr& total_structure, const QString& tmp_dir,
               const QSharedPointer<Core::MaterialCharacterizationSettings>& settings,
               bool use_imlcrun);

  PortNetworkPtr dut_block;  // de-embedded DUT, single-ended; only with a 2x THRU
  QSharedPointer<Core::MaterialCharacterizationResult> result;
  PortNetworkPtr smooth_block;  // only with the input stack-up enabled
  PortNetworkPtr rough_block;   // same
  bool status = false;          // the script's own success flag
  QStringList warnings;         // the run's warnings, in the order it emitted them

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};

class MaterialCharacterizationCalculateRoughJob : public SolverJob {
  Q_OBJECT
 public:
  // False without a session.
  bool execute(const QString& tmp_dir,
               const QSharedPointer<Core::MaterialCharacterizationSettings>& settings,
               const QSharedPointer<Core::MaterialCharacterizationResult>& result,
               bool use_imlcrun);

  PortNetworkPtr rough_block;
  bool status = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
