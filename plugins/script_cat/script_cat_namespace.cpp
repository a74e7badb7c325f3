/*
 * Lets scripts run the IL/RL and NEXT/FEXT checks and the COM calculation on data they hold in
 * handles. Each entry point validates its arguments, has the core compute a result into a shared
 * pointer and returns a new handle holding it. Errors pass through two nested try blocks: the
 * inner one adds which network failed, the outer one turns the exception into a script error. The
 * two envelope checks also write to the job's output, stored-form notes before the check and
 * coverage notes after it. No state is kept between calls.
 */
#include "plugins/script_cat/script_cat_namespace.h"

#include "core/cat/cat_com_calculation.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "plugins/script_cat/script_cat_com.h"
#include "plugins/script_cat/script_cat_records.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_port_network.h"

#include <new>

namespace {

// Says which inputs the check reads in another form than they are stored in.
void reportStoredForms(const Core::CatPortNetworkSystem& system) {
  for (const QString& note : Core::catStoredFormNotes(system, Core::kCatReferenceOhms))
    emitMessageOutput(MessageLevel::Info, note);
}

// Says which part of its range a check could not compare.
void reportCoverage(const QList<Core::CatCoverageNote>& notes) {
  // A warning, not an error: the result is still returned, though part of the range went unjudged.
  for (const Core::CatCoverageNote& note : notes)
    emitMessageOutput(MessageLevel::Warning, note.text);
}

// Used while an error is being reported, when the argument itself may be what was refused, so each
// level is tested before it is read. A null system gives an empty name, and the message then ends
// in for "".
QString thruName(ScriptCatPortNetworkSystem* pn_system) {
  if (pn_system == nullptr || !pn_system->getData() || !pn_system->getData()->thru_pn)
    return QString();
  return pn_system->getData()->thru_pn->getName();
}

}  // namespace

ScriptCatILRLResult* ScriptCatNamespace::checkILRL(ScriptPortNetwork* pn,
                                                   ScriptCatILRLCriterionSettings* settings) {
  static const char kFunction[] = "ScriptCatNamespace::checkILRL";
  try {
    try {
      // Both argument checks come first because everything below dereferences getData().
      ScriptArguments::requireNetworkWithData(pn, "checkILRL", 1);
      ScriptArguments::requireRecord(settings, "checkILRL", 2,
                                     tr("a CatILRLCriterionSettings object"));
      // The type is plain data that can arrive from a stream, so it may match no algorithm. Type
      // 9, for example, yields null here and ends as "Unknown IL/RL criterion type 9."
      const Core::CatILRLCriterionAlgorithmPtr algorithm =
          Core::catCreateILRLCriterionAlgorithm(settings->getData()->type);
      if (!algorithm)
        PELZO_THROW_RUNTIME_ERROR(
            tr("Unknown IL/RL criterion type %1.").arg(settings->getData()->type));
      // The note function takes a whole system, so the single network is wrapped as the THRU of a
      // temporary one. The check itself reads pn directly.
      Core::CatPortNetworkSystem checked;
      checked.thru_pn = pn->getData();
      reportStoredForms(checked);
      QSharedPointer<Core::CatILRLResult> result(
          new Core::CatILRLResult(algorithm->check(pn->getData(), *settings->getData())));
      reportCoverage(algorithm->coverageNotes(pn->getData(), *settings->getData()));
      auto* wrapper = new ScriptCatILRLResult();
      wrapper->setData(result);
      return wrapper;
    } catch (...) {
      // The text is kept as the tools show it.
      throwWrapperMessageError(tr("Error checking IL/IR criteria for \"%1\".")
                                   .arg(ScriptPortNetwork::nameForMessage(pn)),
                               kFunction, __FILE__, __LINE__);
    }
  } catch (...) {
    // QScriptable supplies context() only while a script is calling, so this function relies on
    // being invoked from the engine.
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}

ScriptCatNextFextResult* ScriptCatNamespace::checkNextFext(
    ScriptCatPortNetworkSystem* pn_system, ScriptCatNextFextModeSettings* settings) {
  static const char kFunction[] = "ScriptCatNamespace::checkNextFext";
  try {
    try {
      ScriptArguments::requireRecord(pn_system, "checkNextFext", 1,
                                     tr("a CatPortNetworkSystem object"));
      ScriptArguments::requireRecord(settings, "checkNextFext", 2,
                                     tr("a CatNextFextCriterionSettings object"));
      const Core::CatNextFextModeAlgorithmPtr algorithm =
          Core::catCreateNextFextModeAlgorithm(settings->getData()->mode);
      if (!algorithm)
        PELZO_THROW_RUNTIME_ERROR(
            tr("Unknown NEXT / FEXT mode %1.").arg(settings->getData()->mode));
      // Covers every network of the system: one THRU, two NEXT and one FEXT stored as Z give four
      // notes. They are written before the check, so they stay in the output even if it throws.
      reportStoredForms(*pn_system->getData());
      QSharedPointer<Core::CatNextFextResult> result(new Core::CatNextFextResult(
          algorithm->check(*pn_system->getData(), *settings->getData())));
      reportCoverage(algorithm->coverageNotes(*pn_system->getData(), *settings->getData()));
      auto* wrapper = new ScriptCatNextFextResult();
      wrapper->setData(result);
      return wrapper;
    } catch (...) {
      throwWrapperMessageError(
          tr("Error checking NEXT / FEXT criteria for \"%1\".").arg(thruName(pn_system)), kFunction,
          __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}

ScriptCatComResult* ScriptCatNamespace::calculateComResult(ScriptCatPortNetworkSystem* pn_system,
                                                           ScriptCatComSettings* settings) {
  static const char kFunction[] = "ScriptCatNamespace::calculateComResult";
  try {
    try {
      ScriptArguments::requireRecord(pn_system, "calculateComResult", 1,
                                     tr("a CatPortNetworkSystem object"));
      ScriptArguments::requireRecord(settings, "calculateComResult", 2,
                                     tr("a CatComSettings object"));
      // The calculation fills this object by reference. If it throws midway, the shared pointer
      // frees the partial result and no handle is created.
      QSharedPointer<Core::CatComResult> result(new Core::CatComResult());
      Core::catComCalculateResult(*pn_system->getData(), *settings->getData(), *result);
      auto* wrapper = new ScriptCatComResult();
      wrapper->setData(result);
      return wrapper;
    } catch (...) {
      // The cause follows this text: a 2-port THRU named two.s2p is named here, then comes "The
      // S-parameter matrix must have 4 ports."
      throwWrapperMessageError(
          tr("Error performing channel analysis for \"%1\".").arg(thruName(pn_system)), kFunction,
          __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}
