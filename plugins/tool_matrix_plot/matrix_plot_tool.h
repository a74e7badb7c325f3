#pragma once
// The Matrix Plot tool: element buttons laid out like the selected file's matrix, in two tabs
// (real or magnitude part, imaginary or phase part); every button switched on adds one curve
// to the single plot. Entries of several files can be plotted together; selecting a file
// again shows its plotted elements as checked buttons.

#include "plugins/common_plot/plot_tool_base.h"
#include "plugins/common_plot/public/matrix_plot_interface.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSharedPointer>

#include <memory>

class PlotCurveSettings;
class QGridLayout;
class QwtPlotCurve;

namespace Ui {
class MatrixPlotWidget;
}

// One plotted curve: a component of one file's data, from the first (real or magnitude) or
// the second (imaginary or phase) tab.
struct MatrixPlotEntry {
  ComponentPlotDataPtr data;
  int component_number = 0;
  bool first_part = true;
  QSharedPointer<PlotCurveSettings> curve_settings;
  bool visible = true;
};

class MatrixPlotTool : public PlotToolBase<MatrixPlotInterface> {
  Q_OBJECT
 public:
  static constexpr char kId[] = "matrix_plot";

  MatrixPlotTool();
  ~MatrixPlotTool() override;

  // The first call makes what all instances share (nothing so far); a later one is a fault.
  static void setupWindow(IdeWindowInterface* window);

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QPointer<QWidget> run() override;
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;
  QList<PublicMenuAction> getPublicMenuActions() const override;

  void setPlotComponentType(int type) override;

  // The data of the selected file, or null.
  ComponentPlotDataPtr getSelectedSourceData() const;
  // 0 real/imaginary, 1 magnitude/phase.
  int getSelectedPlotComponentType() const;
  // Fills the grid with one checkable button per component of the data (the matrix's layout
  // for a network, one column of curves otherwise); buttons of plotted entries start checked.
  // Their toggles go to the receiver's onMatrixButtonToggled.
  static void createMatrixButtons(const QList<MatrixPlotEntry>& entries,
                                  const ComponentPlotDataPtr& data, int plot_component_type,
                                  bool first_part, QGridLayout* layout, MatrixPlotTool* receiver);
  bool isXAxisUnitSwitchAllowed() const override;

  // The page's parts, for tests that drive the page.
  Ui::MatrixPlotWidget* ui() const { return ui_.get(); }
  const QList<MatrixPlotEntry>& entries() const { return entries_; }
  QPushButton* clearAllComponentsButton() const { return clear_all_components_button_; }

 public slots:
  void renderPlot() override;
  void onPlotCurveVisibilityChanged(QwtPlotCurve* curve);
  void onAddFileClicked();
  void onFileListSelectionChanged();
  void onMatrixButtonToggled(bool checked);
  void onClearAllComponentsClicked();
  void onPlotListChanged();
  void onPlotComponentRadioToggled();
  void onDiffModeCheckboxToggled();
  void onDiffModePortOrderComboChanged();
  void onXAxisScaleToggled();
  void onYAxisScaleToggled();

 private:
  std::unique_ptr<Ui::MatrixPlotWidget> ui_;
  QPointer<QPushButton> clear_all_components_button_;
  QList<MatrixPlotEntry> entries_;
};
