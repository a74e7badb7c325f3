#pragma once
// The S4P to S16P plugin of a test program, initialised once, and the files of the known
// 16-port K written as .s4p files into a folder.

#include "core/snp_to_smp/snp_to_smp.h"
#include "plugins/tool_snp_to_smp/plugin_tool_snp_to_smp.h"
#include "testing/snp_to_smp/snp_to_smp_networks.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace snp_to_smp_test {

inline PluginToolSnpToSmp& plugin() {
  static PluginToolSnpToSmp instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// The pieces of K the method reads, as "<label>.s4p" in `folder` (names lower-cased when
// `lower_case`), laid out odd/even when asked.
inline void writePieces(const PelzoParameterMatrix& k, SnpToSmp::Method method,
                        const QString& folder, bool lower_case = false, bool odd_even = false) {
  const SnpToSmp::InputMap pieces = orim_test::sixteenPortPieces(k, method, odd_even);
  for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
    QString name = snpToSmpPortLabelFileName(it.key());
    if (lower_case)
      name = name.left(name.size() - 4).toLower() + ".S4P";
    ASSERT_EQ(it.value()->saveMatrixToTouchstone(QDir(folder).filePath(name), false, 0), "");
  }
}

}  // namespace snp_to_smp_test
