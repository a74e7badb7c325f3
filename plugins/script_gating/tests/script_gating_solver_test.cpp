// The Gating namespace inside the built orim: a script takes the example line stored in each form
// a Touchstone file may give it to time parameters and back.
#include "core/port_network/port_network.h"
#include "libraries/sparameters/scattering_form.h"
#include "testing/orim_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

class GatingSolverRun : public orim_test::OrimProcessTest {};

// The script stores examples/mc_line.s2p as Z and Y files and reads them back, and converts it
// to T and ABCD in memory; every form goes to time parameters and back, in the type it was
// stored in, and its S form is the S file's round trip. (The Z and Y values were transformed as
// they were and came back labelled S, 330 and 1.0 off as S.)
TEST_F(GatingSolverRun, EveryStoredFormComesBackAsTheSFileDoes) {
  write("forms.js", R"(var source = loadBlockFromFile(Cli.getArgument(1));
var settings = new GatingSettings();
var forms = ["S", "Z", "Y", "T", "A"];
for (var i = 0; i < forms.length; ++i) {
  var pn = source.clone();
  if (forms[i] != "S")
    pn.convertParameterType(forms[i]);
  if (forms[i] == "Z" || forms[i] == "Y") {
    pn.saveMatrixToTouchstone("stored_" + forms[i] + ".s2p");
    pn = loadBlockFromFile("stored_" + forms[i] + ".s2p");
  }
  var time = Gating.calculateTimeParameters(pn, settings);
  var back = Gating.calculateSParameters(pn, time, settings);
  // Touchstone holds no T or ABCD: those are written as their S form.
  if (forms[i] == "T" || forms[i] == "A")
    back.convertParameterType("S");
  back.saveMatrixToTouchstone("back_" + forms[i] + ".s2p");
}
)");
  ASSERT_EQ(run({"--solver", "-g", path("forms.js"), ORIM_SOURCE_DIR "/examples/mc_line.s2p"}), 0)
      << (readFile("stderr_solver.txt") + pipe_output_).toStdString();

  const auto load = [this](const char* form) {
    Core::PortNetwork network;
    EXPECT_EQ(network.loadMatrixFromTouchstone(path(QStringLiteral("back_%1.s2p").arg(form))),
              QString())
        << form;
    return network.getMatrix();
  };
  const PelzoParameterMatrix s = load("S");
  ASSERT_GT(s.getNumFreqs(), 2u);
  const struct {
    const char* form;
    ParameterType type;
  } cases[] = {{"Z", ParameterZ}, {"Y", ParameterY}, {"T", ParameterS}, {"A", ParameterS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const PelzoParameterMatrix back = load(c.form);
    EXPECT_EQ(back.getParameterType(), c.type);
    const PelzoParameterMatrix as_s = scatteringForm(back);
    ASSERT_EQ(as_s.getNumFreqs(), s.getNumFreqs());
    double worst = 0.0;
    for (std::uint64_t p = 0; p < s.getNumFreqs(); ++p)
      for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col)
          worst = std::max(worst, std::abs(as_s.getComplex(r, col, p) - s.getComplex(r, col, p)));
    EXPECT_LT(worst, 1e-6);
  }
}

}  // namespace
