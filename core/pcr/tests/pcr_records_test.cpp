// The PCR records: binary forms (both versions of the check), quality levels
// and limits, and the submatrix shift.

#include "core/pcr/pcr.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace Core;

template <typename Write>
QByteArray bytesOf(Write write) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    write(stream);
  }
  return bytes;
}

template <class Record>
QByteArray encoded(const Record& record) {
  return bytesOf([&](SafeDataStream& s) { record.encode(s); });
}

template <class Record>
QDataStream::Status decode(const QByteArray& bytes, Record& record) {
  SafeDataStream stream(bytes);
  record.unserialize(stream);
  return stream.status();
}

PcrComponentInfo component(double estimate, qint32 unit, int samples = 3) {
  PcrComponentInfo info;
  info.quality_estimation_ = {estimate, unit};
  for (int i = 0; i < samples; ++i) {
    info.time_.append(i * 1e-12);
    info.original_response_.append(float(0.25 * i));
    info.model_response_.append(float(0.5 * i));
  }
  return info;
}

// A check of an n-port shaped as the calculation leaves it: one time axis,
// one measured response per element shared by the three checks, the
// reciprocal model of (r, c) the measured response of (c, r).
PcrCheckInfo calculationShaped(int n, int samples) {
  PcrCheckInfo check;
  QVector<double> time(samples);
  for (int i = 0; i < samples; ++i) time[i] = (i - samples / 2) * 1.5625e-12;
  QVector<QVector<float>> original(n * n);
  for (int e = 0; e < n * n; ++e) {
    original[e].resize(samples);
    for (int i = 0; i < samples; ++i) original[e][i] = float(std::sin(0.01 * i * (e + 1)) / 3.0);
  }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      PcrComponentInfo base;
      base.time_ = time;
      base.original_response_ = original[r * n + c];
      PcrComponentInfo p = base, ca = base, re = base;
      p.quality_estimation_ = {0.001 * (r + 1) + 0.0001 * c, 2};
      ca.quality_estimation_ = {0.002 * (c + 1), 2};
      ca.percentage_ = 90.0 + r;
      re.quality_estimation_ = {0.0005 * r, 2};
      p.model_response_.resize(samples);
      ca.model_response_.resize(samples);
      for (int i = 0; i < samples; ++i) {
        p.model_response_[i] = 0.9f * base.original_response_[i];
        ca.model_response_[i] = 1.1f * base.original_response_[i] + 1e-3f;
      }
      re.model_response_ = original[c * n + r];
      check.passivity_info_.setComponentInfo(r, c, p);
      check.causality_info_.setComponentInfo(r, c, ca);
      check.reciprocity_info_.setComponentInfo(r, c, re);
    }
  check.passivity_info_.percentage_ = 97.5;
  check.causality_info_.percentage_ = 88.0;
  check.reciprocity_info_.percentage_ = 100.0;
  check.passivity_info_.norms_ = {0.9, 1.01, 0.8};
  check.passivity_info_.non_passive_starts_ = {2e9};
  check.passivity_info_.non_passive_ends_ = {3e9};
  auto network = PortNetworkPtr::create();
  network->setName("cable.s4p");
  network->setMatrix(orim_test::randomPassive(n, 3, 5), true);
  check.passivity_info_.model_pn_ = network;
  return check;
}

void expectSameCheck(const PcrCheckInfo& a, const PcrCheckInfo& b) {
  for (int check = 0; check < 3; ++check) {
    const PcrCommonInfo* x = a.checkInfo(check);
    const PcrCommonInfo* y = b.checkInfo(check);
    ASSERT_EQ(x->component_infos_.keys(), y->component_infos_.keys()) << check;
    EXPECT_EQ(x->percentage_, y->percentage_);
    EXPECT_EQ(bool(x->model_pn_), bool(y->model_pn_));
    for (const PortIndexPair& key : x->component_infos_.keys()) {
      const PcrComponentInfo& u = x->component_infos_[key];
      const PcrComponentInfo& v = y->component_infos_[key];
      EXPECT_EQ(u.quality_estimation_.value, v.quality_estimation_.value);
      EXPECT_EQ(u.percentage_, v.percentage_);
      EXPECT_EQ(u.time_, v.time_);
      EXPECT_EQ(u.original_response_, v.original_response_);
      EXPECT_EQ(u.model_response_, v.model_response_);
    }
  }
  EXPECT_EQ(a.passivity_info_.norms_, b.passivity_info_.norms_);
  EXPECT_EQ(a.passivity_info_.non_passive_starts_, b.passivity_info_.non_passive_starts_);
  EXPECT_EQ(a.passivity_info_.non_passive_ends_, b.passivity_info_.non_passive_ends_);
}

class PcrRecordsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerCoreMetaTypes(); }
  orim_test::LogCapture log_;
};

TEST_F(PcrRecordsTest, StreamFormsTable) {
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"settings encode to 36 bytes with the fields in order",
       [] {
         PcrSettings s;
         s.pulse_shape_ = PcrPulseGaussianWithButterworth;
         const QByteArray bytes = encoded(s);
         ASSERT_EQ(bytes.size(), 36);
         EXPECT_EQ(s.encodedSize(), 36);
         EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData()), 1);
         EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData() + 20), DataRateGbps);
         EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData() + 24), 32);
         EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData() + 28), 1);
         EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData() + 32), 1);
         EXPECT_EQ(pcrDisplayName(s.pulse_shape_), "Rectangular with Butterworth");
         EXPECT_EQ(pcrStoredName(s.pulse_shape_), "gaussianWithButterworth");
       }},
      {"settings of version 2 leave the record and mark the stream corrupt",
       [this] {
         PcrSettings s;
         s.rise_time_ = 0.3;
         QByteArray bytes = encoded(PcrSettings());
         qToBigEndian<qint32>(2, bytes.data());
         log_.clear();
         EXPECT_EQ(decode(bytes, s), QDataStream::ReadCorruptData);
         EXPECT_EQ(s.rise_time_, 0.3);
         EXPECT_TRUE(
             log_.contains("Core::PcrSettings::unserialize(): Datastream version "
                           "mismatch: Found version 2, expected >=1, <=1."))
             << log_.text();
       }},
      {"entries are written in (row, column) order",
       [] {
         PcrCommonInfo info;
         info.setComponentInfo(1, 0, component(1, 1));
         info.setComponentInfo(0, 1, component(2, 1));
         info.setComponentInfo(0, 0, component(3, 1));
         const QByteArray bytes = encoded(info);
         EXPECT_EQ(bytes.size(), info.encodedSize());
         const qint64 entry = 8 + info.component_infos_.first().encodedSize();
         const char* at = bytes.constData() + 12;
         const int expected[3][2] = {{0, 0}, {0, 1}, {1, 0}};
         for (int i = 0; i < 3; ++i) {
           EXPECT_EQ(qFromBigEndian<qint32>(at + i * entry), expected[i][0]);
           EXPECT_EQ(qFromBigEndian<qint32>(at + i * entry + 4), expected[i][1]);
         }
       }},
      {"a repeated key keeps the first entry",
       [] {
         PcrCommonInfo one;
         one.setComponentInfo(0, 0, component(7, 1));
         QByteArray first = encoded(one);
         one.setComponentInfo(0, 0, component(9, 1));
         const QByteArray second = encoded(one);
         // Splice: count 2, the first entry, then the second entry and the tail.
         const int entry = 8 + int(component(7, 1).encodedSize());
         QByteArray spliced = first.left(12 + entry) + second.mid(12);
         qToBigEndian<qint64>(2, spliced.data() + 4);
         PcrCommonInfo read;
         ASSERT_EQ(decode(spliced, read), QDataStream::Ok);
         ASSERT_EQ(read.component_infos_.size(), 1);
         EXPECT_EQ(read.component_infos_.first().quality_estimation_.value, 7);
       }},
      {"no model is one zero byte, a plain network 1 and eight zero bytes",
       [] {
         PcrCommonInfo info;
         QByteArray bytes = encoded(info);
         ASSERT_EQ(bytes.size(), 4 + 8 + 1 + 8);
         EXPECT_EQ(bytes.at(12), '\0');
         info.model_pn_ = PortNetworkPtr::create();
         bytes = encoded(info);
         EXPECT_EQ(bytes.size(), info.encodedSize());
         EXPECT_EQ(bytes.at(12), '\1');
         EXPECT_EQ(bytes.mid(13, 8), QByteArray(8, '\0'));
         PcrCommonInfo read;
         EXPECT_EQ(decode(bytes, read), QDataStream::Ok);
         EXPECT_TRUE(read.model_pn_);
       }},
      {"a count of 2^40 with 16 bytes left is corrupt and allocates nothing",
       [] {
         QByteArray bytes = bytesOf([](SafeDataStream& s) {
           *s.stream_ << qint32(1) << qint64(1) << qint64(1) << qint64(1);
         });
         qToBigEndian<qint64>(qint64(1) << 40, bytes.data() + 4);
         ASSERT_EQ(bytes.size() - 12, 16);
         PcrCommonInfo read;
         read.percentage_ = 42;
         EXPECT_EQ(decode(bytes, read), QDataStream::ReadCorruptData);
         EXPECT_TRUE(read.component_infos_.isEmpty());
         EXPECT_EQ(read.percentage_, 42);
       }},
      {"a passivity record round-trips with its sizes",
       [] {
         PcrPassivityInfo info;
         info.setComponentInfo(0, 0, component(1.5, 0));
         info.norms_ = {1, 2, 3};
         info.non_passive_starts_ = {4};
         info.non_passive_ends_ = {5};
         const QByteArray bytes = encoded(info);
         EXPECT_EQ(bytes.size(), info.encodedSize());
         PcrPassivityInfo read;
         ASSERT_EQ(decode(bytes, read), QDataStream::Ok);
         EXPECT_EQ(read.norms_, info.norms_);
         EXPECT_EQ(read.non_passive_ends_, info.non_passive_ends_);
         EXPECT_EQ(read.component_infos_.first().original_response_,
                   info.component_infos_.first().original_response_);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

TEST_F(PcrRecordsTest, CheckShapedLikeTheCalculationUsesTheCompactForm) {
  const PcrCheckInfo check = calculationShaped(4, 501);
  ASSERT_TRUE(check.hasCompactForm());
  const QByteArray bytes = encoded(check);
  EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData()), 2);
  EXPECT_EQ(bytes.size(), check.encodedSize());
  // One time axis and three float responses per element, about a quarter of
  // the version-1 size of nine double vectors per element.
  EXPECT_LT(bytes.size(), 8 * 501 + 16 * 3 * (4 * 501 + 8) + 20000);

  PcrCheckInfo read;
  ASSERT_EQ(decode(bytes, read), QDataStream::Ok);
  expectSameCheck(check, read);
  // The arrays come back shared: one time axis for every element.
  const auto& p = read.passivity_info_.component_infos_;
  EXPECT_EQ(p.first().time_.constData(), p.last().time_.constData());
  EXPECT_EQ(read.causality_info_.component_infos_.first().time_.constData(),
            p.first().time_.constData());
  EXPECT_TRUE(read.hasCompactForm());
  EXPECT_EQ(read.getOriginalResponse(PcrCheckCausality, 1, 2),
            check.getOriginalResponse(PcrCheckPassivity, 1, 2));

  // Without one causality element the shape is not the calculation's: version 1.
  PcrCheckInfo partial = check;
  partial.causality_info_.component_infos_.remove(PortIndexPair(2, 3));
  EXPECT_FALSE(partial.hasCompactForm());
  const QByteArray v1 = encoded(partial);
  EXPECT_EQ(qFromBigEndian<qint32>(v1.constData()), 1);
  EXPECT_EQ(v1.size(), partial.encodedSize());
  PcrCheckInfo read_v1;
  ASSERT_EQ(decode(v1, read_v1), QDataStream::Ok);
  expectSameCheck(partial, read_v1);

  // A check of version 3 is refused with the accepted range.
  QByteArray v3 = bytes;
  qToBigEndian<qint32>(3, v3.data());
  log_.clear();
  PcrCheckInfo untouched;
  EXPECT_EQ(decode(v3, untouched), QDataStream::ReadCorruptData);
  EXPECT_TRUE(log_.contains("Found version 3, expected >=1, <=2.")) << log_.text();
  // A truncated compact form leaves the record as it was.
  PcrCheckInfo kept = partial;
  EXPECT_NE(decode(bytes.left(bytes.size() - 10), kept), QDataStream::Ok);
  EXPECT_EQ(kept.causality_info_.component_infos_.size(), 15);
}

// An element that carries a reason against a verdict is undetermined whatever its estimate,
// leaves its check undetermined (unless a rated one is Poor), and travels as version 2 with the
// reason (in the compact form of the whole check too); elements without one keep version 1.
TEST_F(PcrRecordsTest, AReasonInPlaceOfAVerdict) {
  const PcrQualityRanges ranges;
  PcrComponentInfo unrated = component(0.001, 1);
  unrated.unrated_reason_ = QStringLiteral("its causal model cannot be formed: ÿ");
  EXPECT_FALSE(unrated.isRated());
  EXPECT_EQ(unrated.getQualityLevel(ranges), PcrQualityUndetermined);
  const QByteArray bytes = encoded(unrated);
  EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData()), 2);
  EXPECT_EQ(bytes.size(), unrated.encodedSize());
  PcrComponentInfo read;
  ASSERT_EQ(decode(bytes, read), QDataStream::Ok);
  EXPECT_EQ(read.unrated_reason_, unrated.unrated_reason_);
  EXPECT_EQ(read.time_, unrated.time_);
  EXPECT_EQ(qFromBigEndian<qint32>(encoded(component(1, 1)).constData()), 1);
  // A rated element read over an unrated one drops the reason.
  ASSERT_EQ(decode(encoded(component(1, 1)), read), QDataStream::Ok);
  EXPECT_TRUE(read.isRated());

  PcrCommonInfo info;
  info.setComponentInfo(0, 0, component(1, 1));
  info.setComponentInfo(1, 1, unrated);
  EXPECT_EQ(info.getQualityLevel(ranges), PcrQualityUndetermined);
  EXPECT_EQ(info.getWorstQualityEstimation()->value, 1.0) << "the estimate of the rated element";
  int row = -1, col = -1;
  QString reason;
  ASSERT_TRUE(info.firstUnratedReason(row, col, reason));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(reason, unrated.unrated_reason_);

  PcrCheckInfo check = calculationShaped(3, 41);
  check.causality_info_.component_infos_[PortIndexPair(2, 1)].unrated_reason_ = reason;
  ASSERT_TRUE(check.hasCompactForm());
  const QByteArray whole = encoded(check);
  EXPECT_EQ(whole.size(), check.encodedSize());
  PcrCheckInfo back;
  ASSERT_EQ(decode(whole, back), QDataStream::Ok);
  EXPECT_EQ(back.causality_info_.findComponentInfo(2, 1)->unrated_reason_, reason);
  EXPECT_TRUE(back.causality_info_.findComponentInfo(1, 2)->unrated_reason_.isEmpty());
  EXPECT_EQ(back.getQualityLevel(PcrCheckCausality, 2, 1, ranges), PcrQualityUndetermined);
}

// Whether what the band beyond the data (or the points where a magnitude vanishes) could move
// an estimate by reaches another level is judged at the limits the verdict is given with: an
// element is withheld where its estimate is at or above the Good limit and the ends of its
// range lie at two levels there, with the words of the first such range; otherwise the
// element's own reason (its model, its record), from the Good limit on too; otherwise it is a
// verdict. unrated_reason_ is the reason at the default limits. Such an element travels as
// version 3 with its reasons.
TEST_F(PcrRecordsTest, ALevelRangeWithholdsAVerdictAtTheLimitsInForce) {
  const auto limits = [](double good, double acceptable, double inconclusive) {
    PcrQualityRanges r;
    r.user_defined = true;
    r.max_good = good;
    r.max_acceptable = acceptable;
    r.max_inconclusive = inconclusive;
    return r;
  };
  const PcrQualityRanges defaults, tight = limits(20, 30, 40), loose = limits(50, 100, 150);
  const QString band = QStringLiteral("the test pulse needs more band than the data hold");
  const QString zeros = QStringLiteral("its causal model cannot be formed");
  const QString model = QStringLiteral("its causal model is not quiet where the estimate reads");
  struct Case {
    const char* name;
    double mv;
    QVector<PcrLevelRange> ranges;
    QString own;
    QString reason[3];  // at the defaults, 20/30/40 and 50/100/150 mV; empty for a verdict
  };
  const Case cases[] = {
      // Poor whatever the band does at the defaults, Good to Poor at 20/30/40.
      {"31.0 mV within 15.9", 31.0, {{15.1e-3, 46.9e-3, band}}, {}, {{}, band, {}}},
      // IL_RX0's crosstalk: withheld at the defaults, Good under 50 mV whatever the band does.
      {"21.1 mV within 6.5", 21.1, {{14.6e-3, 27.6e-3, band}}, {}, {band, band, {}}},
      {"under the Good limit", 4.0, {{0.0, 12e-3, band}}, {}, {{}, {}, {}}},
      // The band first, then the vanishing points, then what holds at any limits.
      {"band, then zeros, then the model",
       12.0,
       {{11e-3, 13e-3, band}, {2e-3, 22e-3, zeros}},
       model,
       {zeros, {}, {}}},
      {"the model only", 25.0, {}, model, {model, model, {}}},
      {"a range that is no number", 30.0, {{std::nan(""), 31e-3, band}}, {}, {band, band, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcrComponentInfo info = component(c.mv, 1);
    info.setReasons(c.ranges, c.own);
    const PcrQualityRanges* in_force[3] = {&defaults, &tight, &loose};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(info.unratedReason(*in_force[i]), c.reason[i]);
      EXPECT_EQ(info.isRated(*in_force[i]), c.reason[i].isEmpty());
      EXPECT_EQ(info.getQualityLevel(*in_force[i]) == PcrQualityUndetermined,
                !c.reason[i].isEmpty());
    }
    EXPECT_EQ(info.unrated_reason_, c.reason[0]);
    const QByteArray bytes = encoded(info);
    EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData()), 3);
    EXPECT_EQ(bytes.size(), info.encodedSize());
    PcrComponentInfo read;
    ASSERT_EQ(decode(bytes, read), QDataStream::Ok);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read.unratedReason(*in_force[i]), c.reason[i]);
  }

  // A check reads its level over the elements rated at its limits.
  PcrCommonInfo check;
  PcrComponentInfo ranged = component(31.0, 1);
  ranged.setReasons({{15.1e-3, 46.9e-3, band}}, {});
  check.setComponentInfo(0, 1, ranged);
  check.setComponentInfo(0, 0, component(1.0, 1));
  EXPECT_EQ(check.getQualityLevel(defaults), PcrQualityPoor);
  EXPECT_EQ(check.getQualityLevel(tight), PcrQualityUndetermined);
  EXPECT_EQ(check.getWorstQualityEstimation(tight)->value, 1.0);
  EXPECT_EQ(check.unratedComponents(tight), QList<PortIndexPair>{PortIndexPair(0, 1)});
  EXPECT_EQ(check.getQualityLevel(loose), PcrQualityGood);
}

TEST_F(PcrRecordsTest, QualityLevels) {
  const PcrQualityRanges ranges;
  struct Case {
    double value;
    qint32 unit;
    PcrQualityLevel level;
  };
  const Case cases[] = {{4.999, 1, PcrQualityGood},        {5.0, 1, PcrQualityAcceptable},
                        {0.005, 2, PcrQualityAcceptable},  {4999.0, 0, PcrQualityGood},
                        {10.0, 1, PcrQualityInconclusive}, {15.0, 1, PcrQualityPoor},
                        {std::nan(""), 1, PcrQualityPoor}};
  for (const Case& c : cases) {
    EXPECT_EQ(component(c.value, c.unit).getQualityLevel(ranges), c.level) << c.value;
    EXPECT_EQ(PcrComponentInfo().getQualityLevel(ranges), PcrQualityUndetermined);
  }

  PcrCommonInfo info;
  EXPECT_FALSE(info.getWorstQualityEstimation());
  EXPECT_EQ(info.getQualityLevel(ranges), PcrQualityUndetermined);
  info.setComponentInfo(0, 0, component(1, 1));
  info.setComponentInfo(0, 1, component(10, 1));
  info.setComponentInfo(1, 0, component(0.01, 2));
  const std::optional<VoltageValue> worst = info.getWorstQualityEstimation();
  ASSERT_TRUE(worst);
  EXPECT_EQ(worst->value, 10);  // ties keep the earlier element with its unit
  EXPECT_EQ(worst->unit, 1);
  EXPECT_EQ(info.getQualityLevel(ranges), PcrQualityInconclusive);
  info.setComponentInfo(1, 1, PcrComponentInfo());  // one element without time values
  EXPECT_EQ(info.getQualityLevel(ranges), PcrQualityUndetermined) << "whatever the others read";

  PcrCheckInfo check;
  check.passivity_info_ = PcrPassivityInfo();
  check.passivity_info_.setComponentInfo(0, 0, component(1, 1));
  EXPECT_EQ(check.getQualityLevel(PcrCheckPassivity, 0, 0, ranges), PcrQualityGood);
  EXPECT_EQ(check.getQualityLevel(3, 0, 0, ranges), PcrQualityUndetermined);
  EXPECT_EQ(check.getQualityLevel(PcrCheckPassivity, 1, 0, ranges), PcrQualityUndetermined);
  EXPECT_TRUE(check.getTimeValues(3, 0, 0).isEmpty());
  EXPECT_TRUE(check.getModelResponse(PcrCheckCausality, 0, 0).isEmpty());
  EXPECT_EQ(check.getModelResponse(PcrCheckPassivity, 0, 0), (QVector<double>{0, 0.5, 1.0}));

  EXPECT_EQ(pcrQualityLevelColor(PcrQualityGood), QColor(0, 128, 0));
  EXPECT_EQ(pcrQualityLevelColor(PcrQualityUndetermined), QColor("#D0D0D0"));
  EXPECT_FALSE(pcrQualityLevelColor(5).isValid());
}

// A check reads a level only over elements it judged: a rated Poor element makes it Poor
// whatever the others are, and any element that is not rated (a reason against a verdict, or
// no data) leaves any other level undetermined, whatever the estimates the others carry (an
// element with a reason keeps the estimate it could not trust; one without data has 0 V). The
// worst estimate stays that of the rated elements, for the words beside the level; the limits
// in force decide what is Poor.
TEST_F(PcrRecordsTest, ACheckReadsALevelOnlyOverElementsItJudged) {
  PcrQualityRanges wide;
  wide.user_defined = true;
  wide.max_inconclusive = 30.0;
  PcrComponentInfo unrated = component(71.8, 1);
  unrated.unrated_reason_ = QStringLiteral("its causal model cannot be formed");
  const PcrComponentInfo no_data;
  struct Case {
    const char* name;
    std::vector<std::pair<PortIndexPair, PcrComponentInfo>> elements;
    PcrQualityRanges ranges;
    std::optional<double> worst_mv;
    PcrQualityLevel level;
    QList<PortIndexPair> unrated;
  };
  const auto poor_with_unrated =
      std::vector<std::pair<PortIndexPair, PcrComponentInfo>>{{{0, 0}, unrated},
                                                              {{0, 1}, component(26.5, 1)},
                                                              {{1, 0}, component(0.0265, 2)},
                                                              {{1, 1}, unrated}};
  const Case cases[] = {
      {"no element", {}, {}, std::nullopt, PcrQualityUndetermined, {}},
      {"every element rated",
       {{{0, 0}, component(1, 1)}, {{0, 1}, component(0.007, 2)}},
       {},
       7.0,
       PcrQualityAcceptable,
       {}},
      // A measured line with an echo ahead: S21 and S12 Poor, the reflections not rated.
      {"Poor transmissions, unrated reflections",
       poor_with_unrated,
       {},
       26.5,
       PcrQualityPoor,
       {{0, 0}, {1, 1}}},
      {"the same under limits where 26.5 mV is Inconclusive",
       poor_with_unrated,
       wide,
       26.5,
       PcrQualityUndetermined,
       {{0, 0}, {1, 1}}},
      {"Poor at the limit beside no data",
       {{{0, 0}, component(15, 1)}, {{0, 1}, no_data}},
       {},
       15.0,
       PcrQualityPoor,
       {{0, 1}}},
      // The example channels at 20 Gbps: Good reflections, crosstalk over the band.
      {"Good beside unrated elements",
       {{{0, 0}, component(2.266, 1)}, {{0, 1}, unrated}, {{1, 1}, component(1, 1)}},
       {},
       2.266,
       PcrQualityUndetermined,
       {{0, 1}}},
      {"Inconclusive beside an unrated element",
       {{{0, 0}, component(12, 1)}, {{1, 1}, unrated}},
       {},
       12.0,
       PcrQualityUndetermined,
       {{1, 1}}},
      {"Good beside one without data",
       {{{0, 0}, component(4999, 0)}, {{0, 1}, no_data}},
       {},
       4.999,
       PcrQualityUndetermined,
       {{0, 1}}},
      {"nothing rated",
       {{{0, 0}, unrated}, {{0, 1}, no_data}},
       {},
       std::nullopt,
       PcrQualityUndetermined,
       {{0, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcrCommonInfo info;
    for (const auto& [key, element] : c.elements)
      info.setComponentInfo(key.row, key.column, element);
    const std::optional<VoltageValue> worst = info.getWorstQualityEstimation();
    ASSERT_EQ(worst.has_value(), c.worst_mv.has_value());
    if (worst) {
      EXPECT_DOUBLE_EQ(*pcrMillivolts(*worst), *c.worst_mv);
    }
    EXPECT_EQ(info.getQualityLevel(c.ranges), c.level);
    EXPECT_EQ(info.unratedComponents(), c.unrated);
  }
  EXPECT_FALSE(pcrMillivolts({1.0, 3}));
  EXPECT_FALSE(pcrMillivolts({1.0, -1}));
}

TEST_F(PcrRecordsTest, VoltageOrder) {
  struct Case {
    VoltageValue a, b;
    bool less;
  };
  const Case cases[] = {
      {{0.004, 2}, {5, 1}, true},         {{5, 1}, {0.005, 2}, false}, {{4999, 0}, {5, 1}, true},
      {{1, 3}, {0.5, 1}, true},           {{1, -1}, {5, 1}, false},    {{-1, 1}, {0, -1}, false},
      {{std::nan(""), 1}, {5, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.value << " " << c.b.value;
}

TEST_F(PcrRecordsTest, ShiftToSubmatrix) {
  struct Case {
    int submatrix, ports, row, col;
  };
  const Case cases[] = {{3, 8, 4, 5}, {3, 7, 3, 4}, {-1, 8, 0, 1}, {1, 8, 0, 5}, {2, 8, 4, 1}};
  for (const Case& c : cases) {
    PcrCheckInfo check;
    check.causality_info_.setComponentInfo(0, 1, component(2, 1));
    check.causality_info_.percentage_ = 12;
    check.shiftToSubmatrix(PcrCheckCausality, c.submatrix, c.ports);
    EXPECT_TRUE(check.getQualityEstimation(PcrCheckCausality, c.row, c.col))
        << c.submatrix << " " << c.ports;
    EXPECT_EQ(check.causality_info_.component_infos_.size(), 1);
    EXPECT_EQ(check.causality_info_.percentage_, 12);
  }
}

TEST(PcrQualityRangesTest, LoadFromTheSettingsStore) {
  QTemporaryDir dir;
  QCoreApplication::setOrganizationName("orim-pcr-test");
  QCoreApplication::setApplicationName("pcr-test");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  AppSettings::init();

  struct Case {
    const char* name;
    std::function<void()> store;
    PcrQualityRanges expected;
  };
  const auto clear = [] { AppSettings::remove("solver/pcr"); };
  const std::vector<Case> cases = {
      {"nothing stored", [] {}, {false, 5, 10, 15}},
      {"flag false ignores the maxima",
       [] {
         pcrSaveQualityRanges({false, 1, 2, 3});
       },
       {false, 5, 10, 15}},
      {"flag true with only the good limit",
       [] {
         AppSettings::setValue("solver/pcr/user_defined_ranges", true);
         AppSettings::setValue("solver/pcr/user_max_good", 2.5);
       },
       {true, 2.5, 10, 15}},
      {"a text that is not a number gives 0",
       [] {
         AppSettings::setValue("solver/pcr/user_defined_ranges", "true");
         AppSettings::setValue("solver/pcr/user_max_acceptable", "ten");
       },
       {true, 5, 0, 15}},
      {"saved limits come back",
       [] {
         pcrSaveQualityRanges({true, 1, 2, 3});
       },
       {true, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    c.store();
    const PcrQualityRanges r = pcrLoadQualityRanges();
    EXPECT_EQ(r.user_defined, c.expected.user_defined);
    EXPECT_EQ(r.max_good, c.expected.max_good);
    EXPECT_EQ(r.max_acceptable, c.expected.max_acceptable);
    EXPECT_EQ(r.max_inconclusive, c.expected.max_inconclusive);
  }
  clear();
}

}  // namespace
