// The example fixture de-embedding inside the built orim with the 2x-thru and
// the total stored as Z, Y or at 75 ohm (the same physics): the device of the
// S files, or a refusal in words naming both files and their references.
#include "core/port_network/port_network.h"
#include "testing/network_stored_forms.h"
#include "testing/orim_process.h"

#include <gtest/gtest.h>

namespace {

using orim_test::StoredForm;

// Adds nothing to its base; it gives the tests below a suite name of their own.
class SfdStoredFormsRun : public orim_test::OrimProcessTest {};

// The load call returns an error text, which is empty on success. A failure is recorded with
// EXPECT because a fatal ASSERT cannot be used in a function that returns a value, so after a
// failure the caller still gets a matrix.
PelzoParameterMatrix loaded(const QString& file) {
  Core::PortNetwork network;
  EXPECT_EQ(network.loadMatrixFromTouchstone(file), "") << file.toStdString();
  return network.getMatrix();
}

// The first line of `out` that contains `start`, from there on.
QString lineOf(const QString& out, const QString& start) {
  // Cuts off whatever precedes the match: "solver: dut_S_Z_p.s2p: written" searched for
  // "dut_S_Z_p.s2p" gives "dut_S_Z_p.s2p: written".
  for (const QString& line : out.split('\n')) {
    const int at = line.indexOf(start);
    if (at >= 0)
      return line.mid(at);
  }
  // With no match the result is empty, so a check on how the line ends fails instead of passing
  // unnoticed.
  return QString();
}

// Writes both example networks in four forms, lets one solver process work through all pairs in a
// generated script, then compares each written device with that of the S pair or checks the
// refusal.
TEST_F(SfdStoredFormsRun, EveryStoredFormGivesTheDeviceOfTheSFilesOrARefusal) {
  const struct {
    // The tag is part of the file names, as in thru_Z.s2p, and the cases below refer to the forms
    // by it.
    const char* tag;
    StoredForm form;
  } forms[] = {
      {"S", StoredForm::S}, {"Z", StoredForm::Z}, {"Y", StoredForm::Y}, {"S75", StoredForm::S75}};
  const PelzoParameterMatrix thru = loaded(ORIM_SOURCE_DIR "/examples/sfd_2xthru.s2p");
  const PelzoParameterMatrix total = loaded(ORIM_SOURCE_DIR "/examples/sfd_total.s2p");
  for (const auto& f : forms) {
    write(QStringLiteral("thru_%1.s2p").arg(f.tag), orim_test::storedTouchstone(thru, f.form));
    write(QStringLiteral("total_%1.s2p").arg(f.tag), orim_test::storedTouchstone(total, f.form));
  }
  // 2x-thru form, total form, auto-correction.
  const struct {
    // The two S/S entries, plain and corrected, must stay in this table: their output files are
    // the references for the other cases.
    const char* thru;
    const char* total;
    bool corrected;
  } cases[] = {{"S", "S", false}, {"S", "Z", false},     {"S", "Y", false},   {"Z", "S", false},
               {"Y", "Y", false}, {"S75", "S75", false}, {"S", "S75", false}, {"S75", "S", false},
               {"S", "S", true},  {"S", "Z", true},      {"Y", "S", true},    {"S75", "S75", true},
               {"S", "S75", true}};
  // run() catches what a pair throws and prints it after the output name, so one refusal does not
  // keep the remaining pairs from running. Each pair thus leaves either "<out>: written" or
  // "<out>: <message>".
  QString script =
      "var dir = Cli.getArgument(1);\n"
      "function run(thru, total, corrected, out) {\n"
      "  try {\n"
      "    var dut = SmartFixtureDeembedding.calculate(loadBlockFromFile(dir + '/' + thru),\n"
      "        loadBlockFromFile(dir + '/' + total), new PortNetwork(), new PortNetwork(),\n"
      "        false, corrected, 0);\n"
      "    dut.saveMatrixToTouchstone(dir + '/' + out);\n"
      "    Out.important(out + ': written');\n"
      "  } catch (e) { Out.important(out + ': ' + e.message); }\n"
      "}\n";
  // Serves as file name and as key in the output: S with S75 and correction gives dut_S_S75_c.s2p,
  // without correction dut_S_S75_p.s2p.
  auto name = [](const auto& c) {
    return QStringLiteral("dut_%1_%2_%3.s2p").arg(c.thru, c.total, c.corrected ? "c" : "p");
  };
  for (const auto& c : cases)
    script += QStringLiteral("run('thru_%1.s2p', 'total_%2.s2p', %3, '%4');\n")
                  .arg(c.thru, c.total, c.corrected ? "true" : "false", name(c));
  write("stored_forms.js", script.toUtf8());
  // The limit covers all thirteen cases, which share one process.
  run_timeout_ms_ = 300000;
  // The folder passed last is what the script reads through Cli.getArgument(1).
  const int code = run({"--solver", "-g", path("stored_forms.js"), folder_.path()});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  ASSERT_EQ(code, 0) << out.toStdString();

  for (const auto& c : cases) {
    SCOPED_TRACE(name(c).toStdString());
    // True when exactly one of the two is stored at 75 ohm: S with S75 is mixed, S75 with S75 is
    // not.
    const bool mixed = (QString(c.thru) == "S75") != (QString(c.total) == "S75");
    if (mixed) {
      const QString thru_ohm = QString(c.thru) == "S75" ? "75" : "50";
      const QString total_ohm = QString(c.total) == "S75" ? "75" : "50";
      const QString line = lineOf(out, name(c) + ": ");
      EXPECT_TRUE(line.endsWith(
          QStringLiteral("Converting reference impedance is not implemented: the networks do not "
                         "share one reference impedance (%1 ohm: \"thru_%2.s2p\"; %3 ohm: "
                         "\"total_%4.s2p\").")
              .arg(thru_ohm, c.thru, total_ohm, c.total)))
          << line.toStdString();
      // The refusal is thrown before the script reaches its save call, so no file may exist.
      EXPECT_FALSE(exists(name(c)));
      continue;
    }
    ASSERT_TRUE(out.contains(name(c) + ": written")) << out.toStdString();
    const PelzoParameterMatrix expected =
        loaded(path(QStringLiteral("dut_S_S_%1.s2p").arg(c.corrected ? "c" : "p")));
    PelzoParameterMatrix device = loaded(path(name(c)));
    EXPECT_EQ(device.getParameterType(), ParameterS);
    // The device comes out at the reference of the total, here 75 ohm. S-parameters at different
    // references cannot be compared entry by entry, so it is brought to the 50 ohm of the expected
    // matrix first.
    if (QString(c.total) == "S75") {
      EXPECT_EQ(device.getRefImpedanceOhms(), 75.0);
      device = orim_test::renormalized(device, 50.0);
    }
    EXPECT_LT(orim_test::largestSDifference(device, expected), 1e-6);
  }
}

}  // namespace
