// The PCR check's exports: the enforced passive, causal and reciprocal models saved as
// Touchstone files, and the original and enforced networks handed to the plot tools.

#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"

#include <qwt_plot.h>
#include "ui_pcr_check_tool.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// The code hands out what the last check left on the current input row, in two ways. The save
// slots go through exportModel, which takes the model straight from the row's check info. The plot
// submenus that reloadToolMenus builds each hold a provider method, which fetches the row's own
// network or the one picked here and passes it through createPlotData. The row is looked up when a
// provider is called, so a submenu follows the selection without being rebuilt. On the plot path a
// missing result travels on as a null pointer and ends as null plot data.
PortNetworkPtr PcrCheckTool::currentEnforcedPn(int check) const {
  const PcrInterpolatedEnforcedPnInfoPtr enforced = getCurrentEnforcedPnInfo();
  // Null when no row is current or no result has been stored on it. Once a result is stored the
  // record exists even if its check info was null; its three networks are then null instead.
  if (!enforced)
    return PortNetworkPtr();
  switch (check) {
    case Core::PcrCheckPassivity:
      return enforced->passive;
    case Core::PcrCheckCausality:
      return enforced->causal;
    case Core::PcrCheckReciprocity:
      return enforced->reciprocal;
  }
  // Any other check number gives null, which callers treat like a model that does not exist.
  return PortNetworkPtr();
}

void PcrCheckTool::exportModel(int check) {
  const Core::PcrCheckInfoPtr check_info = getCurrentCheckInfo();
  if (!PELZO_SOFT_ASSERT(check_info))
    return;
  const Core::PcrCommonInfo* result = check_info->checkInfo(check);
  // Both steps can come up empty: no record for this check number, or a record whose check made no
  // model. Either way nothing is saved.
  const PortNetworkPtr pn = result ? result->model_pn_ : PortNetworkPtr();
  if (!PELZO_SOFT_ASSERT(pn))
    return;
  // The model as the check made it, at its own points (for a checked submatrix the full
  // mixed-mode matrix), not the resampled copy of the views.
  showSaveTouchstoneDialog(pn, QString(), getToolWidget(),
                           prefixOrKey(QString()) + QStringLiteral("/import_export"));
}

void PcrCheckTool::onExportPassiveMatrixTriggered() {
  exportModel(Core::PcrCheckPassivity);
}

void PcrCheckTool::onExportCausalMatrixTriggered() {
  exportModel(Core::PcrCheckCausality);
}

void PcrCheckTool::onExportReciprocalMatrixTriggered() {
  exportModel(Core::PcrCheckReciprocity);
}

void PcrCheckTool::reloadToolMenus() {
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr || !plot_menu_)
    return;
  // Without a registered plot tool there is nothing to hand the networks to.
  const QString plot_type = QStringLiteral("component_plot");
  if (!ToolBase::create(plot_type))
    return;
  using Provider = ComponentPlotDataPtr (PcrCheckTool::*)() const;
  // The member is held by address, so that the loop can replace the tool's own field and not a
  // copy of it.
  struct Submenu {
    QSharedPointer<QMenu>* member;
    QString title;
    Provider provider;
  };
  const Submenu submenus[] = {
      {&plot_original_menu_, tr("Original"), &PcrCheckTool::createOriginalPlotData},
      {&plot_passive_menu_, tr("Passive"), &PcrCheckTool::createPassivePlotData},
      {&plot_causal_menu_, tr("Causal"), &PcrCheckTool::createCausalPlotData},
      {&plot_reciprocal_menu_, tr("Reciprocal"), &PcrCheckTool::createReciprocalPlotData},
  };
  // The menu callbacks can outlive the tool. The guarded pointer turns null when the tool is
  // deleted, and the callback then returns null data.
  const QPointer<PcrCheckTool> self(this);
  for (const Submenu& submenu : submenus) {
    // On a repeated call the old submenu is still listed. Its action is taken out first, because
    // the assignment below drops the field's reference to it.
    if (*submenu.member)
      plot_menu_->removeAction((*submenu.member)->menuAction());
    // Copied to a local so that the lambda keeps its own value; the table it comes from ends with
    // this call.
    const Provider provider = submenu.provider;
    *submenu.member =
        toolListInterfaceSmartMenu<ComponentPlotInterface>(list, plot_type, [self, provider](int) {
          return self ? (self.data()->*provider)() : ComponentPlotDataPtr();
        });
    // The helper may give no menu. The field is then null, and so is its entry in plotSubmenus.
    if (*submenu.member) {
      (*submenu.member)->setTitle(submenu.title);
      plot_menu_->addMenu(submenu.member->data());
    }
  }
  updateWidgetStates();
}

ComponentPlotDataPtr PcrCheckTool::createPlotData(const PortNetworkPtr& pn) {
  if (!pn)
    return ComponentPlotDataPtr();
  auto data = ComponentPlotDataPtr::create();
  // The plot data gets a clone, so nothing done to it there reaches the network stored on the row.
  data->setSourcePortNetwork(pn->clone());
  return data;
}

ComponentPlotDataPtr PcrCheckTool::createOriginalPlotData() const {
  return createPlotData(getCurrentPn());
}

ComponentPlotDataPtr PcrCheckTool::createPassivePlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckPassivity));
}

ComponentPlotDataPtr PcrCheckTool::createCausalPlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckCausality));
}

ComponentPlotDataPtr PcrCheckTool::createReciprocalPlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckReciprocity));
}

// The order is fixed: original, passive, causal, reciprocal. An entry is null as long as
// reloadToolMenus has not made its submenu, so callers must test each one.
QList<QMenu*> PcrCheckTool::plotSubmenus() const {
  return {plot_original_menu_.data(), plot_passive_menu_.data(), plot_causal_menu_.data(),
          plot_reciprocal_menu_.data()};
}
