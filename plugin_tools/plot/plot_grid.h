#pragma once
// A tool page's grid of plots. Every redraw empties the grid and builds its plots anew; each
// plot can be maximized to take the whole grid, and restoring it brings the others back and
// scrolls the page to where the plot stands.

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

class PlotWidget;
class QGridLayout;
class QWidget;

// Takes every cell out of the layout and hides its widget; the plots' owners delete them.
void clearPlotGrid(QGridLayout* layout);

class PlotGridMaximizer : public QObject {
  Q_OBJECT
 public:
  explicit PlotGridMaximizer(QObject* parent = nullptr);

  // Gives every plot its maximize button. Maximizing a plot hides the layout's other cells;
  // restoring shows them again and, once the layout has settled, scrolls every scroll area
  // above the plot so that nested ones all bring it into view.
  void addMaximizeButtons(const QVector<QSharedPointer<PlotWidget>>& plots, QGridLayout* layout);

 private:
  void onMaximizeToggled(PlotWidget* plot, bool maximize);
  void scrollToRestoredPlot();

  QPointer<QGridLayout> layout_;
  QPointer<QWidget> restored_plot_;
};
