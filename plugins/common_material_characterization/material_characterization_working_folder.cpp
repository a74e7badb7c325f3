/*
 * Brackets one job with its own temporary folder: the caller creates it, checks `error`, runs the
 * job and hands the same path back for removal.
 */
#include "plugins/common_material_characterization/material_characterization_working_folder.h"

#include "core/material_characterization/material_characterization_common.h"
#include "ide/public/ide_application_interface.h"

#include <QDir>
#include <QRandomGenerator>

QString createMaterialCharacterizationWorkingFolder(QString& error) {
  const IdeApplicationInterface* application = IdeApplicationInterface::instance();
  const QString instance = application != nullptr ? application->getInstanceId() : QString();
  // The 64 random bits, written in hex, keep apart the jobs of one instance, which share the rest
  // of the name.
  const QString dir = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/orim-temp-") + instance +
                      QStringLiteral("-") +
                      QString::number(QRandomGenerator::system()->generate64(), 16);
  error = makePrivateMaterialCharacterizationTempDir(dir);
  // The path is returned even when making the folder failed, so only `error` tells success.
  return dir;
}

void removeMaterialCharacterizationWorkingFolder(const QString& dir) {
  if (dir.isEmpty())
    return;
  removeMaterialCharacterizationTempDir(dir, QString());
  // The folder is the job's own: what IMLCRun left besides its known files goes too.
  if (materialCharacterizationBoolSetting(ImlcSettings::kRemoveTmpDir, true))
    QDir(dir).removeRecursively();
}
