/*
 * Prepares settings that select the fake solver and builds the networks the EUL FEXT tests
 * measure. The fake must be configured first, because the model comes from running it with known
 * Dk and Df values. That model then becomes either a bare measured network or one embedded between
 * two fixture halves, returned together with the 2x-thru of those halves. The frequency points of
 * the model carry through to the fixtures, so that everything cascaded lies on the same sweep.
 */
#include "testing/fake_imlcrun/eul_fext_structures.h"

#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "testing/synthetic_networks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace orim_test {

namespace {

// The 2-port of ports (first, first + 1) of a 4-port.
PelzoParameterMatrix twoPortBlock(const PelzoParameterMatrix& m, int first) {
  const std::vector<double> f = m.getFreqValues(FrequencyHz);
  return orim_test::makeMatrix(2, f, [&](int row, int col, double hz) {
    // The callback receives a frequency rather than an index, so the index is looked up; this
    // needs f in ascending order.
    const size_t k = size_t(std::lower_bound(f.begin(), f.end(), hz) - f.begin());
    return std::complex<double>(m.getRe(first + row, first + col, k),
                                m.getIm(first + row, first + col, k));
  });
}

// A 1 in, 50 ohm line on the model's points (its 0 Hz point evaluated at 1 Hz, as the fake's
// model is).
PelzoParameterMatrix fixtureHalf(const PelzoParameterMatrix& model) {
  const std::vector<double> labels = model.getFreqValues(FrequencyHz);
  std::vector<double> f = labels;
  if (f.front() == 0.0)
    f.front() = 1.0;
  orim_test::RlgcLineSpec spec;
  spec.length_m = 0.0254;
  PelzoParameterMatrix half = orim_test::makeRlgcLine(spec, f);
  // Restores the 0 Hz label, since the half is cascaded with networks that still carry it.
  half.setFreq(labels, FrequencyHz);
  return half;
}

PortNetworkPtr network(const PelzoParameterMatrix& matrix, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  pn->setName(name);
  return pn;
}

}  // namespace

// The static pointer makes the store once per process, and the folder is kept for as long as the
// process runs. The fake is configured again on every call, which undoes settings a previous test
// changed.
void useFakeImlcrun() {
  static QTemporaryDir* folder = nullptr;
  if (folder == nullptr) {
    folder = new QTemporaryDir();
    QCoreApplication::setOrganizationName(QStringLiteral("Calvorin Test"));
    QCoreApplication::setApplicationName(QStringLiteral("script_eul_fext_tests"));
    // Must come before AppSettings::init(), as QSettings::setPath() has no effect on QSettings
    // objects that already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder->path());  // no default configuration there
    AppSettings::init();
    QDir::setCurrent(saved);
  }
  configureFakeImlcrun();
}

void configureFakeImlcrun() {
  AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral(FAKE_IMLCRUN_BINARY));
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
}

bool configureSolverFakeImlcrun(const QString& config_home, bool use_imlcrun) {
  const QString file = QDir(config_home).filePath(QStringLiteral("Ostrevo/Calvorin.ini"));
  if (!QDir().mkpath(QFileInfo(file).path()))
    return false;
  QFile ini(file);
  if (!ini.open(QIODevice::WriteOnly))
    return false;
  // Written as plain INI text because the file is for another process. In this format the
  // backslash separates nested groups, so the key reads as
  // solver/material_characterization/imlcrun_binary.
  ini.write("[solver]\nmaterial_characterization\\imlcrun_binary=" FAKE_IMLCRUN_BINARY "\n");
  ini.write(use_imlcrun ? "material_characterization\\use_imlcrun=true\n"
                        : "material_characterization\\use_imlcrun=false\n");
  return true;
}

PelzoParameterMatrix fakeEulFextModel(const Core::EulFextSettings& settings, const QString& tmp_dir,
                                      bool eul_structure, int points) {
  Core::EulFextResult truth;
  // The known values are passed in the form of a search result, so the model is calculated as it
  // would be for a candidate of the search.
  truth.dkCoreAt1GHz_ = kEulFextDkCore;
  truth.dkPrepregAt1GHz_ = kEulFextDkPrepreg;
  truth.dfAt1GHz_ = kEulFextDf;
  ImlcRunInfo info;
  info.tmp_dir = tmp_dir;
  PelzoParameterMatrix model =
      Core::eulFextCalculateMatrixForDk(settings, truth, true, info, eul_structure)->getMatrix();
  // The fake appends every run to this log. Removing it keeps the run made here out of the calls a
  // test later counts in tmp_dir.
  QFile::remove(tmp_dir + "/fake_imlcrun_calls.log");
  // The step covers 20 GHz in points - 1 intervals: 401 points give 50 MHz. At least two points
  // are needed.
  model.interpolate(orim_test::linearFreqs(0.0, 20e9 / (points - 1), points));
  return model;
}

PortNetworkPtr measuredEulFextNetwork(const PelzoParameterMatrix& model, const QString& name) {
  PelzoParameterMatrix m = model;
  if (m.getNumPorts() == 4) {
    m.convertPortDefinitionType(PortDefinitionSingleEnded,
                                PelzoParameterMatrix::PortDefinitionMappings());
    m.reorderPorts({1, 3, 2, 4});
  }
  return network(m, name);
}

std::pair<PortNetworkPtr, PortNetworkPtr> fixturedEulFextNetworks(const PelzoParameterMatrix& model,
                                                                  const QString& name) {
  const PelzoParameterMatrix half = fixtureHalf(model);
  const PelzoParameterMatrix thru_line = orim_test::makeTwoXThru(half);
  // The right half is reversed so that both halves face the structure with the same end.
  const auto embed = [&](const PelzoParameterMatrix& dut) {
    return orim_test::cascade(orim_test::cascade(half, dut), orim_test::reversed(half));
  };
  if (model.getNumPorts() == 2)
    return {network(embed(model), name), network(thru_line, name + "_2xthru")};
  // The halves are uncoupled 50 ohm lines: each mode of the pair sees the same half.
  const PelzoParameterMatrix total =
      orim_test::modalPair(embed(twoPortBlock(model, 0)), embed(twoPortBlock(model, 2)), true);
  return {network(total, name),
          network(orim_test::uncoupledPair(thru_line, thru_line, true), name + "_2xthru")};
}

}  // namespace orim_test
