/*
 * Builds icons in three passes: theme bitmaps in their own sizes, bitmaps padded from a smaller
 * folder, then vector renderings. The passes share the set of sizes already found, so an earlier
 * pass takes precedence over a later one. Which sizes are wanted or in range comes from
 * DisplayMetrics through tables that are worked out on demand and dropped when its generation
 * changes. createMultiIcon does the work and fills the cache; the other icon functions go through
 * it.
 */
#include "libraries/support_widgets/theme_icons.h"

#include "libraries/support/diagnostic_hooks.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/display_metrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The size tables, fixed when first needed for the display metrics in force then.
struct IconSizeTables {
  int generation = -1;
  QSet<int> application_sizes;
  bool range_known = false;
  // With the largest below the smallest the range starts out empty, so no size passes the test
  // until real sizes are known.
  int smallest = 0;
  int largest = -1;
  bool wanted_known = false;
  QList<int> wanted;  // ascending
};

IconSizeTables& tables() {
  static IconSizeTables instance;
  // A new generation clears the sizes, the range and the wanted list together, so they cannot come
  // from different display metrics. The reset assigns in place: a reference obtained earlier still
  // points to the one instance, but sees its new contents.
  if (instance.generation != DisplayMetrics::generation()) {
    instance = IconSizeTables();
    instance.generation = DisplayMetrics::generation();
  }
  return instance;
}

QHash<QString, QIcon>& iconCache() {
  static QHash<QString, QIcon> cache;
  return cache;
}

const std::map<int, QString>& sizeFolders() {
  static const std::map<int, QString> folders = {
      {16, "16"}, {22, "22"}, {32, "32"}, {48, "48"}, {64, "64"}};
  return folders;
}

// The order is a preference: createMultiIcon renders from the first of these files that exists and
// ignores the rest.
const std::vector<std::pair<QString, QString>>& scalableSources() {
  static const std::vector<std::pair<QString, QString>> sources = {
      {"scalable-22", "svgz"},
      {"scalable", "svgz"},
      {"scalable-custom", "svg"},
      {"scalable-custom", "svgz"},
  };
  return sources;
}

// A QSet has no fixed order, so the sizes are sorted to keep the logged text readable and
// comparable.
QString sortedSizesText(const QSet<int>& sizes) {
  QList<int> list = sizes.values();
  std::sort(list.begin(), list.end());
  QStringList texts;
  for (int size : list) texts.append(QString::number(size));
  return texts.join(", ");
}

const QList<int>& wantedSizes() {
  IconSizeTables& t = tables();
  if (!t.wanted_known) {
    const QSet<int> sizes = getApplicationIconSizes();
    debug_send_to_stream(DebugLevel::Dump,
                         QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
                             "Application widget icon sizes: " + sortedSizesText(sizes),
                         DebugDestination::Default);
    // 24 joins the wanted sizes only where it lies in the range: {16, 32} becomes 16, 24, 32,
    // while {32, 48} stays as it is.
    QSet<int> wanted = sizes;
    if (isWithinApplicationIconSizeRange(24))
      wanted.insert(24);
    t.wanted = wanted.values();
    std::sort(t.wanted.begin(), t.wanted.end());
    t.wanted_known = true;
  }
  return t.wanted;
}

// The theme size that a wanted size between two folder sizes is padded from, or 0.
int padSourceSize(int wanted) {
  // 24 gives 22 and 40 gives 32. The folder sizes themselves fall between the ranges and give 0,
  // as do sizes below 17 and above 95; if such a size has no bitmap, only the vector pass can
  // supply it.
  if (wanted >= 17 && wanted <= 21)
    return 16;
  if (wanted >= 23 && wanted <= 31)
    return 22;
  if (wanted >= 33 && wanted <= 47)
    return 32;
  if (wanted >= 49 && wanted <= 63)
    return 48;
  if (wanted >= 65 && wanted <= 95)
    return 64;
  return 0;
}

}  // namespace

QSet<int> getApplicationIconSizes() {
  IconSizeTables& t = tables();
  // An empty set counts as not fetched yet, so DisplayMetrics is asked again at the next call.
  if (t.application_sizes.isEmpty())
    t.application_sizes = DisplayMetrics::applicationIconSizes();
  return t.application_sizes;
}

bool isWithinApplicationIconSizeRange(int size) {
  IconSizeTables& t = tables();
  if (!t.range_known) {
    const QSet<int> sizes = getApplicationIconSizes();
    if (!sizes.isEmpty()) {
      t.smallest = *std::min_element(sizes.begin(), sizes.end());
      t.largest = *std::max_element(sizes.begin(), sizes.end());
    }
    t.range_known = true;  // without a screen the range stays empty: nothing lies in it
  }
  return t.smallest <= size && size <= t.largest;
}

QPixmap padPixmapToSquare(const QPixmap& image, int n) {
  QPixmap square(n, n);
  // A new pixmap has undefined contents, so the border around the image must be cleared first. A
  // 22 pixel image in a 24 pixel square gets 1 pixel on each side; a 16 pixel image in 19 gets 1
  // on the left and top and 2 on the right and bottom.
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.drawPixmap((n - image.width()) / 2, (n - image.height()) / 2, image);
  return square;
}

QIcon createMultiIcon(const QString& prefix, const QString& name) {
  const QString key = prefix + "/" + name;
  QHash<QString, QIcon>& cache = iconCache();
  const auto cached = cache.constFind(key);
  if (cached != cache.constEnd())
    return *cached;

  const QList<int>& wanted = wantedSizes();
  QIcon icon;
  QSet<int> found;
  for (const auto& folder : sizeFolders()) {
    const QString path = QStringLiteral("%1/%2/%3.png").arg(prefix, folder.second, name);
    if (!QFile::exists(path))
      continue;
    // Recorded even when the bitmap is outside the range and is not added, because it can still be
    // a padding source: with a range starting at 20, the 16 pixel file serves the wanted size 20.
    found.insert(folder.first);
    if (isWithinApplicationIconSizeRange(folder.first))
      icon.addFile(path, QSize(folder.first, folder.first), QIcon::Normal, QIcon::Off);
  }

  for (int size : wanted) {
    const int source = padSourceSize(size);
    // Padded sizes are added to the found set but never become sources themselves, since
    // padSourceSize returns folder sizes only.
    if (found.contains(size) || source == 0 || !found.contains(source))
      continue;
    const QPixmap bitmap(QStringLiteral("%1/%2/%3.png").arg(prefix, QString::number(source), name));
    icon.addPixmap(padPixmapToSquare(bitmap, size), QIcon::Normal, QIcon::Off);
    found.insert(size);
  }

  {
    // The vector renderer and image loaders complain about harmless details of theme files.
    QtMessagesMutedScope mute;
    for (const auto& source : scalableSources()) {
      const QString path =
          QStringLiteral("%1/%2/%3.%4").arg(prefix, source.first, name, source.second);
      if (!QFile::exists(path))
        continue;
      std::unique_ptr<QSvgRenderer> renderer;
      for (int size : wanted) {
        if (found.contains(size))
          continue;
        // The file is parsed only once a size is really missing, and one renderer then serves all
        // the remaining sizes.
        if (!renderer)
          renderer = std::make_unique<QSvgRenderer>(path);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer->render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
      }
      // Stops at the first existing file, even if no size was left for it to fill.
      break;
    }
  }

  // An icon for which no file was found is cached as well, so a missing name is searched for only
  // once.
  cache.insert(key, icon);
  return icon;
}

QIcon createThemeIcon(const QByteArray& prefix, const QByteArray& name) {
  return createMultiIcon(QString::fromUtf8(prefix), QString::fromUtf8(name));
}

QPixmap createGoNextPixmap() {
  // The style is asked at each call, so the size follows a change of the application style.
  const int size = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
  return createMultiIcon("ide_icons:", "go-next")
      .pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
}

void setButtonIcon(QAbstractButton* button, const QString& name) {
  if (!PELZO_SOFT_ASSERT(button))
    return;
  button->setIcon(createMultiIcon(QStringLiteral("ide_icons:"), name));
}
