#pragma once
// The script handle of the COM parameter table, which scripts can also load from a CSV file.

#include "plugins/script_cat/script_cat_records.h"

#include <QScriptable>

class ScriptCatComSettings : public ScriptCatRecord<Core::CatComSettings> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
  // Changes the held table in place, so every holder sees the new values; a failure raises a
  // script error and changes nothing.
  Q_INVOKABLE void loadParametersFromCsvFile(const QString& file);
};
