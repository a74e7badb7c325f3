#pragma once
// The NEXT/FEXT plugin of a test program, the page opened as the tool list opens it, and
// generated systems: 4-ports over 10 .. 6000 MHz stored single-ended with sequential port
// order, whose mixed-mode elements are chosen in dB.

#include "core/cat/cat_meta_types.h"
#include "core/cat/tests/cat_test_networks.h"
#include "ide/public/tool_base.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"
#include "plugins/tool_cat_next_fext_envelope/plugin_tool_cat_next_fext_envelope.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace cat_next_fext_test {

inline PluginToolCatNextFextEnvelope& plugin() {
  static PluginToolCatNextFextEnvelope instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A fatal failure of the test when the page does not open.
inline void openPage(QSharedPointer<CatNextFextEnvelopeTool>& tool, QPointer<QWidget>& page,
                     bool restore = true) {
  plugin();
  tool = ToolBase::create("cat_next_fext_envelope").dynamicCast<CatNextFextEnvelopeTool>();
  ASSERT_TRUE(tool);
  page = tool->run();
  ASSERT_TRUE(page);
  if (restore)
    tool->restoreUiState("");
}

// SDD21 falls linearly in dB from `sdd21_from` at 10 MHz to `sdd21_to` at 6 GHz; SDD22 is
// `sdd22_db`; every other element far below every limit.
inline PortNetworkPtr network(const QString& name, double sdd21_from, double sdd21_to,
                              double sdd22_db = -80.0) {
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 600);
  return cat_test::singleEnded(cat_test::mixedNetwork(
      f,
      [=](int r, int c, double x) -> std::complex<double> {
        const double t = (x - 10e6) / (6000e6 - 10e6);
        if ((r == 1 && c == 0) || (r == 0 && c == 1))
          return cat_test::fromDb(sdd21_from + t * (sdd21_to - sdd21_from)) *
                 std::polar(1.0, -2 * M_PI * x * 1e-9);
        if (r == 1 && c == 1)
          return cat_test::fromDb(sdd22_db);
        return 1e-4;
      },
      name));
}

inline Core::CatPortNetworkSystemPtr system(const QString& name, bool with_next = true) {
  Core::CatPortNetworkSystemPtr s(new Core::CatPortNetworkSystem());
  s->thru_pn = network(name + "_thru", -1.0, -1.0, -5.0);
  if (with_next)
    s->next_pns = {network(name + "_next", -40.0, -20.0)};
  s->fext_pns = {network(name + "_fext", -35.0, -35.0)};
  return s;
}

inline Core::CatPortNetworkSystemPtr twoPortSystem() {
  Core::CatPortNetworkSystemPtr s(new Core::CatPortNetworkSystem());
  s->thru_pn.reset(new Core::PortNetwork());
  s->thru_pn->setMatrix(
      orim_test::makeMatrix(2, orim_test::linearFreqs(10e6, 10e6, 100),
                            [](int, int, double) { return std::complex<double>(0.5); }),
      true);
  s->thru_pn->setName("two.s2p");
  return s;
}

}  // namespace cat_next_fext_test
