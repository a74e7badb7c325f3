#include "core/startup/core_meta_types.h"

#include "core/eye_analysis/eye_analysis_records.h"
#include "core/port_network/port_network.h"
#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "core/records/parameter_matrix_stream.h"
#include "core/records/pdn_noise.h"
#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

namespace {

bool g_registered = false;

// Variant stream operators of an encodable record: its own binary form.
template <typename T>
void saveEncodable(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const T*>(value)->encode(safe);
}

template <typename T>
void loadEncodable(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<T*>(value)->unserialize(safe);
}

// Makes sure the full name exists, adds the short name as its alias (or as a
// type of its own when the full name could not be registered) and installs
// the stream operators under the short name.
template <typename T>
void registerNamed(const char* short_name, QMetaType::SaveOperator save,
                   QMetaType::LoadOperator load) {
  const int id = qRegisterMetaType<T>();
  if (id == QMetaType::UnknownType)
    qRegisterMetaType<T>(short_name);
  else if (qstrcmp(QMetaType::typeName(id), short_name) != 0)
    QMetaType::registerTypedef(short_name, id);
  QMetaType::registerStreamOperators(short_name, save, load);
}

template <typename T>
void registerEncodable(const char* short_name) {
  registerNamed<T>(short_name, &saveEncodable<T>, &loadEncodable<T>);
}

template <typename T>
void saveWithOperator(QDataStream& stream, const void* value) {
  stream << *static_cast<const T*>(value);
}

template <typename T>
void loadWithOperator(QDataStream& stream, void* value) {
  stream >> *static_cast<T*>(value);
}

template <typename T>
void registerWithOperators(const char* short_name) {
  registerNamed<T>(short_name, &saveWithOperator<T>, &loadWithOperator<T>);
}

DataStreamEncodable* createPortNetwork() {
  return new Core::PortNetwork();
}

}  // namespace

bool registerCoreMetaTypes() {
  if (g_registered)
    return false;
  g_registered = true;
  registerEncodable<Core::FittingOptions>("FittingOptions");
  registerWithOperators<FrequencySweeper>("FrequencySweeper");
  registerWithOperators<PelzoParameterMatrix::PortDefinitionMappings>("ParameterMatrixPDMappings");
  registerEncodable<Core::PdnNoiseSettings>("PdnNoiseSettings");
  registerEncodable<Core::PdnNoiseResult>("PdnNoiseResult");
  registerEncodable<Core::EyeAnalysisSettings>("EyeAnalysisSettings");
  registerEncodable<Core::EyeAnalysisResult>("EyeAnalysisResult");
  registerEncodableFactory(QString(), &createPortNetwork);
  return true;
}
