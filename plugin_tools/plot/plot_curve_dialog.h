#pragma once
// "Curve Properties": the legend name, line thickness, colour and style, and symbol size,
// colour and style of one plotted curve. It edits the curve's settings in place on OK only;
// the plot's next render applies them.

#include <QDialog>
#include <QIcon>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class PlotCurveSettings;
class PlotSettings;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class PlotCurveDialog : public QDialog {
  Q_OBJECT

 public:
  PlotCurveDialog(const QSharedPointer<PlotCurveSettings>& curve_settings,
                  const QSharedPointer<PlotSettings>& plot_settings, QWidget* parent);
  ~PlotCurveDialog() override;

  // The icon of a line style, and its size in device-independent pixels.
  QIcon lineStyleIcon(int style, QSize* icon_size) const;
  // The icon of a symbol style; an empty icon for -1 (none).
  QIcon symbolStyleIcon(int style) const;

 public slots:
  void accept() override;

 private slots:
  void onCurveColorButtonClicked();
  void onSymbolColorButtonClicked();
  void updateCurveColorPreview();
  void updateSymbolColorPreview();

 private:
  void buildForm();

  QSharedPointer<PlotCurveSettings> curve_settings_;
  QSharedPointer<PlotSettings> plot_settings_;
  QString curve_color_;
  QString symbol_color_;

  QLineEdit* name_lineedit_ = nullptr;
  QSpinBox* thickness_spinbox_ = nullptr;
  QLabel* curve_color_preview_label_ = nullptr;
  QPushButton* curve_color_button_ = nullptr;
  QComboBox* curve_style_combo_ = nullptr;
  QSpinBox* symbol_size_spinbox_ = nullptr;
  QLabel* symbol_color_preview_label_ = nullptr;
  QPushButton* symbol_color_button_ = nullptr;
  QComboBox* symbol_style_combo_ = nullptr;
  QDialogButtonBox* button_box_ = nullptr;
};
