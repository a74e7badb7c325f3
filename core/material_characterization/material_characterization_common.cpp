#include "core/material_characterization/material_characterization_common.h"

#include "core/material_characterization/material_characterization.h"
#include "libraries/support/xml_document.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace Core {

namespace {

QString fileTitle() {
  return QCoreApplication::translate("MaterialCharacterization",
                                     "Material Characterization settings");
}

}  // namespace

void loadMaterialCharacterizationSettingsDocument(MaterialCharacterizationSettings& settings,
                                                  QXmlStreamReader& xml) {
  readXmlDocument(
      xml, [&settings](QXmlStreamReader& reader) { settings.unserialize(reader); },
      kMaterialCharacterizationSettingsDocumentType, kMaterialCharacterizationSettingsRootElement,
      fileTitle());
}

QString loadMaterialCharacterizationSettingsFile(MaterialCharacterizationSettings& settings,
                                                 const QString& file_name) {
  // Read into a copy, so that a file that fails halfway changes nothing.
  MaterialCharacterizationSettings read = settings;
  const QString error = xmlReadFile(file_name, [&read](QXmlStreamReader& xml) {
    loadMaterialCharacterizationSettingsDocument(read, xml);
  });
  if (error.isEmpty())
    settings = read;
  return error;
}

}  // namespace Core
