#pragma once
// A written PDF report read back with the poppler tools, as a user would open it: its page
// count, its text and its pages as pictures. Header only.

#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orim_test {

// What the program prints on its standard output (empty when it cannot run).
inline QString programOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The "Pages:" line of pdfinfo, or -1.
inline int pdfPageCount(const QString& pdf) {
  for (const QString& line : programOutput("pdfinfo", {pdf}).split('\n'))
    if (line.startsWith("Pages:"))
      return line.section(':', 1).trimmed().toInt();
  return -1;
}

// Every page rendered by pdftoppm at the resolution, as <folder>/<name>-N.png, in page order.
inline QList<QImage> pdfPageImages(const QString& pdf, const QString& folder, const QString& name,
                                   int dpi = 20) {
  programOutput("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, QDir(folder).filePath(name)});
  QList<QImage> images;
  const QDir dir(folder);
  for (const QString& png : dir.entryList({name + "-*.png"}, QDir::Files, QDir::Name))
    images << QImage(dir.filePath(png));
  return images;
}

// Whether anything darker than a light grey is drawn.
inline bool hasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 200)
        return true;
  return false;
}

}  // namespace orim_test
