#pragma once
// The material characterization settings file: XML with the document type
// "PelzoMaterialCharacterizationSettings" and the one element "materialCharacterizationSettings"
// (MaterialCharacterizationSettings::serialize). Saving is
// MaterialCharacterizationSettings::saveToXmlFile.

#include <QString>

class QXmlStreamReader;

namespace Core {

class MaterialCharacterizationSettings;

constexpr char kMaterialCharacterizationSettingsDocumentType[] =
    "PelzoMaterialCharacterizationSettings";
constexpr char kMaterialCharacterizationSettingsComment[] =
    "PELZO Material Characterization settings file";
constexpr char kMaterialCharacterizationSettingsRootElement[] = "materialCharacterizationSettings";

// Loads a settings file into `settings`; the error text for the user ("The specified file
// doesn't exist.", the 10 MiB bound, "Cannot open file: ...", "Cannot load file: ...",
// "Cannot read file: ..."), empty on success. A failed load leaves `settings` as it was.
QString loadMaterialCharacterizationSettingsFile(MaterialCharacterizationSettings& settings,
                                                 const QString& file_name);

// Checks the document type and the root element of the document `xml` is at the start of and
// reads the element into `settings`. A wrong type or root raises "The specified file is not a
// valid Material Characterization settings file." on the reader and reads nothing.
void loadMaterialCharacterizationSettingsDocument(MaterialCharacterizationSettings& settings,
                                                  QXmlStreamReader& xml);

}  // namespace Core
