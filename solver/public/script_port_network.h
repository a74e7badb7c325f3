#pragma once
// ScriptPortNetwork: the script handle of one Core::PortNetwork. Every script
// namespace takes port networks as ScriptPortNetwork* and returns new ones.
// Methods change the shared network in place unless they return a value, so
// every holder of the same network sees the change; clone() makes an
// independent copy.

#include "core/port_network/port_network.h"
#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "core/records/parameter_matrix_stream.h"
#include "solver/public/script_object.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QScriptEngine;
class QScriptValue;
class ScriptCausalityInfo;
class ScriptPassivityInfo;

class ScriptPortNetwork : public ScriptObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ getName WRITE setName)
  Q_PROPERTY(QString nameWithoutExt READ getNameWithoutExt)
  Q_PROPERTY(QString nameWithExt READ getNameWithExt)
  Q_PROPERTY(QString nameExtOnly READ getNameExtOnly)
  Q_PROPERTY(QString matrixFile READ getMatrixFile)

 public:
  ScriptPortNetwork() = default;
  explicit ScriptPortNetwork(PortNetworkPtr data) : data_(std::move(data)) {}

  const PortNetworkPtr& getData() const { return data_; }
  void setData(const PortNetworkPtr& data) { data_ = data; }

  // Wraps the network in a new wrapper that the engine owns and deletes once
  // the script no longer reaches it.
  static QScriptValue toScriptValue(QScriptEngine* engine, const PortNetworkPtr& network);

  // The stored name of the wrapped network for a namespace function's wrap
  // message: empty without a wrapper or a network.
  static QString nameForMessage(const ScriptPortNetwork* pn);

  QString getName();
  void setName(const QString& name);
  QString getNameWithoutExt();
  QString getNameWithExt();
  QString getNameExtOnly();
  QString getMatrixFile();

  void clear() override;

  Q_INVOKABLE ScriptPortNetwork* clone();
  Q_INVOKABLE void loadMatrixFromTouchstone(QString file);
  Q_INVOKABLE int getNumPorts();
  Q_INVOKABLE QVector<double> getMatrixFreqDataHz();
  Q_INVOKABLE QVariantMap getMatrixReData();
  Q_INVOKABLE QVariantMap getMatrixImData();
  Q_INVOKABLE QVariantMap getMatrixMagnData();
  Q_INVOKABLE QVariantMap getMatrixDbData();
  Q_INVOKABLE QVariantMap getMatrixAngleData();
  Q_INVOKABLE QVector<double> getMatrixComponentReData(int row, int col);
  Q_INVOKABLE QVector<double> getMatrixComponentImData(int row, int col);
  Q_INVOKABLE QVector<double> getMatrixComponentDbData(int row, int col);
  Q_INVOKABLE QVector<double> getMatrixComponentPhaseData(int row, int col);
  Q_INVOKABLE void setPortOrderOddEven(bool odd_even);
  Q_INVOKABLE bool getPortOrderOddEven();
  // Percentages with two decimals (0 when not asked for); checkQuality packs
  // four whole percentages as C + 1e3 Cp + 1e6 P + 1e9 R.
  Q_INVOKABLE quint64 checkQuality(bool check_causality, bool check_causality_pulse,
                                   bool check_passivity, bool check_reciprocity, double rise_time,
                                   double bitrate);
  Q_INVOKABLE double checkQualityCausality(bool check);
  Q_INVOKABLE double checkQualityCausalityPulse(bool check, double rise_time, double bitrate);
  Q_INVOKABLE double checkQualityPassivity(bool check);
  Q_INVOKABLE double checkQualityReciprocity(bool check);
  // Optional threshold (default 1.0) read from the call's first argument.
  Q_INVOKABLE ScriptPassivityInfo* checkPassivity();
  Q_INVOKABLE bool enforcePassivity();
  // Optional third argument: the CausalityMethod (default frequency domain).
  Q_INVOKABLE QList<ScriptCausalityInfo*> checkCausality(int row, int col);
  Q_INVOKABLE bool enforceCausality();
  Q_INVOKABLE void reorderPorts(QList<int> ports);
  Q_INVOKABLE void reducePorts(QList<int> ports);
  Q_INVOKABLE void convertParameterType(QString storable_parameter_type);
  Q_INVOKABLE void convertReferenceImpedance(double ref_impedance_ohm);
  Q_INVOKABLE void convertPortDefinitionType(PelzoParameterMatrix::PortDefinitionMappings mappings);
  Q_INVOKABLE void convertToSingleEnded();
  Q_INVOKABLE void convertToDifferentialWithDefaultMapping();
  // Optional fifth (enforce passivity, default false) and sixth (iteration
  // limit, default 0) arguments read from the call.
  Q_INVOKABLE void fitMatrix(int num_poles, bool common_poles, bool use_residue_d,
                             FrequencySweeper sweeper);
  Q_INVOKABLE void interpolateMatrix(double start_hz, double stop_hz, int num_freqs, QString scale);
  Q_INVOKABLE void calculateFittingParameters(Core::FittingOptions fitting_options);
  Q_INVOKABLE double getDbMaxDifference(ScriptPortNetwork* other, double cut_frequency_hz);
  Q_INVOKABLE void convertToTimeParameters();
  Q_INVOKABLE void saveMatrixToTouchstone(QString file);
  Q_INVOKABLE QString exportMatrixToTouchstoneString();

 private:
  enum class Quantity { Re, Im, Magn, Db, Angle };
  QVariantMap componentMap(Quantity quantity, const char* function);
  QVector<double> componentData(int row, int col, Quantity quantity, const char* function);
  QString wrapName() const;

  PortNetworkPtr data_;
};

// The global loadBlockFromFile(file): a new port network read from a
// Touchstone file (1 to 6 arguments; only the first is used).
QScriptValue scriptLoadBlockFromFile(QScriptContext* context, QScriptEngine* engine);
