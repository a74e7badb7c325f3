// The Pcr namespace inside the built orim: the example script on the example
// coupled pair prints the check's lines and tables, and the check's figures hold when the data
// move in their last bits.
#include "core/port_network/port_network.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "testing/network_stored_forms.h"
#include "testing/orim_process.h"
#include "testing/synthetic_networks.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class PcrSolverRun : public orim_test::OrimProcessTest {};

TEST_F(PcrSolverRun, ExampleScriptPrintsTheThreeTables) {
  const int code = run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/pcr_check.js",
                        ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_EQ(code, 0) << out.toStdString();
  const QStringList lines = out.split('\n');
  const int checking = lines.indexOf("Checking matrix: \"coupled_pair.s4p\"");
  ASSERT_GT(checking, 0) << out.toStdString();
  const QRegularExpression row("^\\d+\\.\\d{3}  \\d+\\.\\d{3}  \\d+\\.\\d{3}  \\d+\\.\\d{3}$");
  int at = checking;
  for (const char* header :
       {"Passivity quality estimation (mV):", "Causality quality estimation (mV):",
        "Reciprocity quality estimation (mV):"}) {
    const int found = lines.indexOf(header, at);
    ASSERT_GT(found, at) << header << "\n" << out.toStdString();
    EXPECT_EQ(lines[found - 1], "") << header;
    for (int r = 1; r <= 4; ++r)
      EXPECT_TRUE(row.match(lines.value(found + r)).hasMatch())
          << lines.value(found + r).toStdString();
    at = found;
  }
}

// What a check prints of each network, in the order of the script's arguments: the three tables
// of estimates (mV) and the port network's causality, pulse causality, passivity and
// reciprocity (%).
struct Figures {
  QString name;
  std::vector<double> estimates;
  std::vector<double> percentages;
};

std::vector<Figures> figuresOf(const QString& out) {
  std::vector<Figures> all;
  const QRegularExpression number("^-?\\d+(\\.\\d+)?$");
  for (const QString& line : out.split('\n')) {
    if (line.startsWith("Checking matrix: ")) {
      all.push_back({line.mid(17), {}, {}});
      continue;
    }
    if (all.empty())
      continue;
    const bool percentages = line.startsWith("Percentages: ");
    const QStringList cells = (percentages ? line.mid(13) : line).split(' ', Qt::SkipEmptyParts);
    bool numbers = !cells.isEmpty();
    for (const QString& cell : cells) numbers = numbers && number.match(cell).hasMatch();
    if (!numbers)
      continue;
    for (const QString& cell : cells)
      (percentages ? all.back().percentages : all.back().estimates).push_back(cell.toDouble());
  }
  return all;
}

// `a` and `b` agree to 0.01 mV and 0.1 % (the printed figures round to 0.001 mV and 0.01 %).
void expectSameFigures(const Figures& a, const Figures& b) {
  SCOPED_TRACE((a.name + " and " + b.name).toStdString());
  ASSERT_EQ(a.estimates.size(), b.estimates.size());
  ASSERT_EQ(a.percentages.size(), 4u);
  ASSERT_EQ(b.percentages.size(), 4u);
  for (size_t i = 0; i < a.estimates.size(); ++i)
    EXPECT_NEAR(a.estimates[i], b.estimates[i], 0.01) << "estimate " << i;
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(a.percentages[i], b.percentages[i], 0.1) << "percentage " << i;
}

// Every stored value times (1 + 1e-12 n), n complex Gaussian noise: the same data in other
// last bits.
QByteArray roundedOtherwise(const QString& file, unsigned seed) {
  Core::PortNetwork network;
  EXPECT_EQ(network.loadMatrixFromTouchstone(file), "");
  return writeTouchstone(orim_test::withLastBitsMoved(network.getMatrix(), 1e-12, seed));
}

// The check's estimates and the percentages move by less than 0.01 mV and 0.1 % when the data
// move in their last bits. The examples hold constant negative crosstalk (whose phase sits at
// +pi or -pi by its last bits and whose responses end on a plateau), elements that are zero but
// for a rounding value, and a FEXT whose DC value is rounding; the same network stored as S and
// as Z (two uncoupled lossless 60 ohm lines, whose reflections vanish on the grid) reads alike,
// and so do its two equal reflections.
TEST_F(PcrSolverRun, FiguresHoldWhenTheDataMoveInTheirLastBits) {
  // A network whose through paths are zero cannot be rated (-1 here): its copy neither.
  write("figures.js",
        "function rated(f) { try { return f(); } catch (e) { return -1; } }\n"
        "for (var i = 1; i <= Cli.getArgumentCount(); ++i) {\n"
        "  var pn = loadBlockFromFile(Cli.getArgument(i));\n"
        "  Pcr.calculateAll(pn, new PcrSettings(), new PcrCheckInfo());\n"
        "  var c = rated(function() { return pn.checkQualityCausality(true); });\n"
        "  var p = rated(function() {\n"
        "    return pn.checkQualityCausalityPulse(true, 30e-12, 10e9);\n"
        "  });\n"
        "  Out.info('Percentages: ' + c + ' ' + p + ' ' + pn.checkQualityPassivity(true) + ' ' +\n"
        "           pn.checkQualityReciprocity(true));\n"
        "}\n");
  const char* examples[] = {
      "usb_cable_fail/N1_Tx(L)_Tx(R).s4p",
      "usb_cable_pass/N1_Tx(L)_Tx(R).s4p",
      "usb_cable_pass/N3_DD(L)_DD(R).s4p",
      "eul_fext.s4p",
      "matched_line.s2p",
      "two_pairs.s8p",
      "coupled_pair.s4p",
      "snp_to_smp/IL_RX0.s4p",
  };
  QStringList arguments = {"--solver", "-g", path("figures.js")};
  int index = 0;
  for (const char* example : examples) {
    const QString file = ORIM_SOURCE_DIR "/examples/" + QString(example);
    const QString copy = QString("rounded_%1.%2").arg(index++).arg(QFileInfo(file).suffix());
    write(copy, roundedOtherwise(file, unsigned(index)));
    arguments << file << path(copy);
  }
  orim_test::LineSpec spec;
  spec.impedance = 60.0;
  spec.delay_s = 200e-12;
  const PelzoParameterMatrix pair = orim_test::uncoupledPair(
      orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800)),
      orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800)), false);
  write("lines_as_S.s4p", orim_test::storedTouchstone(pair, orim_test::StoredForm::S));
  write("lines_as_Z.s4p", orim_test::storedTouchstone(pair, orim_test::StoredForm::Z));
  arguments << path("lines_as_S.s4p") << path("lines_as_Z.s4p");

  run_timeout_ms_ = 300000;
  const int code = run(arguments);
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  ASSERT_EQ(code, 0) << out.toStdString();
  const std::vector<Figures> figures = figuresOf(out);
  ASSERT_EQ(figures.size(), 2 * std::size(examples) + 2) << out.toStdString();
  for (size_t i = 0; i < std::size(examples); ++i) {
    ASSERT_EQ(figures[2 * i].estimates.size() % 3, 0u);
    ASSERT_GT(figures[2 * i].estimates.size(), 0u);
    expectSameFigures(figures[2 * i], figures[2 * i + 1]);
  }
  const Figures& as_s = figures[2 * std::size(examples)];
  const Figures& as_z = figures[2 * std::size(examples) + 1];
  expectSameFigures(as_s, as_z);
  // In sequential order S11, S22, S33 and S44 are the four equal reflections of each table.
  ASSERT_EQ(as_s.estimates.size(), 48u);
  for (const Figures* form : {&as_s, &as_z})
    for (int table = 0; table < 3; ++table)
      for (int port = 1; port < 4; ++port)
        EXPECT_NEAR(form->estimates[16 * table + 5 * port], form->estimates[16 * table], 0.01)
            << form->name.toStdString() << " table " << table << " S" << port + 1 << port + 1;
}

}  // namespace
