#include "plugins/script_deltal_23l/plugin_script_delta_l.h"

#include "plugins/script_deltal_23l/script_delta_l_namespace.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_object.h"

#include <QMetaType>
#include <QScriptEngine>
#include <QVariantList>
#include <QVector>

namespace {

// Script arrays (lists of numbers) as the series the functions take; other
// entries count as 0, as the engine's number conversion gives them.
QVector<double> seriesFromList(const QVariantList& list) {
  QVector<double> series;
  series.reserve(list.size());
  for (const QVariant& value : list) series.append(value.toDouble());
  return series;
}

}  // namespace

bool PluginScriptDeltaL::init() {
  if (!QMetaType::hasRegisteredConverterFunction<QVariantList, QVector<double>>())
    QMetaType::registerConverter<QVariantList, QVector<double>>(&seriesFromList);
  return true;
}

bool PluginScriptDeltaL::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptDeltaLNamespace>(engine, "ScriptDeltaLNamespace*");
  engine->globalObject().setProperty(QStringLiteral("DeltaL"),
                                     newScriptNamespaceValue(engine, new ScriptDeltaLNamespace()));
  return true;
}
