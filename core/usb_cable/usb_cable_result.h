#pragma once
// Everything a USB Type-C cable check produces: 61 tables keyed by file type (see usb_cable.h),
// of two kinds. A curve table holds one coordinate vector per file type (a curve is the x and
// the y table of one setter group, filled under the same key); a point table holds one point
// per file type whose y is a reported figure in dB, rounded to two decimals. Absent keys read as
// an empty vector or the point (0, 0). The report table judges the points (pass or fail).
//
// Stream form: int32 version 1, then the 61 tables in declaration order, each as a count and
// its entries (int32 key, then a double vector or x and y). Counts are 64-bit, or 32-bit under
// the stream's native count form.

#include "core/records/data_stream_encodable.h"

#include <QDataStream>
#include <QHash>
#include <QMetaType>
#include <QPointF>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

namespace Core {

class UsbCableSettings;

using UsbCableCurveTable = QHash<int, QVector<double>>;
using UsbCablePointTable = QHash<int, QPointF>;

// The tables in stream order: kind, member, getter stem. `reserved_` is never filled and has
// no getter; it keeps its place in the stream form.
#define ORIM_USB_CABLE_RESULT_TABLES(CURVE, POINT, RESERVED) \
  CURVE(il_freq_, IlFreq)                                    \
  CURVE(il_db_, IlDb)                                        \
  CURVE(il_limit_freq_, IlLimitFreq)                         \
  CURVE(il_limit_db_, IlLimitDb)                             \
  CURVE(il_fit_freq_, IlFitFreq)                             \
  CURVE(il_fit_db_, IlFitDb)                                 \
  POINT(il_fit_at_nyquist_, IlFitAtNyquist)                  \
  POINT(il_fit_at_2g5_, IlFitAt2G5)                          \
  POINT(il_fit_at_10g_, IlFitAt10G)                          \
  RESERVED(reserved_)                                        \
  CURVE(imr_limit_il_, ImrLimitIl)                           \
  CURVE(imr_limit_db_, ImrLimitDb)                           \
  POINT(imr_value_, ImrValue)                                \
  POINT(imr_pass_value_, ImrPassValue)                       \
  CURVE(irl_limit_il_, IrlLimitIl)                           \
  CURVE(irl_limit_db_, IrlLimitDb)                           \
  POINT(irl_value_, IrlValue)                                \
  POINT(irl_pass_value_, IrlPassValue)                       \
  CURVE(conversion_limit_freq_, ConversionLimitFreq)         \
  CURVE(conversion_limit_db_, ConversionLimitDb)             \
  CURVE(conversion_freq_, ConversionFreq)                    \
  CURVE(conversion_db_, ConversionDb)                        \
  CURVE(conversion12_freq_, Conversion12Freq)                \
  CURVE(conversion12_db_, Conversion12Db)                    \
  POINT(conversion_worst_, ConversionWorst)                  \
  CURVE(usb2_il_limit_freq_, Usb2IlLimitFreq)                \
  CURVE(usb2_il_limit_db_, Usb2IlLimitDb)                    \
  CURVE(usb2_il_freq_, Usb2IlFreq)                           \
  CURVE(usb2_il_sdd12_db_, Usb2IlSdd12Db)                    \
  CURVE(usb2_il_sdd21_db_, Usb2IlSdd21Db)                    \
  POINT(usb2_il_at_50m_, Usb2IlAt50M)                        \
  POINT(usb2_il_at_100m_, Usb2IlAt100M)                      \
  POINT(usb2_il_at_200m_, Usb2IlAt200M)                      \
  POINT(usb2_il_at_400m_, Usb2IlAt400M)                      \
  POINT(ifext_, Ifext)                                       \
  POINT(inext_, Inext)                                       \
  POINT(iddxt_, Iddxt)                                       \
  CURVE(next_freq_, NextFreq)                                \
  CURVE(next_n4_db_, NextN4Db)                               \
  CURVE(next_n5_db_, NextN5Db)                               \
  CURVE(next_limit_freq_, NextLimitFreq)                     \
  CURVE(next_limit_db_, NextLimitDb)                         \
  CURVE(dd_next_freq_, DdNextFreq)                           \
  CURVE(dd_next_n6_db_, DdNextN6Db)                          \
  CURVE(dd_next_n7_db_, DdNextN7Db)                          \
  CURVE(dd_next_n8_db_, DdNextN8Db)                          \
  CURVE(dd_next_n9_db_, DdNextN9Db)                          \
  CURVE(dd_next_limit_freq_, DdNextLimitFreq)                \
  CURVE(dd_next_limit_db_, DdNextLimitDb)                    \
  CURVE(fext_freq_, FextFreq)                                \
  CURVE(fext_n10_db_, FextN10Db)                             \
  CURVE(fext_n11_db_, FextN11Db)                             \
  CURVE(fext_limit_freq_, FextLimitFreq)                     \
  CURVE(fext_limit_db_, FextLimitDb)                         \
  CURVE(dd_fext_freq_, DdFextFreq)                           \
  CURVE(dd_fext_n12_db_, DdFextN12Db)                        \
  CURVE(dd_fext_n13_db_, DdFextN13Db)                        \
  CURVE(dd_fext_n14_db_, DdFextN14Db)                        \
  CURVE(dd_fext_n15_db_, DdFextN15Db)                        \
  CURVE(dd_fext_limit_freq_, DdFextLimitFreq)                \
  CURVE(dd_fext_limit_db_, DdFextLimitDb)

class UsbCableResult : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::UsbCableResult";
  static constexpr int kTableCount = 61;

  using Vector = QVector<double>;

  // ---- Getters: a copy of the stored value, empty or (0, 0) for an absent key -------------
#define ORIM_USB_CURVE_GETTER(member, Name) \
  Vector get##Name(int file_type) const {   \
    return member.value(file_type);         \
  }
#define ORIM_USB_POINT_GETTER(member, Name) \
  QPointF get##Name(int file_type) const {  \
    return member.value(file_type);         \
  }
#define ORIM_USB_NO_GETTER(member)
  ORIM_USB_CABLE_RESULT_TABLES(ORIM_USB_CURVE_GETTER, ORIM_USB_POINT_GETTER, ORIM_USB_NO_GETTER)
#undef ORIM_USB_CURVE_GETTER
#undef ORIM_USB_POINT_GETTER
#undef ORIM_USB_NO_GETTER

  // ---- Setters: one per group, each value stored under the file type, replacing ----------
  void setIl(int file_type, const Vector& freq, const Vector& db);
  void setIlLimit(int file_type, const Vector& freq, const Vector& db);
  void setIlFit(int file_type, const Vector& freq, const Vector& db);
  void setIlFitAtNyquist(int file_type, const QPointF& point);
  void setIlFitAt2G5(int file_type, const QPointF& point);
  void setIlFitAt10G(int file_type, const QPointF& point);
  void setImrLimit(int file_type, const Vector& il, const Vector& db);
  void setImrValue(int file_type, const QPointF& point);
  void setImrPassValue(int file_type, const QPointF& point);
  void setIrlLimit(int file_type, const Vector& il, const Vector& db);
  void setIrlValue(int file_type, const QPointF& point);
  void setIrlPassValue(int file_type, const QPointF& point);
  void setConversionLimit(int file_type, const Vector& freq, const Vector& db);
  void setConversion(int file_type, const Vector& freq, const Vector& db, const Vector& freq12,
                     const Vector& db12);
  void setConversionWorst(int file_type, const QPointF& point);
  void setUsb2IlLimit(int file_type, const Vector& freq, const Vector& db);
  void setUsb2Il(int file_type, const Vector& freq, const Vector& sdd12_db, const Vector& sdd21_db);
  void setUsb2IlAt50M(int file_type, const QPointF& point);
  void setUsb2IlAt100M(int file_type, const QPointF& point);
  void setUsb2IlAt200M(int file_type, const QPointF& point);
  void setUsb2IlAt400M(int file_type, const QPointF& point);
  void setIfext(int file_type, const QPointF& point);
  void setInext(int file_type, const QPointF& point);
  void setIddxt(int file_type, const QPointF& point);
  void setNext(int file_type, const Vector& freq, const Vector& n4_db, const Vector& n5_db);
  void setNextLimit(int file_type, const Vector& freq, const Vector& db);
  void setDdNext(int file_type, const Vector& freq, const Vector& n6_db, const Vector& n7_db,
                 const Vector& n8_db, const Vector& n9_db);
  void setDdNextLimit(int file_type, const Vector& freq, const Vector& db);
  void setFext(int file_type, const Vector& freq, const Vector& n10_db, const Vector& n11_db);
  void setFextLimit(int file_type, const Vector& freq, const Vector& db);
  void setDdFext(int file_type, const Vector& freq, const Vector& n12_db, const Vector& n13_db,
                 const Vector& n14_db, const Vector& n15_db);
  void setDdFextLimit(int file_type, const Vector& freq, const Vector& db);

  // ---- Report table -------------------------------------------------------------------------
  // The verdict sheet of the settings' compliance type: the header row (an empty text,
  // "Value", "Criterion", "Pass / Fail"), then one row per criterion: label, value, limit,
  // "Pass" or "Fail". The value is taken over the points stored for the criterion; a row
  // with none (a quantity the input did not give) has no value and reads "Not computed". A
  // compliance type outside 0 to 3 gives the header row alone.
  QVector<QVector<QString>> getReportTable(const UsbCableSettings& settings) const;
  // The cable's verdict over that table: "Pass: ..." when every criterion passes, otherwise
  // the criteria that fail and those that were not computed, by their row labels; empty for a
  // table without rows. The low-speed rows (compliance type 3) are all named as not computed,
  // whatever their cells read.
  QString getVerdict(const UsbCableSettings& settings) const;
  // The same table as CSV text: every cell quoted, lines ended by "\n".
  QString getReportTableCsv(const UsbCableSettings& settings) const;

  // ---- Binary form --------------------------------------------------------------------------
  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the result unchanged; a table that fails to read
  // is left empty and every later table unchanged.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override {
    return 0;
  }

  bool operator==(const UsbCableResult& other) const;
  bool operator!=(const UsbCableResult& other) const {
    return !(*this == other);
  }

 private:
#define ORIM_USB_CURVE_MEMBER(member, Name) UsbCableCurveTable member;
#define ORIM_USB_POINT_MEMBER(member, Name) UsbCablePointTable member;
#define ORIM_USB_RESERVED_MEMBER(member) UsbCableCurveTable member;
  ORIM_USB_CABLE_RESULT_TABLES(ORIM_USB_CURVE_MEMBER, ORIM_USB_POINT_MEMBER,
                               ORIM_USB_RESERVED_MEMBER)
#undef ORIM_USB_CURVE_MEMBER
#undef ORIM_USB_POINT_MEMBER
#undef ORIM_USB_RESERVED_MEMBER
};

using UsbCableResultPtr = QSharedPointer<UsbCableResult>;
using UsbCableReportTable = QVector<QVector<QString>>;

// The columns of a report table as CSV cells: as many columns as the first row has cells, a
// short row padded with empty texts, cells beyond the first row's width dropped.
std::vector<std::vector<QVariant>> usbCableReportTableToCsvColumns(
    const UsbCableReportTable& table);

// The record's own stream form in the default forms of SafeDataStream.
QDataStream& operator<<(QDataStream& stream, const UsbCableResult& result);
QDataStream& operator>>(QDataStream& stream, UsbCableResult& result);

}  // namespace Core

Q_DECLARE_METATYPE(Core::UsbCableResult)
