/*
 * Fixes the byte layout of the messages and checks how they are parsed. The layout tests compare
 * whole parcels with hand-written bytes, so a change in field order, width or type name shows up
 * even if writer and reader change together. The parsing tests feed payloads, good and damaged, to
 * createFromData(). They separate two kinds of damage: a short message field leaves a default
 * behind, while a bad chunk value makes getData() throw. The last test covers values that travel
 * inside a QVariant.
 */
#include "common/comm/local_message.h"
#include "common/comm/data_chunk.h"

#include "testing/log_capture.h"

#include <QDataStream>

#include <gtest/gtest.h>

namespace {

using orim_test::LogCapture;

// The spaces only group the fields for the reader and are dropped before decoding.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The size is a big-endian 64-bit number that counts the payload and not itself: a 4-byte payload
// becomes a 12-byte parcel that starts with 0000000000000004.
QByteArray withSize(const QByteArray& payload) {
  QByteArray parcel;
  QDataStream stream(&parcel, QIODevice::WriteOnly);
  stream << qint64(payload.size());
  return parcel + payload;
}

// The whole parcel as it goes on the wire.
QByteArray wire(LocalMessage& message) {
  // Asked before toParcel(), which changes a chunk by emptying its buffer. Messages without their
  // own size header get one here, so the table can list complete parcels for both sorts.
  const bool with_size = message.includesSizeHeader();
  const QByteArray parcel = message.toParcel();
  return with_size ? parcel : withSize(parcel);
}

// The expected sizes can be added up from the fields. The int chunk has 4 bytes of kind, 4 of data
// id, 8 of name length, 3 of name and 4 of value, 23 or 0x17 together. Progress has 4 + 4 + 8 + 1
// + 8 = 25 or 0x19, with its empty text reduced to a zero count.
TEST(LocalMessageLayout, ParcelBytesOfEveryKind) {
  struct Case {
    const char* what;
    LocalMessagePtr message;
    QByteArray expected;
  };
  // One character but two bytes in UTF-8, which shows that a text's count is in bytes.
  const QString micro = QString(QChar(0x00B5));
  const Case cases[] = {
      {"EndSession", LocalMessagePtr(new EndSessionMessage()), hex("0000000000000004 00000007")},
      {"BeginSession", LocalMessagePtr(new BeginSessionMessage(0x0102030405060708ULL)),
       hex("000000000000000c 00000001 0102030405060708")},
      {"Script abc", LocalMessagePtr(new ScriptMessage("abc")),
       hex("000000000000000f 00000004 0000000000000003 616263")},
      {"Progress", LocalMessagePtr(new ProgressMessage(ProgressState::Value, 0.5, false, "")),
       hex("0000000000000019 00000005 00000001 3fe0000000000000 00 0000000000000000")},
      {"Output micro", LocalMessagePtr(new OutputMessage(MessageLevel::Warning, micro)),
       hex("0000000000000012 00000006 00000002 0000000000000002 c2b5")},
      {"int chunk", DataChunkMessage::create(qint32(7), 1),
       hex("0000000000000017 00000002 00000001 0000000000000003 696e74 00000007")},
      {"bool chunk", DataChunkMessage::create(true, -1),
       hex("0000000000000015 00000002 ffffffff 0000000000000004 626f6f6c 01")},
      {"chunk without value", LocalMessagePtr(new DataChunkMessage(5, "x")),
       hex("0000000000000011 00000002 00000005 0000000000000001 78")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wire(*c.message).toHex(' '), c.expected.toHex(' ')) << c.what;
}

// The type names are part of the format, as the receiver compares them to decide whether it may
// read a value. Null and empty text have the same bytes, so a receiver cannot tell them apart.
TEST(LocalMessageLayout, ChunkValueBytesOfPlainTypes) {
  struct Case {
    const char* what;
    QSharedPointer<DataChunkMessage> chunk;
    const char* name;
    QByteArray value;
  };
  const Case cases[] = {
      {"text", DataChunkMessage::create(QString("abc"), 0), "class QString",
       hex("0000000000000003 616263")},
      {"empty text", DataChunkMessage::create(QString(""), 0), "class QString",
       hex("0000000000000000")},
      {"null text", DataChunkMessage::create(QString(), 0), "class QString",
       hex("0000000000000000")},
      {"double list", DataChunkMessage::create(QList<double>{1.0}, 0), "class QList<double>",
       hex("0000000000000001 3ff0000000000000")},
      {"int list", DataChunkMessage::create(QList<qint32>{-2, 3}, 0), "class QList<int>",
       hex("0000000000000002 fffffffe 00000003")},
      {"uint list", DataChunkMessage::create(QList<quint32>{5}, 0), "class QList<unsigned int>",
       hex("0000000000000001 00000005")},
      {"uint", DataChunkMessage::create(quint32(0xfffffffe), 0), "unsigned int", hex("fffffffe")},
      {"int8", DataChunkMessage::create(qint8(-1), 0), "signed char", hex("ff")},
      {"uint8", DataChunkMessage::create(quint8(200), 0), "unsigned char", hex("c8")},
      {"int64", DataChunkMessage::create(qint64(-2), 0), "__int64", hex("fffffffffffffffe")},
      {"double", DataChunkMessage::create(1.0, 0), "double", hex("3ff0000000000000")},
      {"boxed", DataChunkMessage::create(BoxedInt64{-5}, 0), "class BoxedInt64",
       hex("fffffffffffffffb")},
      {"boxed unsigned", DataChunkMessage::create(BoxedUInt64{0xfffffffffffffffeULL}, 0),
       "class BoxedUInt64", hex("fffffffffffffffe")},
  };
  for (const Case& c : cases) {
    const int headers = c.chunk->getHeadersSize(true);
    // 24 is 8 bytes of size, 4 of kind, 4 of data id and 8 of name length. The name follows
    // without a terminator, so the value of a "double" chunk begins at offset 30.
    EXPECT_EQ(headers, 24 + int(strlen(c.name))) << c.what;
    const QByteArray parcel = c.chunk->toParcel();
    // Building the parcel uses up the chunk's buffer, so a test that needs the bytes again creates
    // a new chunk.
    EXPECT_TRUE(c.chunk->chunkBuffer().isEmpty()) << c.what;
    EXPECT_EQ(parcel.mid(24, headers - 24), QByteArray(c.name)) << c.what;
    EXPECT_EQ(parcel.mid(headers).toHex(' '), c.value.toHex(' ')) << c.what;
  }
}

TEST(LocalMessageParsing, RoundTripOfEveryKind) {
  // Brings both sorts of message to the bare payload, with the size header removed where
  // toParcel() has written one.
  const auto parse = [](LocalMessage& m) {
    QByteArray parcel = m.toParcel();
    if (m.includesSizeHeader())
      parcel.remove(0, 8);
    return LocalMessage::createFromData(parcel);
  };
  // The top bit is set, so an id that went through a signed or narrower type would show.
  BeginSessionMessage begin(0xfedcba9876543210ULL);
  auto b = parse(begin).dynamicCast<BeginSessionMessage>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->getSid(), 0xfedcba9876543210ULL);

  ScriptMessage script(QString::fromUtf8("x = 1; // \xc2\xb5"));
  auto s = parse(script).dynamicCast<ScriptMessage>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getScript(), script.getScript());

  // The flag is false because a missing flag reads as true; with true, a lost field would go
  // unnoticed.
  ProgressMessage progress(ProgressState::GlobalText, 0.25, false, "half");
  auto p = parse(progress).dynamicCast<ProgressMessage>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getState(), ProgressState::GlobalText);
  EXPECT_EQ(p->getProgress(), 0.25);
  EXPECT_FALSE(p->getTextDisplayed());
  EXPECT_EQ(p->getText(), "half");

  OutputMessage output(MessageLevel::Error, "bad");
  auto o = parse(output).dynamicCast<OutputMessage>();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->getLevel(), MessageLevel::Error);
  EXPECT_EQ(o->getText(), "bad");

  EndSessionMessage end;
  EXPECT_TRUE(parse(end).dynamicCast<EndSessionMessage>());

  auto chunk = DataChunkMessage::create(QString("abc"), 42);
  auto c = parse(*chunk).dynamicCast<DataChunkMessage>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->getDataId(), 42);
  EXPECT_EQ(c->getTypeName(), QByteArray("class QString"));
  QString value;
  DataChunkMessage::getData(*c, value);
  EXPECT_EQ(value, "abc");
  // Reading does not consume the chunk.
  QString again;
  DataChunkMessage::getData(*c, again);
  EXPECT_EQ(again, "abc");
}

// Four bytes are the least that can hold a kind. The kind is read as signed, so ffffffff is
// reported as -1, and 3 is refused although it lies between valid kinds.
TEST(LocalMessageParsing, RejectsShortPayloadsAndUnknownKinds) {
  LogCapture log;
  for (int size = 0; size < 4; ++size)
    EXPECT_TRUE(LocalMessage::createFromData(QByteArray(size, '\0')).isNull()) << size;
  EXPECT_TRUE(log.contains(
      "LocalMessage::createFromData(): Message size 3 is smaller than minimum size 4."));
  for (const char* type : {"00000000", "00000003", "00000008", "ffffffff"})
    EXPECT_TRUE(LocalMessage::createFromData(hex(type)).isNull()) << type;
  EXPECT_TRUE(log.contains("LocalMessage::createFromData(): Invalid message type: 3."));
  EXPECT_TRUE(log.contains("Invalid message type: -1."));
}

// A message that ends early is still created, with the missing fields at their defaults. Callers
// therefore cannot take a non-null message as proof that it arrived complete; a BeginSession
// without its id, for example, reports id 0.
TEST(LocalMessageParsing, TruncatedFieldsKeepTheirReceivingValues) {
  LogCapture log;
  auto begin = LocalMessage::createFromData(hex("00000001")).dynamicCast<BeginSessionMessage>();
  ASSERT_TRUE(begin);
  EXPECT_EQ(begin->getSid(), 0u);

  auto progress =
      LocalMessage::createFromData(hex("00000005 00000001")).dynamicCast<ProgressMessage>();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->getState(), ProgressState::Value);
  EXPECT_EQ(progress->getProgress(), 0.0);
  EXPECT_TRUE(progress->getTextDisplayed());
  EXPECT_TRUE(progress->getText().isEmpty());

  // A text count beyond the bytes present gives an empty text, no allocation.
  auto script = LocalMessage::createFromData(hex("00000004 000000007fffffff 6162"))
                    .dynamicCast<ScriptMessage>();
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->getScript().isEmpty());
  auto huge = LocalMessage::createFromData(hex("00000002 00000001 7fffffffffffffff"))
                  .dynamicCast<DataChunkMessage>();
  // The name count is 2^63 - 1 with no bytes behind it. The chunk exists but has an empty type
  // name.
  ASSERT_TRUE(huge);
  EXPECT_TRUE(huge->getTypeName().isEmpty());

  // The result is dropped, as only the log line written while unpacking matters here.
  LocalMessage::createFromData(hex("00000002 00000001 0000000000000003 696e74"));
  EXPECT_TRUE(log.contains(
      "DataChunkMessage::unserializeMessageData(): Unpacking message with an object of type "
      "\"int\"."));
}

// 0 stands for "no session" in the channel, so it must not be given out as an id.
TEST(LocalMessageIds, SessionIdsAreNeverZeroAndDiffer) {
  const quint64 a = BeginSessionMessage::createWithRandomSid()->getSid();
  const quint64 b = BeginSessionMessage::createWithRandomSid()->getSid();
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

// A received chunk with the given value bytes under a type name.
QSharedPointer<DataChunkMessage> received(const QByteArray& value,
                                          const QByteArray& type_name = "x") {
  // Kind 2 is a data chunk; the 5 is its data id.
  QByteArray payload = hex("00000002 00000005");
  {
    // The stream writes the name with its length and is closed before the value bytes follow as
    // they are.
    SafeDataStream stream(&payload, QIODevice::WriteOnly | QIODevice::Append);
    stream << type_name;
  }
  payload += value;
  return LocalMessage::createFromData(payload).dynamicCast<DataChunkMessage>();
}

// Reads the value bytes as a chunk of T's own type name.
template <class T>
void readReceived(const QByteArray& value, T& out) {
  // Using T's own name gets the chunk past the type check, so what throws is the value.
  DataChunkMessage::getData(*received(value, DataChunkType<T>::name(out)), out);
}

// A value must use up its bytes exactly: too few and too many are both errors. Each bad form
// stands next to a good one of the same type where a refusal alone could have another cause.
TEST(DataChunkReading, BadValuesAndTrailingBytesThrow) {
  LogCapture log;
  qint32 number = 0;
  EXPECT_THROW(readReceived(hex("000007"), number), LocalMessageError);
  // An int chunk of 6 bytes is no int: the value bytes are used exactly.
  EXPECT_THROW(readReceived(hex("00000007 ffff"), number), LocalMessageError);
  readReceived(hex("00000007"), number);
  EXPECT_EQ(number, 7);

  // A list of n ints needs 8 + 4 * n bytes. Count 3 needs 20, but the first two rows bring 16 and
  // 18; count 1 needs 12 and the last row brings 16. The remaining two counts lie outside the
  // range of a signed 32-bit size.
  const struct {
    const char* what;
    const char* bytes;
  } bad_lists[] = {
      {"count 3, two elements", "0000000000000003 00000001 00000002"},
      {"two and a half elements", "0000000000000003 00000001 00000002 0000"},
      {"count above 2^31-1", "0000000080000000 00000001"},
      {"negative count", "ffffffffffffffff 00000001"},
      {"count 1, two elements", "0000000000000001 00000001 00000002"},
  };
  for (const auto& c : bad_lists) {
    QList<qint32> list;
    EXPECT_THROW(readReceived(hex(c.bytes), list), LocalMessageError) << c.what;
  }
  QList<qint32> list;
  readReceived(hex("0000000000000002 00000001 00000002"), list);
  EXPECT_EQ(list, (QList<qint32>{1, 2}));

  // A signed 64-bit chunk reads as a boxed one; a short one leaves the box.
  BoxedInt64 boxed{9};
  // The value starts at 24 + 7 = 31. The chunk is named "__int64" and not "class BoxedInt64", so
  // the box accepts a second name besides its own.
  DataChunkMessage::getData(
      *received(DataChunkMessage::create(qint64(5), 0)->toParcel().mid(24 + int(strlen("__int64"))),
                "__int64"),
      boxed);
  EXPECT_EQ(boxed.value, 5);
  BoxedUInt64 unsigned_box{9};
  // Seven bytes are one short of a 64-bit value, and the box must keep its 9.
  EXPECT_THROW(readReceived(hex("00000000000000"), unsigned_box), LocalMessageError);
  EXPECT_EQ(unsigned_box.value, 9u);

  // A chunk is read only as the type its name gives.
  double number_as_double = 0;
  // The eight bytes would also fill a double, so the name alone causes the refusal.
  EXPECT_THROW(
      DataChunkMessage::getData(*received(hex("0000000000000007"), "__int64"), number_as_double),
      LocalMessageError);
  // A type name longer than the parcel leaves the chunk unreadable.
  for (const char* length : {"4000000000000000", "ffffffffffffffff", "0000000000000100"}) {
    SCOPED_TRACE(length);
    const QByteArray payload = hex("00000002 00000005") + hex(length) + hex("696e74 00000007");
    const auto chunk = LocalMessage::createFromData(payload).dynamicCast<DataChunkMessage>();
    ASSERT_TRUE(chunk);
    // Parsing gives a chunk, and the error comes only when its value is asked for.
    EXPECT_THROW(DataChunkMessage::getData(*chunk, number), LocalMessageError);
  }

  QString text;
  // Here a count beyond the bytes throws, whereas the text field of a script message becomes
  // empty.
  EXPECT_THROW(readReceived(hex("0000000000000005 6162"), text), LocalMessageError);
  EXPECT_EQ(received(QByteArray())->getValueData().size(), 0);
}

// A registered type of the test's own, to show the variant form.
struct ProbeValue {
  qint32 a = 0;
};
// The two operators must handle the same fields in the same order. The value is one big-endian
// 32-bit number, which gives the last four bytes expected in the variant test.
QDataStream& operator<<(QDataStream& s, const ProbeValue& v) {
  return s << v.a;
}
QDataStream& operator>>(QDataStream& s, ProbeValue& v) {
  return s >> v.a;
}

}  // namespace

// This macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed for it and opened again below. It must also come before the type is first used in a
// QVariant.
Q_DECLARE_METATYPE(ProbeValue)

namespace {

TEST(DataChunkVariant, RegisteredTypeTravelsAsUserTypeWithItsName) {
  // Both registrations come before create(): the first ties the name to the type, and the second
  // gives QVariant the operators to stream it with.
  qRegisterMetaType<ProbeValue>("ProbeValue");
  qRegisterMetaTypeStreamOperators<ProbeValue>("ProbeValue");
  auto chunk = DataChunkMessage::create(QVariant::fromValue(ProbeValue{5}), 3);
  EXPECT_EQ(chunk->getTypeName(), QByteArray("class QVariant"));
  QByteArray parcel = chunk->toParcel();
  // "class QVariant" has 14 characters, so the value begins at 24 + 14 = 38.
  const int headers = 24 + int(strlen("class QVariant"));
  // 127, not null, "ProbeValue" with its terminator counted, then the value.
  EXPECT_EQ(parcel.mid(headers).toHex(' '),
            hex("0000007f 00 0000000b 50726f626556616c756500 00000005").toHex(' '));

  auto back = LocalMessage::createFromData(parcel.mid(8)).dynamicCast<DataChunkMessage>();
  ASSERT_TRUE(back);
  QVariant value;
  DataChunkMessage::getData(*back, value);
  // The receiver finds the type by the name in the bytes. Its numeric id is given out at run time,
  // so the test asks for it and does not write a number.
  ASSERT_EQ(value.userType(), qMetaTypeId<ProbeValue>());
  EXPECT_EQ(value.value<ProbeValue>().a, 5);

  // A built-in type keeps its own number and form.
  auto text = DataChunkMessage::create(QVariant(QString("ab")), 0);
  QByteArray text_parcel = text->toParcel();
  // Inside a variant, text has Qt's own form: a 32-bit byte count and UTF-16, so "ab" takes 4
  // bytes. A plain QString chunk uses a 64-bit count and UTF-8.
  EXPECT_EQ(text_parcel.mid(headers).toHex(' '), hex("0000000a 00 00000004 00610062").toHex(' '));

  // A name the receiver has not registered cannot be read.
  LogCapture log;
  QVariant unknown;
  EXPECT_THROW(readReceived(hex("0000007f 00 00000008 4e6f537563680000 00000005"), unknown),
               LocalMessageError);
}

}  // namespace
