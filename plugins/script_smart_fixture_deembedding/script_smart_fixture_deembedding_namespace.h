#pragma once
// The "SmartFixtureDeembedding" namespace: the de-embedding of a settings
// value with its error bounds, the one-call de-embedding from a fixture
// standard, the mode-conversion removal, the fixture auto-correction
// and the extraction of fixture halves. Results are new networks in new
// wrappers owned by the engine. A failure raises the script error
// "<function>: <messages>" and the function returns its neutral value (null,
// an empty list, or the settings as the failure left them).

#include "core/sfd/smart_fixture_deembedding_settings.h"

#include <QList>
#include <QObject>
#include <QScriptable>

class ScriptPortNetwork;

class ScriptSmartFixtureDeembeddingNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The settings' fixtures removed from `block` (the total structure): the
  // device, then with error bounds requested the upper and the lower bound.
  Q_INVOKABLE QList<ScriptPortNetwork*> calculateFixtureDeembedding(
      ScriptPortNetwork* block, Core::SmartFixtureDeembeddingSettings settings);
  // De-embeds the halves of `fixture_2x` from `total_matrix`; the two out
  // objects receive the (uncorrected) left and right halves. fixture_type: 0
  // 2x-thru, 1 1x open, 2 1x short, 3 1x short-open.
  Q_INVOKABLE ScriptPortNetwork* calculate(ScriptPortNetwork* fixture_2x,
                                           ScriptPortNetwork* total_matrix,
                                           ScriptPortNetwork* out_left_fixture_block,
                                           ScriptPortNetwork* out_right_fixture_block,
                                           bool modal_deembedding, bool autocorrection,
                                           int fixture_type);
  Q_INVOKABLE ScriptPortNetwork* removeDCModes(ScriptPortNetwork* block, bool port_order_odd_even);
  // The settings with their fixtures corrected against the total: single-ended
  // for a 2-port total, modal otherwise.
  Q_INVOKABLE Core::SmartFixtureDeembeddingSettings autoCorrectFixture(
      ScriptPortNetwork* total_matrix, Core::SmartFixtureDeembeddingSettings settings);
  // The left and right halves of a fixture standard (fixture types: 0 2x Thru,
  // 1 1x Short, 2 1x Open, 3 1x Short_Open).
  Q_INVOKABLE QList<ScriptPortNetwork*> extractSmartFixture(ScriptPortNetwork* block,
                                                            int fixture_type, bool tdr_method);
};
