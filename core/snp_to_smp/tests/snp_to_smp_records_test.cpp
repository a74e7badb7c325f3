// The port-count vocabulary and the binary forms of its two records.
#include "core/snp_to_smp/snp_to_smp.h"
#include "core/snp_to_smp/snp_to_smp_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using namespace SnpToSmp;

// Renames every label as the tool would show it in another language.
class RenamingTranslator : public QTranslator {
 public:
  // Only sources that start with IL_ in the SnpToSmp context are renamed. For others the null
  // string lets Qt fall back to the source text.
  QString translate(const char* context, const char* source, const char* = nullptr,
                    int = -1) const override {
    if (qstrcmp(context, "SnpToSmp") == 0 && qstrncmp(source, "IL_", 3) == 0)
      return QStringLiteral("Einfuegung_") + QString::fromLatin1(source);
    return QString();
  }
  // A translator with no loaded file counts as empty by default, although this one answers from
  // code.
  bool isEmpty() const override { return false; }
};

// Asks the vocabulary itself which labels Symmetric uses, so the set follows the code under test;
// the size check of 12 in the first test pins it.
std::set<PortLabel> symmetricLabels() {
  std::set<PortLabel> labels;
  for (PortLabel label : snpToSmpAllPortLabels())
    if (snpToSmpIsPortLabelUsed(label, Symmetric))
      labels.insert(label);
  return labels;
}

// Four-port network whose values differ by row, column and frequency, so swapped or shifted
// elements show up in a comparison. At r = 2, c = 3, f = 1e9 the element is 0.2 + 0.03i.
PortNetworkPtr smallNetwork(const QString& name) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(1e9, 1e9, 3),
                                           [](int r, int c, double f) {
                                             return std::complex<double>(r * 0.1, c * f * 1e-11);
                                           }),
                     true);
  network->setName(name);
  return network;
}

QByteArray encoded(const DataStreamEncodable& record) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  record.encode(stream);
  return bytes;
}

TEST(SnpToSmpVocabulary, NamesAndRequiredInputs) {
  int argc = 0;
  // Installing a translator needs an application object. One that already exists is reused, since
  // Qt allows a single instance per process.
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
  Q_UNUSED(app);
  const Core::SnpToSmpSettings defaults;
  EXPECT_EQ(defaults.getMode(), Input12x4_Output16);
  EXPECT_EQ(defaults.getMethod(), Symmetric);
  for (PortLabel label : snpToSmpAllPortLabels()) EXPECT_FALSE(defaults.getInput12x4Pn(label));
  EXPECT_EQ(snpToSmpAllPortLabels().size(), 16u);
  EXPECT_EQ(snpToSmpAllPortLabels().front(), IL_RX0);
  EXPECT_EQ(snpToSmpAllMethods(), std::vector<Method>({Symmetric, Asymmetric}));
  EXPECT_EQ(snpToSmpAllModes(), std::vector<Mode>({Input12x4_Output16}));

  struct Case {
    const char* name;
    std::set<PortLabel> labels;
    Method method;
    bool complete;
  };
  std::set<PortLabel> all_sixteen;
  for (PortLabel label : snpToSmpAllPortLabels()) all_sixteen.insert(label);
  std::set<PortLabel> missing_one = symmetricLabels();
  // This label must be one that Symmetric uses; otherwise the erase does nothing and the "eleven"
  // case would still be complete.
  missing_one.erase(FEXT_RX1_TX0);
  const Case cases[] = {
      {"empty, Symmetric", {}, Symmetric, false},
      {"twelve, Symmetric", symmetricLabels(), Symmetric, true},
      {"twelve, Asymmetric", symmetricLabels(), Asymmetric, false},
      {"sixteen, Asymmetric", all_sixteen, Asymmetric, true},
      {"eleven, Symmetric", missing_one, Symmetric, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(snpToSmpHasRequiredInputs(Input12x4_Output16, c.method, c.labels), c.complete)
        << c.name;
  // Even all sixteen labels do not complete a mode the vocabulary does not know.
  EXPECT_FALSE(snpToSmpHasRequiredInputs(Mode(7), Symmetric, all_sixteen));
  EXPECT_EQ(symmetricLabels().size(), 12u);

  EXPECT_EQ(snpToSmpPortLabelFileName(IL_TX1), "IL_TX1.s4p");
  // 16 matches no label, so the name part is empty and only the suffix remains.
  EXPECT_EQ(snpToSmpPortLabelFileName(16), ".s4p");
  EXPECT_EQ(snpToSmpPortLabelName(16), "");
  EXPECT_EQ(snpToSmpPortLabelName(FEXT_RX0_RX1), "FEXT_RX0_RX1");
  EXPECT_EQ(snpToSmpModeName(Input12x4_Output16), "12x S4P to S16P");
  EXPECT_EQ(snpToSmpMethodName(Asymmetric), "Asymmetric");
  EXPECT_EQ(snpToSmpMethodName(5), "");
  // The stored name differs from the displayed "12x S4P to S16P", so rewording the display leaves
  // stored records readable.
  EXPECT_EQ(snpToSmpModeStoredName(Input12x4_Output16), "Input12x4_Output16");
  {
    RenamingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(snpToSmpPortLabelName(IL_TX1), "Einfuegung_IL_TX1");
    EXPECT_EQ(snpToSmpPortLabelFileName(IL_TX1), "IL_TX1.s4p");  // files keep their names
    // The EXPECT checks above do not stop the test on failure, so this line is reached and later
    // lookups see the plain names again.
    QCoreApplication::removeTranslator(&translator);
  }

  // Another mode: both accessors refuse with a soft assertion and change nothing.
  Core::SnpToSmpSettings settings;
  // The inputs go in while the mode is still the default; after the switch to mode 7 the setter
  // would refuse them.
  settings.setInput12x4Pns({{IL_RX0, smallNetwork("a")}});
  settings.setMode(Mode(7));
  {
    orim_test::LogCapture log;
    settings.setInput12x4Pns({});
    EXPECT_FALSE(settings.getInput12x4Pn(IL_RX0));
    EXPECT_TRUE(log.contains("mode_ == SnpToSmp::Mode::Input12x4_Output16"));
    EXPECT_TRUE(log.contains("Core::SnpToSmpSettings::setInput12x4Pns"));
    EXPECT_TRUE(log.contains("Core::SnpToSmpSettings::getInput12x4Pn"));
  }
  settings.setMode(Input12x4_Output16);
  // The network is still there, so the refused call with an empty map did not clear it and the
  // mode changes did not drop it.
  EXPECT_TRUE(settings.getInput12x4Pn(IL_RX0));
}

class SnpToSmpStreams : public ::testing::Test {
 protected:
  // Runs before each test. Repeated registration is harmless because later calls return false, and
  // reading networks back relies on the registry entry made by the core registration.
  void SetUp() override {
    registerCoreMetaTypes();
    registerSnpToSmpMetaTypes();
    // Differs from the default Symmetric, so a reader that skipped the method would be noticed.
    filled_.setMethod(Asymmetric);
    InputMap inputs;
    for (PortLabel label : snpToSmpAllPortLabels())
      if (label < 12)
        inputs.insert(label, smallNetwork(snpToSmpPortLabelName(label)));
    inputs.insert(FEXT_RX1_TX0, PortNetworkPtr());  // an entry without a network
    filled_.setInput12x4Pns(inputs);
  }
  Core::SnpToSmpSettings filled_;
};

TEST_F(SnpToSmpStreams, SettingsRoundTrip) {
  const QByteArray bytes = encoded(filled_);
  Core::SnpToSmpSettings read;
  SafeDataStream stream(bytes);
  read.unserialize(stream);
  ASSERT_TRUE(stream.ok());
  EXPECT_TRUE(stream.atEnd());
  EXPECT_EQ(read.getMethod(), Asymmetric);
  for (PortLabel label : snpToSmpAllPortLabels()) {
    SCOPED_TRACE(label);
    const PortNetworkPtr original = filled_.getInput12x4Pn(label);
    const PortNetworkPtr back = read.getInput12x4Pn(label);
    // Fatal on purpose: a network lost in the stream would otherwise be dereferenced as null
    // below.
    ASSERT_EQ(bool(original), bool(back));
    if (original) {
      EXPECT_EQ(back->getName(), original->getName());
      EXPECT_EQ(back->getMatrix(), original->getMatrix());
    }
  }
  // The null entry is an entry: its count is in the stream.
  EXPECT_EQ(bytes.mid(16, 8), QByteArray::fromHex("000000000000000d"));
}

TEST_F(SnpToSmpStreams, BadStreams) {
  const QByteArray bytes = encoded(filled_);
  QByteArray version2 = bytes;
  // Byte 3 is the low byte of the big-endian version, so this makes it 2.
  version2[3] = 2;
  QByteArray alternative1 = bytes;
  alternative1[7] = 0;   // mode 0
  // Differs from the method in filled_, so the expected Symmetric shows that the method is taken
  // over before the alternative is refused.
  alternative1[11] = 0;  // method Symmetric
  alternative1[15] = 1;  // alternative 1
  // Keeps the valid 16-byte header and replaces the map. The count must be rejected as corrupt,
  // not followed until the data runs out.
  QByteArray huge = bytes.left(16);
  huge += QByteArray::fromHex("0000010000000000");  // 2^40 entries
  huge += QByteArray(20, '\0');
  struct Case {
    const char* name;
    QByteArray bytes;
    QDataStream::Status status;
    Method method_after;
    int inputs_after;  // networks present afterwards
    const char* log;
  };
  const Case cases[] = {
      {"version 2", version2, QDataStream::ReadCorruptData, Asymmetric, 12,
       "Core::SnpToSmpSettings::unserialize(): Datastream version mismatch: Found version 2, "
       "expected >=1, <=1."},
      {"alternative 1", alternative1, QDataStream::ReadCorruptData, Symmetric, 12, ""},
      {"map cut in the middle", bytes.left(bytes.size() / 2), QDataStream::ReadPastEnd, Asymmetric,
       0, ""},
      {"count of 2^40", huge, QDataStream::ReadCorruptData, Asymmetric, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orim_test::LogCapture log;
    // Starts from a filled record so leftovers are visible: a refused version or alternative keeps
    // the twelve networks, while a failed map read leaves none.
    Core::SnpToSmpSettings read = filled_;
    SafeDataStream stream(c.bytes);
    read.unserialize(stream);
    EXPECT_EQ(stream.status(), c.status);
    EXPECT_EQ(read.getMethod(), c.method_after);
    int present = 0;
    for (PortLabel label : snpToSmpAllPortLabels()) present += read.getInput12x4Pn(label) ? 1 : 0;
    EXPECT_EQ(present, c.inputs_after);
    EXPECT_TRUE(log.contains(c.log)) << log.text();
  }
}

TEST_F(SnpToSmpStreams, Result) {
  const Core::SnpToSmpResult empty;
  // A result without a network takes five bytes: a 4-byte 1 and a single zero byte.
  EXPECT_EQ(encoded(empty), QByteArray::fromHex("0000000100"));
  EXPECT_EQ(empty.encodedSize(), 5);
  Core::SnpToSmpResult result;
  result.setOutput16(smallNetwork("result matrix"));
  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), result.encodedSize());
  Core::SnpToSmpResult read;
  SafeDataStream stream(bytes);
  read.unserialize(stream);
  ASSERT_TRUE(stream.ok());
  ASSERT_TRUE(read.getOutput16());
  EXPECT_EQ(read.getOutput16()->getMatrix(), result.getOutput16()->getMatrix());
  // SetUp has already registered these types, so a further call must report false.
  EXPECT_FALSE(registerSnpToSmpMetaTypes());
  EXPECT_NE(QMetaType::type("SnpToSmpSettings"), QMetaType::UnknownType);
  // Equal ids mean the short name is an alias of the full one, not a second type.
  EXPECT_EQ(QMetaType::type("SnpToSmpResult"), QMetaType::type("Core::SnpToSmpResult"));
}

}  // namespace
