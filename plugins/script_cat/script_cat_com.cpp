#include "plugins/script_cat/script_cat_com.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

void ScriptCatComSettings::loadParametersFromCsvFile(const QString& file) {
  try {
    PELZO_HARD_ASSERT(data_);
    ScriptArguments::requireText(
        file, "loadParametersFromCsvFile", 1,
        QCoreApplication::translate("ScriptCatComSettings", "a file name"));
    QStringList notes;
    const QString error = data_->loadParametersFromCsv(file, &notes);
    if (!error.isEmpty())
      PELZO_THROW_LOGIC_ERROR(
          QCoreApplication::translate("ScriptCatComSettings", "Cannot load parameter CSV file: %1.")
              .arg(error));
    // Values that did not read are taken as the table's rules say; the script is told.
    for (const QString& note : notes)
      emitMessageOutput(
          MessageLevel::Warning,
          QCoreApplication::translate("ScriptCatComSettings", "While loading \"%1\": %2")
              .arg(QDir::toNativeSeparators(file), note));
  } catch (const std::exception& error) {
    throwScriptError(context(), QString::fromUtf8(getExceptionMessages(error).c_str()));
  }
}
