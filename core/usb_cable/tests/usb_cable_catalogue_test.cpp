/*
 * Pins the numbering that ties compliance types, file indices, file types and result data types
 * together. Input out of range is met in two ways: the name lookups return an empty string and log
 * nothing, while the list and index lookups return an empty list or 0 for an unknown type and log
 * an assertion. The fixture captures the log, so a test clears it before it looks for the next
 * function's message.
 */
#include "core/usb_cable/usb_cable.h"
#include "testing/stream_test_support.h"

#include <gtest/gtest.h>

namespace UC = Core::UsbCable;

using UsbCableCatalogueTest = LogCapture;

TEST_F(UsbCableCatalogueTest, FileTypesOfIndicesAndTheirNames) {
  EXPECT_EQ(UC::getFileTypeByFileIndex(14, 3), 29);
  EXPECT_EQ(UC::getFileTypeName(29), "N15_SBUA_SBUB");
  EXPECT_EQ(UC::getFileTypeByFileIndex(0, 3), 15);
  EXPECT_EQ(UC::getFileTypeName(15), "N1_Dp_Dn");
  for (int type = 0; type < 3; ++type)
    for (int index = 0; index < 15; ++index)
      EXPECT_EQ(UC::getFileTypeByFileIndex(index, type), index);
  // The index is the caller's to keep in range.
  EXPECT_EQ(UC::getFileTypeByFileIndex(15, 0), 15);
  // Index 20 is moved up by 15 like a valid low-speed index and gives 35, past the last file type
  // 29, so its name is empty. The empty log below shows that neither call asserts.
  EXPECT_EQ(UC::getFileTypeByFileIndex(20, 3), 35);
  EXPECT_EQ(UC::getFileTypeName(35), "");
  EXPECT_EQ(log_.text(), "");
  EXPECT_EQ(UC::getFileTypeName(3), "N4_Tx(L)_Rx(L)");
  EXPECT_EQ(UC::getFileTypeName(-1), "");
  EXPECT_EQ(UC::getAllFileTypes(1),
            (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(UC::getAllFileTypes(3).front(), 15);
  EXPECT_EQ(UC::getAllFileTypes(3).back(), 29);
  EXPECT_EQ(UC::getAllComplianceTypes(), (QVector<int>{0, 1, 2, 3}));
  EXPECT_EQ(UC::getComplianceTypeName(2), "Type-C to Legacy Cable");
  EXPECT_EQ(UC::getComplianceTypeName(4), "");
}

TEST_F(UsbCableCatalogueTest, UnknownComplianceTypesAssertSoftly) {
  // The fallback 0 is also a valid file type, so only the logged assertion tells a caller that
  // type 4 is unknown.
  EXPECT_EQ(UC::getFileTypeByFileIndex(0, 4), 0);
  EXPECT_TRUE(logged("ASSERTION FAILED: 0"));
  EXPECT_TRUE(logged("Core::UsbCable::getFileTypeByFileIndex"));
  log_.clear();
  EXPECT_TRUE(UC::getAllFileTypes(-1).isEmpty());
  EXPECT_TRUE(logged("Core::UsbCable::getAllFileTypes"));
  log_.clear();
  EXPECT_TRUE(UC::getAllResultDataTypes(7).isEmpty());
  EXPECT_TRUE(logged("Core::UsbCable::getAllResultDataTypes"));
}

TEST_F(UsbCableCatalogueTest, ResultDataTypesAndTheirFiles) {
  EXPECT_EQ(UC::getAllResultDataTypes(2), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(UC::getAllResultDataTypes(3), (QVector<int>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(0), (QVector<int>{0, 1}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(7), (QVector<int>{5}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(10), (QVector<int>{21}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(11), (QVector<int>{21}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(12), (QVector<int>{20}));
  EXPECT_EQ(UC::getResultDataTypeSupportedFileTypes(14), (QVector<int>{18, 19, 22, 23}));
  EXPECT_EQ(UC::getResultDataTypeName(7), "SuperSpeed to D+/D- NEXT");
  EXPECT_EQ(UC::getResultDataTypeName(16), "");
  EXPECT_EQ(log_.text(), "");
  // 16 is one past the last result data type. The name lookup above stays silent for it, but this
  // lookup asserts.
  EXPECT_TRUE(UC::getResultDataTypeSupportedFileTypes(16).isEmpty());
  EXPECT_TRUE(logged("ASSERTION FAILED: 0"));
  EXPECT_TRUE(logged("Core::UsbCable::getResultDataTypeSupportedFileTypes"));
}

TEST(UsbCableCatalogue, NumberOfFilesValidForComplianceType) {
  struct Case {
    int type, files;
    bool valid;
  };
  // Only 1 or 15 files are accepted, and only for types 0 to 3: 12 files fail for a known type,
  // and 15 files fail for type 4.
  const Case cases[] = {{3, 15, true},  {0, 1, true},   {2, 15, true},
                        {0, 12, false}, {4, 15, false}, {-1, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(UC::numFilesValidForComplianceType(c.type, c.files), c.valid)
        << c.type << " " << c.files;
}
