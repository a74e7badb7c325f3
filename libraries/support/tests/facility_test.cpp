/*
 * Checks the facility registry, the boxed and vector types carried through variants and data
 * streams, and the default colour list. The registry builds one object per registered type through
 * a factory and keeps only weak pointers, so the test holds the owner itself. The stream tests
 * write values to a byte array and read them back, then try truncated or oversized data, where a
 * read has to fail without damaging the target.
 */
#include "libraries/support/facility.h"
#include "libraries/support/common_types.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariant>
#include <QVector>

#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class FacilityTest : public orim_test::LogCaptureTest {};

class CountingFacility : public FacilityBase {
 public:
  void shutdown() override { ++shutdowns; }
  int shutdowns = 0;
};

TEST_F(FacilityTest, CreatesEachRegisteredTypeOnce) {
  // Expects an empty registry, so nothing in the same process may register a type before this test
  // runs.
  EXPECT_TRUE(FacilityBase::createAll().isEmpty());
  EXPECT_TRUE(FacilityBase::create("missing").isNull());
  EXPECT_EQ(log_.str(), "");

  // Static so that the factory, a lambda without captures, can reach it, and so that the object
  // outlives the factory call.
  static QSharedPointer<CountingFacility> owner;
  FacilityBase::registerFacilityType("counting", [] {
    owner = QSharedPointer<CountingFacility>::create();
    return QWeakPointer<FacilityBase>(owner.staticCast<FacilityBase>());
  });
  const QList<QWeakPointer<FacilityBase>> all = FacilityBase::createAll();
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].toStrongRef().data(), owner.data());
  EXPECT_EQ(owner->sharedFromThis().data(), owner.data());
  EXPECT_NE(log_.str().find("Creating facility of type \"counting\"."), std::string::npos);

  log_.str("");
  // A second request logs a complaint but still returns the object that already exists.
  EXPECT_EQ(FacilityBase::create("counting").toStrongRef().data(), owner.data());
  EXPECT_NE(log_.str().find("FacilityBase::create(): Attempted to create facility of type "
                            "\"counting\" the second time."),
            std::string::npos);
  for (const auto& facility : FacilityBase::liveFacilities()) facility->shutdown();
  EXPECT_EQ(owner->shutdowns, 1);
  owner.reset();  // the registry never owns a facility
  // Once the owner is gone the weak pointer has expired, and expired entries must not be listed.
  EXPECT_TRUE(FacilityBase::liveFacilities().isEmpty());
}

TEST_F(FacilityTest, CommonMetaTypesTravelThroughVariantsAndDataStreams) {
  registerCommonMetaTypes();
  // The repeat is deliberate: registering twice must do no harm.
  registerCommonMetaTypes();
  // The lookup by name has to find the same id that the compiler-side type has.
  EXPECT_EQ(QMetaType::type("QVector<QVector<double> >"), qMetaTypeId<QVector<QVector<double>>>());
  EXPECT_NE(QMetaType::type("BoxedUInt64"), 0);

  const QVector<QVector<double>> nested{{1.0, 2.0}, {}, {-3.5}};
  BoxedUInt64 all_ones;
  // All 64 bits set is the largest unsigned value and would come back as -1 if it passed through a
  // signed type.
  all_ones.value = ~quint64(0);
  BoxedInt64 minus;
  minus.value = -5;
  QByteArray data;
  {
    QDataStream out(&data, QIODevice::WriteOnly);
    out << QVariant::fromValue(nested) << QVariant::fromValue(all_ones)
        << QVariant::fromValue(minus);
  }
  // Eight ff bytes in a row show that the unsigned value is written in full width.
  EXPECT_TRUE(data.contains(QByteArray::fromHex("ffffffffffffffff")));
  QDataStream in(data);
  QVariant a, b, c;
  in >> a >> b >> c;
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(a.value<QVector<QVector<double>>>(), nested);
  EXPECT_EQ(b.value<BoxedUInt64>().value, ~quint64(0));
  EXPECT_EQ(c.value<BoxedInt64>().value, -5);

  // A vector count that the data cannot hold fails without allocating it.
  QByteArray bad;
  {
    QDataStream out(&bad, QIODevice::WriteOnly);
    out << QVariant::fromValue(QVector<double>{1.0});
  }
  // Twelve bytes are a 4-byte count and one 8-byte double; the variant's type information in front
  // of them stays.
  bad.chop(12);  // drop the count and the element
  // Read as an unsigned count this asks for 4294967280 elements, with no bytes behind it.
  bad.append(QByteArray::fromHex("fffffff0"));
  QDataStream bad_in(bad);
  QVariant v;
  bad_in >> v;
  EXPECT_NE(bad_in.status(), QDataStream::Ok);

  // A stream in single precision carries each double in four bytes.
  QByteArray single;
  {
    QDataStream out(&single, QIODevice::WriteOnly);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << QVariant::fromValue(QVector<double>{1.5, 2.5});
  }
  QDataStream single_in(single);
  // The precision is not stored in the data, so the reader must set what the writer used;
  // otherwise it would take eight bytes for each element instead of four.
  single_in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  QVariant s;
  single_in >> s;
  EXPECT_EQ(single_in.status(), QDataStream::Ok);
  // 1.5 and 2.5 are exact in single precision, so comparing for equality is sound.
  EXPECT_EQ(s.value<QVector<double>>(), (QVector<double>{1.5, 2.5}));
}

TEST_F(FacilityTest, BoxedValuesOnTheCheckedStream) {
  QByteArray data;
  {
    SafeDataStream out(&data);
    out << BoxedUInt64{~quint64(0)} << BoxedInt64{-2};
  }
  // Big-endian and without any header: eight ff bytes for the first value, then seven ff bytes and
  // fe for -2.
  EXPECT_EQ(data.toHex(), QByteArray("fffffffffffffffffffffffffffffffe"));
  SafeDataStream in(data);
  BoxedUInt64 u;
  BoxedInt64 s;
  in >> u >> s;
  EXPECT_EQ(u.value, ~quint64(0));
  EXPECT_EQ(s.value, -2);
  in >> s;  // past the end: kept
  EXPECT_EQ(s.value, -2);
}

TEST_F(FacilityTest, BoxedReadKeepsTheValueOnAFailedRead) {
  // Two bytes where eight are needed, so the read runs out halfway through the value.
  QByteArray data = QByteArray::fromHex("0102");
  QDataStream in(data);
  BoxedInt64 boxed;
  boxed.value = 77;
  in >> boxed;
  EXPECT_EQ(boxed.value, 77);
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
}

TEST_F(FacilityTest, DefaultColourListHasTheFourteenColoursInOrder) {
  const QList<QColor> colors = getDefaultColorList();
  ASSERT_EQ(colors.size(), 14);
  EXPECT_EQ(colors.front(), QColor(Qt::red));
  EXPECT_EQ(colors[6], QColor(Qt::gray));
  EXPECT_EQ(colors.back(), QColor(Qt::darkGray));
  QList<QColor> out;
  // Starts at a value other than 0 to show that the call resets it.
  int next = 5;
  getDefaultColorList(out, next);
  EXPECT_EQ(out, colors);
  EXPECT_EQ(next, 0);
}

}  // namespace
