/*
 * Holds shared gating settings; clear() gives up only this handle's reference.
 */
#include "plugins/script_gating/script_gating_settings.h"

#include <utility>

ScriptGatingSettings::ScriptGatingSettings(QSharedPointer<Core::GatingSettings> data)
    : data_(std::move(data)) {}

void ScriptGatingSettings::clear() {
  data_.reset();
}
