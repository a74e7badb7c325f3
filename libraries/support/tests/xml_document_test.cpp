/*
 * Saves and loads small XML documents through the shared helpers and checks what the caller gets
 * back: an error text, empty on success, and the value that the reader callback found. Files
 * refused early must never reach that callback, which the fixture's load() makes visible through
 * the gain. Further tests cover faulty number attributes and saves that fail, after which the old
 * document must still be there. Details meant for the log are checked apart from the shorter text
 * for the user.
 */
#include "libraries/support/xml_document.h"
#include "libraries/support/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "testing/file_size_limit.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kType[] = "PelzoGatingSettings";
const char kKind[] = "Gating settings";

class XmlDocumentTest : public orim_test::LogCaptureTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    LogCaptureTest::SetUp();
  }
  // The QFile closes as the function returns, so the bytes are on hand when the path is used.
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // Loads a gating file and returns (error text, gain read or -1).
  std::pair<QString, int> load(const QString& path) {
    // -1 stays when the callback never ran, which tells a file refused beforehand from one that
    // was read. A document with gain="-1" gives the same number, so its test looks only at the
    // error text.
    int gain = -1;
    const QString error = xmlLoadDocumentFromFile(
        path,
        [&](QXmlStreamReader& xml) {
          gain = xml.attributes().value("gain").toInt();
          if (gain < 0)
            xml.raiseError("Negative gain.");
        },
        kType, "gatingSettings", kKind);
    return {error, gain};
  }
  QTemporaryDir dir_;
};

TEST_F(XmlDocumentTest, SavedDocumentCarriesTypeAndKindAndLoadsBack) {
  const QString path = dir_.filePath("gating.xml");
  const QString error = xmlSaveDocumentToFile(
      path,
      [](QXmlStreamWriter& xml) {
        xml.writeStartElement("gatingSettings");
        xml.writeAttribute("gain", "7");
        xml.writeStartElement("gate");
        xml.writeEndElement();
        xml.writeEndElement();
      },
      kType, "PELZO Gating settings file");
  ASSERT_EQ(error, QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Only the start is compared, so what follows the closing tag, such as a final line break, is
  // left open.
  EXPECT_TRUE(
      text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE PelzoGatingSettings>\n"
                      "<!--PELZO Gating settings file-->\n"
                      "<gatingSettings gain=\"7\">\n\t<gate/>\n</gatingSettings>"))
      << text.toStdString();
  EXPECT_NE(
      log_.str().find("xmlSaveDocumentToFile(): Saving data to \"" + path.toStdString() + "\"."),
      std::string::npos);
  EXPECT_EQ(load(path), std::make_pair(QString(), 7));
}

TEST_F(XmlDocumentTest, RefusesMissingOversizedAndForeignFiles) {
  EXPECT_EQ(load(dir_.filePath("none.xml")).first, "The specified file doesn't exist.");

  const QByteArray head =
      "<?xml version=\"1.0\"?><!DOCTYPE PelzoGatingSettings><gatingSettings "
      "gain=\"3\"/>";
  // XML allows spaces after the root element, so the padding brings the file to exactly the limit
  // without spoiling it. The limit itself is accepted; one more space is refused.
  const QByteArray exact = head + QByteArray(kXmlMaxFileSize - head.size(), ' ');
  EXPECT_EQ(load(write("exact.xml", exact)), std::make_pair(QString(), 3));
  EXPECT_EQ(load(write("big.xml", exact + " ")).first,
            "The specified file exceeds the maximum allowed size of 10 MiB.");

  // The log is emptied so that the searches below can match only entries of the loads that follow.
  log_.str("");
  const auto foreign = load(write("other.xml", "<?xml version=\"1.0\"?><!DOCTYPE Other><x/>"));
  // The user's text says only that the file is not valid; the expected and the found type go to
  // the log. The gain of -1 shows that the callback was not called.
  EXPECT_EQ(foreign, std::make_pair(QString("Cannot load file: The specified file is not a valid "
                                            "Gating settings file."),
                                    -1));
  EXPECT_NE(log_.str().find("While loading Gating settings file: DTD mismatch, expecting "
                            "\"PelzoGatingSettings\", found \"Other\"."),
            std::string::npos);
  EXPECT_NE(log_.str().find("Cannot load Gating settings file: The specified file is not a "
                            "valid Gating settings file. (line "),
            std::string::npos);

  // A document without a DOCTYPE counts as one with an empty type and is refused in the same way.
  const auto no_type = load(write("plain.xml", "<gatingSettings gain=\"1\"/>"));
  EXPECT_EQ(no_type.second, -1);
  EXPECT_NE(log_.str().find("found \"\"."), std::string::npos);

  const auto wrong_root =
      load(write("root.xml", "<?xml version=\"1.0\"?><!DOCTYPE PelzoGatingSettings><other/>"));
  // The right type is not enough: the name of the root element is checked too, before the callback
  // runs.
  EXPECT_EQ(wrong_root, std::make_pair(QString("Cannot load file: The specified file is not a "
                                               "valid Gating settings file."),
                                       -1));
}

// A FIFO in a settings file's place is refused at once. The load runs in a
// child with an alarm so that a regression fails the test instead of hanging it.
TEST_F(XmlDocumentTest, AFifoIsRefusedAtOnce) {
  const QString fifo = dir_.filePath("fifo.xml");
  // Opening a FIFO for reading normally waits until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The alarm's default action kills the child by a signal, so WIFEXITED below is false when the
    // load hangs.
    alarm(10);
    const auto result = load(fifo);
    // _exit ends the child on the spot. Returning would carry on with the test run in a second
    // process and destroy the fixture, whose temporary folder still belongs to the parent.
    _exit(result == std::make_pair(QString("Cannot open file: Not a regular file."), -1) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the load blocked on the FIFO";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Number attributes that are no numbers are refused instead of reading as 0; "nan" and "inf"
// only where finite numbers are asked for. An absent attribute is no fault.
TEST(XmlNumbers, TextsThatAreNoNumbersAreRefused) {
  // "1e999" has the form of a number but is too large for a double, so it is treated like "-inf":
  // accepted by Any, refused by FiniteOnly. Spaces around a number and a leading "+" are accepted,
  // yet "+nan" is not.
  const struct {
    const char* text;
    const char* any;          // the error with XmlNumbers::Any, "" for none
    const char* finite_only;  // the error with XmlNumbers::FiniteOnly
  } cases[] = {
      {"3,5", "not a number", "not a number"},
      {"Infinity", "not a number", "not a number"},
      {"+nan", "not a number", "not a number"},
      {"x", "not a number", "not a number"},
      {"0x10", "not a number", "not a number"},
      {"1e", "not a number", "not a number"},
      {"3abc", "not a number", "not a number"},
      {"", "not a number", "not a number"},
      {"nan", "", "not a finite number"},
      {"-inf", "", "not a finite number"},
      {"1e999", "", "not a finite number"},
      {" 2.5e-1 ", "", ""},
      {"+3", "", ""},
      {"-.5", "", ""},
  };
  for (const auto& c : cases) {
    for (const XmlNumbers accepted : {XmlNumbers::Any, XmlNumbers::FiniteOnly}) {
      const QByteArray text = QByteArray("<e other=\"1\" value=\"") + c.text + "\"/>";
      QXmlStreamReader xml(text);
      ASSERT_TRUE(xml.readNextStartElement());
      // "absent" is not in the element and "other" holds a valid 1, so the error has to come from
      // "value" and name it.
      refuseXmlNumbersNotValid(xml, xml.attributes(), {"absent", "other", "value"}, accepted);
      const char* problem = accepted == XmlNumbers::Any ? c.any : c.finite_only;
      const QString expected =
          *problem == '\0' ? QString()
                           : QString("\"value\" holds \"%1\", which is %2.").arg(c.text, problem);
      EXPECT_EQ(xml.hasError() ? xml.errorString().toStdString() : std::string(),
                expected.toStdString())
          << c.text;
    }
  }
}

TEST_F(XmlDocumentTest, ReaderAndParserErrorsReachTheCaller) {
  EXPECT_EQ(
      load(write("neg.xml", "<!DOCTYPE PelzoGatingSettings><gatingSettings gain=\"-1\"/>")).first,
      "Cannot load file: Negative gain.");
  // The text ends inside a start tag. The parser words this error itself, so only the prefix is
  // checked.
  EXPECT_TRUE(load(write("broken.xml", "<!DOCTYPE PelzoGatingSettings><gatingSettings"))
                  .first.startsWith("Cannot load file: "));
}

TEST_F(XmlDocumentTest, AFullDiskKeepsThePreviousDocument) {
  const QString path = dir_.filePath("settings.xml");
  const auto document = [](int gates) {
    // The count is captured by value because the outer lambda has returned by the time the writer
    // function runs.
    return [gates](QXmlStreamWriter& xml) {
      xml.writeStartElement("gatingSettings");
      for (int i = 0; i < gates; ++i) xml.writeEmptyElement("gate");
      xml.writeEndElement();
    };
  };
  ASSERT_EQ(xmlSaveDocumentToFile(path, document(10), kType, "c"), QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray previous = file.readAll();
  // The file must be closed to be opened again below, and opening it by name reads whatever stands
  // at the path after the failed save.
  file.close();
  const int code = orim_test::runWithFileSizeLimit(4096, [&] {
    // 2000 gates of at least seven bytes each, "<gate/>", make more than 14,000 bytes, well past
    // the limit of 4096; the first document with ten gates stays far below it.
    const QString error = xmlSaveDocumentToFile(path, document(2000), kType, "c");
    return error.startsWith("Cannot save to file: ") && error.size() > 21 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), previous);
}

TEST_F(XmlDocumentTest, SaveFailureGivesTheSystemReason) {
  // An ordinary file stands where the path needs a folder, so neither the folder nor the file in
  // it can be created.
  write("plain_file", "x");
  const QString error =
      xmlSaveDocumentToFile(dir_.filePath("plain_file/sub.xml"), [](QXmlStreamWriter&) {});
  EXPECT_TRUE(error.startsWith("Cannot save to file: ")) << error.toStdString();
  EXPECT_GT(error.size(), QString("Cannot save to file: ").size());
  // Calling an empty std::function throws, and the save passes the exception on instead of turning
  // it into an error text.
  EXPECT_THROW(xmlSaveDocumentToFile(dir_.filePath("a.xml"), XmlWriterFunction()),
               std::bad_function_call);
}

}  // namespace
