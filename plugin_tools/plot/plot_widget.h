#pragma once
// The plot every tool embeds. It is a QObject that owns an outer frame (a SizedFrame, for the
// tool's layout) holding one Qwt plot. A tool fills it in three moves: clear(), the add
// operations (samples, axes, default axis titles), then render(). The plot widget keeps a list
// per item kind, hands out automatic colours and right-axis symbols, shows exactly the axes in
// use, owns the grid, the legend, the zoomers and the panner, applies the look settings and
// the per-curve settings, and prepares the columns of the data export.
//
// Axis ids are Qwt's: 0 left, 1 right, 2 bottom, 3 top.

#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/item_export_data.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <unordered_set>
#include <utility>
#include <vector>

class FieldPlotItem;
class LegendTextPlotItem;
class MarkerPlotItem;
class MeshPlotItem;
class PlotCurveSettings;
class PlotPanner;
class PlotSettings;
class PlotZoomer;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QwtColorMap;
class QwtInterval;
class QwtLegend;
class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotHistogram;
class QwtPlotItem;
class QwtPlotPicker;
class QwtPlotRescaler;
class QwtPlotSpectrogram;
class QwtPlotSvgItem;
class QwtSymbol;
class SizedFrame;

// The element ids of a mesh selection change, also through queued connections.
Q_DECLARE_METATYPE(std::unordered_set<quint64>)

using PlotCurveEntry = std::pair<QwtPlotCurve*, QSharedPointer<PlotCurveSettings>>;

class PlotWidget : public QObject {
  Q_OBJECT

 public:
  // Option bits of setFlags.
  enum Flag {
    kFlagCurves = 0x1,      // curve entries of the context menu, curves page of the properties
    kFlagMesh = 0x4,        // mesh selection entries, mesh page of the properties
    kFlagColorMap = 0x100,  // the axis-range dialog offers the colour-map range
  };

  explicit PlotWidget(const QString& settings_prefix);
  ~PlotWidget() override;

  QPointer<SizedFrame> getWidget() const;
  CurveQwtPlot* getQwtPlot() const;
  QSharedPointer<PlotSettings> getSettings() const { return settings_; }
  QString getSettingsPrefix() const { return settings_prefix_; }
  std::vector<PlotCurveEntry> getCurves() const { return curves_; }
  std::vector<QwtPlotSpectrogram*> getSpectrograms() const { return spectrograms_; }
  bool hasPlotItems() const;
  int getFlags() const { return flags_; }
  // Adds the given option bits.
  void setFlags(int bits) { flags_ |= bits; }

  // Detaches and deletes every attached item of the managed kinds and restarts the colours.
  void clear();
  // A curve on the bottom axis and the given y axis. Without automatic colour the colour comes
  // from the curve settings. Right-axis curves get hollow symbols in turn.
  CurveQwtPlotCurve* addCurve(const QString& title, int y_axis,
                              const QSharedPointer<PlotCurveSettings>& curve_settings,
                              bool attach = true, bool automatic_color = true);
  MarkerPlotItem* addMarker(int y_axis);
  LegendTextPlotItem* addLegendText(const QString& title);
  // Appends an item the caller made and placed on its axes, and attaches it.
  void addSvgItem(QwtPlotSvgItem* item);
  void addMeshItem(MeshPlotItem* item);
  void addFieldItem(FieldPlotItem* item);
  void addSpectrogram(QwtPlotSpectrogram* item);

  void setAxisLogScale(int axis, bool logarithmic);
  void setCurveVisible(QwtPlotItem* curve, bool visible);
  bool getCurveVisible(QwtPlotItem* curve) const;
  void showLegend(bool show);
  bool hasLegend() const;
  // Keeps one unit of x equal to one unit of y (the Smith chart).
  void setEqualAspectRatio();
  bool isEqualAspectRatio() const { return equal_aspect_ratio_; }
  QwtPlotRescaler* getRescaler() const;
  int getRescalerReferenceAxis() const;
  // Whether a colour bar is registered for the axis, and its colour map (owned by the axis).
  bool axisHasColorBar(int axis) const { return color_maps_.value(axis) != nullptr; }
  QwtColorMap* getAxisColorMap(int axis) const { return color_maps_.value(axis); }
  // Shows (map given) or removes the colour bar of the right axis.
  void setAxisRanges(QwtColorMap* map, const QwtInterval& interval);
  // With false, render hides all four axes (the Smith chart draws its own).
  void setAutoAxes(bool auto_axes) { auto_axes_ = auto_axes; }
  void setMeshSelectionEnabled(bool enabled) { mesh_selection_enabled_ = enabled; }
  bool isMeshSelectionEnabled() const { return mesh_selection_enabled_; }
  // The grid item (attached by render while the plot has items and the grid is on).
  QwtPlotGrid* getGrid() const { return grid_; }
  bool isGridEnabled() const { return grid_enabled_; }
  bool isPrimaryZoomEnabled() const { return primary_zoom_enabled_; }
  bool isSecondaryZoomEnabled() const { return secondary_zoom_enabled_; }
  void setPrimaryZoomEnabled(bool enabled) { primary_zoom_enabled_ = enabled; }
  void setSecondaryZoomEnabled(bool enabled) { secondary_zoom_enabled_ = enabled; }
  PlotZoomer* getPrimaryZoomer() const;
  PlotZoomer* getSecondaryZoomer() const;

  // Applies the look and curve settings and redraws; without keep_zoom it also rescales,
  // shows the axes in use and resets the zoom stacks. False only when memory ran out.
  bool render(bool keep_zoom = false);

  // Attached curves, spectrograms, field items and markers, each group sorted by its text.
  std::vector<QwtPlotItem*> getSortedMarkers() const;
  ItemExportData getMarkerExportData(QwtPlotItem* item) const;

  // One replot for the zoomers of one zoom, however many of them rescaled.
  void requestZoomReplot();
  void updateRescalerIntervalHints();

  // Places the maximize button in the top-right corner of the Qwt plot on its resizes.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The context menu of the plot (a new menu each time; the actions are reused).
  QSharedPointer<QMenu> createContextMenu();
  // Selects (or unselects) the mesh elements inside a dragged rectangle, or the first element
  // under a click (a rectangle without height), in plot coordinates.
  void changeSelection(const QRectF& rect, bool select);
  // Without curve settings the curve's own entry supplies them.
  void showCurvePropertiesDialog(QwtPlotItem* curve,
                                 QSharedPointer<PlotCurveSettings> curve_settings);
  // Asks for a file name and renders into it; false when cancelled or failed (after telling
  // the user).
  bool saveImageToFile(const QString& suffix, const QString& filter_name, const QSizeF& size,
                       int resolution);
  // With a resolution, size is in millimetres; with 0, size is in pixels (non-positive: the
  // plot's own size) rendered at 96 DPI. The document kind follows the suffix. An existing
  // file is replaced only by a complete new rendering. On failure `error` (when given) reads
  // "Cannot save the image to "<file>": <reason>".
  bool renderToFile(const QString& file_name, const QSizeF& size, int resolution,
                    QString* error = nullptr);
  // The checkable button that asks the tool to give the plot its whole page.
  void createMaximizeButton();
  QPushButton* getMaximizeButton() const { return maximize_button_; }

 signals:
  void contextMenuCreated(QMenu* menu, bool plot_empty);
  void curveVisibilityChanged(QwtPlotCurve* curve);
  void meshItemSelectionChanged(MeshPlotItem* mesh_item, std::unordered_set<quint64> affected_ids);
  void maximizeToggled(bool maximize);

 public slots:
  void showPlotPropertiesDialog();
  void showExportCurvesDialog();
  void showPrintDialog();
  // Steps above 0 halve the view around the point (Qwt-plot coordinates) per step, steps
  // below 0 go back through the zoom stacks.
  void zoomPlot(int steps, QPoint plot_pos);
  // One step in around the point of the last context menu, one step out.
  void zoomIn();
  void zoomOut();
  void onRectangleSelect(const QRectF& rect);
  void onRectangleUnselect(const QRectF& rect);
  void onPlotContextMenuRequested(QPoint point);
  void onLegendItemClicked(const QVariant& item_info, int index);
  void onActionSelectTriggered();
  void onActionUnselectTriggered();
  void onActionZoomInTriggered();
  void onActionZoomOutTriggered();
  void onActionZoomOriginalTriggered();
  void onActionSetAxisRangesTriggered();
  void onActionCopyTriggered();
  void onActionSavePngTriggered();
  void onActionSavePdfTriggered();
  void onActionSaveSvgTriggered();
  void onActionPrintTriggered();
  void onActionCurveVisibilityTriggered();
  void onActionOpenExportDataToCsvDialogTriggered();
  void onActionCurvePropertiesTriggered();
  void onActionPlotPropertiesTriggered();

 private:
  friend class PlotSettings;

  // renderToFile's work: "" on success, else why the file was not written.
  QString renderToFileError(const QString& file_name, const QSizeF& size, int resolution);

  // The persistent context-menu actions, in menu order.
  enum MenuAction {
    kActionSelect,
    kActionUnselect,
    kActionZoomIn,
    kActionZoomOut,
    kActionZoomOriginal,
    kActionAxisRanges,
    kActionExportData,
    kActionCopy,
    kActionSavePng,
    kActionSavePdf,
    kActionSaveSvg,
    kActionPrint,
    kActionPlotProperties,
    kActionCount
  };

  void replotAfterZoom();
  std::vector<QwtPlotItem*> allItems() const;
  QAction* menuAction(MenuAction which);
  // The point of the last context menu in the select picker's plot coordinates.
  QPointF contextMenuPlotPoint() const;
  QWidget* dialogParent() const;

  QSharedPointer<PlotSettings> settings_;
  int flags_ = 0;
  bool equal_aspect_ratio_ = false;
  QPointer<SizedFrame> frame_;
  QPointer<CurveQwtPlot> plot_;
  // plot_ as the plain QObject the event filter is installed on. The filter
  // compares against it because it also sees the events of a plot that is
  // being destroyed, which reading plot_ would cast to CurveQwtPlot*.
  QObject* filtered_plot_ = nullptr;
  bool grid_enabled_ = true;
  QwtPlotGrid* grid_ = nullptr;
  // Whether grid_ is attached: a plot destroyed with its frame (a parent widget deleted before
  // this object) deletes the grid it holds, and grid_ can no longer be asked then.
  bool grid_attached_ = false;
  QPointer<QwtLegend> legend_;
  QPointer<PlotZoomer> primary_zoomer_;
  QPointer<PlotZoomer> secondary_zoomer_;
  bool primary_zoom_enabled_ = true;
  bool secondary_zoom_enabled_ = true;
  QPointer<PlotPanner> panner_;
  QPointer<QwtPlotPicker> select_picker_;
  QPointer<QwtPlotPicker> unselect_picker_;
  QPointer<QwtPlotRescaler> rescaler_;
  QHash<int, QwtColorMap*> color_maps_;
  bool auto_axes_ = true;
  QPushButton* maximize_button_ = nullptr;
  std::vector<PlotCurveEntry> curves_;
  QList<QColor> curve_colors_;
  int next_color_index_ = 0;
  std::vector<QSharedPointer<QwtSymbol>> symbols_;
  std::vector<MarkerPlotItem*> markers_;
  std::vector<MeshPlotItem*> mesh_items_;
  bool mesh_selection_enabled_ = false;
  std::vector<FieldPlotItem*> field_items_;
  std::vector<QwtPlotSpectrogram*> spectrograms_;
  std::vector<QwtPlotHistogram*> histograms_;
  std::vector<QwtPlotSvgItem*> svg_items_;
  std::vector<LegendTextPlotItem*> legend_texts_;
  QPointer<QAction> actions_[kActionCount];
  QPoint context_menu_pos_;
  QString settings_prefix_;
  QMenu* curve_properties_menu_ = nullptr;
  QMenu* curve_visibility_menu_ = nullptr;
  bool zoom_replot_pending_ = false;
};

// The curve's samples (x[i], y[i]) for i below the shorter length.
void setCurveSamples(QwtPlotCurve* curve, const std::vector<double>& x,
                     const std::vector<double>& y);
void setCurveSamples(QwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y);

// A first frequency of zero moves halfway to the second, so a logarithmic axis can show it.
QVector<double> adjustFrequenciesForLogScale(QVector<double> values);
// Shifts the values so that their minimum is at least 0.01.
QVector<double> adjustValuesForLogScale(QVector<double> values);

// The frequency-unit sub-menu that tools add to their plot menus: made once (the group and the
// menu are kept by the caller between menus), then only the check mark follows the unit.
void addFrequencyUnitMenu(const QPointer<QWidget>& parent, int current_unit,
                          QPointer<QActionGroup>& group, QMenu*& menu);

// The export columns of a plot: per column the header (QString), then the values (double).
QVector<QVector<QVariant>> getPlotDataColumns(const QSharedPointer<PlotWidget>& plot);
// The same columns as headers and numbers, for writers of large plots
// (serializeNumberColumnsToCsv).
void getPlotDataNumberColumns(const QSharedPointer<PlotWidget>& plot, QVector<QString>& headers,
                              QVector<QVector<double>>& numbers);
