#include "plugins/script_cat/plugin_script_cat.h"

#include "plugins/common_cat/common_cat.h"
#include "plugins/script_cat/script_cat_com.h"
#include "plugins/script_cat/script_cat_namespace.h"
#include "plugins/script_cat/script_cat_records.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptCat::init() {
  commonCatInitIcons();
  return true;
}

bool PluginScriptCat::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptCatNamespace>(engine, "ScriptCatNamespace*");
  engine->globalObject().setProperty(QStringLiteral("Cat"),
                                     newScriptNamespaceValue(engine, new ScriptCatNamespace()));
  registerScriptDataType<ScriptCatPortNetworkSystem, Core::CatPortNetworkSystem>(
      engine, QStringLiteral("CatPortNetworkSystem"));
  registerScriptDataType<ScriptCatILRLCriterionSettings, Core::CatILRLCriterionSettings>(
      engine, QStringLiteral("CatILRLCriterionSettings"));
  registerScriptDataType<ScriptCatILRLResult, Core::CatILRLResult>(engine,
                                                                   QStringLiteral("CatILRLResult"));
  registerScriptDataType<ScriptCatNextFextModeSettings, Core::CatNextFextModeSettings>(
      engine, QStringLiteral("CatNextFextCriterionSettings"));
  registerScriptDataType<ScriptCatNextFextResult, Core::CatNextFextResult>(
      engine, QStringLiteral("CatNextFextResult"));
  registerScriptDataType<ScriptCatComSettings, Core::CatComSettings>(
      engine, QStringLiteral("CatComSettings"));
  registerScriptDataType<ScriptCatComResult, Core::CatComResult>(engine,
                                                                 QStringLiteral("CatComResult"));
  return true;
}
