/*
 * Checks how a port network is loaded from Touchstone files and saved to them. Both directions
 * return an empty string on success and a message on failure, and the tests compare most messages
 * word for word. A failed load has to leave the network as it was, and a failed save has to leave
 * the earlier file in place. Damaged, truncated and oversized input, special files, full disks and
 * several thread counts are covered, with the files written to a temporary folder of each test.
 */
#include "core/port_network/port_network.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "testing/file_size_limit.h"
#include "testing/small_file_system.h"
#include "testing/stream_test_support.h"
#include "testing/thread_count.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Core::PortNetwork;

// A 4-port in magnitude/angle form at two frequencies, 1.x layout.
QByteArray fourPortText() {
  // Magnitude and angle follow from the position: 0.05 (r + 1) + 0.01 c + 0.001 p and 10 r - 5 c +
  // p degrees. No two entries of a point are therefore alike, and swapped rows and columns would
  // show. Each row has its own line, and the frequency stands only before the first row of a
  // point.
  QByteArray text = "! four lines\n# GHz S MA R 50\n";
  for (int p = 0; p < 2; ++p) {
    text += QByteArray::number(1 + p);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        text += " " + QByteArray::number(0.05 * (r + 1) + 0.01 * c + 0.001 * p) + " " +
                QByteArray::number(10 * r - 5 * c + p);
      }
      text += "\n";
    }
  }
  return text;
}

class PortNetworkTouchstone : public LogCapture {
 protected:
  // Creates or overwrites a file in the test's folder and returns its full path. The QFile closes
  // when the function returns, so the text is on disk before the caller loads it. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  QString writeFile(const QString& name, const QByteArray& text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(PortNetworkTouchstone, LoadsAFourPortFile) {
  const QString path = writeFile("line.s4p", fourPortText());
  PortNetwork network;
  EXPECT_EQ(network.loadMatrixFromTouchstone(path), QString());
  EXPECT_EQ(network.getNumPorts(), 4);
  // A network without a name takes the file's name; the second network below shows that a name
  // already given is kept.
  EXPECT_EQ(network.getName(), QStringLiteral("line.s4p"));
  EXPECT_EQ(network.getMatrixFile(), path);
  EXPECT_EQ(network.getMatrixFileType(), PortNetwork::MatrixFileTouchstone);
  EXPECT_FALSE(network.isModified());
  const PelzoParameterMatrix& m = network.getMatrix();
  // The file holds magnitudes and angles, but the loaded matrix stores real and imaginary parts,
  // so the values below have gone through a conversion and are compared with a tolerance.
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  EXPECT_EQ(m.getNumFreqs(), 2u);
  // Row 2, column 1, point 1: 0.05 * 3 + 0.01 + 0.001 = 0.161, at 20 - 5 + 1 = 16 degrees.
  EXPECT_NEAR(m.getMagn(2, 1, 1), 0.161, 1e-12);
  EXPECT_NEAR(m.getAngle(2, 1, 1), 16.0, 1e-9);

  PortNetwork named;
  named.setName(QStringLiteral("kept"));
  EXPECT_EQ(named.loadMatrixFromTouchstone(path), QString());
  EXPECT_EQ(named.getName(), QStringLiteral("kept"));
}

TEST_F(PortNetworkTouchstone, SaveAndReloadGiveTheSameNetwork) {
  PortNetwork network;
  ASSERT_EQ(network.loadMatrixFromTouchstone(writeFile("line.s4p", fourPortText())), QString());
  for (const int mode : {PortNetwork::ExportAsStored, PortNetwork::ExportForceMixedMode}) {
    // The folder "sub" does not exist before the first save, which has to create it.
    const QString saved = dir_.filePath(QStringLiteral("sub/saved%1.s4p").arg(mode));
    EXPECT_EQ(network.saveMatrixToTouchstone(saved, false, mode), QString());
    PortNetwork reloaded;
    ASSERT_EQ(reloaded.loadMatrixFromTouchstone(saved), QString());
    // The mixed-mode file holds a converted matrix, so the expected one is converted the same way.
    // This is done on a clone, because the network itself must stay in its stored form for the
    // later checks.
    PortNetworkPtr expected = network.clone();
    if (mode == PortNetwork::ExportForceMixedMode)
      expected->convertMatrixToDifferentialWithDefaultMapping(false);
    EXPECT_TRUE(reloaded.getMatrix() == expected->getMatrix()) << mode;
  }
  // Saving with false as the second argument writes a copy: the network still names the file it
  // was loaded from. With true, as below, it takes over the new path and counts as unmodified.
  EXPECT_EQ(network.getMatrixFile(), dir_.filePath("line.s4p"));

  const QString adopted = dir_.filePath("adopted.s4p");
  network.setMatrix(PelzoParameterMatrix(network.getMatrix()), true);
  EXPECT_EQ(network.saveMatrixToTouchstone(adopted, true, PortNetwork::ExportAsStored), QString());
  EXPECT_EQ(network.getMatrixFile(), adopted);
  EXPECT_FALSE(network.isModified());
}

// A file large enough to be read in pieces and written as it is formatted comes back byte for
// byte on every thread count.
TEST_F(PortNetworkTouchstone, LargeFilesSaveTheBytesTheyLoaded) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const size_t ports = 16, points = 2000;
  // 16 x 16 entries at 2000 points make 512000 complex values.
  std::vector<double> re(ports * ports * points), im(re.size()), freq(points);
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = value(random);
    im[i] = value(random);
  }
  for (size_t p = 0; p < points; ++p) freq[p] = 1e7 * double(p + 1);
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(int(ports));
  matrix.setFreq(freq, 0);
  matrix.setReIm(re, im);
  const QByteArray text = writeTouchstone(matrix);
  ASSERT_GT(text.size(), 16 << 20);  // read in pieces
  const QString input = writeFile("large.s16p", text);
  for (const int threads : {1, 3, 8}) {
    orim_test::ThreadCountScope scope(threads);
    PortNetwork network;
    ASSERT_EQ(network.loadMatrixFromTouchstone(input), QString()) << threads;
    // Compared without a tolerance: the text has to carry enough digits for each double to come
    // back exactly, and no thread count may change the order of the values.
    EXPECT_TRUE(network.getMatrix() == matrix) << threads;
    const QString saved = dir_.filePath(QStringLiteral("saved%1.s16p").arg(threads));
    ASSERT_EQ(network.saveMatrixToTouchstone(saved, false, PortNetwork::ExportAsStored), QString());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == text) << threads;
  }
}

TEST_F(PortNetworkTouchstone, FailedLoadsReturnTheirMessageAndChangeNothing) {
  struct Case {
    const char* file;
    QByteArray text;
    const char* message;
  };
  // Each file fails for its own reason. "noports.txt" has neither a telling extension nor a port
  // count inside, "notes.s2p" and "header.s2p" hold no data line at all, and "huge.s2p" announces
  // more ports than the limit of 1024.
  const Case cases[] = {
      {"empty.s2p", QByteArray(), "Invalid parameter passed while parsing Touchstone data."},
      {"version.s2p", "[Version] 3.0\n# GHz S RI\n",
       "Unknown Touchstone version encountered "
       "while parsing."},
      {"noports.txt", "# GHz S RI\n1 0.5 0\n",
       "Cannot determine the number of ports of the Touchstone data."},
      {"notes.s2p", "These are my measurement notes.\nNothing else.\n",
       "The Touchstone data holds no frequency points."},
      {"header.s2p", "! comment only\n# GHz S RI R 50\n",
       "The Touchstone data holds no frequency points."},
      {"huge.s2p", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 100000\n[Network Data]\n",
       "Touchstone parser: Port count \"100000\" of [number of ports] is out of range, expected "
       "1 to 1024."},
  };
  PortNetwork network;
  ASSERT_EQ(network.loadMatrixFromTouchstone(writeFile("line.s4p", fourPortText())), QString());
  // The network already holds a good file, and its encoded bytes cover the matrix as well as name,
  // path and flags. Any trace of a failed load would show in the comparison after each case.
  const QByteArray before = writeToBytes([&](SafeDataStream& s) { network.encode(s); });
  for (const Case& c : cases) {
    EXPECT_EQ(network.loadMatrixFromTouchstone(writeFile(c.file, c.text)),
              QString::fromUtf8(c.message))
        << c.file;
    EXPECT_EQ(writeToBytes([&](SafeDataStream& s) { network.encode(s); }), before) << c.file;
  }
  EXPECT_FALSE(network.loadMatrixFromTouchstone(dir_.filePath("missing.s2p")).isEmpty());
}

// A file that ends inside a point is damaged (cut short, or of another port count than its
// name says): refused, naming where the point begins, never read as the points before it. A cut
// that falls on the end of a point cannot be told and reads as those points, bit for bit.
TEST_F(PortNetworkTouchstone, AFileThatEndsInsideAPointIsRefusedNamingTheLine) {
  QFile source(QStringLiteral(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray whole = source.readAll();
  PortNetwork full;
  ASSERT_EQ(full.loadMatrixFromTouchstone(source.fileName()), QString());
  // The 63rd point's record begins at line 252: "3.15 ..." and three more lines.
  const int point_63 = whole.indexOf("\n3.15 ") + 1;
  const int line_2 = whole.indexOf('\n', point_63) + 1;
  ASSERT_GT(point_63, 0);
  const QString inside =
      "Touchstone parser: The network data end inside the point that begins at line 252, with %1 "
      "of its 33 numbers: the file is cut short, or its port count (4) is not that of its data.";
  const struct {
    const char* name;
    int bytes;
    QString message;  // empty: read
  } cases[] = {
      {"in a number of the 63rd point", 30000, inside.arg(15)},
      {"after the first line of the 63rd point", line_2, inside.arg(9)},
      {"without the last line feed of the 63rd point's first line", line_2 - 1, inside.arg(9)},
      {"at the end of the 62nd point", point_63, QString()},
      {"whole", int(whole.size()), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PortNetwork network;
    const QString path = writeFile(QStringLiteral("cut.s4p"), whole.left(c.bytes));
    EXPECT_EQ(network.loadMatrixFromTouchstone(path), c.message);
    if (!c.message.isEmpty()) {
      // A fresh network has no ports, and the refused file must not have given it any.
      EXPECT_EQ(network.getNumPorts(), 0);
      continue;
    }
    const size_t points = c.bytes == whole.size() ? full.getMatrix().getNumFreqs() : 62;
    ASSERT_EQ(network.getMatrix().getNumFreqs(), points);
    // The values lie point after point, 16 for each, so the first points * 16 of the full network
    // are exactly those the shortened file has to give.
    const size_t values = points * 16;
    EXPECT_TRUE(std::equal(full.getMatrix().getFirstValues().begin(),
                           full.getMatrix().getFirstValues().begin() + long(values),
                           network.getMatrix().getFirstValues().begin()));
    EXPECT_TRUE(std::equal(full.getMatrix().getSecondValues().begin(),
                           full.getMatrix().getSecondValues().begin() + long(values),
                           network.getMatrix().getSecondValues().begin()));
  }
}

// Files whose end is lost where a point's count cannot tell: a number cut inside its exponent
// would read 1e5 too large ("9.982618e-" for 9.982618e-05), and a 2.0 file cut on a point
// boundary would read as fewer points. Both are refused in words; the whole files read as
// before.
TEST_F(PortNetworkTouchstone, AFileWhoseEndIsLostIsRefusedInWords) {
  QFile next(QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp/NEXT_TX0_RX0.s4p"));
  ASSERT_TRUE(next.open(QIODevice::ReadOnly));
  const QByteArray next_text = next.readAll();
  // The 2.0 form of mc_line's first 800 points; its 238th begins at line 244.
  QFile line(QStringLiteral(ORIM_SOURCE_DIR "/examples/mc_line.s2p"));
  ASSERT_TRUE(line.open(QIODevice::ReadOnly));
  QByteArray v2 =
      "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n"
      "[Number of Frequencies] 800\n[Network Data]\n";
  int point_238 = 0;
  const QList<QByteArray> lines = line.readAll().split('\n');
  // The first three lines of the 1.x file come before its data and are left out, since the 2.0
  // head replaces them.
  for (int i = 3; i < 3 + 800; ++i) {
    // Taken before the line is added, so the size is the position where the 238th point begins;
    // cutting there leaves 237 whole points.
    if (i == 3 + 237)
      point_238 = v2.size();
    v2 += lines[i] + '\n';
  }
  PortNetwork mc_line;
  ASSERT_EQ(mc_line.loadMatrixFromTouchstone(line.fileName()), QString());
  // Both cuts leave a number that has an exponent letter but no exponent digits. A reader that
  // stops at the last readable digit would return 9.982618 and lose the factor 1e-05.
  const QString broken =
      "Touchstone parser: The number \"%1\" at line 215 does not read whole: the file is cut "
      "short inside it, or the number is damaged.";
  const struct {
    const char* name;
    const char* file;
    QByteArray text;
    QString message;  // empty: read
  } cases[] = {
      {"cut after byte 10 645, inside an exponent", "cut.s4p", next_text.left(10645),
       broken.arg("9.982618e-")},
      {"cut after the exponent's letter", "cut.s4p", next_text.left(10644),
       broken.arg("9.982618e")},
      {"2.0, cut after 237 whole points", "cut.s2p", v2.left(point_238),
       "Touchstone parser: The network data hold 237 points of the 800 that [number of "
       "frequencies] gives: the file is cut short, or its count is wrong."},
      {"2.0, whole", "whole.s2p", v2 + "[End]\n", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PortNetwork network;
    EXPECT_EQ(network.loadMatrixFromTouchstone(writeFile(c.file, c.text)), c.message);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(network.getNumPorts(), 0);
      continue;
    }
    ASSERT_EQ(network.getMatrix().getNumFreqs(), 800u);
    // 800 points of 2 x 2 entries. The comparison covers just this many values, as the 1.x file
    // serves only as the source of the first 800 points.
    const size_t values = 800 * 4;
    EXPECT_TRUE(std::equal(network.getMatrix().getFirstValues().begin(),
                           network.getMatrix().getFirstValues().begin() + long(values),
                           mc_line.getMatrix().getFirstValues().begin()));
    EXPECT_TRUE(std::equal(network.getMatrix().getSecondValues().begin(),
                           network.getMatrix().getSecondValues().begin() + long(values),
                           mc_line.getMatrix().getSecondValues().begin()));
  }
}

TEST_F(PortNetworkTouchstone, ExportNeedsOrderedFrequencies) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(1);
  matrix.setReIm({0.1, 0.2, 0.3}, {0.0, 0.0, 0.0});
  PortNetwork network;
  matrix.setFreq({1.0, 1.5, 2.0}, 3);
  network.setMatrix(matrix, true);
  // The marker shows whether the export wrote to the output: it is replaced on success and has to
  // survive a refusal, so a caller never gets half a text.
  QByteArray out = "untouched";
  EXPECT_EQ(network.exportMatrixToTouchstoneString(out, PortNetwork::ExportAsStored), QString());
  EXPECT_TRUE(out.contains("GHz"));

  // Falling and repeated points alike: a reader would take a repeated one for
  // the start of noise data.
  for (const std::vector<double>& freq :
       {std::vector<double>{1.0, 3.0, 2.0}, std::vector<double>{1.0, 1.0, 2.0}}) {
    // Only the frequencies change, so the order of the points is the one possible cause of the
    // refusal.
    matrix.setFreq(freq, 3);
    network.setMatrix(matrix, true);
    out = "untouched";
    EXPECT_EQ(network.exportMatrixToTouchstoneString(out, PortNetwork::ExportAsStored),
              QStringLiteral("Cannot save matrix: Frequency points not ordered."));
    EXPECT_EQ(out, QByteArray("untouched"));
  }
  const QString target = dir_.filePath("never.s1p");
  // The network still holds the repeated point of the last round. The order has to be checked
  // before the target is created, or an empty file would be left behind.
  EXPECT_FALSE(network.saveMatrixToTouchstone(target, true, PortNetwork::ExportAsStored).isEmpty());
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(PortNetworkTouchstone, ForcedMixedModeOfTwoPortsReportsThePortCount) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(2);
  matrix.setFreq({1.0, 2.0}, 3);
  matrix.setReIm(std::vector<double>(8, 0.1), std::vector<double>(8, 0.0));
  PortNetwork network;
  network.setMatrix(matrix, true);
  QByteArray out;
  // Two is an even count but not greater than 2, so it passes the first half of the condition and
  // fails the second.
  EXPECT_EQ(
      network.exportMatrixToTouchstoneString(out, PortNetwork::ExportForceMixedMode),
      QStringLiteral("The number of ports must be even and greater than 2, 2 ports present."));
}

}  // namespace

namespace {

// A FIFO in a file's place is refused at once instead of waited on.
TEST_F(PortNetworkTouchstone, LoadingAFifoFailsAtOnce) {
  const QString fifo = dir_.filePath("fifo.s2p");
  // Nobody opens the other end for writing, and a plain blocking open for reading would wait for
  // that forever. The loader therefore has to look at the kind of file first.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  PortNetwork network;
  EXPECT_EQ(network.loadMatrixFromTouchstone(fifo),
            QStringLiteral("Cannot read file: Not a regular file."));
  EXPECT_EQ(network.getMatrix().getNumFreqs(), 0u);
}

// A disk that fills up during the save: the save says so, and the file
// saved before is still there byte for byte (no cut-off file in its place).
TEST_F(PortNetworkTouchstone, AFullDiskKeepsThePreviousFile) {
  PortNetwork network;
  ASSERT_EQ(network.loadMatrixFromTouchstone(writeFile("line.s4p", fourPortText())), QString());
  const QString target = dir_.filePath("kept.s4p");
  ASSERT_EQ(network.saveMatrixToTouchstone(target, false, PortNetwork::ExportAsStored), QString());
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray previous = file.readAll();
  file.close();
  // The limit of 512 bytes must be smaller than the file, otherwise the save would fit and nothing
  // would fail.
  ASSERT_GT(previous.size(), 512);
  // The stored form is written as it is formatted, the others from their whole text.
  for (const int mode : {PortNetwork::ExportForceMixedMode, PortNetwork::ExportAsStored}) {
    const int code = orim_test::runWithFileSizeLimit(512, [&] {
      const QString error = network.saveMatrixToTouchstone(target, true, mode);
      // The prefix is 21 characters long, so a longer message proves that a reason follows it.
      return error.startsWith("Cannot save to file: ") && error.size() > 21 ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << mode;
    // Opened anew in each round, so the bytes come from whatever file now stands at the path, even
    // if a save had replaced it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous) << mode;
    file.close();
  }
}

// And on a file system that is full: the save fails, the earlier file stays whole.
TEST_F(PortNetworkTouchstone, AFullFileSystemKeepsThePreviousFile) {
  PortNetwork network;
  ASSERT_EQ(network.loadMatrixFromTouchstone(writeFile("line.s4p", fourPortText())), QString());
  // The function reports by number instead of by assertion: 2 to 7 name the step that went wrong,
  // 0 means that all held.
  const int code = orim_test::runOnSmallFileSystem(64 * 1024, [&](const QString& folder) {
    const QString target = folder + "/kept.s4p";
    if (!network.saveMatrixToTouchstone(target, false, PortNetwork::ExportAsStored).isEmpty())
      return 2;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
      return 3;
    const QByteArray previous = file.readAll();
    file.close();
    // The earlier file has to be saved and read before the space is used up, since it is what the
    // failing saves must preserve.
    if (!orim_test::fillFileSystem(folder, 0))
      return 4;
    // Both modes are tried because they reach the disk in different ways: the stored form is
    // written piece by piece while it is formatted, the mixed-mode form from its complete text.
    for (const int mode : {PortNetwork::ExportForceMixedMode, PortNetwork::ExportAsStored}) {
      const QString error = network.saveMatrixToTouchstone(target, true, mode);
      if (!error.startsWith("Cannot save to file: ") || error.size() <= 21)
        return 5;
    }
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != previous)
      return 6;
    // The folder may hold kept.s4p and one more file. A partial file left behind by a failed save
    // would be a third and give 7.
    return QDir(folder).entryList(QDir::Files).size() == 2 ? 0 : 7;
  });
  if (code == orim_test::kNoSmallFileSystem)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(code, 0);
}

// Touchstone data are frequency data: a time-domain network is refused
// instead of written as a file without data.
TEST_F(PortNetworkTouchstone, TimeDomainNetworksAreNotSaved) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(1);
  matrix.setFreq({1.0, 2.0}, 3);
  matrix.setReIm({0.1, 0.2}, {0.0, 0.0});
  // The matrix has ordered frequencies and values and could be written as it is; the type alone
  // makes the save refuse it.
  matrix.setParameterType(ParameterTime);
  PortNetwork network;
  network.setMatrix(matrix, true);
  const QString target = dir_.filePath("time.s1p");
  EXPECT_EQ(network.saveMatrixToTouchstone(target, false, PortNetwork::ExportAsStored),
            QStringLiteral("Cannot save matrix: A time-domain network cannot be saved as "
                           "Touchstone data."));
  // The refusal has to come before the target is created, so not even an empty file may appear.
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
