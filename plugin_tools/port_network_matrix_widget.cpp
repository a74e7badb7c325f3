/*
 * Shows networks as grids of checkable buttons, one grid per tab, and keeps checked_components_ in
 * step with the buttons. setTabNames creates the pages, and a reload then fills them and records
 * the port count of each tab, which getCheckedComponents needs to turn stored numbers back into
 * rows and columns. Each button carries its tab and element number as properties, and its toggled
 * signal leads to onMatrixButtonToggled, which updates the map. Bulk changes run through the same
 * slot with emit_toggled_ switched off and send buttonsToggled at most once, at their end.
 */
#include "plugin_tools/port_network_matrix_widget.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/matrix_page_scroll_area.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QVariant>

#include <algorithm>

namespace {

// Object name that createTabPage gives the grid's widget and buildMatrixButtons finds it by.
const char kMatrixWidget[] = "matrix_widget";

// The workbench's icon theme first; the desktop's theme (which knows these standard names)
// where the workbench has no such icon.
void setThemeIcon(QPushButton* button, const char* name) {
  QIcon icon = createMultiIcon(QStringLiteral("ide_icons:"), QString::fromLatin1(name));
  if (icon.isNull())
    icon = QIcon::fromTheme(QString::fromLatin1(name));
  button->setIcon(icon);
}

// The name is the key by which setButtonChecked finds a button, so both must use the same indices:
// row 1, column 0 of tab 0 is matrix_button_0_1_0.
QString buttonName(int tab, int row, int column) {
  return QStringLiteral("matrix_button_%1_%2_%3").arg(tab).arg(row).arg(column);
}

// Restores emit_toggled_ when a bulk operation ends, also on an early return.
class EmitToggledGuard {
 public:
  // Guards nest: an inner one saves the false set by the outer one, so its saved() tells the inner
  // operation to stay silent.
  explicit EmitToggledGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
  ~EmitToggledGuard() { flag_ = saved_; }
  bool saved() const { return saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

PortNetworkMatrixWidget::PortNetworkMatrixWidget(QWidget* parent)
    : QObject(nullptr), button_group_(new QButtonGroup()) {
  // A new QButtonGroup is exclusive; switched off, so that many elements can be checked at once.
  // The group is public, and the slots below also handle it being made exclusive.
  button_group_->setExclusive(false);
  tab_widget_ = new ExtendedTabWidget(parent);
  tab_widget_->setObjectName(QStringLiteral("matrix_tab_widget"));

  auto* corner = new QWidget(tab_widget_);
  corner->setObjectName(QStringLiteral("matrix_corner_widget"));
  auto* layout = new QHBoxLayout(corner);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  select_all_button_ = new QPushButton(corner);
  select_all_button_->setObjectName(QStringLiteral("select_all_button"));
  setThemeIcon(select_all_button_, "edit-select-all");
  select_all_button_->setToolTip(tr("Select all components in current tab"));
  clear_all_button_ = new QPushButton(corner);
  clear_all_button_->setObjectName(QStringLiteral("clear_all_button"));
  setThemeIcon(clear_all_button_, "edit-clear");
  clear_all_button_->setToolTip(tr("Clear all components in all tabs"));
  layout->addWidget(select_all_button_);
  layout->addWidget(clear_all_button_);
  tab_widget_->setCornerWidget(corner, Qt::TopRightCorner);
  connect(select_all_button_, &QPushButton::clicked, this,
          &PortNetworkMatrixWidget::onSelectAllComponentsClicked);
  connect(clear_all_button_, &QPushButton::clicked, this,
          &PortNetworkMatrixWidget::onClearAllComponentsClicked);
}

PortNetworkMatrixWidget::~PortNetworkMatrixWidget() {
  // The buttons outlive the picker with their pages; they must not call back into it.
  for (QAbstractButton* button : button_group_->buttons()) button->disconnect(this);
  // The group was created without a parent, so nothing else deletes it. Deleting it leaves the
  // buttons alive.
  delete button_group_;
}

QString PortNetworkMatrixWidget::builtInStyleSheet() {
  // The checked rule stands after the pressed one, so a checked button keeps its green while it is
  // held down.
  return QStringLiteral(
      "\n"
      "\t\tQPushButton {\n"
      "\t\t\tbackground-color: white;\n"
      "\t\t\tcolor: black;\n"
      "\t\t\tborder: 1px solid #555555;\n"
      "\t\t\tborder-radius: 0px;\n"
      "\t\t\tpadding: 2px;\n"
      "\t\t\tborder-style: outset;\n"
      "\t\t\tmin-height: 1em;\n"
      "\t\t}\n"
      "\t\tQPushButton:pressed {\n"
      "\t\t\tbackground-color: #d6d6d6;\n"
      "\t\t\tborder-style: inset;\n"
      "\t\t\tborder: 1px solid #000000;\n"
      "\t\t}\n"
      "\t\tQPushButton:checked {\n"
      "\t\t\tcolor: white;\n"
      "\t\t\tbackground-color: #149a69;\n"
      "\t\t\tborder-style: inset;\n"
      "\t\t\tborder: 1px solid #000000;\n"
      "\t\t}\n");
}

QWidget* PortNetworkMatrixWidget::createTabPage() const {
  auto* page = new QWidget();
  auto* layout = new QGridLayout(page);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* matrix = new QWidget(page);
  matrix->setObjectName(QString::fromLatin1(kMatrixWidget));
  auto* grid = new QGridLayout(matrix);
  grid->setSpacing(dpiScaled(2));
  layout->addWidget(matrix, 1, 1);
  // Expanding spacers on both sides of the matrix share the spare width, which keeps the grid
  // centred and its buttons compact.
  layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 3,
                  1);
  layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 3,
                  1);
  // The tab's widget is either the page itself or a scroll area around it. Code that looks up the
  // grid or the buttons from the tab's widget works for both, because findChild and findChildren
  // search all levels.
  if (!scroll_pages_)
    return page;
  auto* area = new MatrixPageScrollArea();
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(page);
  return area;
}

void PortNetworkMatrixWidget::setTabNames(const QStringList& names) {
  ExtendedTabWidget* tabs = tab_widget_.data();
  if (!PELZO_SOFT_ASSERT(tabs))
    return;
  // Tabs go from the end, so the remaining ones keep the index stored in their buttons. removeTab
  // only detaches the page; it has to be deleted separately. The selection map and the port counts
  // are not touched here and come up to date at the next reload.
  while (tabs->count() > names.size()) {
    QWidget* page = tabs->widget(tabs->count() - 1);
    tabs->removeTab(tabs->count() - 1);
    delete page;
  }
  while (tabs->count() < names.size()) tabs->addTab(createTabPage(), QString());
  for (int i = 0; i < names.size(); ++i) tabs->setTabText(i, names[i]);
  // A single unnamed tab needs no tab bar; one tab with a name still shows it.
  tabs->tabBar()->setVisible(!(names.size() == 1 && names.first().isEmpty()));
}

bool PortNetworkMatrixWidget::buildMatrixButtons(const PortNetworkPtr& pn, int t) {
  EmitToggledGuard guard(emit_toggled_);
  // Copied before the old buttons are unchecked, because that already alters the map.
  const QMap<int, QSet<int>> before = checked_components_;
  QWidget* page = tab_widget_ ? tab_widget_->widget(t) : nullptr;
  if (page != nullptr) {
    // Each uncheck runs onMatrixButtonToggled, which takes the number out of checked_components_,
    // so a selection made on the old buttons does not survive the reload. In an exclusive group Qt
    // refuses to uncheck the checked button; its number then stays in the map and is checked again
    // below if the new grid has it.
    for (QPushButton* button : page->findChildren<QPushButton*>())
      if (button->isChecked())
        button->setChecked(false);
  }
  QWidget* matrix =
      page != nullptr ? page->findChild<QWidget*>(QString::fromLatin1(kMatrixWidget)) : nullptr;
  auto* grid = matrix != nullptr ? qobject_cast<QGridLayout*>(matrix->layout()) : nullptr;
  if (grid != nullptr) {
    // A shown grid shows, polishes and lays out each new button on its own; hidden while it is
    // refilled, it does that once for all of them when it is shown again.
    const bool visible = matrix->isVisible();
    if (visible)
      matrix->hide();
    // takeAt hands over the layout item but not its widget, so both are deleted. Each deleted
    // button leaves the group on its way.
    while (QLayoutItem* item = grid->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    if (!pn.isNull()) {
      const PelzoParameterMatrix& m = pn->getMatrix();
      const int ports = pn->getNumPorts();
      int row_begin = 0;
      int row_end = ports;
      int column_begin = 0;
      int column_end = ports;
      // A submatrix is cut out only of a hybrid matrix with at least 4 ports; others are shown
      // whole. With 4 ports h and half are 2, so submatrix 2 shows rows 2 to 3 and columns 0 to 1.
      // Value 0, like an unknown one, keeps both begins at 0 and shows the upper left quarter.
      if (mixed_mode_submatrix_.has_value() && m.getPortDefinitionType() == PortDefinitionHybrid &&
          m.getNumPorts() >= 4) {
        const int h = m.getNumPorts() / 2;
        const int half = ports / 2;
        switch (*mixed_mode_submatrix_) {
          case 1:
            column_begin = half;
            break;
          case 2:
            row_begin = half;
            break;
          case 3:
            row_begin = half;
            column_begin = half;
            break;
          default:
            break;
        }
        row_end = row_begin + h;
        column_end = column_begin + h;
      }
      const QSet<int> selected = checked_components_.value(t);
      for (int row = row_begin; row < row_end; ++row) {
        for (int column = column_begin; column < column_end; ++column) {
          // Created without a parent; addWidget below gives the button to the grid's widget, which
          // then deletes it with the page.
          auto* button = new QPushButton();
          button->setCheckable(true);
          button->setObjectName(buttonName(t, row, column));
          button_group_->addButton(button);
          connect(button, &QObject::destroyed, this,
                  &PortNetworkMatrixWidget::onMatrixButtonDestroy);
          button->setText(QString::fromStdString(PelzoParameterMatrix::getComponentName(
              m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
              m.getNumPorts(), row, column, true)));
          // Numbered in the whole matrix, also when a submatrix shows: with 4 ports, row 2 and
          // column 1 give 2 * 4 + 1 = 9.
          const int component = row * ports + column;
          if (selected.contains(component))
            button->setChecked(true);
          button->setProperty("matrix_row", row);
          button->setProperty("matrix_column", column);
          button->setProperty("component_num", component);
          button->setProperty("tab_no", t);
          // The properties are already set here, but toggled is not yet connected. If the callback
          // checks the button, the slot does not run; the rebuild of the map below picks it up.
          if (button_callback_)
            button_callback_(button, pn, t, row, column);
          grid->addWidget(button, row, column);
          connect(button, &QPushButton::toggled, this,
                  &PortNetworkMatrixWidget::onMatrixButtonToggled);
        }
      }
    }
    grid->update();
    // A grid in a tab that is not current was not visible before and is left as it is.
    if (visible)
      matrix->show();
  }
  setStyleSheets(page);
  // Rebuilt from the buttons of all tabs, so a number without a checked button is gone afterwards,
  // for example one beyond the size of a smaller new matrix.
  checked_components_.clear();
  for (QAbstractButton* button : button_group_->buttons()) {
    if (button->isChecked())
      checked_components_[button->property("tab_no").toInt()].insert(
          button->property("component_num").toInt());
  }
  // QMap compares key count, keys in order and the set under each key.
  const bool changed = checked_components_ != before;
  // Under a reload saved() is false, since the caller's guard has already switched the flag off;
  // the caller then signals once for all tabs.
  if (changed && guard.saved())
    emit buttonsToggled();
  return changed;
}

void PortNetworkMatrixWidget::reloadTabWidgetMatricesForTabs(const QList<PortNetworkPtr>& pns) {
  if (!PELZO_SOFT_ASSERT(tab_widget_) ||
      !PELZO_SOFT_ASSERT(pns.size() == tab_widget_.data()->count()))
    return;
  tab_port_counts_.clear();
  bool changed = false;
  bool emit_after = false;
  {
    EmitToggledGuard guard(emit_toggled_);
    emit_after = guard.saved();
    for (int i = 0; i < pns.size(); ++i) {
      // The call stands before the ||, so that a change in one tab does not skip the rebuild of
      // the next.
      changed = buildMatrixButtons(pns[i], i) || changed;
      // 0 marks a tab without a network; getCheckedComponents skips it and so never divides by it.
      tab_port_counts_.append(pns[i].isNull() ? 0 : pns[i]->getNumPorts());
    }
  }
  tab_widget_->updateGeometry();
  // Sent after the block, when the flag is restored and the port counts of all tabs are in place,
  // so a receiver can call getCheckedComponents at once.
  if (changed && emit_after)
    emit buttonsToggled();
}

void PortNetworkMatrixWidget::reloadTabWidgetMatrices(const PortNetworkPtr& pn) {
  // Without tabs only a null network passes, which lets clearMatrices run on a picker that is
  // already empty.
  if (!PELZO_SOFT_ASSERT(tab_widget_) || !PELZO_SOFT_ASSERT(!pn || tab_widget_.data()->count() > 0))
    return;
  QList<PortNetworkPtr> pns;
  for (int i = 0; i < tab_widget_->count(); ++i) pns.append(pn);
  reloadTabWidgetMatricesForTabs(pns);
}

void PortNetworkMatrixWidget::clearMatrices() {
  // Reloading with no network empties the selection and reports the change while the tabs still
  // exist; deleting the pages alone would leave the old numbers in the map.
  reloadTabWidgetMatrices(PortNetworkPtr());
  if (tab_widget_.isNull())
    return;
  while (tab_widget_->count() > 0) {
    QWidget* page = tab_widget_->widget(tab_widget_->count() - 1);
    tab_widget_->removeTab(tab_widget_->count() - 1);
    delete page;
  }
}

void PortNetworkMatrixWidget::setButtonChecked(int tab, int row, int column, bool checked) {
  QWidget* page = tab_widget_ ? tab_widget_->widget(tab) : nullptr;
  QPushButton* button =
      page != nullptr ? page->findChild<QPushButton*>(buttonName(tab, row, column)) : nullptr;
  // An element outside the shown submatrix has no button and ends here, as does an unknown tab.
  if (!PELZO_SOFT_ASSERT(button))
    return;
  // The map and buttonsToggled follow through the toggled signal; a button already in the wanted
  // state sends none.
  button->setChecked(checked);
}

QList<PortNetworkMatrixWidget::Component> PortNetworkMatrixWidget::getCheckedComponents(
    int tab) const {
  QList<Component> result;
  if (tab_widget_.isNull() || tab_widget_->count() == 0)
    return result;
  for (auto it = checked_components_.cbegin(); it != checked_components_.cend(); ++it) {
    const int k = it.key();
    if (tab != -1 && tab != k)
      continue;
    // A tab without a recorded port count gets 0 and is skipped, as its numbers cannot be decoded.
    const int ports = k >= 0 && k < tab_port_counts_.size() ? tab_port_counts_[k] : 0;
    if (ports <= 0)
      continue;
    QList<int> numbers = it.value().values();
    // QSet has no order; sorting the numbers gives row-major order. With 4 ports, 9 and 2 become 2
    // and 9, which are row 0, column 2 and row 2, column 1.
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers) result.append(Component{k, n / ports, n % ports});
  }
  return result;
}

void PortNetworkMatrixWidget::setStyleSheets(QWidget* page) {
  QWidget* matrix_widget = page;
  if (!PELZO_SOFT_ASSERT(matrix_widget))
    return;
  // The tool's sheet comes last, so its rules win over built-in ones for the same selector.
  const QString sheet = append_style_sheet_ ? builtInStyleSheet() + style_sheet_ : style_sheet_;
  // Setting a sheet repolishes every button of the page, also when the text is the same; the
  // new buttons take the page's sheet when they are first shown.
  if (page->styleSheet() != sheet)
    page->setStyleSheet(sheet);
}

// Only the address of object may be used: destroyed comes from the QObject destructor, when the
// button part no longer exists.
void PortNetworkMatrixWidget::onMatrixButtonDestroy(QObject* object) {
  // A destroyed button has already left its group in its own destructor; this only covers
  // a button that is still registered under the address.
  for (QAbstractButton* button : button_group_->buttons())
    if (static_cast<QObject*>(button) == object)
      button_group_->removeButton(button);
}

void PortNetworkMatrixWidget::onMatrixButtonToggled(bool checked) {
  // The button is known only through sender(), so this slot works from a button's signal and not
  // from a direct call.
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!PELZO_SOFT_ASSERT(button))
    return;
  const int t = button->property("tab_no").toInt();
  const int n = button->property("component_num").toInt();
  if (checked) {
    checked_components_[t].insert(n);
  } else {
    // Looked up with find, since operator[] would add an empty entry for the tab.
    auto it = checked_components_.find(t);
    if (it != checked_components_.end())
      it->remove(n);
  }
  // In an exclusive group one click unchecks the old button and checks the new one; reporting only
  // the checked one gives a single signal, sent when the map already holds the new state.
  if (emit_toggled_ && (checked || !button_group_->exclusive()))
    emit buttonsToggled();
}

void PortNetworkMatrixWidget::onSelectAllComponentsClicked() {
  QWidget* page = tab_widget_ ? tab_widget_->currentWidget() : nullptr;
  if (page == nullptr)
    return;
  bool changed = false;
  bool emit_after = false;
  {
    EmitToggledGuard guard(emit_toggled_);
    emit_after = guard.saved();
    // Only elements that have a button are selected, so with a submatrix shown the rest of the
    // matrix stays out.
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
      if (!button->isChecked()) {
        button->setChecked(true);
        changed = true;
      }
    }
  }
  if (changed && emit_after)
    emit buttonsToggled();
}

void PortNetworkMatrixWidget::onClearAllComponentsClicked() {
  if (tab_widget_.isNull())
    return;
  bool changed = false;
  bool emit_after = false;
  {
    EmitToggledGuard guard(emit_toggled_);
    emit_after = guard.saved();
    for (int i = 0; i < tab_widget_->count(); ++i) {
      for (QPushButton* button : tab_widget_->widget(i)->findChildren<QPushButton*>()) {
        if (button->isChecked()) {
          button->setChecked(false);
          // Asks the button again, because in an exclusive group the checked button refuses to be
          // unchecked and nothing has changed then.
          changed = changed || !button->isChecked();
        }
      }
    }
  }
  if (changed && emit_after)
    emit buttonsToggled();
}
