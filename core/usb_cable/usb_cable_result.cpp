/*
 * Fills, streams and compares the tables of a USB cable result. The calculation hands in curves
 * and points by file type, and each setter stores them under that key, replacing what was there.
 * The report table later reads the point tables and treats a missing key as a criterion that was
 * not computed, so storing a point is also what makes its row judged. Writing, reading and
 * comparing all expand the one table list in the header, which keeps their member order the same.
 */
#include "core/usb_cable/usb_cable_result.h"

#include "core/usb_cable/usb_cable_stream_p.h"
#include "libraries/support/safe_data_stream.h"

namespace Core {

// Both vectors go in under the same key, which is the only link between the x and y of a curve.
// Their lengths are not compared here, so the caller must pass vectors of equal length.
void UsbCableResult::setIl(int file_type, const Vector& freq, const Vector& db) {
  il_freq_.insert(file_type, freq);
  il_db_.insert(file_type, db);
}

void UsbCableResult::setIlLimit(int file_type, const Vector& freq, const Vector& db) {
  il_limit_freq_.insert(file_type, freq);
  il_limit_db_.insert(file_type, db);
}

void UsbCableResult::setIlFit(int file_type, const Vector& freq, const Vector& db) {
  il_fit_freq_.insert(file_type, freq);
  il_fit_db_.insert(file_type, db);
}

// The report shows this point in its 5.0 GHz row and requires the smaller y of keys 0 and 1 to lie
// above -6 dB: with -5.2 and -6.3 it takes -6.3, and the row fails.
void UsbCableResult::setIlFitAtNyquist(int file_type, const QPointF& point) {
  il_fit_at_nyquist_.insert(file_type, point);
}

void UsbCableResult::setIlFitAt2G5(int file_type, const QPointF& point) {
  il_fit_at_2g5_.insert(file_type, point);
}

// Judged for compliance type 0 only; the other types store it without a row in the report.
void UsbCableResult::setIlFitAt10G(int file_type, const QPointF& point) {
  il_fit_at_10g_.insert(file_type, point);
}

void UsbCableResult::setImrLimit(int file_type, const Vector& il, const Vector& db) {
  imr_limit_il_.insert(file_type, il);
  imr_limit_db_.insert(file_type, db);
}

void UsbCableResult::setImrValue(int file_type, const QPointF& point) {
  imr_value_.insert(file_type, point);
}

// Store it under the same key as the IMR value. The report compares the two pair by pair, and an
// absent pass value would read as 0 dB.
void UsbCableResult::setImrPassValue(int file_type, const QPointF& point) {
  imr_pass_value_.insert(file_type, point);
}

void UsbCableResult::setIrlLimit(int file_type, const Vector& il, const Vector& db) {
  irl_limit_il_.insert(file_type, il);
  irl_limit_db_.insert(file_type, db);
}

void UsbCableResult::setIrlValue(int file_type, const QPointF& point) {
  irl_value_.insert(file_type, point);
}

// Forms a pair with the IRL value of the same key. With -18 against -17 for pair 0 and -15 against
// -16 for pair 1, the second pair fails the row, which then shows -15 and -16.
void UsbCableResult::setIrlPassValue(int file_type, const QPointF& point) {
  irl_pass_value_.insert(file_type, point);
}

void UsbCableResult::setConversionLimit(int file_type, const Vector& freq, const Vector& db) {
  conversion_limit_freq_.insert(file_type, freq);
  conversion_limit_db_.insert(file_type, db);
}

// The two conversion curves each bring their own frequency vector, so they need not share a grid.
void UsbCableResult::setConversion(int file_type, const Vector& freq, const Vector& db,
                                   const Vector& freq12, const Vector& db12) {
  conversion_freq_.insert(file_type, freq);
  conversion_db_.insert(file_type, db);
  conversion12_freq_.insert(file_type, freq12);
  conversion12_db_.insert(file_type, db12);
}

// The report takes the larger y of keys 0 and 1 and passes it below -20 dB.
void UsbCableResult::setConversionWorst(int file_type, const QPointF& point) {
  conversion_worst_.insert(file_type, point);
}

void UsbCableResult::setUsb2IlLimit(int file_type, const Vector& freq, const Vector& db) {
  usb2_il_limit_freq_.insert(file_type, freq);
  usb2_il_limit_db_.insert(file_type, db);
}

// Both directions are plotted over the one frequency vector, so all three vectors must match in
// length.
void UsbCableResult::setUsb2Il(int file_type, const Vector& freq, const Vector& sdd12_db,
                               const Vector& sdd21_db) {
  usb2_il_freq_.insert(file_type, freq);
  usb2_il_sdd12_db_.insert(file_type, sdd12_db);
  usb2_il_sdd21_db_.insert(file_type, sdd21_db);
}

// The report looks up the four D+/D- loss points under key 2 alone; a point under another key
// leaves its row not computed.
void UsbCableResult::setUsb2IlAt50M(int file_type, const QPointF& point) {
  usb2_il_at_50m_.insert(file_type, point);
}

void UsbCableResult::setUsb2IlAt100M(int file_type, const QPointF& point) {
  usb2_il_at_100m_.insert(file_type, point);
}

void UsbCableResult::setUsb2IlAt200M(int file_type, const QPointF& point) {
  usb2_il_at_200m_.insert(file_type, point);
}

void UsbCableResult::setUsb2IlAt400M(int file_type, const QPointF& point) {
  usb2_il_at_400m_.insert(file_type, point);
}

// Read by the report under keys 9 and 10, and not at all for compliance type 2.
void UsbCableResult::setIfext(int file_type, const QPointF& point) {
  ifext_.insert(file_type, point);
}

// Read by the report under keys 3 and 4. It takes the smaller y if both are present, so the caller
// stores one point that is already the worse of the two files.
void UsbCableResult::setInext(int file_type, const QPointF& point) {
  inext_.insert(file_type, point);
}

// Read by the report under key 8, for compliance type 2 only.
void UsbCableResult::setIddxt(int file_type, const QPointF& point) {
  iddxt_.insert(file_type, point);
}

void UsbCableResult::setNext(int file_type, const Vector& freq, const Vector& n4_db,
                             const Vector& n5_db) {
  next_freq_.insert(file_type, freq);
  next_n4_db_.insert(file_type, n4_db);
  next_n5_db_.insert(file_type, n5_db);
}

void UsbCableResult::setNextLimit(int file_type, const Vector& freq, const Vector& db) {
  next_limit_freq_.insert(file_type, freq);
  next_limit_db_.insert(file_type, db);
}

// One frequency vector serves all four curves.
void UsbCableResult::setDdNext(int file_type, const Vector& freq, const Vector& n6_db,
                               const Vector& n7_db, const Vector& n8_db, const Vector& n9_db) {
  dd_next_freq_.insert(file_type, freq);
  dd_next_n6_db_.insert(file_type, n6_db);
  dd_next_n7_db_.insert(file_type, n7_db);
  dd_next_n8_db_.insert(file_type, n8_db);
  dd_next_n9_db_.insert(file_type, n9_db);
}

void UsbCableResult::setDdNextLimit(int file_type, const Vector& freq, const Vector& db) {
  dd_next_limit_freq_.insert(file_type, freq);
  dd_next_limit_db_.insert(file_type, db);
}

void UsbCableResult::setFext(int file_type, const Vector& freq, const Vector& n10_db,
                             const Vector& n11_db) {
  fext_freq_.insert(file_type, freq);
  fext_n10_db_.insert(file_type, n10_db);
  fext_n11_db_.insert(file_type, n11_db);
}

void UsbCableResult::setFextLimit(int file_type, const Vector& freq, const Vector& db) {
  fext_limit_freq_.insert(file_type, freq);
  fext_limit_db_.insert(file_type, db);
}

void UsbCableResult::setDdFext(int file_type, const Vector& freq, const Vector& n12_db,
                               const Vector& n13_db, const Vector& n14_db, const Vector& n15_db) {
  dd_fext_freq_.insert(file_type, freq);
  dd_fext_n12_db_.insert(file_type, n12_db);
  dd_fext_n13_db_.insert(file_type, n13_db);
  dd_fext_n14_db_.insert(file_type, n14_db);
  dd_fext_n15_db_.insert(file_type, n15_db);
}

void UsbCableResult::setDdFextLimit(int file_type, const Vector& freq, const Vector& db) {
  dd_fext_limit_freq_.insert(file_type, freq);
  dd_fext_limit_db_.insert(file_type, db);
}

SafeDataStream& UsbCableResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
// The variadic part swallows the getter stem, so curve and point entries can share one macro.
#define ORIM_USB_WRITE(member, ...) stream << member;
#define ORIM_USB_WRITE_RESERVED(member) stream << member;
  // The list order is the stream layout, with no names or tags between tables. Moving, adding or
  // removing an entry shifts all that follow and calls for a new version number. The reserved
  // table is written too, to hold its place.
  ORIM_USB_CABLE_RESULT_TABLES(ORIM_USB_WRITE, ORIM_USB_WRITE, ORIM_USB_WRITE_RESERVED)
#undef ORIM_USB_WRITE
#undef ORIM_USB_WRITE_RESERVED
  return stream;
}

SafeDataStream& UsbCableResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::UsbCableResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // The lowest and highest accepted version are the same, so only streams of exactly this version
  // are read. Returning here leaves every table untouched.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
    // Each table is read whole or left empty (the stream's hash reader clears it on failure);
    // once the status is bad every later table logs the refusal and keeps its contents.
#define ORIM_USB_READ(member, ...) stream >> member;
#define ORIM_USB_READ_RESERVED(member) stream >> member;
  // Tables are read straight into the members, with no temporary copy. After a failure part way,
  // the earlier tables hold new data and the later ones old data, so check the stream status
  // before using the result.
  ORIM_USB_CABLE_RESULT_TABLES(ORIM_USB_READ, ORIM_USB_READ, ORIM_USB_READ_RESERVED)
#undef ORIM_USB_READ
#undef ORIM_USB_READ_RESERVED
  return stream;
}

bool UsbCableResult::operator==(const UsbCableResult& other) const {
#define ORIM_USB_EQUAL(member, ...) \
  if (member != other.member)       \
    return false;
#define ORIM_USB_EQUAL_RESERVED(member) ORIM_USB_EQUAL(member)
  // Stops at the first table that differs. The reserved table is compared as well, since a stream
  // can fill it even though no setter does.
  ORIM_USB_CABLE_RESULT_TABLES(ORIM_USB_EQUAL, ORIM_USB_EQUAL, ORIM_USB_EQUAL_RESERVED)
#undef ORIM_USB_EQUAL
#undef ORIM_USB_EQUAL_RESERVED
  return true;
}

QDataStream& operator<<(QDataStream& stream, const UsbCableResult& result) {
  return usbCableWriteRecord(stream, result);
}

QDataStream& operator>>(QDataStream& stream, UsbCableResult& result) {
  return usbCableReadRecord(stream, result);
}

}  // namespace Core
