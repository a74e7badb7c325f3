/*
 * Guards the head of a binary record: the status test comes before anything is read, then the
 * version step consumes four bytes and turns any failure into one mismatch warning and a corrupt
 * stream.
 */
#include "libraries/support/stream_record_checks.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"

bool checkStreamStatusForRead(SafeDataStream& stream, const char* function) {
  if (stream.status() == QDataStream::Ok)
    return true;
  debug_send_to_stream(DebugLevel::Warn,
                       formatFunctionName(function, true) + "Datastream status is not OK.",
                       DebugDestination::Default);
  return false;
}

bool readStreamVersion(SafeDataStream& stream, const char* function, qint32 lowest, qint32 highest,
                       qint32* version) {
  qint32 found = 0;
  stream >> found;
  if (version != nullptr)
    *version = found;
  // On a bad stream the read is skipped and found stays 0, which may lie inside the range, so the
  // status must be tested too.
  if (stream.status() == QDataStream::Ok && found >= lowest && found <= highest)
    return true;
  const QByteArray text =
      formatFunctionName(function, true) + "Datastream version mismatch: Found version " +
      QByteArray::number(static_cast<quint32>(found)) +
      ", expected >=" + QByteArray::number(lowest) + ", <=" + QByteArray::number(highest) + ".";
  debug_send_to_stream(DebugLevel::Warn, text, DebugDestination::Default);
  stream.setStatus(QDataStream::ReadCorruptData);
  return false;
}
