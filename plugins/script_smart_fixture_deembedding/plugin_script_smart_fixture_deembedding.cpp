/*
 * Makes the smart fixture de-embedding usable from scripts: init() registers the meta types, and
 * setupScriptObjects() gives an engine the namespace object and the two converters for settings.
 * The converters are the two directions of one variant form, so settings returned by a namespace
 * function can be passed to another one.
 */
#include "plugins/script_smart_fixture_deembedding/plugin_script_smart_fixture_deembedding.h"

#include "core/sfd/sfd_meta_types.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "plugins/script_smart_fixture_deembedding/script_smart_fixture_deembedding_namespace.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

namespace {

QScriptValue settingsToScript(QScriptEngine* engine,
                              const Core::SmartFixtureDeembeddingSettings& settings) {
  return engine->newVariant(QVariant::fromValue(settings));
}

// Anything but a settings variant gives default settings.
void settingsFromScript(const QScriptValue& value,
                        Core::SmartFixtureDeembeddingSettings& settings) {
  settings = Core::SmartFixtureDeembeddingSettings(value.toVariant());
}

}  // namespace

bool PluginScriptSmartFixtureDeembedding::init() {
  registerSfdMetaTypes();
  return true;
}

bool PluginScriptSmartFixtureDeembedding::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptSmartFixtureDeembeddingNamespace>(
      engine, "ScriptSmartFixtureDeembeddingNamespace*");
  QScriptValue global = engine->globalObject();
  const QString name = QStringLiteral("SmartFixtureDeembedding");
  // Reading the flags of an existing global of this name and passing them on keeps its attributes
  // when it is replaced.
  global.setProperty(name,
                     newScriptNamespaceValue(engine, new ScriptSmartFixtureDeembeddingNamespace()),
                     global.propertyFlags(name));
  // The registration belongs to this engine alone, so each engine needs its own before a function
  // can take or return settings by value.
  qScriptRegisterMetaType(engine, settingsToScript, settingsFromScript);
  return true;
}
