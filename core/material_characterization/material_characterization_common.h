#pragma once
// The material characterization settings file, and running IMLCRun.
//
// The settings file: XML with the document type
// "PelzoMaterialCharacterizationSettings" and the one element "materialCharacterizationSettings"
// (MaterialCharacterizationSettings::serialize). Saving is
// MaterialCharacterizationSettings::saveToXmlFile.

#include "core/port_network/port_network.h"
#include "platform/process_job.h"

#include <QString>

class QXmlStreamReader;

namespace Core {

class MaterialCharacterizationSettings;

// The reference impedance of every model matrix of both methods, the built-in solver's and
// IMLCRun's: the measured networks are read, compared and drawn as S-parameters at it.
constexpr double kMaterialModelReferenceOhms = 50.0;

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

// IMLCRun, the outside 3-D field solver, builds the smooth, rough and Dk model matrices of
// both material methods. It is started with three arguments: the deck's bare file name, "-f"
// and the result's file name; its working folder is the deck's folder. It must leave a
// Touchstone file of at least four ports under that name (and, for smooth and rough models,
// "<stem>.tab" beside it). Everything below runs on the solver's script thread and blocks it.

// Where and how one IMLCRun run happens.
struct ImlcRunInfo {
  // Temporary folder of the calculation: decks, results and tables.
  QString tmp_dir;
  // Job object every started IMLCRun joins (the solver's own); null for none.
  ProcessJobHandle job_handle;
};

// Settings keys the runner and its callers read.
namespace ImlcSettings {
// Path of the IMLCRun executable; a relative path is taken from the running executable's
// folder. Absent means "not configured".
inline const char* const kBinary = "solver/material_characterization/imlcrun_binary";
// False keeps the temporary folders for inspection; absent means true.
inline const char* const kRemoveTmpDir = "material_characterization/remove_tmp_dir";
// True chooses IMLCRun over the built-in cross-section calculation; absent means false.
inline const char* const kUseImlcrun = "solver/material_characterization/use_imlcrun";
}  // namespace ImlcSettings

// A boolean setting: `fallback` when the key is absent; a stored text reads "true" (any case)
// or a non-zero number as true, and any other text, one that is no boolean at all among them,
// as false.
bool materialCharacterizationBoolSetting(const char* key, bool fallback);

namespace Core {

// Runs IMLCRun on the deck input_file (already written) and returns its result
// result_file_name (a bare name, written beside the deck), loaded and converted to mixed mode
// (differential 1, differential 2, common 1, common 2). With is_differential false the result
// is the common-mode 2-port at 50 ohm in hertz. A result file of that name left from an
// earlier run is deleted first, so only this run's output is ever loaded. IMLCRun's exit code
// is logged but not judged. Failures are reported and thrown (ELogicError for a missing
// configuration or result, ERuntimeError for a process that cannot start or crashes).
PortNetworkPtr materialCharacterizationRunImlcOnFile(const QString& input_file,
                                                     bool is_differential,
                                                     const QString& result_file_name,
                                                     const ProcessJobHandle& job_handle);

}  // namespace Core

// Deletes from dir every plain file whose name contains a case-insensitive match of the
// regular expression pattern (empty: "^(smooth|rough|dk)+"), then removes dir if it is empty.
// Does nothing to a missing folder or a file-system root, and only reports (once, at the
// important level) when the settings keep temporary folders. Failures are ignored.
void removeMaterialCharacterizationTempDir(const QString& dir, const QString& pattern);

// Makes dir (with missing parents) a folder only the current user can enter: a new folder is
// created with mode 0700; an existing one must be a real folder (no symbolic link) owned by
// the user and closed to group and others. The folder's name is on IMLCRun's command line
// and may lie in the shared system temporary folder, so nobody else may plant or read files
// in it. Returns "" on success, else "Could not create temporary directory \"<dir>\", cannot
// continue.".
QString makePrivateMaterialCharacterizationTempDir(const QString& dir);

namespace Core {

// Makes tmp_dir private (makePrivateMaterialCharacterizationTempDir) and writes the deck text as
// UTF-8 into tmp_dir/file_name, replacing an earlier file; returns the deck's path. A folder
// that cannot be made private is reported and thrown as ERuntimeError "Error running IMLC:
// <reason>", a failed write as ELogicError "Cannot create input imp file: <reason>.".
QString writeMaterialCharacterizationImlcDeck(const QString& tmp_dir, const QString& file_name,
                                              const QString& deck);

}  // namespace Core
