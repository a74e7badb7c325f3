#pragma once
// Looking at a PDF a test wrote, through poppler's command-line tools: its information, its text
// and its pages as images.

#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orim_test {

// Standard output of a program run to its end (30 s at most).
inline QString programOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Standard output of a poppler tool run to a good end (60 s at most), or "<tool failed>" for
// a tool that failed, hung or is missing, so that the check after it names the tool.
inline QString poppler(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return QStringLiteral("<%1 failed>").arg(tool);
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfInfo(const QString& pdf) {
  return programOutput(QStringLiteral("pdfinfo"), {pdf});
}

// With the "fi" and "fl" ligatures of the typesetting spelled out.
inline QString pdfText(const QString& pdf) {
  QString text = programOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  text.replace(QChar(0xFB01), QStringLiteral("fi"));
  text.replace(QChar(0xFB02), QStringLiteral("fl"));
  return text;
}

// Every page rendered at 20 dpi into `folder`, in page order.
inline QList<QImage> pdfPages(const QString& pdf, const QString& folder) {
  QList<QImage> pages;
  if (QProcess::execute(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"), pdf,
                         folder + QStringLiteral("/page")}) != 0)
    return pages;
  for (const QString& name :
       QDir(folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
    pages.append(QImage(folder + QLatin1Char('/') + name));
  return pages;
}

// Pixels darker than light grey: a blank page has none.
inline int darkPixels(const QImage& image) {
  const QImage page = image.convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
  return dark;
}

}  // namespace orim_test
