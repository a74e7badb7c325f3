/*
 * Edits the name, line and symbol look of one curve. The constructor builds the form, then fills
 * it from the shared curve settings; the style boxes carry the Qt or Qwt style number as item data
 * beside a painted sample. Chosen colours are kept as text in two members, since the preview
 * labels only display them. Nothing reaches the settings until accept() writes all values at once,
 * so Cancel discards every change. The plot settings serve only to decide whether the symbol
 * samples are antialiased.
 */
#include "plugin_tools/plot/plot_curve_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <qwt_symbol.h>

#include <algorithm>

namespace {

// One entry of a style box. The style is a plain int so that pen styles and symbol styles can
// share the type. The text is the untranslated source, which tr() translates when the box is
// filled, as a static table may be set up before a translator is installed.
struct StyleItem {
  int style;
  const char* text;
};

// The table order is the order in the box; selection goes by the style number, so entries can be
// moved freely.
const StyleItem kLineStyles[] = {
    {Qt::SolidLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Solid")},
    {Qt::DashLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Dash")},
    {Qt::DotLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Dot")},
    {Qt::DashDotLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Dash-Dot")},
    {Qt::DashDotDotLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Dash-Dot-Dot")},
};

// The plain triangle (3) and the styles above the star are not offered.
const StyleItem kSymbolStyles[] = {
    {QwtSymbol::NoSymbol, QT_TRANSLATE_NOOP("PlotCurveDialog", "None")},
    {QwtSymbol::Ellipse, QT_TRANSLATE_NOOP("PlotCurveDialog", "Ellipse")},
    {QwtSymbol::Rect, QT_TRANSLATE_NOOP("PlotCurveDialog", "Rectangle")},
    {QwtSymbol::Diamond, QT_TRANSLATE_NOOP("PlotCurveDialog", "Diamond")},
    {QwtSymbol::DTriangle, QT_TRANSLATE_NOOP("PlotCurveDialog", "Down-Triangle")},
    {QwtSymbol::UTriangle, QT_TRANSLATE_NOOP("PlotCurveDialog", "Up-Triangle")},
    {QwtSymbol::LTriangle, QT_TRANSLATE_NOOP("PlotCurveDialog", "Left-Triangle")},
    {QwtSymbol::RTriangle, QT_TRANSLATE_NOOP("PlotCurveDialog", "Right-Triangle")},
    {QwtSymbol::Cross, QT_TRANSLATE_NOOP("PlotCurveDialog", "Plus Sign")},
    {QwtSymbol::XCross, QT_TRANSLATE_NOOP("PlotCurveDialog", "X-Cross")},
    {QwtSymbol::HLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Horizontal Line")},
    {QwtSymbol::VLine, QT_TRANSLATE_NOOP("PlotCurveDialog", "Vertical Line")},
    {QwtSymbol::Star1, QT_TRANSLATE_NOOP("PlotCurveDialog", "Star")},
};

// Makes a horizontal line inside a wrapper widget whose margins keep 5 pixels free above and below
// it. The wrapper comes back through container and is what the caller must add to the form; the
// return value is the line itself.
QFrame* separator(const QString& name, QWidget* parent, QWidget** container) {
  *container = new QWidget(parent);
  auto* layout = new QVBoxLayout(*container);
  layout->setContentsMargins(0, 5, 0, 5);
  auto* line = new QFrame(*container);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  return line;
}

QSpinBox* spinBox(const QString& name, int minimum, int maximum, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(minimum, maximum);
  // An unfinished or unacceptable entry turns into the nearest valid value when editing ends,
  // instead of falling back to the previous one.
  box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  return box;
}

// The form lets its fields grow to the full width; the expanding spacer takes up that room, so a
// spin box stays narrow at the left.
QWidget* withSpacer(QWidget* field, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(field);
  layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  return row;
}

QWidget* colorRow(QLabel* preview, QPushButton* button, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  preview->setFrameShape(QFrame::StyledPanel);
  // The stretch of 1 gives the spare width to the preview, while the button keeps its own size.
  layout->addWidget(preview, 1);
  layout->addWidget(button);
  return row;
}

}  // namespace

PlotCurveDialog::PlotCurveDialog(const QSharedPointer<PlotCurveSettings>& curve_settings,
                                 const QSharedPointer<PlotSettings>& plot_settings, QWidget* parent)
    : QDialog(parent), curve_settings_(curve_settings), plot_settings_(plot_settings) {
  // Must come first, as everything below works on the widgets it creates. Without curve settings
  // the form stays unfilled and its colour buttons are not connected.
  buildForm();
  applyDpiScaling(this);
  resize(minimumSizeHint());
  if (!PELZO_SOFT_ASSERT(curve_settings_))
    return;
  connect(curve_color_button_, &QPushButton::clicked, this,
          &PlotCurveDialog::onCurveColorButtonClicked);
  connect(symbol_color_button_, &QPushButton::clicked, this,
          &PlotCurveDialog::onSymbolColorButtonClicked);

  name_lineedit_->setText(curve_settings_->name());
  // A stored thickness outside the offered range appears as the nearest limit, and OK then writes
  // that limit back.
  thickness_spinbox_->setValue(std::clamp(curve_settings_->thickness(),
                                          PlotCurveSettings::kMinThickness,
                                          PlotCurveSettings::kMaxThickness));
  curve_color_ = curve_settings_->curveColor();
  updateCurveColorPreview();
  symbol_color_ = curve_settings_->symbolColor();
  updateSymbolColorPreview();
  symbol_size_spinbox_->setValue(std::clamp(curve_settings_->symbolSize(),
                                            PlotCurveSettings::kMinSymbolSize,
                                            PlotCurveSettings::kMaxSymbolSize));

  QSize icon_size;
  // This call serves only to measure: its icon is dropped. The box would otherwise squeeze the
  // samples, which are twice as wide as high, into its default icon size.
  lineStyleIcon(Qt::SolidLine, &icon_size);
  curve_style_combo_->setIconSize(icon_size);
  for (const StyleItem& item : kLineStyles)
    curve_style_combo_->addItem(lineStyleIcon(item.style, nullptr), tr(item.text), item.style);
  // Looks up the row by style number, since rows and numbers differ: Qt::DashLine is 2 but stands
  // in row 1.
  curve_style_combo_->setCurrentIndex(curve_style_combo_->findData(curve_settings_->curveStyle()));
  for (const StyleItem& item : kSymbolStyles)
    symbol_style_combo_->addItem(symbolStyleIcon(item.style), tr(item.text), item.style);
  symbol_style_combo_->setCurrentIndex(
      symbol_style_combo_->findData(curve_settings_->symbolStyle()));
}

PlotCurveDialog::~PlotCurveDialog() = default;

// Creates and arranges the widgets without reading any settings; both style boxes stay empty until
// the constructor fills them.
void PlotCurveDialog::buildForm() {
  setObjectName("PlotCurveDialog");
  setWindowTitle(tr("Curve Properties"));
  setModal(true);
  resize(368, 368);
  auto* layout = new QVBoxLayout(this);
  auto* container = new QWidget(this);
  auto* form = new QFormLayout(container);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  layout->addWidget(container);
  button_box_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  button_box_->setObjectName("buttonBox");
  layout->addWidget(button_box_);
  connect(button_box_, &QDialogButtonBox::accepted, this, &PlotCurveDialog::accept);
  connect(button_box_, &QDialogButtonBox::rejected, this, &PlotCurveDialog::reject);

  // The buddy is what makes a mnemonic work: the letter after & in the label moves the focus to
  // that field.
  const auto label = [container](const QString& text, QWidget* buddy) {
    auto* result = new QLabel(text, container);
    result->setBuddy(buddy);
    return result;
  };
  name_lineedit_ = new QLineEdit(container);
  name_lineedit_->setObjectName("name_lineedit");
  name_lineedit_->setStyleSheet("QLineEdit {\n\tmin-width: 10em;\n}");
  form->addRow(label(tr("&Name:"), name_lineedit_), name_lineedit_);
  // Reused for both separators: each call of separator() overwrites it, so its wrapper has to be
  // added to the form before the next call.
  QWidget* line_box = nullptr;
  separator("line_2", container, &line_box);
  form->addRow(line_box);

  thickness_spinbox_ = spinBox("thickness_spinbox", PlotCurveSettings::kMinThickness,
                               PlotCurveSettings::kMaxThickness, container);
  form->addRow(label(tr("Curve &Thickness:"), thickness_spinbox_),
               withSpacer(thickness_spinbox_, container));
  curve_color_preview_label_ = new QLabel(container);
  curve_color_preview_label_->setObjectName("curve_color_preview_label");
  curve_color_button_ = new QPushButton(tr("C&hoose..."), container);
  curve_color_button_->setObjectName("curve_color_button");
  curve_color_preview_label_->setBuddy(curve_color_button_);
  form->addRow(label(tr("Curve Color:"), curve_color_button_),
               colorRow(curve_color_preview_label_, curve_color_button_, container));
  curve_style_combo_ = new QComboBox(container);
  curve_style_combo_->setObjectName("curve_style_combo");
  form->addRow(label(tr("C&urve Style:"), curve_style_combo_), curve_style_combo_);
  separator("line_3", container, &line_box);
  form->addRow(line_box);

  symbol_size_spinbox_ = spinBox("symbol_size_spinbox", PlotCurveSettings::kMinSymbolSize,
                                 PlotCurveSettings::kMaxSymbolSize, container);
  form->addRow(label(tr("Symbol Si&ze:"), symbol_size_spinbox_),
               withSpacer(symbol_size_spinbox_, container));
  symbol_color_preview_label_ = new QLabel(container);
  symbol_color_preview_label_->setObjectName("symbol_color_preview_label");
  symbol_color_button_ = new QPushButton(tr("Choo&se..."), container);
  symbol_color_button_->setObjectName("symbol_color_button");
  form->addRow(label(tr("Symbol Color:"), symbol_color_button_),
               colorRow(symbol_color_preview_label_, symbol_color_button_, container));
  symbol_style_combo_ = new QComboBox(container);
  symbol_style_combo_->setObjectName("symbol_style_combo");
  form->addRow(label(tr("S&ymbol Style:"), symbol_style_combo_), symbol_style_combo_);

  // Each call starts from the widget where the one before ended, so the calls form a chain from
  // the name to the buttons and must stay in this order.
  setTabOrder(name_lineedit_, thickness_spinbox_);
  setTabOrder(thickness_spinbox_, curve_color_button_);
  setTabOrder(curve_color_button_, curve_style_combo_);
  setTabOrder(curve_style_combo_, symbol_size_spinbox_);
  setTabOrder(symbol_size_spinbox_, symbol_color_button_);
  setTabOrder(symbol_color_button_, symbol_style_combo_);
  setTabOrder(symbol_style_combo_, button_box_);
}

// Paints a sample line in device pixels and reports the size in logical ones through icon_size, if
// given. With an icon height of 16 and a ratio of 1.5, h is 24, the pixmap is 48 by 24 and the
// reported size 32 by 16.
QIcon PlotCurveDialog::lineStyleIcon(int style, QSize* icon_size) const {
  const double ratio = devicePixelRatioF();
  const int h = static_cast<int>(curve_style_combo_->iconSize().height() * ratio);
  QPixmap pixmap(2 * h, h);
  pixmap.fill(Qt::white);
  {
    // The inner block ends the painter before the pixmap is changed further and handed to the
    // icon.
    QPainter painter(&pixmap);
    painter.setPen(
        QPen(QBrush(Qt::black), 2, static_cast<Qt::PenStyle>(style), Qt::SquareCap, Qt::BevelJoin));
    // A quarter of the height stays free at either end: for h = 16 the line runs from 4 to 28 in a
    // pixmap 32 wide.
    const int d = static_cast<int>(h * 0.0625 * 4);
    painter.drawLine(QPointF(d, h / 2.0), QPointF(2 * h - d, h / 2.0));
  }
  // Set only after painting; set earlier, it would make the painter scale the coordinates above a
  // second time.
  pixmap.setDevicePixelRatio(ratio);
  if (icon_size != nullptr)
    *icon_size = QSize(static_cast<int>(2 * h / ratio), static_cast<int>(h / ratio));
  return QIcon(pixmap);
}

QIcon PlotCurveDialog::symbolStyleIcon(int style) const {
  // The entry for no symbol gets an empty icon, so only its text shows.
  if (style == QwtSymbol::NoSymbol)
    return QIcon();
  const double ratio = devicePixelRatioF();
  const int d = static_cast<int>(this->style()->pixelMetric(QStyle::PM_SmallIconSize) * ratio);
  QPixmap pixmap(d, d);
  pixmap.fill(Qt::white);
  {
    QPainter painter(&pixmap);
    // Antialiasing is left out only for the setting value 2; without plot settings the sample is
    // smoothed.
    const bool antialiased = !plot_settings_ || plot_settings_->getCurveAntialiasing() != 2;
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    QwtSymbol symbol(static_cast<QwtSymbol::Style>(style), QBrush(Qt::NoBrush), QPen(Qt::black),
                     QSize(d / 2, d / 2));
    // The symbol takes half the pixmap and sits on its middle pixel. The division is an integer
    // one: for d = 16 the centre is 7 and the symbol 8 wide.
    symbol.drawSymbol(&painter, QPointF((d - 1) / 2, (d - 1) / 2));
  }
  pixmap.setDevicePixelRatio(ratio);
  return QIcon(pixmap);
}

void PlotCurveDialog::onCurveColorButtonClicked() {
  const QColor color =
      modalQuestions().getColor(QColor(curve_color_), this, tr("Choose Color"), {});
  // A cancelled colour choice returns an invalid colour, and the present one is then kept.
  if (!color.isValid())
    return;
  // name() gives the form #rrggbb, which both the style sheet of the preview and the QColor built
  // at the next click can read.
  curve_color_ = color.name();
  updateCurveColorPreview();
}

void PlotCurveDialog::onSymbolColorButtonClicked() {
  const QColor color =
      modalQuestions().getColor(QColor(symbol_color_), this, tr("Choose Color"), {});
  if (!color.isValid())
    return;
  // Held here until OK, like the curve colour, so the settings still have the old value while the
  // dialog is open.
  symbol_color_ = color.name();
  updateSymbolColorPreview();
}

void PlotCurveDialog::updateCurveColorPreview() {
  curve_color_preview_label_->setStyleSheet(QString("background-color: %1;").arg(curve_color_));
}

void PlotCurveDialog::updateSymbolColorPreview() {
  symbol_color_preview_label_->setStyleSheet(QString("background-color: %1;").arg(symbol_color_));
}

void PlotCurveDialog::accept() {
  // Without settings there is nothing to write to, and the dialog stays open; Cancel still closes
  // it.
  if (!PELZO_SOFT_ASSERT(curve_settings_))
    return;
  curve_settings_->setName(name_lineedit_->text());
  curve_settings_->setThickness(thickness_spinbox_->value());
  // The item data is the style number itself; the row index would be off, as the solid line is
  // style 1 in row 0.
  curve_settings_->setCurveStyle(curve_style_combo_->currentData().toInt());
  // Raised on every OK, even if the user picked no colour, since both colours are written in any
  // case.
  curve_settings_->setColorsSet(true);
  curve_settings_->setCurveColor(curve_color_);
  curve_settings_->setSymbolSize(symbol_size_spinbox_->value());
  curve_settings_->setSymbolStyle(symbol_style_combo_->currentData().toInt());
  curve_settings_->setSymbolColor(symbol_color_);
  // Closes the dialog with the accepted result only after all values are stored, so a caller that
  // waits for it finds the settings complete.
  QDialog::accept();
}
