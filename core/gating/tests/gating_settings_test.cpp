// The gate and settings records: binary sizes and refusals, the XML form
// with its fallbacks, the settings file and the meta-type registration.
#include "core/gating/gating_settings.h"
#include "core/gating/gating_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Core::GatingSettings;
using Core::GatingSingleGate;

// Returns the bytes of one record. With `compatibility` the stream writes its counts as int32
// instead of int64; both switches have to be set before encode, and a reader of these bytes has to
// set them too.
QByteArray encoded(const DataStreamEncodable& record, bool compatibility) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  if (compatibility) {
    stream.setNativeFormsEnabled(true);
    stream.pushNativeCountForm(true);
  }
  record.encode(stream);
  return bytes;
}

// Each field differs from its default, so one that gets lost on the way to a stored form and back
// makes the gates unequal. The limits are exact in binary; the XML test sets its own start to
// exercise the digits.
GatingSingleGate twoPairGate() {
  GatingSingleGate gate;
  gate.window_function_ = GatingWindowBlackman;
  gate.start_ = 0.25;
  gate.stop_ = 1.75;
  gate.inside_ = false;
  gate.affected_components_ = {{1, 0}, {0, 3}};
  gate.all_affected_ = true;
  return gate;
}

// Again no field is left at its default. The second gate is a default one without pairs, so the
// list mixes gates of 50 and 34 bytes and a reader that assumes one size per gate loses its place.
GatingSettings filledSettings() {
  GatingSettings settings;
  settings.gates_ = {twoPairGate(), GatingSingleGate()};
  settings.diff_mode_ = true;
  settings.port_order_ = 0;
  settings.rise_time_ = {35.5, TimePs};
  settings.delay_ = {0.125, TimeUs};
  return settings;
}

TEST(GatingRecords, BinarySizesAndRoundTrips) {
  struct Case {
    const char* name;
    // A function returning a reference lets one table hold records of different classes through
    // their common base.
    std::function<const DataStreamEncodable&()> record;
    qint64 size;
  };
  // Static, so that the lambdas below can name the records without capturing them.
  static const GatingSettings defaults;
  static const GatingSingleGate gate = twoPairGate();
  static const GatingSettings filled = filledSettings();
  // The lambdas return std::cref because a plain return would copy the record, and the reference
  // handed on would then point to a temporary that is gone.
  const Case cases[] = {
      {"default settings", [] { return std::cref(defaults); }, 41},
      {"gate with two pairs", [] { return std::cref(gate); }, 50},
      {"settings with two gates", [] { return std::cref(filled); }, 41 + 50 + 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataStreamEncodable& record = c.record();
    // The announced size and the bytes really written are checked apart, since encodedSize
    // computes its result without encoding.
    EXPECT_EQ(record.encodedSize(), c.size);
    EXPECT_EQ(encoded(record, false).size(), c.size);
  }
  // Compatibility mode: each count is an int32.
  EXPECT_EQ(encoded(defaults, true).size(), 41 - 4);
  // One count in a gate, so four bytes fewer. The filled settings below hold three, the gate
  // list's own and one in each gate: 125 - 12 = 113.
  EXPECT_EQ(encoded(gate, true).size(), 50 - 4);
  EXPECT_EQ(encoded(filled, true).size(), 41 + 50 + 34 - 3 * 4);

  for (bool compatibility : {false, true}) {
    const QByteArray bytes = encoded(filled, compatibility);
    SafeDataStream stream(bytes);
    if (compatibility) {
      stream.setNativeFormsEnabled(true);
      stream.pushNativeCountForm(true);
    }
    GatingSettings read;
    read.unserialize(stream);
    EXPECT_TRUE(stream.ok());
    // Reading has to end exactly on the last byte; a field skipped at the end would otherwise pass
    // unnoticed as long as the stream stays ok.
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(read, filled);
  }
}

TEST(GatingRecords, BadStreamsLeaveTheRecordAlone) {
  const GatingSettings filled = filledSettings();
  QByteArray version2 = encoded(GatingSettings(), false);
  // The version leads the record as a big-endian int32, so its low byte is at index 3.
  version2[3] = 2;
  QByteArray gate_version2 = encoded(filled, false);
  // The first gate starts after the settings version (4 bytes) and the int64 gate count (8 bytes).
  gate_version2[12 + 3] = 2;  // the first gate's version
  struct Case {
    const char* name;
    QByteArray bytes;
    std::string log;
    QDataStream::Status status;
    int gates_after;
  };
  // The cuts follow from the layout. After 60 bytes, 48 remain behind the count, while two gates
  // need at least 2 * 30 = 60, so the count itself is refused and the list stays cleared. The
  // gates end at byte 96 and the flag takes one more, so a cut at 99 leaves two of the port
  // order's four bytes, after the gates have been stored. A wrong settings version returns before
  // the list is cleared; a wrong gate version comes after that.
  const Case cases[] = {
      {"settings version 2", version2,
       "Core::GatingSettings::unserialize(): Datastream version mismatch: Found version 2, "
       "expected >=1, <=1.",
       QDataStream::ReadCorruptData, 2},
      {"gate version 2", gate_version2,
       "Core::GatingSingleGate::unserialize(): Datastream version mismatch: Found version 2, "
       "expected >=1, <=1.",
       QDataStream::ReadCorruptData, 0},
      {"more gates than bytes", encoded(filled, false).left(60), "ReadCorruptData",
       QDataStream::ReadCorruptData, 0},
      {"cut in the port order", encoded(filled, false).left(99), "Datastream status is not OK.",
       QDataStream::ReadPastEnd, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that a message from an earlier one cannot satisfy the check.
    orim_test::LogCapture log;
    GatingSettings read = filled;
    // Neither the default nor a value in the bytes: 5 and 7.0 survive only if nothing is stored
    // over them.
    read.port_order_ = 5;
    read.rise_time_.value = 7.0;
    SafeDataStream stream(c.bytes);
    read.unserialize(stream);
    EXPECT_EQ(stream.status(), c.status);
    EXPECT_TRUE(log.contains(c.log)) << log.text();
    EXPECT_EQ(read.gates_.size(), c.gates_after);
    // Stored only after a clean read; later fields are not read at all.
    EXPECT_EQ(read.port_order_, 5);
    EXPECT_EQ(read.rise_time_.value, 7.0);
  }
  // A stream that is already bad is not read at all.
  orim_test::LogCapture log;
  SafeDataStream stream(QByteArray("\0\0", 2));
  // The status is set before the read, so unserialize has to return at its first check, ahead of
  // the version and of clearing the pairs.
  stream.setStatus(QDataStream::ReadPastEnd);
  GatingSingleGate gate = twoPairGate();
  gate.unserialize(stream);
  EXPECT_EQ(gate, twoPairGate());
  EXPECT_TRUE(log.contains("Core::GatingSingleGate::unserialize(): Datastream status is not OK."));
}

// Writes the bare element without an XML declaration or document type, which belong to the
// settings file.
QByteArray toXml(const GatingSettings& settings) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  settings.writeGatingSettingsXml(xml);
  return bytes;
}

GatingSettings fromXml(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  // readGatingSettingsXml expects the reader to stand on the settings element already, so the
  // start tag is consumed first.
  xml.readNextStartElement();
  GatingSettings settings;
  settings.gates_ = {twoPairGate()};  // replaced by what the element holds
  settings.readGatingSettingsXml(xml);
  // Makes every caller also a check that its XML is accepted; refused input is tested through the
  // settings file instead.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return settings;
}

TEST(GatingXml, RoundTripsAndFallbacks) {
  // Defaults: NaN rise time in s, no gates.
  const QByteArray defaults = toXml(GatingSettings());
  // Compared as a whole, so the names, the order and the text of the attributes are all pinned
  // down.
  EXPECT_EQ(defaults,
            "<gatingSettings version=\"1\" diffMode=\"0\" portOrder=\"sequential\" "
            "riseTime=\"nan\" riseTimeUnit=\"s\" delay=\"0\" delayUnit=\"ns\"/>");
  const GatingSettings back = fromXml(defaults);
  // Checked by itself because NaN never equals NaN under ==. The comparison of the whole settings
  // that follows works only because their operator== treats two NaN as equal.
  EXPECT_TRUE(std::isnan(back.rise_time_.value));
  EXPECT_EQ(back, GatingSettings());

  // Every window with its own id, and the other fields.
  GatingSettings all = filledSettings();
  all.gates_.clear();
  // An id whose name did not read back would fall to hanning, which the comparison shows for each
  // id but hanning's own.
  for (int id = 0; id < 7; ++id) {
    GatingSingleGate gate = twoPairGate();
    gate.window_function_ = static_cast<GatingWindowFunction>(id);
    gate.start_ = 0.1 * id;  // not exact in binary: needs the round-trip digits
    all.gates_.append(gate);
  }
  EXPECT_EQ(fromXml(toXml(all)), all);
  EXPECT_TRUE(toXml(all).contains(
      "<gate version=\"1\" windowFunc=\"bartletthann\" startNs=\"0.6000000000000001\" "
      "stopNs=\"1.75\" inside=\"0\" affectedComponents=\"1,0;0,3\" allAffected=\"1\"/>"));

  struct Case {
    const char* name;
    QByteArray gate_element;
    GatingWindowFunction window;
    double start, stop;
    bool inside;
    QVector<PortIndexPair> pairs;
    bool all;
  };
  // The fallbacks of the reader are not the defaults of the class: a bare gate reads as hanning
  // with stop 0 and inside false, while a newly made gate is rectangular with stop 10 and inside
  // true. Flags go through toInt, so "7" is true and "no" is false.
  const Case cases[] = {
      {"bare gate", "<gate/>", GatingWindowHanning, 0, 0, false, {}, false},
      {"empty parts and a trailing separator",
       "<gate affectedComponents=\"1,2;;3,4;\"/>",
       GatingWindowHanning,
       0,
       0,
       false,
       {{1, 2}, {3, 4}},
       false},
      {"single number",
       "<gate affectedComponents=\"5\"/>",
       GatingWindowHanning,
       0,
       0,
       false,
       {{5, 0}},
       false},
      // A start that is no number is refused (GatingXml.SettingsFile); an absent one reads 0.
      {"unknown window, absent start, flags",
       "<gate windowFunc=\"kaiser\" stopNs=\"2.5\" inside=\"7\" allAffected=\"no\"/>",
       GatingWindowHanning,
       0,
       2.5,
       true,
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GatingSettings read = fromXml("<gatingSettings>" + c.gate_element + "</gatingSettings>");
    // Has to stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(read.gates_.size(), 1);
    const GatingSingleGate& gate = read.gates_[0];
    EXPECT_EQ(gate.window_function_, c.window);
    EXPECT_EQ(gate.start_, c.start);
    EXPECT_EQ(gate.stop_, c.stop);
    EXPECT_EQ(gate.inside_, c.inside);
    EXPECT_EQ(gate.affected_components_, c.pairs);
    EXPECT_EQ(gate.all_affected_, c.all);
  }

  // A bare settings element: sequential, rise time 0 ps, delay 0 ns, no gates.
  const GatingSettings bare = fromXml("<gatingSettings portOrder=\"odd\"/>");
  // "odd" is not the exact name "oddEven", and any other text means sequential.
  EXPECT_EQ(bare.port_order_, 1);
  // An absent rise time passes as 0 because the range check applies only when the attribute is
  // present; a written "0" is refused, as the settings file test shows.
  EXPECT_EQ(bare.rise_time_.value, 0.0);
  EXPECT_EQ(bare.rise_time_.unit, TimePs);
  EXPECT_EQ(bare.delay_.unit, TimeNs);
  EXPECT_TRUE(bare.gates_.isEmpty());
}

TEST(GatingXml, UnknownChildIsLoggedAndSkipped) {
  orim_test::LogCapture log;
  const GatingSettings read = fromXml(
      "<gatingSettings>\n"
      "  <gate startNs=\"1\"/>\n"
      "  <gap><gate startNs=\"9\"/></gap>\n"
      "  <gate startNs=\"2\"/>\n"
      "</gatingSettings>");
  // The gate nested in the unknown element has to vanish with it. Were only the start tag passed
  // over, its start of 9 would show up as a third gate.
  ASSERT_EQ(read.gates_.size(), 2);
  EXPECT_EQ(read.gates_[0].start_, 1.0);
  EXPECT_EQ(read.gates_[1].start_, 2.0);
  // The reader reports the position behind the start tag: two spaces and the five characters of
  // "<gap>" make column 7.
  EXPECT_TRUE(
      log.contains("Core::GatingSettings::readGatingSettingsXml(): While reading XML: "
                   "Unknown element \"gap\" encountered (line 3, col 7)."))
      << log.text();
}

TEST(GatingXml, SettingsFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("gates.xml");
  const GatingSettings defaults;
  ASSERT_EQ(Core::saveGatingSettingsFile(file, defaults), QString());
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  EXPECT_TRUE(text.contains("<!DOCTYPE PelzoGatingSettings>\n<!--PELZO Gating settings file-->"))
      << text.toStdString();
  // Starts from filled settings, so that the defaults found afterwards can only come from the
  // file, including the empty gate list.
  GatingSettings read = filledSettings();
  ASSERT_EQ(Core::loadGatingSettingsFile(file, read), QString());
  EXPECT_TRUE(std::isnan(read.rise_time_.value));
  EXPECT_EQ(read.rise_time_.unit, TimeS);
  EXPECT_EQ(read, defaults);

  const QString other = dir.filePath("other.xml");
  QFile foreign(other);
  ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
  // The root element is the right one, so the document type alone has to cause the refusal.
  foreign.write("<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoProject>\n<gatingSettings/>\n");
  foreign.close();
  GatingSettings kept = filledSettings();
  EXPECT_EQ(Core::loadGatingSettingsFile(other, kept),
            "Cannot load file: The specified file is not a valid Gating settings file.");
  EXPECT_EQ(kept, filledSettings());

  // A number that is no number at all fails the load and keeps the settings ("nan" stays an
  // unset rise time, as above), and so does a rise time that shapes no pulse: the conversion
  // to time would give NaN everywhere (infinite, and "1e999" or 400 digits read as infinite)
  // or no pulse at all (0 and below), and one below the page's range.
  const std::string digits400(400, '9');
  // Begins with the quote that closes the refused value, so each case appends this to its own
  // text. The number is the double epsilon in round-trip digits.
  const std::string rise_refused =
      "\", which is neither \"nan\" (the default rise time) nor a finite number from "
      "2.220446049250313e-16 on.";
  const struct {
    std::string body;
    std::string error;
  } refused[] = {
      {"<gatingSettings riseTime=\"3,5\" riseTimeUnit=\"ps\"/>",
       "Cannot load file: \"riseTime\" holds \"3,5\", which is not a number."},
      {"<gatingSettings riseTime=\"35\"><gate startNs=\"x\" stopNs=\"2\"/></gatingSettings>",
       "Cannot load file: \"startNs\" holds \"x\", which is not a number."},
      {"<gatingSettings riseTime=\"inf\" riseTimeUnit=\"s\"/>",
       "Cannot load file: \"riseTime\" holds \"inf" + rise_refused},
      {"<gatingSettings riseTime=\"-inf\"/>",
       "Cannot load file: \"riseTime\" holds \"-inf" + rise_refused},
      {"<gatingSettings riseTime=\"1e999\" riseTimeUnit=\"ps\"/>",
       "Cannot load file: \"riseTime\" holds \"1e999" + rise_refused},
      {"<gatingSettings riseTime=\"" + digits400 + "\"/>",
       "Cannot load file: \"riseTime\" holds \"" + digits400 + rise_refused},
      {"<gatingSettings riseTime=\"0\" riseTimeUnit=\"ps\"/>",
       "Cannot load file: \"riseTime\" holds \"0" + rise_refused},
      {"<gatingSettings riseTime=\"-35\" riseTimeUnit=\"ps\"/>",
       "Cannot load file: \"riseTime\" holds \"-35" + rise_refused},
      // Below what the page takes.
      {"<gatingSettings riseTime=\"1e-300\" riseTimeUnit=\"ps\"/>",
       "Cannot load file: \"riseTime\" holds \"1e-300" + rise_refused},
  };
  for (const auto& c : refused) {
    QFile bad(other);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write(QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoGatingSettings>\n") +
              QByteArray::fromStdString(c.body));
    // Closed before loading, so that the buffered text is in the file when it is opened again by
    // name.
    bad.close();
    GatingSettings unchanged = filledSettings();
    EXPECT_EQ(Core::loadGatingSettingsFile(other, unchanged).toStdString(), c.error);
    // Holds because the load reads into a copy; the reader itself has already changed fields by
    // the time it raises the error.
    EXPECT_EQ(unchanged, filledSettings());
  }
  // The ends of the page's range load.
  for (const char* rise : {"2.220446049250313e-16", "1.7976931348623157e308"}) {
    QFile good(other);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
    good.write(QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoGatingSettings>\n"
                          "<gatingSettings riseTime=\"") +
               rise + "\" riseTimeUnit=\"ps\"/>");
    good.close();
    GatingSettings read;
    EXPECT_EQ(Core::loadGatingSettingsFile(other, read), QString()) << rise;
    // Exact equality is meant: both sides parse the same text, and no unit conversion takes place
    // on loading.
    EXPECT_EQ(read.rise_time_.value, QByteArray(rise).toDouble()) << rise;
  }
}

TEST(GatingMetaTypes, RegisterOnceAndStreamThroughVariants) {
  registerGatingMetaTypes();
  // The result of the first call is left unchecked, as the types may be registered already; a
  // repeated call has to report false.
  EXPECT_FALSE(registerGatingMetaTypes());
  // The short and the qualified name have to lead to the same type id.
  EXPECT_EQ(QMetaType::type("GatingSettings"), qMetaTypeId<GatingSettings>());
  EXPECT_EQ(QMetaType::type("Core::GatingSettings"), qMetaTypeId<GatingSettings>());
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QVariant stores a custom type under its name and its value through the registered stream
    // operators, so this works only after the registration above.
    out << QVariant::fromValue(filledSettings());
  }
  QDataStream in(bytes);
  QVariant back;
  in >> back;
  // Stops here on a failed read, before the value is taken from the variant.
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(back.value<GatingSettings>(), filledSettings());
}

}  // namespace
