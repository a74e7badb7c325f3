#pragma once
// Multi-size icons built from an icon theme under a search-path prefix ("ide_icons:" for the
// workbench, one prefix per tool plugin). A theme holds <prefix>/<size>/<name>.png for the
// sizes 16, 22, 32, 48 and 64, and vector forms <name>.svgz in scalable-22 and scalable and
// <name>.svg or .svgz in scalable-custom; any of them may be missing.
//
// An icon carries every theme bitmap within the application's icon size range, a bitmap
// padded from the next smaller theme size for each wanted size up to 95 pixels, and the
// vector form rendered for every wanted size still missing. Icons are cached per prefix and
// name for the life of the process. GUI thread only.

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSet>
#include <QString>

class QAbstractButton;

// The style's icon sizes (push button, small, large, tool bar, icon view, list view, tab
// bar) times each screen's pixel ratio; computed once.
QSet<int> getApplicationIconSizes();
// Whether the size lies between the smallest and the largest application icon size.
bool isWithinApplicationIconSizeRange(int size);

// An n x n transparent image with the image drawn centred (integer offsets).
QPixmap padPixmapToSquare(const QPixmap& image, int n);

QIcon createMultiIcon(const QString& prefix, const QString& name);
// Gives the button the icon of that name from the "ide_icons:" theme.
void setButtonIcon(QAbstractButton* button, const QString& name);
QIcon createThemeIcon(const QByteArray& prefix, const QByteArray& name);
// The "go-next" icon of "ide_icons:" at the style's push-button icon size.
QPixmap createGoNextPixmap();
