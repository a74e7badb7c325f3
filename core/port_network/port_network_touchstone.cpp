// Touchstone load, save and export of a port network.

#include "core/port_network/port_network.h"

#include "core/records/wrapper_message_error.h"
#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/regular_file.h"
#include "libraries/support/text_helpers.h"
#include "platform/error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <new>

#include <omp.h>

namespace Core {

namespace {

const char kSourceFile[] = "core/port_network";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

QString readerMessage(TouchstoneResult result, const TouchstoneData& data) {
  switch (result) {
    case TouchstoneResult::InvalidParameter:
      return tr("Invalid parameter passed while parsing Touchstone data.");
    case TouchstoneResult::InternalError:
      return tr("Internal error occurred while parsing Touchstone data.");
    case TouchstoneResult::UnknownVersion:
      return tr("Unknown Touchstone version encountered while parsing.");
    case TouchstoneResult::OutOfMemory:
      return tr("Not enough memory available to parse the Touchstone data.");
    default:
      return QString::fromStdString(data.error_message_);
  }
}

// Why the matrix cannot be written as Touchstone data as it stands; empty when it can.
QString exportRefusal(const PelzoParameterMatrix& matrix) {
  // A Touchstone file holds frequency data only; time responses would be
  // written as a file without data.
  if (matrix.getParameterType() == ParameterTime)
    return tr("Cannot save matrix: A time-domain network cannot be saved as Touchstone data.");
  // A positive unit factor keeps the order, so the stored points tell.
  const std::vector<double>& freq = matrix.getFreq();
  // Repeated points too: a reader takes a frequency that does not rise
  // for the start of noise data.
  for (size_t i = 1; i < freq.size(); ++i) {
    if (!(freq[i - 1] < freq[i]))
      return tr("Cannot save matrix: Frequency points not ordered.");
  }
  return QString();
}

}  // namespace

QString PortNetwork::loadMatrixFromTouchstone(const QString& file) {
  QElapsedTimer timer;
  timer.start();
  // A FIFO or device in the file's place is refused, never waited on.
  QByteArray text;
  bool open_failed = false;
  const QString read_error =
      readRegularFile(file, text, kRegularFileReadLimit, &open_failed, omp_get_max_threads());
  if (open_failed)
    return read_error;
  if (!read_error.isEmpty()) {
    debug_send_to_stream(DebugLevel::Error,
                         QStringLiteral("Cannot read file \"%1\": %2").arg(file, read_error),
                         DebugDestination::Default);
    return tr("Cannot read file: ") + read_error;
  }

  PelzoParameterMatrix matrix;
  try {
    TouchstoneData data;
    const int port_count =
        parseTouchstonePortCountFromSuffix(QFileInfo(file).fileName().toStdString());
    const TouchstoneResult result = readTouchstone(data, text, port_count);
    if (result != TouchstoneResult::Ok) {
      QString message = readerMessage(result, data);
      if (message.isEmpty())
        message = tr("Invalid Touchstone data.");
      return message;
    }
    data.storeMatrix(matrix);
    // A file that names no port at all holds nothing a network could carry.
    if (matrix.getNumPorts() < 1)
      return tr("Cannot determine the number of ports of the Touchstone data.");
    // Any text is read leniently; one without a single data point is not a
    // network, and loading it as an empty one would hide the mistake.
    if (matrix.getNumFreqs() < 1)
      return tr("The Touchstone data holds no frequency points.");
    matrix.convertDataFormat(FormatReIm);
  } catch (const std::bad_alloc&) {
    return readerMessage(TouchstoneResult::OutOfMemory, TouchstoneData());
  } catch (const std::exception& error) {
    return QString::fromStdString(getExceptionMessages(error));
  }

  setMatrix(std::move(matrix), true);
  matrix_file_ = file;
  matrix_file_type_ = MatrixFileTouchstone;
  modified_ = false;
  if (name_.isEmpty())
    name_ = QFileInfo(file).fileName();

  const QString elapsed = QTime::fromMSecsSinceStartOfDay(static_cast<int>(timer.elapsed()))
                              .toString(tr("m 'min' s 'sec'"));
  debug_send_to_stream(DebugLevel::Dump,
                       formatFunctionName("Core::PortNetwork::loadMatrixFromTouchstone", true) +
                           tr("Touchstone file \"%1\" loaded in %2.")
                               .arg(QDir::toNativeSeparators(file), elapsed)
                               .toUtf8(),
                       DebugDestination::Default);
  return QString();
}

QString PortNetwork::exportMatrixToTouchstoneString(QByteArray& out, int mode) const {
  try {
    const QString refusal = exportRefusal(matrix_);
    if (!refusal.isEmpty())
      return refusal;
    switch (mode) {
      case ExportAsStored:
        out = writeTouchstone(matrix_);
        break;
      case ExportForceSingleEnded: {
        PelzoParameterMatrix copy = matrix_;
        try {
          copy.convertPortDefinitionType(PortDefinitionSingleEnded,
                                         PelzoParameterMatrix::PortDefinitionMappings());
        } catch (...) {
          throwWrapperMessageError(
              tr("Error converting matrix to single-ended for \"%1\".").arg(getName(NameAsStored)),
              "Core::PortNetwork::exportMatrixToTouchstoneString", kSourceFile, __LINE__);
        }
        out = writeTouchstone(copy);
        break;
      }
      case ExportForceMixedMode: {
        PortNetworkPtr copy = clone();
        copy->convertMatrixToDifferentialWithDefaultMapping(false);
        out = writeTouchstone(copy->getMatrix());
        break;
      }
      default:
        ::softAssert("0", false, "Core::PortNetwork::exportMatrixToTouchstoneString", kSourceFile,
                     __LINE__);
        return tr("Unknown Touchstone export mode %1.").arg(mode);
    }
  } catch (const std::exception& error) {
    return QString::fromStdString(getExceptionMessages(error));
  }
  return QString();
}

QString PortNetwork::saveMatrixToTouchstone(const QString& file, bool adopt_file, int mode) {
  const auto logSaving = [&] {
    debug_send_to_stream(DebugLevel::Dump,
                         formatFunctionName("Core::PortNetwork::saveMatrixToTouchstone", true) +
                             "Saving block \"" + name_.toUtf8() + "\" to \"" + file.toUtf8() +
                             "\".",
                         DebugDestination::Default);
  };
  QString result;
  if (mode == ExportAsStored) {
    // The text goes to the file as it is formatted: a large network's text is never held
    // whole, and writing it overlaps making it.
    const QString refusal = exportRefusal(matrix_);
    if (!refusal.isEmpty())
      return refusal;
    logSaving();
    try {
      result = saveProducedDataToFile(file, [&](const SaveWriter& write) {
        writeTouchstone(matrix_, [&](const char* data, size_t size) { write(data, qint64(size)); });
      });
    } catch (const std::exception& error) {
      return QString::fromStdString(getExceptionMessages(error));
    }
  } else {
    QByteArray data;
    const QString message = exportMatrixToTouchstoneString(data, mode);
    if (!message.isEmpty())
      return message;
    logSaving();
    result = saveDataToFile(file, data.constData(), data.size());
  }
  if (adopt_file && result.isEmpty()) {
    matrix_file_ = file;
    matrix_file_type_ = MatrixFileTouchstone;
    modified_ = false;
  }
  return result;
}

}  // namespace Core
