#include "plugins/script_cat/script_cat_com.h"

#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>

void ScriptCatComSettings::loadParametersFromCsvFile(const QString& file) {
  try {
    PELZO_HARD_ASSERT(data_);
    ScriptArguments::requireText(
        file, "loadParametersFromCsvFile", 1,
        QCoreApplication::translate("ScriptCatComSettings", "a file name"));
    const QString error = data_->loadParametersFromCsv(file);
    if (!error.isEmpty())
      PELZO_THROW_LOGIC_ERROR(
          QCoreApplication::translate("ScriptCatComSettings", "Cannot load parameter CSV file: %1.")
              .arg(error));
  } catch (const std::exception& error) {
    throwScriptError(context(), QString::fromUtf8(getExceptionMessages(error).c_str()));
  }
}
