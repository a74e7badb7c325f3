#pragma once
// Adapting forms designed at 96 DPI to the display, and picking the pre-rendered variant of
// an image for the current scale.
//
// Three factors, all read through DisplayMetrics:
//   f  = max(logical DPI, 96) / 96                  sizes in widgets ("widget" factor)
//   r  = max(device pixel ratio, 1)
//   s  = nearest(max(logical DPI, 96) * 2r / 96) / 2 image variants, in half steps (1, 1.5, 2, ..)
// where nearest rounds halves upwards. Without a paint device the primary screen counts.

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPaintDevice;
class QWidget;

// x rounded to the nearest integer, halves upwards.
int roundHalfUp(double x);

// The widget factor f of the device (the primary screen without one); never below 1.
double getDpiFactor(const QPaintDevice* device = nullptr);
// The image scale factor s of the device; a multiple of 0.5, at least 1.
double getDpiScaleFactor(const QPaintDevice* device = nullptr);

// nearest(value * f) of the primary screen, at least 1 (so 0 gives 1).
int dpiScaled(int value);
// nearest(value / f) of the primary screen, at least 1.
int dpiUnscaled(int value);
// Each dimension nearest(v * f) of the device, at least 1.
QSize dpiScaledSize(const QSize& size, const QPaintDevice* device = nullptr);

// A copy of the font; a font sized in points gets the pixel size of those points at 96 DPI.
QFont fontWithPixelSize(const QFont& font);

// Multiplies every non-zero minimum and maximum width and height of the widget and of all its
// descendant widgets by the factor, capped at the largest widget size (16777215).
void scaleWidgetSizes(QWidget* widget, double factor);
// scaleWidgetSizes with the widget's own factor f; every form calls it after it is built.
void applyDpiScaling(QWidget* widget);

// The file-name suffix of an image variant for the scale: "" up to 1, "@1.5x", "@2x", ...
QString dprFileSuffix(double scale);

// The variant of folder/file for the current scale s: "<base><suffix>.<ext>" when it exists,
// else the next lower half-step variant scaled up to s, down to the plain file. The image
// carries the screen's pixel ratio. Nothing found: a warning and a null image.
QPixmap getDpiSizedImage(const QString& folder, const QString& file_name);
