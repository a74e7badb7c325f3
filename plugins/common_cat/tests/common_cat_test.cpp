// The compliance plugins' one-time set-up.
#include "plugins/common_cat/common_cat.h"

#include "libraries/support/data_directory.h"

#include <QDir>
#include <QMetaType>

#include <gtest/gtest.h>

// The flag in commonCatInitIcons() lasts for the whole process, so the first expectation holds
// only if nothing else in this test binary called it before.
TEST(CommonCatInitIcons, RunsOnceAndRegistersTheIconsAndTypes) {
  EXPECT_TRUE(commonCatInitIcons());
  EXPECT_FALSE(commonCatInitIcons());
  const QStringList paths = QDir::searchPaths(QStringLiteral("common_cat_icons"));
  // Two paths here would mean the repeated call added the folder again.
  ASSERT_EQ(paths.size(), 1);
  EXPECT_EQ(paths[0], getDataPath("plugins/common_cat/icons", "common_cat_icons"));
  EXPECT_NE(QMetaType::type("Core::CatILRLResult"), QMetaType::UnknownType);
  EXPECT_NE(QMetaType::type("CatPortNetworkSystemPtr"), QMetaType::UnknownType);
}
