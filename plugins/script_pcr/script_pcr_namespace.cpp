#include "plugins/script_pcr/script_pcr_namespace.h"

#include "core/pcr/pcr_algo.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "plugins/script_pcr/script_pcr_records.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_port_network.h"

#include <QScriptEngine>

#include <exception>
#include <new>

void ScriptPcrNamespace::calculateAll(ScriptPortNetwork* input_pn,
                                      ScriptPcrSettings* input_settings,
                                      ScriptPcrCheckInfo* output_info) {
  static const char kFunction[] = "ScriptPcrNamespace::calculateAll";
  try {
    try {
      PELZO_HARD_ASSERT(input_pn && input_pn->getData());
      PELZO_HARD_ASSERT(input_settings && input_settings->getData());
      PELZO_HARD_ASSERT(output_info);
      const Core::PcrCheckInfoPtr info(new Core::PcrCheckInfo());
      Core::pcrCalculateAll(input_pn->getData(), *input_settings->getData(), *info);
      output_info->setData(info);
      // The engine sees only the small wrapper; telling it the record's size
      // lets it collect finished results of a long job in time.
      if (engine() != nullptr)
        engine()->reportAdditionalMemoryCost(int(std::min<qint64>(info->encodedSize(), INT_MAX)));
    } catch (...) {
      throwWrapperMessageError(tr("Error calculating passivity / causality / reciprocity."),
                               kFunction, __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
}
