#pragma once
// "Axis Ranges" (or "Axis and Color Map Ranges"): automatic scaling or a custom minimum and
// maximum per axis of a plot, and the range of its colour scale. OK applies the choices to the
// plot, re-renders it and makes the new scales the zoom base.

#include <QDialog>
#include <QPointer>

#include <vector>

class PlotWidget;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QwtMatrixRasterData;

class PlotAxisRangeDialog : public QDialog {
  Q_OBJECT

 public:
  PlotAxisRangeDialog(const QPointer<PlotWidget>& plot, QWidget* parent,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~PlotAxisRangeDialog() override;

 public slots:
  // Enables OK exactly when every range edit is valid.
  void updateValid();
  void accept() override;

 private:
  // One group of the form: an axis (Qwt id) or the colour map (-1).
  struct Group {
    int axis = -1;
    QGroupBox* box = nullptr;
    QRadioButton* automatic = nullptr;
    QRadioButton* custom = nullptr;
    QWidget* custom_widget = nullptr;
    QLineEdit* minimum = nullptr;
    QLineEdit* maximum = nullptr;
    QLabel* note = nullptr;
  };

  Group makeGroup(const QString& name, const QString& title, const QString& automatic_text,
                  const QString& maximum_text, bool with_note, QWidget* parent);
  bool isValid();
  // The value matrix of the plot's first spectrogram with a colour map, or null.
  QwtMatrixRasterData* findMatrixData() const;

  QPointer<PlotWidget> plot_;
  std::vector<QLineEdit*> line_edits_;
  std::vector<Group> groups_;  // left, right, top, bottom, colour map
  QDialogButtonBox* button_box_ = nullptr;
};
