#include "plugins/script_analysis/script_analysis_namespace.h"

#include "core/eye_analysis/eye_analysis.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "plugins/script_analysis/script_eye_analysis_result.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

#include <QCoreApplication>

#include <exception>
#include <new>

namespace {

QString trAnalysis(const char* text) {
  return QCoreApplication::translate("ScriptAnalysis", text);
}

}  // namespace

ScriptEyeAnalysisResult* ScriptAnalysisNamespace::calculateEye(ScriptPortNetwork* input_pn,
                                                               Core::EyeAnalysisSettings settings) {
  try {
    try {
      const PortNetworkPtr network =
          ScriptArguments::requireNetworkWithData(input_pn, "calculateEye", 1);
      QSharedPointer<Core::EyeAnalysisResult> result(new Core::EyeAnalysisResult());
      Core::eyeAnalysisCalculate(network, settings, *result);
      return new ScriptEyeAnalysisResult(result);
    } catch (...) {
      const QString name = ScriptPortNetwork::nameForMessage(input_pn);
      throwWrapperMessageError(trAnalysis("Error calculating eye for \"%1\".").arg(name),
                               "ScriptAnalysisNamespace::calculateEye", __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}
