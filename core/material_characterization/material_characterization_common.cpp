#include "core/material_characterization/material_characterization_common.h"

#include "core/material_characterization/material_characterization.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support/xml_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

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

// Running IMLCRun and its temporary folders.

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::MaterialCharacterization", text);
}

// The IMLCRun child. With a job object it is started under a keeper tied to the solver
// (ProcessJobObject::enterAsTreeKeeper): IMLCRun and every process it starts end when IMLCRun
// ends, when the run is abandoned and when the solver ends, however the solver ends.
class ImlcProcess : public QProcess {
 public:
  explicit ImlcProcess(ProcessJobHandle job) : job_(std::move(job)) {}
  ~ImlcProcess() override {
    // Never leave a running IMLCRun behind an exception. Asked first, so that the keeper ends
    // the whole tree; a kill would end the keeper alone.
    if (state() != NotRunning) {
      terminate();
      if (!waitForFinished(5000)) {
        kill();
        waitForFinished(5000);
      }
    }
  }

 protected:
  void setupChildProcess() override {
    if (job_)
      job_->enterAsTreeKeeper();
  }

 private:
  ProcessJobHandle job_;
};

bool isPrivateFolder(const QByteArray& native) {
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0)
    return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

bool materialCharacterizationBoolSetting(const char* key, bool fallback) {
  const QString name = QString::fromLatin1(key);
  if (!AppSettings::valueExists(name))
    return fallback;
  const QVariant value = AppSettings::getValue(name);
  if (value.type() == QVariant::Bool)
    return value.toBool();
  // The settings file stores texts; QVariant would read "yes" or "abc" as true.
  const QString text = value.toString().trimmed().toLower();
  bool is_number = false;
  const double number = text.toDouble(&is_number);
  return is_number ? number != 0.0 : text == QLatin1String("true");
}

namespace Core {

PortNetworkPtr materialCharacterizationRunImlcOnFile(const QString& input_file,
                                                     bool is_differential,
                                                     const QString& result_file_name,
                                                     const ProcessJobHandle& job_handle) {
  PELZO_HARD_ASSERT(!input_file.isEmpty());

  const QString binary_key = QString::fromLatin1(ImlcSettings::kBinary);
  QString binary = AppSettings::valueExists(binary_key)
                       ? AppSettings::getValue(binary_key).toString()
                       : QString();
  if (binary.isEmpty())
    PELZO_THROW_LOGIC_ERROR(tr("IMLCRun binary not specified."));
  if (QFileInfo(binary).isRelative())
    binary = applicationDirectory() + QStringLiteral("/") + binary;

  const QFileInfo deck(input_file);
  const QString working_folder = deck.absolutePath();
  const QString result_path = working_folder + QStringLiteral("/") + result_file_name;
  // A result (or table) left by an earlier run must never pass for this run's output.
  QFile::remove(result_path);
  QFile::remove(working_folder + QStringLiteral("/") +
                QFileInfo(result_file_name).completeBaseName() + QStringLiteral(".tab"));

  ImlcProcess process(job_handle);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(working_folder);
  {
    // Under a job, tied from the fork on: a solver killed (the user's Stop) while it forks
    // would otherwise leave the fork, a copy of the solver, waiting for ever.
    std::optional<TiedForkScope> tied;
    if (job_handle)
      tied.emplace();
    process.start(binary, {deck.fileName(), QStringLiteral("-f"), result_file_name},
                  QIODevice::ReadWrite);
  }
  if (!process.waitForStarted(15000)) {
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot execute IMLCRun (\"%1\"): %2")
                                  .arg(QDir::toNativeSeparators(binary), process.errorString()));
  }

  const auto fail_if_crashed = [&process] {
    if (process.exitStatus() == QProcess::CrashExit)
      PELZO_THROW_RUNTIME_ERROR(tr("IMLCRun exited prematurely: %1.").arg(process.errorString()));
  };
  process.waitForFinished(250);
  fail_if_crashed();

  for (;;) {
    if (process.error() == QProcess::ReadError || process.error() == QProcess::WriteError) {
      process.terminate();
      PELZO_THROW_RUNTIME_ERROR(
          tr("Cannot communicate with IMLCRun process: %1.").arg(process.errorString()));
    }
    const bool ended = process.state() == QProcess::NotRunning;
    const QString text = QString::fromUtf8(process.readAll());
    if (!text.isEmpty())
      debug_send_to_stream(DebugLevel::Dump, QStringLiteral("IMLCRun process log:\n\n") + text,
                           DebugDestination::Default);
    // Keeps the solver's message channel serviced during a long run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ended)
      break;
    process.waitForFinished(250);
    fail_if_crashed();
  }
  debug_send_to_stream(DebugLevel::Dump,
                       QStringLiteral("IMLCRun exited with code %1.").arg(process.exitCode()),
                       DebugDestination::Default);

  auto network = PortNetworkPtr::create();
  const QString error = network->loadMatrixFromTouchstone(result_path);
  if (!error.isEmpty()) {
    PELZO_THROW_LOGIC_ERROR(
        tr("Error loading file \"%1\": %2").arg(QDir::toNativeSeparators(result_path), error));
  }
  network->setPortOrder(PortNetwork::PortOrderOddEven);
  network->convertMatrixToDifferentialWithDefaultMapping(true);
  if (is_differential)
    return network;

  // The common-mode pair (mixed-mode ports 3 and 4) as a single-ended 2-port.
  const PelzoParameterMatrix& mixed = network->getMatrix();
  const pelzo_uint64 points = mixed.getNumFreqs();
  std::vector<double> first;
  std::vector<double> second;
  first.reserve(4 * points);
  second.reserve(4 * points);
  for (pelzo_uint64 p = 0; p < points; ++p) {
    for (pelzo_uint64 row = 2; row < 4; ++row) {
      for (pelzo_uint64 col = 2; col < 4; ++col) {
        first.push_back(mixed.getDataFirst(row, col, p));
        second.push_back(mixed.getDataSecond(row, col, p));
      }
    }
  }
  PelzoParameterMatrix common;
  common.setFreq(mixed.getFreqValues(FrequencyHz), FrequencyHz);
  common.setNumPorts(2);
  common.setParameterType(mixed.getParameterType());
  common.setDataFormat(mixed.getDataFormat());
  common.setPortDefinitionType(PortDefinitionSingleEnded);
  common.setRefImpedance(ImpedanceValue(50.0, Ohm));
  common.setDataVectors(std::move(first), std::move(second));
  auto result = PortNetworkPtr::create();
  result->setMatrix(std::move(common), true);
  return result;
}

}  // namespace Core

void removeMaterialCharacterizationTempDir(const QString& dir, const QString& pattern) {
  if (!materialCharacterizationBoolSetting(ImlcSettings::kRemoveTmpDir, true)) {
    emitMessageOutput(MessageLevel::Important,
                      tr("Not removing temporary directory \"%1\" according to settings.")
                          .arg(QDir::toNativeSeparators(dir)));
    return;
  }
  const QFileInfo info(dir);
  if (dir.isEmpty() || !info.exists() || QDir(dir).isRoot())
    return;

  const QRegularExpression expression(
      pattern.isEmpty() ? QStringLiteral("^(smooth|rough|dk)+") : pattern,
      QRegularExpression::CaseInsensitiveOption);
  const QDir folder(dir);
  const QStringList names = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QString& name : names) {
    if (expression.match(name).hasMatch())
      QFile::remove(dir + QStringLiteral("/") + name);
  }
  QDir().rmdir(dir);
}

QString makePrivateMaterialCharacterizationTempDir(const QString& dir) {
  const QString failure = tr("Could not create temporary directory \"%1\", cannot continue.")
                              .arg(QDir::toNativeSeparators(dir));
  if (dir.isEmpty())
    return failure;
  // Without a trailing separator, so that lstat sees a symbolic link itself.
  const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  const QByteArray native = QFile::encodeName(clean);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    if (errno != ENOENT || !QDir().mkpath(QFileInfo(clean).absolutePath()))
      return failure;
    if (::mkdir(native.constData(), 0700) == 0)
      ::chmod(native.constData(), 0700);  // the umask may have taken the owner's bits
    else if (errno != EEXIST)
      return failure;
  }
  // Also checks a folder made by someone else between the two calls above.
  return isPrivateFolder(native) ? QString() : failure;
}

namespace Core {

QString writeMaterialCharacterizationImlcDeck(const QString& tmp_dir, const QString& file_name,
                                              const QString& deck) {
  const QString folder_error = makePrivateMaterialCharacterizationTempDir(tmp_dir);
  if (!folder_error.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(tr("Error running IMLC: %1").arg(folder_error));
  const QString path = tmp_dir + QStringLiteral("/") + file_name;
  const QByteArray bytes = deck.toUtf8();
  // The folder is already there and private; a writer that made folders could bypass that.
  const QString write_error = saveDataToFile(path, bytes.constData(), bytes.size(), false);
  if (!write_error.isEmpty())
    PELZO_THROW_LOGIC_ERROR(tr("Cannot create input imp file: %1.").arg(write_error));
  return path;
}

}  // namespace Core
