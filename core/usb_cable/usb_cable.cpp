/*
 * Holds the fixed catalogue of USB cable types: which files belong to a compliance type, which
 * result data types it offers, and which files each of those needs. Everything is a plain integer
 * that indexes a name table or selects a range, and no state is kept. Compliance types 0 to 2
 * share the first 15 file types and type 3 uses the next 15. The ranges, the name tables and the
 * switch depend on the same numbering and have to change together.
 */
#include "core/usb_cable/usb_cable.h"

#include "libraries/support/errors.h"

#include <QObject>

namespace Core {
namespace UsbCable {

namespace {

// Indexed by compliance type. The bounds check uses kComplianceTypeCount and not the size of this
// array, so a new type needs both changed.
const char* const kComplianceTypeNames[] = {
    "Type-C to Type-C, Gen. 2 (High Speed)",
    "Type-C to Type-C, Gen. 1 (High Speed)",
    "Type-C to Legacy Cable",
    "Type-C to Type-C (Low Speed, Full Featured)",
};

// The position is the file type: 0 to 14 are the high-speed files and 15 to 29 the low-speed ones.
// A name inserted in the middle would shift every number after it, including those in
// getResultDataTypeSupportedFileTypes().
const char* const kFileTypeNames[] = {
    "N1_Tx(L)_Tx(R)",  "N2_Rx(L)_Rx(R)",  "N3_DD(L)_DD(R)",  "N4_Tx(L)_Rx(L)",  "N5_Tx(R)_Rx(R)",
    "N6_Tx(L)_DD(L)",  "N7_Rx(L)_DD(L)",  "N8_Tx(R)_DD(R)",  "N9_Rx(R)_DD(R)",  "N10_Tx(L)_Rx(R)",
    "N11_Tx(R)_Rx(L)", "N12_Tx(R)_DD(L)", "N13_Rx(R)_DD(L)", "N14_Tx(L)_DD(R)", "N15_Rx(L)_DD(R)",
    "N1_Dp_Dn",        "N2_Dp_Vbus",      "N3_Dp_CC",        "N4_Dp_SBUA",      "N5_Dp_SBUB",
    "N6_Dn_Vbus",      "N7_Dn_CC",        "N8_Dn_SBUA",      "N9_Dn_SBUB",      "N10_Vbus_CC",
    "N11_Vbus_SBUA",   "N12_Vbus_SBUB",   "N13_CC_SBUA",     "N14_CC_SBUB",     "N15_SBUA_SBUB",
};
constexpr int kFileTypeCount = int(sizeof(kFileTypeNames) / sizeof(kFileTypeNames[0]));

// The macro only marks the texts for translation and leaves them as they are. Its context
// "QObject" must match the QObject::tr() call that looks them up later.
const char* const kResultDataTypeNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Insertion loss fit"),
    QT_TRANSLATE_NOOP("QObject", "Integrated multi-reflections"),
    QT_TRANSLATE_NOOP("QObject", "Integrated return loss"),
    QT_TRANSLATE_NOOP("QObject", "Diff. to common mode conv."),
    QT_TRANSLATE_NOOP("QObject", "SS insertion loss"),
    QT_TRANSLATE_NOOP("QObject", "USB 2.0 insertion loss"),
    QT_TRANSLATE_NOOP("QObject", "SuperSpeed NEXT"),
    QT_TRANSLATE_NOOP("QObject", "SuperSpeed to D+/D- NEXT"),
    QT_TRANSLATE_NOOP("QObject", "SuperSpeed FEXT"),
    QT_TRANSLATE_NOOP("QObject", "SuperSpeed to D+/D- FEXT"),
    QT_TRANSLATE_NOOP("QObject", "CC to D+/D-"),
    QT_TRANSLATE_NOOP("QObject", "CC to D-"),
    QT_TRANSLATE_NOOP("QObject", "VBUS to D+/D- [Coupling]"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A/SBU_B to CC [Coupling]"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A/SBU_B to D+/D- [Coupling]"),
    QT_TRANSLATE_NOOP("QObject", "SBU_A to SBU_B [Single Ended Coupling]"),
};
constexpr int kResultDataTypeCount =
    int(sizeof(kResultDataTypeNames) / sizeof(kResultDataTypeNames[0]));

// Counts up from first: range(10, 6) gives 10 to 15. The count must not be negative.
QVector<int> range(int first, int count) {
  QVector<int> values(count);
  for (int i = 0; i < count; ++i) values[i] = first + i;
  return values;
}

// The lower bound matters: without it, -1 would pass as high speed instead of reaching the
// assertions of the callers.
bool isHighSpeed(int compliance_type) {
  return compliance_type >= 0 && compliance_type < kLowSpeedComplianceType;
}

}  // namespace

QVector<int> getAllComplianceTypes() {
  return range(0, kComplianceTypeCount);
}

QString getComplianceTypeName(int compliance_type) {
  if (compliance_type < 0 || compliance_type >= kComplianceTypeCount)
    return QString();
  return QString::fromLatin1(kComplianceTypeNames[compliance_type]);
}

QString getFileTypeName(int file_type) {
  if (file_type < 0 || file_type >= kFileTypeCount)
    return QString();
  return QString::fromLatin1(kFileTypeNames[file_type]);
}

QVector<int> getAllFileTypes(int compliance_type) {
  if (isHighSpeed(compliance_type))
    return range(0, kFilesPerComplianceType);
  if (compliance_type == kLowSpeedComplianceType)
    return range(kFilesPerComplianceType, kFilesPerComplianceType);
  // The soft assertion logs and lets execution go on, so the empty list below is what the caller
  // gets.
  PELZO_SOFT_ASSERT(0);
  return {};
}

// Turns a position within a cable's file set into the global file type: index 6 is type 6 for high
// speed and 21 for low speed. The index itself is not checked.
int getFileTypeByFileIndex(int file_index, int compliance_type) {
  if (isHighSpeed(compliance_type))
    return file_index;
  if (compliance_type == kLowSpeedComplianceType)
    return file_index + kFilesPerComplianceType;
  PELZO_SOFT_ASSERT(0);
  return 0;
}

QString getResultDataTypeName(int result_data_type) {
  if (result_data_type < 0 || result_data_type >= kResultDataTypeCount)
    return QString();
  // Translated at each call, so the text follows the translator installed at that moment.
  return QObject::tr(kResultDataTypeNames[result_data_type]);
}

// The first ten result data types belong to high speed and the last six to low speed. Together
// they must cover kResultDataTypeNames, which has 16 entries.
QVector<int> getAllResultDataTypes(int compliance_type) {
  if (isHighSpeed(compliance_type))
    return range(0, 10);
  if (compliance_type == kLowSpeedComplianceType)
    return range(10, 6);
  PELZO_SOFT_ASSERT(0);
  return {};
}

// The numbers returned are file types, not file indices, so the low-speed cases hold values from
// 15 up. Type 14, for instance, needs the four files that pair Dp or Dn with SBUA or SBUB: 18, 19,
// 22 and 23.
QVector<int> getResultDataTypeSupportedFileTypes(int result_data_type) {
  switch (result_data_type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return {0, 1};
    case 5:
      return {2};
    case 6:
      return {3};
    case 7:
      return {5};
    case 8:
      return {9};
    case 9:
      return {11};
    case 10:
    case 11:
      return {21};
    case 12:
      return {20};
    case 13:
      return {27, 28};
    case 14:
      return {18, 19, 22, 23};
    case 15:
      return {29};
    default:
      PELZO_SOFT_ASSERT(0);
      return {};
  }
}

bool numFilesValidForComplianceType(int compliance_type, int num_files) {
  // The cast covers both bounds in one comparison: -1 becomes the largest unsigned value and fails
  // the test like 4 does.
  return static_cast<unsigned>(compliance_type) < unsigned(kComplianceTypeCount) &&
         (num_files == kFilesPerComplianceType || num_files == 1);
}

}  // namespace UsbCable
}  // namespace Core
