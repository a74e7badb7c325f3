// Writes the EUL FEXT example files into the folder given: eul_thru.s2p, the THRU as a
// single-ended 2-port, and eul_fext.s4p, the EUL structure as a single-ended 4-port in odd/even
// port order; both the fake IMLCRun's models of the default stack-up with the true values of
// testing/fake_imlcrun/eul_fext_structures.h, on 401 points from 0 to 20 GHz.
#include "core/material_characterization/eul_fext.h"
#include "testing/fake_imlcrun/eul_fext_structures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_eul_fext_examples <folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  orim_test::useFakeImlcrun();
  QTemporaryDir work;
  Core::EulFextSettings settings;
  settings.thruIsDifferential_ = false;
  const struct {
    bool eul_structure;
    const char* file;
    const char* comment;
  } files[] = {
      {false, "eul_thru.s2p", "EUL FEXT example THRU: 10 in stripline, single-ended"},
      {true, "eul_fext.s4p", "EUL FEXT example EUL structure: 3 in pair, odd/even ports"},
  };
  for (const auto& f : files) {
    PortNetworkPtr pn = orim_test::measuredEulFextNetwork(
        orim_test::fakeEulFextModel(settings, work.path(), f.eul_structure, 401), f.file);
    PelzoParameterMatrix matrix = pn->getMatrix();
    matrix.setComment(std::string(f.comment) +
                      ", core Dk 3.62, prepreg Dk 3.98, Df 0.01 at 1 GHz (fake IMLCRun model)");
    pn->setMatrix(matrix, true);
    const QString error =
        pn->saveMatrixToTouchstone(out.filePath(f.file), false, Core::PortNetwork::ExportAsStored);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
  }
  return 0;
}
