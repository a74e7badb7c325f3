#pragma once
// The complete input table of a COM calculation: 56 named parameters in seven groups with
// their defaults, lookup by name in any letter case, CSV export and import, and the binary
// form in which a job sends the table to the solver.

#include "core/cat/cat_com_parameter.h"
#include "core/records/data_stream_encodable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class SafeDataStream;

namespace Core {

// Names of the parameter groups 0 .. 6; another number gives an empty text.
QString catComParameterGroupNames(qint32 group);

class CatComSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::CatComSettings";

  // The default table.
  CatComSettings();
  CatComSettings(const CatComSettings& other);
  CatComSettings& operator=(const CatComSettings& other);

  // Typed access for T = double, qint32, CatComSweep, QVector<double> and QVector<qint32>.
  // A name the table does not hold gives a soft assertion and the neutral value; a parameter
  // of another kind throws ELogicError.
  template <class T>
  T getParameterValue(const QString& name) const;

  // Neutral result: an empty text.
  QString getParameterValueString(const QString& name) const;
  // Parses by the parameter's own kind; an unknown name changes nothing. Returns what the user
  // is told when the text did not read whole (catComParseParameterValueNoted), empty otherwise.
  QString setParameterValueString(const QString& name, const QString& text);
  // True when the parameter holds a real value.
  bool isParameterValueType(const QString& name) const;

  const QVector<CatComParameter>& parameters() const { return parameters_; }

  // Enters every parameter under its lower-cased name; of equal names the first is kept.
  void rebuildParameterHash();

  // Empty text on success, otherwise the reason (nothing is changed then). `notes`, when given,
  // receives what the user is told about each value that did not read whole.
  QString loadParametersFromCsv(const QString& file_path, QStringList* notes = nullptr);
  QString saveParametersToCsv(const QString& file_path) const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

 private:
  // The parameter of the name, or null after the soft assertion.
  const CatComParameter* find(const QString& name) const;

  QVector<CatComParameter> parameters_;
  QHash<QString, int> parameter_hash_;
};

template <>
double CatComSettings::getParameterValue<double>(const QString& name) const;
template <>
qint32 CatComSettings::getParameterValue<qint32>(const QString& name) const;
template <>
CatComSweep CatComSettings::getParameterValue<CatComSweep>(const QString& name) const;
template <>
QVector<double> CatComSettings::getParameterValue<QVector<double>>(const QString& name) const;
template <>
QVector<qint32> CatComSettings::getParameterValue<QVector<qint32>>(const QString& name) const;

}  // namespace Core
