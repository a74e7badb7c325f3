#pragma once
// Keeps a plot's title on its one line: a title wider than the plot (or than what a button
// over the plot's corner leaves of it) is painted shortened with an ellipsis, and its full
// text becomes the title's tool tip. The title itself (what exports,
// file names and plot files read) is not changed.

#include <QObject>
#include <QString>

class QwtTextLabel;

class ElidedPlotTitle : public QObject {
  Q_OBJECT

 public:
  // Watches the label; owned by it.
  static ElidedPlotTitle* install(QwtTextLabel* label);

  // The text the label shows at its present width: its plain title, each line that is too
  // wide shortened with an ellipsis; empty for an empty title.
  static QString shownText(const QwtTextLabel* label);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ElidedPlotTitle(QwtTextLabel* label);
  void updateToolTip(QwtTextLabel* label);
};
