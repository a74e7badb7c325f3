#pragma once
// "Plot Appearance": every look setting of one plot (title, backgrounds, grid, size, legend,
// curve defaults, mesh looks, axis titles and tick labels), each with an "Override" check box.
// A checked box makes the plot use the value shown in its row; an unchecked box returns the
// setting to the built-in default. Nothing reaches the plot or the settings store before OK,
// except the two open tab indexes, which OK and Cancel both remember.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

class PlotWidget;
class QLabel;
class QLineEdit;

class PlotPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  // parent: the plot's frame widget, which owns the dialog while it runs.
  PlotPropertiesDialog(const QPointer<PlotWidget>& plot, QWidget* parent);
  ~PlotPropertiesDialog() override;

  // The range that the dialog's spin boxes give a number or size setting, by its key (plot
  // dimensions: each of width and height; axis settings: with or without an axis prefix);
  // nothing for the settings it shows no spin box for.
  static std::optional<std::pair<int, int>> valueRange(const QString& key);

 public slots:
  // Stores or removes every row, applies the look to the plot and re-renders it with its axis
  // ranges kept.
  void accept() override;
  void reject() override;

 private slots:
  void onOverrideCheckboxToggled(bool checked);
  void onColorButtonClicked();
  void onFontButtonClicked();

 private:
  // One colour row: what OK stores under the key while its choose button is enabled.
  struct ColorChooserEntry {
    QString preview_label;
    QColor color;
    bool alpha = false;  // the colour dialog offers the alpha channel, the preview the opacity
    QString key;
  };
  struct FontChooserEntry {
    QString lineedit;
    QFont font;
    QString key;
  };

  void buildForm();
  // The value a row shows at opening; axis is -1 for plot-level rows.
  QVariant shownValue(const QString& name, int axis) const;
  void loadRows();
  // Without a forced state the box starts checked exactly when the key is stored.
  void setupOverrideCheckbox(const QString& checkbox_name, const QString& key,
                             const QStringList& widget_names,
                             std::optional<bool> forced_state = std::nullopt);
  void multiSetEnabled(const QStringList& widget_names, bool enabled);
  void setupColorChooser(const QString& button_name, const QString& label_name, const QString& key,
                         const QColor& color, bool alpha);
  void setupFontChooser(const QString& button_name, const QString& lineedit_name,
                        const QString& key, const QFont& font);
  void loadComboBoxes();
  void restoreActiveTabs();
  void saveActiveTabs();
  // Effectively enabled: the widget and every container around it.
  bool widgetEnabled(const QString& name) const;

  QPointer<PlotWidget> plot_;
  QString key_prefix_;  // the plot's settings-key prefix followed by "/plot"
  QHash<QString, QStringList> override_checkbox_map_;
  QHash<QString, ColorChooserEntry> color_chooser_map_;
  QHash<QString, FontChooserEntry> font_chooser_map_;
};

// The label's background in the colour, its text black on light and white on dark colours;
// with alpha the text is the opacity ("Opacity: 100/255").
void setColorPreview(QLabel* label, const QColor& color, bool alpha);
// The line edit shows the font's description in the font itself.
void setFontPreview(QLineEdit* lineedit, const QFont& font);
// Family, weight, style and size as style-sheet declarations.
QString fontToStyleSheet(const QFont& font);
// "Family Bold Italic 10pt" (or "12px" for a pixel-sized font).
QString fontToDescription(const QFont& font);
