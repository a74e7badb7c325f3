// The eye records' binary forms.
#include "core/eye_analysis/eye_analysis_records.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

namespace {

// Encodes one record into a fresh array; the inner scope ends the stream before the bytes are
// returned.
template <class R>
QByteArray encoded(const R& record) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    record.encode(stream);
  }
  return bytes;
}

TEST(EyeAnalysisRecords, DefaultsHaveTheirFixedSizes) {
  const Core::EyeAnalysisSettings settings;
  const QByteArray bytes = encoded(settings);
  QByteArray expected;
  {
    QDataStream out(&expected, QIODevice::WriteOnly);
    // A fixed stream version keeps the expected bytes independent of the Qt in use.
    out.setVersion(12);
    // 4 + 8 + 4 + 8 + 4 + 4 = 32 bytes, each value followed by its unit.
    out << qint32(1) << 30.0 << qint32(0) << 10.0 << qint32(3) << qint32(9);
  }
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(settings.encodedSize(), 32);
  const Core::EyeAnalysisPlotData plot;
  EXPECT_EQ(encoded(plot).size(), 72);
  EXPECT_EQ(plot.encodedSize(), 72);
  const Core::EyeAnalysisResult empty;
  EXPECT_EQ(encoded(empty).size(), 12);
  EXPECT_EQ(empty.encodedSize(), 12);
}

TEST(EyeAnalysisRecords, AnotherSettingsVersionIsCorruptAndChangesNothing) {
  Core::EyeAnalysisSettings other;
  // Differs from the default 9, so a field assigned despite the refusal would show.
  other.bits_ = 12;
  QByteArray bytes = encoded(other);
  // The version is big-endian, so byte 3 is its lowest: 1 becomes 2.
  bytes[3] = 2;
  Core::EyeAnalysisSettings target;
  orim_test::LogCapture log;
  SafeDataStream stream(bytes);
  target.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(target.bits_, 9);
  EXPECT_TRUE(
      log.contains("Core::EyeAnalysisSettings::unserialize(): Datastream version "
                   "mismatch: Found version 2, expected >=1, <=1."))
      << log.text();
}

TEST(EyeAnalysisRecords, ResultKeepsItsPlotDataAndTraceLengthsInOrder) {
  Core::EyeAnalysisPlotData first;
  // The last character takes two bytes in UTF-8, so this title of 16 characters must count as 17.
  first.title_ = QStringLiteral("Eye Diagram: a Ω");
  first.traces_ = {{{0, 0}, {1e-12, 0.5}, {2e-12, 0.25}}, {{0, 1}}};
  first.eye_lines_ = {QLineF(1, 2, 3, 2), QLineF(2, 0, 2, 1)};
  first.rise_time_ = {24.0, TimePs};
  first.snr_ = 12.5;
  Core::EyeAnalysisPlotData second;
  second.title_ = QStringLiteral("Eye Diagram: b");
  second.traces_ = {{{0, 0}, {1, 1}}};
  Core::EyeAnalysisResult result;
  result.plot_data_ = {first, second};
  const QByteArray bytes = encoded(result);
  // 12 for the result, 233 for the first eye and 126 for the second make 371 bytes.
  EXPECT_EQ(bytes.size(), result.encodedSize());
  Core::EyeAnalysisResult back;
  SafeDataStream stream(bytes);
  back.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::Ok);
  ASSERT_EQ(back.plot_data_.size(), 2);
  EXPECT_TRUE(back.plot_data_[0] == first);
  EXPECT_TRUE(back.plot_data_[1] == second);
  EXPECT_EQ(back.plot_data_[0].traces_[1].size(), 1);

  // A truncated result is refused without a half-read list.
  Core::EyeAnalysisResult cut;
  // Nine bytes less removes the second eye's SNR and one byte of its jitter unit. The first eye
  // still reads in full, yet must not appear in the list.
  SafeDataStream short_stream(bytes.left(bytes.size() - 9));
  cut.unserialize(short_stream);
  EXPECT_NE(short_stream.status(), QDataStream::Ok);
  EXPECT_TRUE(cut.plot_data_.isEmpty());
}

}  // namespace
