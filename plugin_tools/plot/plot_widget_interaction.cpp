// The plot widget's interaction: the context menu and its actions, zooming and
// selecting with the mouse, the legend, the curve and plot dialogs, and the
// maximize button.

#include "plugin_tools/plot/plot_widget.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/plot/field_plot_item.h"
#include "plugin_tools/plot/legend_text_plot_item.h"
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_dialogs.h"
#include "plugin_tools/plot/plot_point_helpers.h"
#include "plugin_tools/plot/plot_zoomer.h"

#include <qwt_plot_picker.h>
#include <unistd.h>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The text is the untranslated source string; menuAction translates it when it makes the action.
// The icon must be "" and not null, because its first character is read without a check.
struct MenuActionSpec {
  const char* text;
  const char* icon;  // "" for none
};

// Texts and icons of the persistent actions, in PlotWidget::MenuAction order. The axis-range
// text is chosen when the action is made.
const MenuActionSpec kMenuActions[] = {
    {QT_TRANSLATE_NOOP("PlotWidget", "Select (Ctrl-Click / Drag)"), "edit-select"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Unselect (Ctrl-Shift-Click / Drag)"), ""},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom In (Shift-Drag; Wheel)"), "zoom-in"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom Out (Shift-Right-Click; Wheel)"), "zoom-out"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Zoom Original (Home)"), "zoom-original"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Axis Ranges..."), ""},
    {QT_TRANSLATE_NOOP("PlotWidget", "Export Data to CSV..."), "document-export"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Copy Image to Clipboard"), "edit-copy"},
    {QT_TRANSLATE_NOOP("PlotWidget", "PNG Image..."), "image-x-generic"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Scalable PDF..."), "application-pdf"},
    {QT_TRANSLATE_NOOP("PlotWidget", "SVG File..."), "image-svg+xml"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Print Image..."), "document-print"},
    {QT_TRANSLATE_NOOP("PlotWidget", "Plo&t Appearance..."), ""},
};

const char kIconPrefix[] = "ide_icons:";

}  // namespace

QWidget* PlotWidget::dialogParent() const {
  return frame_;
}

// Makes the action on first use and returns the same one for each later menu, so its slot is
// connected only once. The frame owns it, so it outlives the menus that show it. The value of
// which indexes actions_, kMenuActions and kSlots alike: a new action needs its entry at the same
// place in both tables.
QAction* PlotWidget::menuAction(MenuAction which) {
  if (actions_[which])
    return actions_[which];
  const MenuActionSpec& spec = kMenuActions[which];
  QString text = tr(spec.text);
  // The flag is read only when the action is made; setting it later does not change the text.
  if (which == kActionAxisRanges && (flags_ & kFlagColorMap) != 0)
    text = tr("Axis and Color Map Ranges...");
  auto* action = new QAction(text, frame_);
  if (spec.icon[0] != '\0')
    action->setIcon(createMultiIcon(kIconPrefix, spec.icon));
  using Slot = void (PlotWidget::*)();
  static const Slot kSlots[] = {
      &PlotWidget::onActionSelectTriggered,
      &PlotWidget::onActionUnselectTriggered,
      &PlotWidget::onActionZoomInTriggered,
      &PlotWidget::onActionZoomOutTriggered,
      &PlotWidget::onActionZoomOriginalTriggered,
      &PlotWidget::onActionSetAxisRangesTriggered,
      &PlotWidget::onActionOpenExportDataToCsvDialogTriggered,
      &PlotWidget::onActionCopyTriggered,
      &PlotWidget::onActionSavePngTriggered,
      &PlotWidget::onActionSavePdfTriggered,
      &PlotWidget::onActionSaveSvgTriggered,
      &PlotWidget::onActionPrintTriggered,
      &PlotWidget::onActionPlotPropertiesTriggered,
  };
  connect(action, &QAction::triggered, this, kSlots[which]);
  actions_[which] = action;
  return action;
}

// Builds a new menu for each request but fills it mostly with the lasting actions of menuAction,
// so their enabled state has to be set again each time. The caller's pointer owns the menu.
QSharedPointer<QMenu> PlotWidget::createContextMenu() {
  const bool has_items = hasPlotItems();
  auto menu = QSharedPointer<QMenu>::create();

  if ((flags_ & kFlagMesh) != 0 && mesh_selection_enabled_) {
    for (MenuAction which : {kActionSelect, kActionUnselect}) {
      QAction* action = menuAction(which);
      action->setEnabled(!mesh_items_.empty());
      menu->addAction(action);
    }
  }
  for (MenuAction which : {kActionZoomIn, kActionZoomOut, kActionZoomOriginal}) {
    QAction* action = menuAction(which);
    action->setEnabled(has_items);
    menu->addAction(action);
  }
  bool axis_shown = false;
  // The range dialog needs at least one visible axis; which of the four it is does not matter.
  for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
    axis_shown = axis_shown || plot_->axisEnabled(axis);
  QAction* ranges = menuAction(kActionAxisRanges);
  ranges->setEnabled(has_items && axis_shown);
  menu->addAction(ranges);
  menu->addSeparator();

  if ((flags_ & (kFlagCurves | 0x8 | 0x10)) != 0) {
    bool exportable = false;
    // One visible curve is enough to allow the export; without one, a spectrogram or a field item
    // will do. Markers alone do not enable it.
    for (const auto& entry : curves_) {
      if (entry.first != nullptr && getCurveVisible(entry.first)) {
        exportable = true;
        break;
      }
    }
    if (!exportable)
      exportable = !spectrograms_.empty() || !field_items_.empty();
    QAction* action = menuAction(kActionExportData);
    action->setEnabled(exportable);
    menu->addAction(action);
    menu->addSeparator();
  }

  QAction* copy = menuAction(kActionCopy);
  copy->setEnabled(has_items);
  menu->addAction(copy);
  QMenu* save_menu =
      menu->addMenu(createMultiIcon(kIconPrefix, "document-save-as"), tr("Save Image As"));
  // Disabling the submenu covers its three actions, so they get no state of their own.
  save_menu->setEnabled(has_items);
  for (MenuAction which : {kActionSavePng, kActionSavePdf, kActionSaveSvg})
    save_menu->addAction(menuAction(which));
  QAction* print = menuAction(kActionPrint);
  print->setEnabled(has_items);
  menu->addAction(print);
  menu->addSeparator();

  if ((flags_ & kFlagCurves) != 0) {
    // The two submenus have no parent, and addMenu does not take ownership, so the pair from the
    // previous menu is deleted here. The latest pair lives on until the next call. Deleting a null
    // pointer on the first call does nothing.
    delete curve_visibility_menu_;
    delete curve_properties_menu_;
    curve_visibility_menu_ = new QMenu(tr("Curve &Visibility"));
    curve_properties_menu_ = new QMenu(tr("Cu&rve Properties"));
    menu->addMenu(curve_visibility_menu_);
    menu->addMenu(curve_properties_menu_);
    curve_visibility_menu_->setEnabled(!curves_.empty());
    curve_properties_menu_->setEnabled(!curves_.empty());
    const int icon_size = curve_visibility_menu_->style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (size_t i = 0; i < curves_.size(); ++i) {
      QwtPlotCurve* curve = curves_[i].first;
      // Curves kept out of the legend get no entry, so an entry's position in the menu can differ
      // from the curve's index.
      if (curve == nullptr || !curve->testItemAttribute(QwtPlotItem::Legend))
        continue;
      const QIcon icon(curve->legendIcon(0, QSizeF(icon_size, icon_size)).toPixmap());
      const QString title = curve->title().text();
      QAction* visibility = curve_visibility_menu_->addAction(icon, title);
      visibility->setCheckable(true);
      visibility->setChecked(getCurveVisible(curve));
      // Stores the index in curves_, not the position in the menu: if curve 1 is skipped, the
      // second entry carries 2. The handlers check the index again when they use it.
      visibility->setData(static_cast<int>(i));
      connect(visibility, &QAction::triggered, this, &PlotWidget::onActionCurveVisibilityTriggered);
      QAction* properties = curve_properties_menu_->addAction(icon, title);
      properties->setData(static_cast<int>(i));
      connect(properties, &QAction::triggered, this, &PlotWidget::onActionCurvePropertiesTriggered);
    }
  }

  QAction* appearance = menuAction(kActionPlotProperties);
  appearance->setEnabled(true);
  menu->addAction(appearance);

  // Sent last, so receivers find the menu complete and can still change it before it is shown. The
  // flag is true when the plot has no items.
  emit contextMenuCreated(menu.data(), !has_items);
  return menu;
}

void PlotWidget::onPlotContextMenuRequested(QPoint point) {
  const QSharedPointer<QMenu> menu = createContextMenu();
  if (!menu || menu->actions().isEmpty())
    return;
  // Kept in the plot's coordinates and set before the menu runs, since zooming in and the select
  // actions read it once an entry is chosen.
  context_menu_pos_ = point;
  // exec runs its own event loop, in which this widget may be destroyed. The guarded pointer is
  // then null and has to be tested before any member is touched.
  const QPointer<PlotWidget> self(this);
  menu->exec(plot_->mapToGlobal(point));
  // The menu took the pointer without a leave event, so the read-out would stay where the
  // click was; it comes back at the next move over the canvas.
  if (self && plot_ && plot_->canvas()) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot_->canvas(), &leave);
  }
}

void PlotWidget::zoomIn() {
  // This runs from a timer after the menu has closed, so the click position has to come from the
  // member.
  zoomPlot(1, context_menu_pos_);
}

void PlotWidget::zoomOut() {
  zoomPlot(-1, QPoint());
}

void PlotWidget::onActionZoomInTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::zoomIn);
}

void PlotWidget::onActionZoomOutTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::zoomOut);
}

// For a Qwt zoomer, an offset of 0 does not mean "stay here" but returns to the base of the zoom
// stack. The two zoomers are reset independently, each only while its zooming is enabled.
void PlotWidget::onActionZoomOriginalTriggered() {
  if (primary_zoom_enabled_ && primary_zoomer_)
    primary_zoomer_->zoom(0);
  if (secondary_zoom_enabled_ && secondary_zoomer_)
    secondary_zoomer_->zoom(0);
}

// Turns the click that opened the menu into axis values. The canvas is offset from the plot by the
// scales, so the point goes through global coordinates first: with the canvas 60 pixels from the
// left, x = 100 becomes 40. The axes are those of the selection picker, or bottom and left without
// one.
QPointF PlotWidget::contextMenuPlotPoint() const {
  QWidget* canvas = plot_->canvas();
  const QPoint p = canvas->mapFromGlobal(plot_->mapToGlobal(context_menu_pos_));
  const int x_axis = select_picker_ ? select_picker_->xAxis() : int(QwtPlot::xBottom);
  const int y_axis = select_picker_ ? select_picker_->yAxis() : int(QwtPlot::yLeft);
  return QPointF(plot_->canvasMap(x_axis).invTransform(p.x()),
                 plot_->canvasMap(y_axis).invTransform(p.y()));
}

void PlotWidget::onActionSelectTriggered() {
  const QPointF point = contextMenuPlotPoint();
  // The zero height makes changeSelection treat this as a click at a point and not as a dragged
  // rectangle.
  changeSelection(QRectF(point.x(), point.y(), 0.0, 0.0), true);
}

void PlotWidget::onActionUnselectTriggered() {
  const QPointF point = contextMenuPlotPoint();
  changeSelection(QRectF(point.x(), point.y(), 0.0, 0.0), false);
}

void PlotWidget::onRectangleSelect(const QRectF& rect) {
  changeSelection(rect, true);
}

void PlotWidget::onRectangleUnselect(const QRectF& rect) {
  changeSelection(rect, false);
}

// Shared by the menu actions and the mouse selection. It records only elements whose state really
// changes, so the signal never reports one that was already as requested.
void PlotWidget::changeSelection(const QRectF& rect, bool select) {
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
          QStringLiteral("Selection requested for rectangle: x=%1, y=%2, w=%3, h=%4")
              .arg(rect.x())
              .arg(rect.y())
              .arg(rect.width())
              .arg(rect.height()));
  for (MeshPlotItem* item : mesh_items_) {
    if (item == nullptr || !item->selectable_)
      continue;
    std::unordered_set<quint64> affected;
    // The height alone decides: a rectangle without height counts as a click at its x and y,
    // however wide it is.
    if (rect.height() > 0.0) {
      for (MeshElement& element : item->elements_) {
        // An element belongs to the rectangle when its centre lies inside; one that is only partly
        // covered, with its centre outside, keeps its state.
        if (rect.contains(getPolygonCenter(element.polygon)) && element.selected != select) {
          element.selected = select;
          affected.insert(element.id);
        }
      }
    } else {
      const QPointF point(rect.x(), rect.y());
      for (MeshElement& element : item->elements_) {
        if (!element.polygon.containsPoint(point, Qt::OddEvenFill))
          continue;
        if (element.selected != select) {
          element.selected = select;
          affected.insert(element.id);
        }
        // The first element under the point ends the search even if its state was already right. A
        // click therefore never passes through to a later, overlapping element of the same item,
        // though other mesh items are still searched.
        break;
      }
    }
    // Sent once per mesh item, after its elements are updated but before the redraw, so receivers
    // already read the new selection.
    if (!affected.empty())
      emit meshItemSelectionChanged(item, affected);
  }
  if (!mesh_items_.empty())
    plot_->replot();
}

void PlotWidget::onLegendItemClicked(const QVariant& item_info, int) {
  QwtPlotItem* item = plot_->infoToItem(item_info);
  // Legend entries of other kinds do nothing. The null settings make the dialog method look them
  // up by the curve.
  if (item != nullptr && item->rtti() == QwtPlotItem::Rtti_PlotCurve)
    showCurvePropertiesDialog(item, nullptr);
}

void PlotWidget::onActionCurveVisibilityTriggered() {
  // sender() is set only while a signal is being delivered, so a direct call finds no action and
  // returns.
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr)
    return;
  const int index = action->data().toInt();
  QwtPlotCurve* curve =
      index >= 0 && index < static_cast<int>(curves_.size()) ? curves_[index].first : nullptr;
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  // Qt flips the check mark before it emits triggered, so isChecked already gives the wanted
  // state.
  setCurveVisible(curve, action->isChecked());
  render(true);
}

void PlotWidget::onActionCurvePropertiesTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr)
    return;
  const int index = action->data().toInt();
  const bool valid = index >= 0 && index < static_cast<int>(curves_.size());
  QwtPlotCurve* curve = valid ? curves_[index].first : nullptr;
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  // Passes a shared pointer of its own, so the settings stay alive while the dialog runs even if
  // curves_ changes.
  showCurvePropertiesDialog(curve, curves_[index].second);
}

void PlotWidget::showCurvePropertiesDialog(QwtPlotItem* curve,
                                           QSharedPointer<PlotCurveSettings> curve_settings) {
  if (!PELZO_SOFT_ASSERT(curve))
    return;
  // Reached without settings from a legend click. A curve that is not in curves_ finds none, and
  // the assertion below then ends the call without a dialog.
  if (!curve_settings) {
    for (const auto& entry : curves_) {
      if (entry.first == curve) {
        curve_settings = entry.second;
        break;
      }
    }
  }
  if (!PELZO_SOFT_ASSERT(curve_settings))
    return;
  // The plot is redrawn only when the dialog is accepted.
  if (plotDialogs().execCurveDialog(curve_settings, settings_, dialogParent()) == QDialog::Accepted)
    render(true);
}

void PlotWidget::showPlotPropertiesDialog() {
  if (plotDialogs().execPropertiesDialog(this, dialogParent()) == QDialog::Accepted)
    render(true);
}

void PlotWidget::onActionPlotPropertiesTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::showPlotPropertiesDialog);
}

void PlotWidget::showExportCurvesDialog() {
  plotDialogs().execExportDataDialog(this, settings_prefix_ + "/plot", dialogParent());
}

void PlotWidget::onActionOpenExportDataToCsvDialogTriggered() {
  QTimer::singleShot(0, this, &PlotWidget::showExportCurvesDialog);
}

void PlotWidget::onActionSetAxisRangesTriggered() {
  plotDialogs().execAxisRangeDialog(this, dialogParent());
}

// Creates the button once, as a child of the plot, which also deletes it. No position is set here:
// eventFilter places it at the plot's next resize.
void PlotWidget::createMaximizeButton() {
  if (maximize_button_ != nullptr)
    return;
  maximize_button_ = new QPushButton(plot_);
  setButtonIcon(maximize_button_, "view-fullscreen");
  maximize_button_->setToolTip(tr("Maximize / Restore"));
  maximize_button_->setCheckable(true);
  connect(maximize_button_, &QPushButton::toggled, this, &PlotWidget::maximizeToggled);
  maximize_button_->show();
}

bool PlotWidget::eventFilter(QObject* watched, QEvent* event) {
  // The event type first and the object as a plain QObject: no cast of a
  // plot under destruction, whose events pass through here as well.
  if (event->type() == QEvent::Resize && maximize_button_ != nullptr && watched == filtered_plot_) {
    const QSize hint = maximize_button_->sizeHint();
    const int right = plot_->contentsRect().right();
    // Keeps the button at the top right. With a right edge of 499 and a width of 30 it starts at
    // 499 - 30 - 1 = 468 and ends at 497, one pixel below the top.
    maximize_button_->setGeometry(right - hint.width() - 1, 1, hint.width(), hint.height());
  }
  // The resize is not consumed: the plot still has to receive it to lay itself out.
  return QObject::eventFilter(watched, event);
}

// Both group and menu are handed back through the references and reused on later calls, which then
// only move the check mark to current_unit.
void addFrequencyUnitMenu(const QPointer<QWidget>& parent, int current_unit,
                          QPointer<QActionGroup>& group, QMenu*& menu) {
  if (!group) {
    // The parent owns the group and the group owns its actions; the guarded pointer turns null
    // when the parent takes the group with it.
    group = new QActionGroup(parent.data());
    for (int unit : {FrequencyHz, FrequencyKHz, FrequencyMHz, FrequencyGHz}) {
      QAction* action = group->addAction(EnumBase<Frequency>::getDisplayableName(unit));
      action->setCheckable(true);
      action->setData(unit);
    }
  }
  for (QAction* action : group->actions()) {
    // An action group is exclusive by default, so checking this action unchecks the previous one.
    // A unit that is not in the list leaves the check mark where it was.
    if (action->data().toInt() == current_unit)
      action->setChecked(true);
  }
  if (menu == nullptr) {
    // The menu is made without a parent, so the caller has to delete it or give it one. Its
    // actions still belong to the group.
    menu = new QMenu(QCoreApplication::translate("PlotWidget", "&Frequency Unit"));
    menu->addActions(group->actions());
  }
}
