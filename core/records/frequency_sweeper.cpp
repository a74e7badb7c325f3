#include "core/records/frequency_sweeper.h"

#include "core/records/data_stream_encodable.h"
#include "libraries/support/safe_data_stream.h"

QDataStream& operator<<(QDataStream& stream, const FrequencySweeper& sweeper) {
  stream << FrequencySweeper::kVersion << sweeper.sweep_type_ << sweeper.start_ << sweeper.stop_
         << sweeper.step_ << sweeper.points_per_decade_ << sweeper.freq_unit_;
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const FrequencySweeper& sweeper) {
  *stream.stream_ << sweeper;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, FrequencySweeper& sweeper) {
  static const char* const kFunction = "operator >>";
  if (!checkStreamStatusForRead(stream, kFunction)) return stream;
  if (!readStreamVersion(stream, kFunction, FrequencySweeper::kVersion,
                         FrequencySweeper::kVersion))
    return stream;
  FrequencySweeper read;
  stream >> read.sweep_type_ >> read.start_ >> read.stop_ >> read.step_ >>
      read.points_per_decade_ >> read.freq_unit_;
  if (stream.status() == QDataStream::Ok) sweeper = read;
  return stream;
}

QDataStream& operator>>(QDataStream& stream, FrequencySweeper& sweeper) {
  SafeDataStream safe(&stream);
  safe >> sweeper;
  return stream;
}
