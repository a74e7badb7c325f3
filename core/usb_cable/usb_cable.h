#pragma once
// The vocabulary of the USB Type-C cable check: compliance types (cable kinds), the thirty input
// file types (fifteen per compliance type) and the sixteen result data types, with their names
// and the relations between them. Everything the USB cable records store is keyed by file type.

#include <QString>
#include <QVector>

namespace Core {
namespace UsbCable {

// Compliance types 0 to 2 are the high-speed cables (file types 0 to 14, result data types 0 to
// 9); type 3 is the low-speed, full-featured cable (file types 15 to 29, result data types 10 to
// 15).
constexpr int kComplianceTypeCount = 4;
constexpr int kLowSpeedComplianceType = 3;
constexpr int kFilesPerComplianceType = 15;

QVector<int> getAllComplianceTypes();
// Empty for an unknown compliance type.
QString getComplianceTypeName(int compliance_type);

// Empty for an unknown file type.
QString getFileTypeName(int file_type);
// The fifteen file types of a compliance type; an unknown type logs a soft assertion and gives
// an empty list.
QVector<int> getAllFileTypes(int compliance_type);
// The file type of the n-th input file of a job. The index is not range-tested (keeping it in
// 0 to 14 is the caller's duty); an unknown compliance type logs a soft assertion and gives 0.
int getFileTypeByFileIndex(int file_index, int compliance_type);

// Translated; empty for an unknown result data type.
QString getResultDataTypeName(int result_data_type);
// An unknown compliance type logs a soft assertion and gives an empty list.
QVector<int> getAllResultDataTypes(int compliance_type);
// The file types under which the result holds the data of a result data type, in plot order;
// an unknown result data type logs a soft assertion and gives an empty list.
QVector<int> getResultDataTypeSupportedFileTypes(int result_data_type);

// Fifteen files (one per file type) or one 12-port network holding every pair, for a known
// compliance type.
bool numFilesValidForComplianceType(int compliance_type, int num_files);

}  // namespace UsbCable
}  // namespace Core
