#pragma once
// The IL/RL plugin of a test program, the page opened as the tool list opens it, and
// generated odd/even 4-ports on 10 MHz .. 10 GHz (through paths 1-2 and 3-4 of a chosen loss,
// reflections of -40 dB), written to real files where a test needs them.

#include "core/cat/cat_meta_types.h"
#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"
#include "plugins/tool_cat_ilrl_envelope/plugin_tool_cat_ilrl_envelope.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace cat_ilrl_test {

inline PluginToolCatILRLEnvelope& plugin() {
  static PluginToolCatILRLEnvelope instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

inline void openPage(QSharedPointer<CatILRLEnvelopeTool>& tool, QPointer<QWidget>& page) {
  plugin();
  tool = ToolBase::create("cat_ilrl_envelope").dynamicCast<CatILRLEnvelopeTool>();
  ASSERT_TRUE(tool);
  page = tool->run();
  ASSERT_TRUE(page);
  tool->restoreUiState("");
}

// `reflection_db` of -inf gives an exactly matched port.
inline PortNetworkPtr pair(const QString& name, double through_db, double reflection_db = -40.0,
                           int ports = 4) {
  const double through = std::pow(10.0, through_db / 20.0);
  const double reflection = std::isinf(reflection_db) ? 0.0 : std::pow(10.0, reflection_db / 20.0);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(10e6, 10e6, 1000),
                                      [=](int r, int c, double f) {
                                        if (r == c)
                                          return std::complex<double>(reflection);
                                        if (r / 2 == c / 2)
                                          return through * std::polar(1.0, -2 * M_PI * f * 0.2e-9);
                                        return std::complex<double>(0.0);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// The network written as `name` into the folder, loaded back as the open dialog loads it.
inline PortNetworkPtr file(const QString& folder, const QString& name, double through_db) {
  const QString path = QDir(folder).filePath(name);
  EXPECT_TRUE(pair(name, through_db)->saveMatrixToTouchstone(path, false, 0).isEmpty());
  PortNetworkPtr pn(new Core::PortNetwork());
  EXPECT_TRUE(pn->loadMatrixFromTouchstone(path).isEmpty());
  pn->setName(name);
  return pn;
}

}  // namespace cat_ilrl_test
