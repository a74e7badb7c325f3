// A stand-in for the solver process in the tests: runs the IMLCRun runner once, with a job
// object of its own unless told otherwise, so that a test can kill it in the middle of a run.
//   imlc_run_probe <settings folder> <IMLCRun binary> <deck> [--no-job]

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"

#include <QCoreApplication>
#include <QSettings>

#include <exception>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() < 4)
    return 2;
  QCoreApplication::setOrganizationName("Calvorin Test");
  QCoreApplication::setApplicationName("imlc_run_probe");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, args[1]);
  if (!AppSettings::init())
    return 2;
  AppSettings::setValue(ImlcSettings::kBinary, args[2]);
  const bool with_job = !args.contains(QStringLiteral("--no-job"));
  try {
    Core::materialCharacterizationRunImlcOnFile(
        args[3], true, QStringLiteral("smooth_imlc.s4p"),
        with_job ? createProcessJobObject(false) : ProcessJobHandle());
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
