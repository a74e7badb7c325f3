/*
 * Writes and reads the eye records in one fixed binary layout. Each record begins with its
 * version, and the readers take the fields in exactly the order in which the writers put them, so
 * the two halves must change together. A result holds its plot data as whole records one after the
 * other, and each of those keeps its traces and lines behind counts. The encodedSize methods
 * repeat the layout as arithmetic and have to follow every change to it.
 */
#include "core/eye_analysis/eye_analysis_records.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

namespace {

// Compares value and unit as they stand, without conversion: 1 s and 1e12 ps count as different. A
// NaN value is unequal even to itself.
bool sameTime(const TimeValue& a, const TimeValue& b) {
  return a.value == b.value && a.unit == b.unit;
}

void writeLines(SafeDataStream& stream, const QVector<QLineF>& lines) {
  stream.writeCount(lines.size());
  for (const QLineF& l : lines) *stream.stream_ << l.x1() << l.y1() << l.x2() << l.y2();
}

void readLines(SafeDataStream& stream, QVector<QLineF>& lines) {
  if (!stream.checkReadable())
    return;
  // Emptied before the count is read, so a refused count leaves no old lines behind.
  lines.clear();
  quint64 count = 0;
  // The sizes passed are those of one line: four doubles on the wire and one QLineF in memory. The
  // cast to int below relies on the count accepted here.
  if (!stream.readCount(count, 4 * stream.minWireBytes<double>(), sizeof(QLineF)))
    return;
  QVector<QLineF> read(static_cast<int>(count));
  for (QLineF& l : read) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    stream >> x1 >> y1 >> x2 >> y2;
    l = QLineF(x1, y1, x2, y2);
  }
  lines = std::move(read);
}

}  // namespace

double dataRateInBitsPerSecond(const DataRateValue& rate) {
  switch (rate.unit) {
    case DataRateBps:
      return rate.value;
    case DataRateKbps:
      return rate.value * 1e3;
    case DataRateMbps:
      return rate.value * 1e6;
    case DataRateGbps:
      return rate.value * 1e9;
    // Zero stands for an unknown unit; test for it before taking the reciprocal as a UI.
    default:
      return 0.0;
  }
}

SafeDataStream& EyeAnalysisSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream << rise_fall_time_ << data_rate_;
  *stream.stream_ << bits_;
  return stream;
}

SafeDataStream& EyeAnalysisSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::EyeAnalysisSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // Both limits are kVersion, so one version is accepted, and a mismatch returns before any field
  // is assigned.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> rise_fall_time_ >> data_rate_ >> bits_;
  return stream;
}

bool EyeAnalysisSettings::operator==(const EyeAnalysisSettings& other) const {
  return sameTime(rise_fall_time_, other.rise_fall_time_) &&
         data_rate_.value == other.data_rate_.value && data_rate_.unit == other.data_rate_.unit &&
         bits_ == other.bits_;
}

SafeDataStream& EyeAnalysisPlotData::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream << title_;
  stream << traces_;
  writeLines(stream, eye_lines_);
  stream << rise_time_ << fall_time_ << p2p_jitter_;
  *stream.stream_ << snr_;
  return stream;
}

SafeDataStream& EyeAnalysisPlotData::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::EyeAnalysisPlotData::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> title_;
  stream >> traces_;
  readLines(stream, eye_lines_);
  stream >> rise_time_ >> fall_time_ >> p2p_jitter_ >> snr_;
  return stream;
}

qint64 EyeAnalysisPlotData::encodedSize() const {
  // 56 is 4 for the version, 8 for the title's length, 3 * 12 for the times and 8 for the SNR; the
  // two 8s are the counts of traces and lines. The title counts in UTF-8 bytes, not in characters.
  qint64 size = 56 + title_.toUtf8().size() + 8 + 8 + 32 * qint64(eye_lines_.size());
  // A trace is its 8-byte count and 16 bytes a point: three points take 56.
  for (const EyeTrace& trace : traces_) size += 8 + 16 * qint64(trace.size());
  return size;
}

bool EyeAnalysisPlotData::operator==(const EyeAnalysisPlotData& other) const {
  // Points and lines compare with Qt's own tolerance, the times and the SNR exactly.
  return title_ == other.title_ && traces_ == other.traces_ && eye_lines_ == other.eye_lines_ &&
         sameTime(rise_time_, other.rise_time_) && sameTime(fall_time_, other.fall_time_) &&
         sameTime(p2p_jitter_, other.p2p_jitter_) && snr_ == other.snr_;
}

SafeDataStream& EyeAnalysisResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream.writeCount(plot_data_.size());
  for (const EyeAnalysisPlotData& data : plot_data_) data.encode(stream);
  return stream;
}

SafeDataStream& EyeAnalysisResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::EyeAnalysisResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  plot_data_.clear();
  quint64 count = 0;
  // A plot data takes at least its 72 bytes of fixed fields.
  if (!stream.readCount(count, 72, sizeof(EyeAnalysisPlotData)))
    return stream;
  // Filled apart and moved over at the end, so a failure half way leaves plot_data_ empty rather
  // than partly read.
  QVector<EyeAnalysisPlotData> read(static_cast<int>(count));
  for (EyeAnalysisPlotData& data : read) {
    data.unserialize(stream);
    if (!stream.ok())
      return stream;
  }
  plot_data_ = std::move(read);
  return stream;
}

qint64 EyeAnalysisResult::encodedSize() const {
  // 4 bytes of version and 8 of count.
  qint64 size = 12;
  for (const EyeAnalysisPlotData& data : plot_data_) size += data.encodedSize();
  return size;
}

}  // namespace Core
