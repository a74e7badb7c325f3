#pragma once
// One entry of the COM parameter table: a value of one of eight kinds with its group, name,
// unit and description, the text form in which it is shown, edited and exported, and its
// binary form.

#include "core/records/data_stream_encodable.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <variant>

class SafeDataStream;

namespace Core {

// The kind number is also the index of the value's alternative in CatComParameterValue and the
// number stored in the binary form.
enum CatComParameterValueKind : qint32 {
  CatComValueLogical = 0,
  CatComValueReal = 1,
  CatComValueInteger = 2,
  CatComValueRange = 3,
  CatComValueSweep = 4,
  CatComValueIntegerList = 5,
  CatComValueRealList = 6,
  CatComValueText = 7
};

struct CatComRange {
  double first = 0.0;
  double second = 0.0;
  bool operator==(const CatComRange& other) const {
    return first == other.first && second == other.second;
  }
};

struct CatComSweep {
  double minimum = 0.0;
  double step = 0.0;
  double maximum = 0.0;
  bool operator==(const CatComSweep& other) const {
    return minimum == other.minimum && step == other.step && maximum == other.maximum;
  }
};

using CatComParameterValue = std::variant<bool, double, qint32, CatComRange, CatComSweep,
                                          QVector<qint32>, QVector<double>, QString>;

class CatComParameter : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  // Group 0, empty texts, logical false: the start of every decoded entry.
  CatComParameter();
  CatComParameter(qint32 group, const QString& name, double value, const QString& units,
                  const QString& description);
  CatComParameter(qint32 group, const QString& name, bool value, const QString& units,
                  const QString& description);
  CatComParameter(qint32 group, const QString& name, const QVector<qint32>& value,
                  const QString& units, const QString& description);
  CatComParameter(qint32 group, const QString& name, const QVector<double>& value,
                  const QString& units, const QString& description);
  CatComParameter(const QString& name, qint32 value, const QString& units,
                  const QString& description);
  CatComParameter(const QString& name, const CatComSweep& value, const QString& units,
                  const QString& description);

  qint32 group() const { return group_; }
  const QString& name() const { return name_; }
  const QString& units() const { return units_; }
  const QString& description() const { return description_; }
  CatComParameterValueKind kind() const {
    return static_cast<CatComParameterValueKind>(value_.index());
  }
  const CatComParameterValue& value() const { return value_; }

  QString getValueString() const;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

 private:
  friend void catComParseParameterValue(const QString& text, CatComParameter& parameter);
  // The same parse, and what the user is told when the text did not read whole: the parameter, the
  // text, what the parameter takes and the value it now holds (or keeps). Empty when it read.
  QString catComParseParameterValueNoted(const QString& text, CatComParameter& parameter);
  friend QString catComParseParameterValueNoted(const QString& text, CatComParameter& parameter);

  qint32 group_ = 0;
  QString name_;
  QString units_;
  QString description_;
  CatComParameterValue value_{false};
};

// Parses the text by the parameter's own kind and stores the value; the kind never changes and
// nothing is reported: unreadable numbers become 0, and range or sweep texts that do not match
// their bracketed form leave the value as it was.
void catComParseParameterValue(const QString& text, CatComParameter& parameter);
// The same parse, and what the user is told when the text did not read whole: the parameter, the
// text, what the parameter takes and the value it now holds (or keeps). Empty when it read.
QString catComParseParameterValueNoted(const QString& text, CatComParameter& parameter);

}  // namespace Core
