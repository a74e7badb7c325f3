/*
 * Turns the settings and the current Dk and Df of an EUL FEXT job into solver decks, runs IMLCRun
 * on them and hands back the model matrices. A request checks the settings and settles whether
 * IMLCRun is to be used; its runner then clears old files of that kind, writes the deck and loads
 * the result. Without IMLCRun the Dk request throws, while the smooth or rough request warns and
 * returns null. The settings are checked in the requests alone, so code that calls the fillers or
 * runners directly must call checkEulFextModelSettings first.
 */
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_model_checks_p.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/imlc_deck_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>

namespace Core {

namespace {

using MaterialModelChecks::requirePositive;

// In hertz. It goes into each deck filled here, so the smooth, rough and Dk-search models end at
// the same frequency.
constexpr double kEulDeckTruncationHz = 20e9;

// Converts lengths to mil, the unit of ImlcDeckValues, and reads Dk and Df from `result` at each
// call, so a search changes the model by changing those fields. Nothing is checked here: a prepreg
// no higher than the traces would give a zero or negative h1.
QString fillDeck(const EulFextSettings& settings, const EulFextResult& result, bool eul_structure,
                 double roughness_level) {
  const LengthValue& long_width =
      eul_structure ? settings.eulTraceLongWidth_ : settings.thruTraceLongWidth_;
  const LengthValue& short_width =
      eul_structure ? settings.eulTraceShortWidth_ : settings.thruTraceShortWidth_;
  ImlcDeckValues v;
  v.wl = long_width.valueIn(LengthMil);
  // The width difference is split evenly between the two sides: 5 mil at the bottom and 4 mil at
  // the top give an inset of 0.5 mil.
  v.e = (v.wl - short_width.valueIn(LengthMil)) / 2.0;
  if (eul_structure)
    v.s = settings.eulTraceSpacing_.valueIn(LengthMil);
  else  // a single-ended THRU: the second trace so far away that the line is modelled alone
    v.s = settings.thruIsDifferential_ ? settings.thruTraceSpacing_.valueIn(LengthMil) : 10000.0;
  v.t = settings.traceThickness_.valueIn(LengthMil);
  v.h2 = settings.coreHeight_.valueIn(LengthMil);
  // The prepreg height includes the layer the traces lie in, while h1 counts from their top: 5 mil
  // of prepreg over 1.2 mil traces leaves 3.8 mil. This needs v.t, so it must stay below that
  // assignment.
  v.h1 = settings.prepregHeight_.valueIn(LengthMil) - v.t;
  v.length = (eul_structure ? settings.eulLength_ : settings.thruDutLength_).valueIn(LengthMil);
  v.sigma = settings.copperConductivity_;
  v.dk_core = result.dkCoreAt1GHz_;
  v.dk_prepreg = result.dkPrepregAt1GHz_;
  v.df = result.dfAt1GHz_;
  v.sphere_count = roughnessLevelToSphereCount(roughness_level);
  v.truncation_hz = kEulDeckTruncationHz;
  return fillImlcDeck(ImlcDeckTemplate::EulFext, v);
}

}  // namespace

QString fillEulFextImlcDeck(const EulFextSettings& settings, const EulFextResult& result,
                            double roughness_level) {
  // Smooth and rough models are made of the THRU alone, hence the fixed false.
  return fillDeck(settings, result, false, roughness_level);
}

QString fillEulFextImlcDeckForDk(const EulFextSettings& settings, const EulFextResult& result,
                                 bool eul_structure) {
  // A roughness level already stored in the result has no influence on the Dk search, whose models
  // are smooth.
  return fillDeck(settings, result, eul_structure, kSmoothRoughnessLevel);
}

namespace {

// Qt looks a text up under this exact context and falls back to the English source text when it
// finds no translation, so a changed context silently loses the translations.
QString runTr(const char* text) {
  return QCoreApplication::translate("Core::EulFext", text);
}

// "smooth" or "rough": the stem of a model's files.
QString modelKind(bool is_smooth) {
  return is_smooth ? QStringLiteral("smooth") : QStringLiteral("rough");
}

// IMLCRun writes its decks and results into the run's folder; without one they would land at
// the root of the file system.
void requireWorkingFolder(const ImlcRunInfo& imlc_info) {
  if (imlc_info.tmp_dir.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(
        runTr("IMLCRun needs a working folder for its input and result files; none was given."));
}

// A value given by the caller wins over the stored setting, even when it is false.
bool decideImlcrun(std::optional<bool> use_imlcrun) {
  return use_imlcrun.value_or(
      materialCharacterizationBoolSetting(ImlcSettings::kUseImlcrun, false));
}

// The bytes of a W-element table, or empty with an error line in the log.
QByteArray readTable(const QString& path) {
  QFile file(path);
  const QString shown = QDir::toNativeSeparators(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logError(QStringLiteral("Cannot open file \"%1\": %2").arg(shown, file.errorString()));
    return {};
  }
  const QByteArray bytes = file.readAll();
  // readAll reports no failure itself, so the file's error state tells a broken read from a
  // complete one; a partly read table is dropped rather than returned. An empty file gives empty
  // bytes without a log line.
  if (file.error() != QFileDevice::NoError) {
    logError(QStringLiteral("Cannot read file \"%1\": %2").arg(shown, file.errorString()));
    return {};
  }
  return bytes;
}

}  // namespace

// The checks run in order and the first that fails throws, so a user sees one problem at a time.
// The THRU spacing counts only for a differential THRU, because the deck of a single-ended one
// uses a fixed distance instead. The comparison of prepreg and trace comes after both are known to
// be finite.
void checkEulFextModelSettings(const EulFextSettings& settings) {
  requirePositive(settings.thruDutLength_.valueIn(LengthM), runTr("THRU DUT length"));
  requirePositive(settings.eulLength_.valueIn(LengthM), runTr("EUL length"));
  requirePositive(settings.thruTraceLongWidth_.valueIn(LengthM), runTr("THRU trace long width"));
  requirePositive(settings.thruTraceShortWidth_.valueIn(LengthM), runTr("THRU trace short width"));
  if (settings.thruIsDifferential_)
    requirePositive(settings.thruTraceSpacing_.valueIn(LengthM), runTr("THRU trace spacing"));
  requirePositive(settings.eulTraceLongWidth_.valueIn(LengthM), runTr("EUL trace long width"));
  requirePositive(settings.eulTraceShortWidth_.valueIn(LengthM), runTr("EUL trace short width"));
  requirePositive(settings.eulTraceSpacing_.valueIn(LengthM), runTr("EUL trace spacing"));
  requirePositive(settings.traceThickness_.valueIn(LengthM), runTr("trace thickness"));
  requirePositive(settings.coreHeight_.valueIn(LengthM), runTr("core height"));
  requirePositive(settings.prepregHeight_.valueIn(LengthM), runTr("prepreg height"));
  // The prepreg holds the traces: what lies above them is its height less their thickness.
  if (!(settings.prepregHeight_.valueIn(LengthM) > settings.traceThickness_.valueIn(LengthM)))
    PELZO_THROW_RUNTIME_ERROR(
        runTr("The prepreg height must be greater than the trace thickness."));
  requirePositive(settings.copperConductivity_, runTr("copper conductivity"));
}

PortNetworkPtr eulFextCalculateMatrixForDk(const EulFextSettings& settings,
                                           const EulFextResult& result,
                                           std::optional<bool> use_imlcrun, ImlcRunInfo imlc_info,
                                           bool eul_structure) {
  emitMessageOutput(MessageLevel::Info, runTr("Calculating matrix for dk..."));
  checkEulFextModelSettings(settings);
  // The built-in solver call never returns, so the run below is reached only with IMLCRun chosen.
  if (!decideImlcrun(use_imlcrun))
    eulFextGetMatrixWithXsectionalSolverForDk();
  const PortNetworkPtr output_pn =
      eulFextRunImlcForDk(std::move(imlc_info), settings, result, eul_structure);
  PELZO_HARD_ASSERT(output_pn);
  emitMessageOutput(MessageLevel::Info, runTr("Matrix calculated for dk."));
  return output_pn;
}

PortNetworkPtr eulFextCalculateMatrixForSmoothRough(const EulFextSettings& settings,
                                                    EulFextResult& result,
                                                    std::optional<bool> use_imlcrun,
                                                    ImlcRunInfo imlc_info, bool is_smooth) {
  emitMessageOutput(MessageLevel::Info, is_smooth ? runTr("Calculating smooth matrix...")
                                                  : runTr("Calculating rough matrix..."));
  checkEulFextModelSettings(settings);
  if (!decideImlcrun(use_imlcrun)) {
    // Saying "calculated" here would report a model that was never made.
    emitMessageOutput(MessageLevel::Warning,
                      is_smooth
                          ? runTr("No smooth matrix calculated: EUL FEXT models need IMLCRun.")
                          : runTr("No rough matrix calculated: EUL FEXT models need IMLCRun."));
    // Callers must expect null here; the result, with any table from an earlier run, is left as it
    // was.
    return {};
  }
  // Copied before imlc_info is moved into the runner, since the folder is still needed for reading
  // the table and clearing up.
  const QString tmp_dir = imlc_info.tmp_dir;
  PortNetworkPtr model =
      eulFextRunImlcForSmoothRough(std::move(imlc_info), settings, result, is_smooth);
  // The table is replaced even when it cannot be read, so the bytes of an earlier model never stay
  // behind next to a new one. If the run itself throws, this point is not reached and the old
  // table remains.
  QByteArray& table = is_smooth ? result.smoothTabData_ : result.roughTabData_;
  table =
      readTable(tmp_dir + QStringLiteral("/") + modelKind(is_smooth) + QStringLiteral("_imlc.tab"));
  // Must follow readTable: the pattern, "^smooth.+" or "^rough.+", also covers the .tab file.
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^%1.+").arg(modelKind(is_smooth)));
  emitMessageOutput(MessageLevel::Info, is_smooth ? runTr("Smooth matrix calculated.")
                                                  : runTr("Rough matrix calculated."));
  return model;
}

PortNetworkPtr eulFextRunImlcForDk(ImlcRunInfo imlc_info, const EulFextSettings& settings,
                                   const EulFextResult& result, bool eul_structure) {
  requireWorkingFolder(imlc_info);
  const QString pattern = QStringLiteral("^dk.+");
  // Clears what a run that threw may have left, so that an old dk_imlc.s4p cannot be taken for the
  // result of this run.
  removeMaterialCharacterizationTempDir(imlc_info.tmp_dir, pattern);
  const QString deck = writeMaterialCharacterizationImlcDeck(
      imlc_info.tmp_dir, QStringLiteral("dk.imp"),
      fillEulFextImlcDeckForDk(settings, result, eul_structure));
  // The EUL structure's model feeds the FEXT comparison, which needs the mixed-mode 4-port.
  const bool is_differential = eul_structure || settings.thruIsDifferential_;
  PortNetworkPtr network = materialCharacterizationRunImlcOnFile(
      deck, is_differential, QStringLiteral("dk_imlc.s4p"), imlc_info.job_handle);
  removeMaterialCharacterizationTempDir(imlc_info.tmp_dir, pattern);
  return network;
}

PortNetworkPtr eulFextRunImlcForSmoothRough(ImlcRunInfo imlc_info, const EulFextSettings& settings,
                                            const EulFextResult& result, bool is_smooth) {
  requireWorkingFolder(imlc_info);
  const QString kind = modelKind(is_smooth);
  removeMaterialCharacterizationTempDir(imlc_info.tmp_dir, QStringLiteral("^%1.+").arg(kind));
  // Keeps the dereference of the optional level below valid; a smooth model needs no level and
  // passes.
  if (!is_smooth && !result.roughnessLevel_) {
    PELZO_THROW_RUNTIME_ERROR(
        runTr("The result holds no roughness level; calculate it before the rough matrix."));
  }
  const double level = is_smooth ? kSmoothRoughnessLevel : *result.roughnessLevel_;
  const QString deck =
      writeMaterialCharacterizationImlcDeck(imlc_info.tmp_dir, kind + QStringLiteral(".imp"),
                                            fillEulFextImlcDeck(settings, result, level));
  return materialCharacterizationRunImlcOnFile(
      deck, settings.thruIsDifferential_, kind + QStringLiteral("_imlc.s4p"), imlc_info.job_handle);
}

PortNetworkPtr eulFextGetMatrixWithXsectionalSolverForDk() {
  // EUL FEXT needs the outside solver: say where it is chosen.
  PELZO_THROW_RUNTIME_ERROR(
      runTr("Built-in solver mode not implemented.") + QLatin1Char(' ') +
      runTr("Choose \"IMLCRun executable\" and its path in the material preferences (Tool > "
            "Configure Current Tool)."));
}

}  // namespace Core
