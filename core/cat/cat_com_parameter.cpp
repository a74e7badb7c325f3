/*
 * Converts the values of COM settings to and from text and a binary stream. The active alternative
 * of the value's variant is its kind, and the switches for showing, parsing, describing, encoding,
 * decoding and sizing branch on it, so a new kind needs a case in each. Typed text goes through
 * parseParameterValue, which stores its result in the alternative the parameter already has; the
 * noted form then builds its message from the value now held. encode and unserialize mirror each
 * other field by field, and encodedSize counts the same fields, so the three change together.
 */
#include "core/cat/cat_com_parameter.h"

#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace Core {

namespace {

// At most 6 significant digits, trailing zeros dropped, exponent form with a sign and two
// digits where %g would use it.
QString shortNumber(double value) {
  // Ranges and sweeps shown this way are rounded: 12.890625 becomes 12.8906. Single reals and real
  // lists use numberToRoundTripString instead.
  return QString::number(value, 'g', 6);
}

// A regular-expression capture or token read as a C-format double, 0 when it is not a number;
// `whole` turns false when it is not.
double readDouble(const QString& text, bool& whole) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Accumulates with &&, so one bad token in a list stays recorded however many good ones follow.
  whole = whole && ok;
  return ok ? value : 0.0;
}

// Integer counterpart of readDouble. Base 10 without a fraction, so "1.5", "0x10" and numbers
// beyond 32 bits do not read and give 0.
qint32 readInt(const QString& text, bool& whole) {
  bool ok = false;
  const qint32 value = text.trimmed().toInt(&ok, 10);
  whole = whole && ok;
  return ok ? value : 0;
}

// The blank-separated tokens of a list text with one optional bracket at each end.
QStringList listTokens(const QString& text) {
  // The caller has trimmed the text, so a bracket sits at its very start or end. "[1 3 2 4]" and
  // "1 3 2 4" give the same four tokens, and "[]" gives none. Only the space separates; a tab
  // stays inside its token, which then does not read as a number.
  static const QRegularExpression opening(QStringLiteral("^\\["));
  static const QRegularExpression closing(QStringLiteral("\\]$"));
  QString inner = text;
  inner.remove(opening);
  inner.remove(closing);
  return inner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Counts 8 bytes for the length and then the UTF-8 bytes, so "nF" counts as 10.
qint64 textSize(const QString& text) {
  return 8 + text.toUtf8().size();
}

}  // namespace

CatComParameter::CatComParameter() = default;

// The overload chosen by the value's static type fixes the kind, because the variant takes the
// alternative of exactly that type.
CatComParameter::CatComParameter(qint32 group, const QString& name, double value,
                                 const QString& units, const QString& description)
    : group_(group), name_(name), units_(units), description_(description), value_(value) {}

CatComParameter::CatComParameter(qint32 group, const QString& name, bool value,
                                 const QString& units, const QString& description)
    : group_(group), name_(name), units_(units), description_(description), value_(value) {}

CatComParameter::CatComParameter(qint32 group, const QString& name, const QVector<qint32>& value,
                                 const QString& units, const QString& description)
    : group_(group), name_(name), units_(units), description_(description), value_(value) {}

CatComParameter::CatComParameter(qint32 group, const QString& name, const QVector<double>& value,
                                 const QString& units, const QString& description)
    : group_(group), name_(name), units_(units), description_(description), value_(value) {}

// Without a group argument the entry stays in group 0, the member's default; the sweep constructor
// below does the same.
CatComParameter::CatComParameter(const QString& name, qint32 value, const QString& units,
                                 const QString& description)
    : name_(name), units_(units), description_(description), value_(value) {}

CatComParameter::CatComParameter(const QString& name, const CatComSweep& value,
                                 const QString& units, const QString& description)
    : name_(name), units_(units), description_(description), value_(value) {}

// The bracketed forms written here are the ones parseParameterValue matches, so a changed layout
// must change there too. A sweep of -0.18, 0.06 and 0 gives "[-0.18:0.06:0]".
QString CatComParameter::getValueString() const {
  switch (kind()) {
    case CatComValueLogical:
      return std::get<bool>(value_) ? QStringLiteral("1") : QStringLiteral("0");
    case CatComValueReal:
      return numberToRoundTripString(std::get<double>(value_));
    case CatComValueInteger:
      return QString::number(std::get<qint32>(value_));
    case CatComValueRange: {
      const CatComRange& range = std::get<CatComRange>(value_);
      return QStringLiteral("[%1 %2]").arg(shortNumber(range.first), shortNumber(range.second));
    }
    case CatComValueSweep: {
      const CatComSweep& sweep = std::get<CatComSweep>(value_);
      return QStringLiteral("[%1:%2:%3]")
          .arg(shortNumber(sweep.minimum), shortNumber(sweep.step), shortNumber(sweep.maximum));
    }
    case CatComValueIntegerList: {
      QStringList parts;
      for (qint32 v : std::get<QVector<qint32>>(value_)) parts << QString::number(v);
      return QStringLiteral("[%1]").arg(parts.join(QLatin1Char(' ')));
    }
    case CatComValueRealList: {
      QStringList parts;
      for (double v : std::get<QVector<double>>(value_)) parts << numberToRoundTripString(v);
      return QStringLiteral("[%1]").arg(parts.join(QLatin1Char(' ')));
    }
    case CatComValueText:
      return std::get<QString>(value_);
  }
  // Each of the eight kinds has returned by now.
  return QString();
}

namespace {

// Free functions have no class context for translation, so the context is passed by name.
QString catComTr(const char* text) {
  return QCoreApplication::translate("Core::CatComParameter", text);
}

// The parse itself: false when some of the text did not read (a number that is not one, a range
// or sweep without its bracketed form), `matched` false for the last, which keeps the value.
bool parseParameterValue(const QString& text, CatComParameterValue& value,
                         CatComParameterValueKind kind, bool& matched) {
  const QString trimmed = text.trimmed();
  bool whole = true;
  matched = true;
  switch (kind) {
    case CatComValueLogical: {
      bool ok = false;
      const qlonglong number = trimmed.toLongLong(&ok, 10);
      // Any nonzero whole number counts as true, so "2" is true. A word such as "true" is not a
      // number: it stores false and reports the text as unread.
      value = ok && number != 0;
      whole = ok;
      break;
    }
    case CatComValueReal:
      value = readDouble(trimmed, whole);
      break;
    case CatComValueInteger:
      value = readInt(trimmed, whole);
      break;
    case CatComValueRange: {
      // The first capture stops at a space and the second takes the rest up to the closing
      // bracket, with readDouble trimming leftover blanks. "[1 2 3]" therefore still matches, as 1
      // and "2 3"; the second part is no number, so the range becomes 1 and 0 and is reported.
      static const QRegularExpression pattern(
          QStringLiteral("^\\[[ \\t]?([^ ]+)[ \\t]+(.+)[ \\t]?\\]$"));
      const QRegularExpressionMatch match = pattern.match(trimmed);
      matched = match.hasMatch();
      if (matched)
        value =
            CatComRange{readDouble(match.captured(1), whole), readDouble(match.captured(2), whole)};
      break;
    }
    case CatComValueSweep: {
      // Colons separate the three captures, and blanks caught beside them are trimmed by
      // readDouble. "[0:x:1]" matches and gives 0, 0 and 1 with the text reported; "0:1:2" without
      // brackets does not match and changes nothing.
      static const QRegularExpression pattern(
          QStringLiteral("^\\[[ \\t]?([^:]+)[ \\t]?:[ \\t]?([^:]+)[ \\t]?:[ \\t]?(.+)[ \\t]?\\]$"));
      const QRegularExpressionMatch match = pattern.match(trimmed);
      matched = match.hasMatch();
      if (matched)
        value =
            CatComSweep{readDouble(match.captured(1), whole), readDouble(match.captured(2), whole),
                        readDouble(match.captured(3), whole)};
      break;
    }
    case CatComValueIntegerList: {
      QVector<qint32> list;
      // A token that does not read still adds a 0, so later entries keep their positions: "[1 x
      // 2]" becomes 1, 0, 2.
      for (const QString& token : listTokens(trimmed)) list << readInt(token, whole);
      value = list;
      break;
    }
    case CatComValueRealList: {
      QVector<double> list;
      for (const QString& token : listTokens(trimmed)) list << readDouble(token, whole);
      value = list;
      break;
    }
    case CatComValueText:
      value = trimmed;
      break;
  }
  return whole && matched;
}

// What a parameter of the kind takes, as the note names it.
QString kindText(CatComParameterValueKind kind) {
  switch (kind) {
    case CatComValueLogical:
      return catComTr("a logical value, 1 for true or 0 for false");
    case CatComValueReal:
      return catComTr("a number");
    case CatComValueInteger:
      return catComTr("a whole number");
    case CatComValueRange:
      return catComTr("a range [first second]");
    case CatComValueSweep:
      return catComTr("a sweep [minimum:step:maximum]");
    case CatComValueIntegerList:
      return catComTr("a list of whole numbers such as [1 3 2 4]");
    case CatComValueRealList:
      return catComTr("a list of numbers such as [0 0.001734 0.0001455]");
    case CatComValueText:
      // Leaves the switch for the shared return below.
      break;
  }
  return catComTr("a text");
}

}  // namespace

void catComParseParameterValue(const QString& text, CatComParameter& parameter) {
  // The flag and the parse result are both dropped here. The kind is taken from the old value
  // before the new one is stored, which is what keeps it constant.
  bool matched = true;
  parseParameterValue(text, parameter.value_, parameter.kind(), matched);
}

QString catComParseParameterValueNoted(const QString& text, CatComParameter& parameter) {
  bool matched = true;
  if (parseParameterValue(text, parameter.value_, parameter.kind(), matched))
    return QString();
  // The three-argument arg() fills all places in one pass, so a "%1" typed by the user is shown as
  // it is and not replaced by a later argument.
  const QString start = catComTr(
                            "The COM setting \"%1\" takes %2; the text \"%3\" does not read as "
                            "one")
                            .arg(parameter.name(), kindText(parameter.kind()), text.trimmed());
  // The parse has already stored its result, so getValueString shows the new value. With "abc" for
  // a real the message says which value it holds, namely zero; with an unmatched range or sweep it
  // shows the old value that was kept.
  return matched ? catComTr("%1, so it holds %2.").arg(start, parameter.getValueString())
                 : catComTr("%1, so it keeps %2.").arg(start, parameter.getValueString());
}

SafeDataStream& CatComParameter::encode(SafeDataStream& stream) const {
  // The kind goes out before the value because the reader needs it to know which type follows.
  stream << kVersion << group_ << name_ << units_ << description_
         << static_cast<qint32>(value_.index());
  switch (kind()) {
    case CatComValueLogical:
      stream << std::get<bool>(value_);
      break;
    case CatComValueReal:
      stream << std::get<double>(value_);
      break;
    case CatComValueInteger:
      stream << std::get<qint32>(value_);
      break;
    case CatComValueRange: {
      const CatComRange& range = std::get<CatComRange>(value_);
      stream << range.first << range.second;
      break;
    }
    case CatComValueSweep: {
      const CatComSweep& sweep = std::get<CatComSweep>(value_);
      stream << sweep.minimum << sweep.step << sweep.maximum;
      break;
    }
    case CatComValueIntegerList:
      stream << std::get<QVector<qint32>>(value_);
      break;
    case CatComValueRealList:
      stream << std::get<QVector<double>>(value_);
      break;
    case CatComValueText:
      stream << std::get<QString>(value_);
      break;
  }
  return stream;
}

SafeDataStream& CatComParameter::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatComParameter::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  qint32 group = 0;
  QString name;
  QString units;
  QString description;
  qint32 kind = 0;
  stream >> group >> name >> units >> description >> kind;
  // The texts are taken over before the stream is checked, the group and value after it, so a
  // failed read can leave the entry partly changed. Callers have to look at the stream's status.
  name_ = name;
  units_ = units;
  description_ = description;
  if (!stream.ok())
    return stream;
  group_ = group;
  // The stored kind decides the alternative, so decoding, unlike parsing text, can change the
  // parameter's kind.
  switch (kind) {
    case CatComValueLogical: {
      bool v = false;
      stream >> v;
      value_ = v;
      break;
    }
    case CatComValueReal: {
      double v = 0.0;
      stream >> v;
      value_ = v;
      break;
    }
    case CatComValueInteger: {
      qint32 v = 0;
      stream >> v;
      value_ = v;
      break;
    }
    case CatComValueRange: {
      CatComRange v;
      stream >> v.first >> v.second;
      value_ = v;
      break;
    }
    case CatComValueSweep: {
      CatComSweep v;
      stream >> v.minimum >> v.step >> v.maximum;
      value_ = v;
      break;
    }
    case CatComValueIntegerList: {
      QVector<qint32> v;
      stream >> v;
      // A list that broke off is emptied, not kept in part.
      if (!stream.ok())
        v.clear();
      value_ = v;
      break;
    }
    case CatComValueRealList: {
      QVector<double> v;
      stream >> v;
      if (!stream.ok())
        v.clear();
      value_ = v;
      break;
    }
    case CatComValueText: {
      QString v;
      stream >> v;
      value_ = v;
      break;
    }
    default:
      // A kind outside 0 to 7 has no known length, so reading cannot go on. The status makes the
      // caller drop the entry, and value_ stays as it was.
      stream.setStatus(QDataStream::ReadCorruptData);
      break;
  }
  return stream;
}

qint64 CatComParameter::encodedSize() const {
  // Version, group and kind take 4 bytes each beside the three texts. An entry with empty texts
  // and a logical value comes to 4 + 4 + 24 + 4 + 1 = 37.
  qint64 size = 4 + 4 + textSize(name_) + textSize(units_) + textSize(description_) + 4;
  switch (kind()) {
    case CatComValueLogical:
      return size + 1;
    case CatComValueReal:
      return size + 8;
    case CatComValueInteger:
      return size + 4;
    case CatComValueRange:
      return size + 16;
    case CatComValueSweep:
      return size + 24;
    case CatComValueIntegerList:
      // Lists add 8 bytes for their count before the elements, so four integers take 8 + 16 = 24.
      return size + 8 + 4 * qint64(std::get<QVector<qint32>>(value_).size());
    case CatComValueRealList:
      return size + 8 + 8 * qint64(std::get<QVector<double>>(value_).size());
    case CatComValueText:
      return size + textSize(std::get<QString>(value_));
  }
  return size;
}

}  // namespace Core
