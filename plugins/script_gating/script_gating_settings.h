#pragma once
// The script handle of one Core::GatingSettings. Scripts create, receive,
// send and pass it on; its fields are not visible to them.

#include "core/gating/gating_settings.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

class ScriptGatingSettings : public ScriptObject {
  Q_OBJECT
 public:
  ScriptGatingSettings() = default;
  explicit ScriptGatingSettings(QSharedPointer<Core::GatingSettings> data);

  // Null after clear().
  const QSharedPointer<Core::GatingSettings>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::GatingSettings>& data) { data_ = data; }

  void clear() override;

 private:
  QSharedPointer<Core::GatingSettings> data_;
};
