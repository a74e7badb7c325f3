// The version text names both libraries as they report themselves at run time.

#include "libraries/math/math_library_versions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(MathLibraryVersions, NamesTheLinkedBlasAndFftwVersions) {
  const QString text = mathLibraryVersionsText();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^OpenBLAS [0-9][^ ,]*, fftw-3\\.[0-9]"))
                  .match(text)
                  .hasMatch())
      << text.toStdString();
}
