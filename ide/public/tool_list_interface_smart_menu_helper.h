#pragma once
// The menu through which a tool hands its data to a new or an open instance of another tool
// type, such as a plot tool. The helper is the tool list's public-action handler: it casts the
// chosen tool to the receiving interface I (a ToolBase with a handlePublicAction(int, data)
// operation), calls the data getter with the action id and hands the id and the data over; a
// tool that is not an I is ignored.
//
//   menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
//       list, "component_plot", [this](int) { return createPlotData(); });

#include "ide/public/tool_base.h"
#include "ide/public/tool_list_interface.h"

#include <QMenu>
#include <QSharedPointer>
#include <QString>

#include <utility>

template <class I, class Getter>
class ToolListInterfaceSmartMenuHelper {
 public:
  explicit ToolListInterfaceSmartMenuHelper(Getter getter) : getter_(std::move(getter)) {}

  void operator()(ToolBaseWeakPtr tool, int action_id) const {
    const ToolBasePtr target = tool.toStrongRef();
    auto* receiver = dynamic_cast<I*>(target.data());
    if (receiver == nullptr)
      return;
    receiver->handlePublicAction(action_id, getter_(action_id));
  }

 private:
  Getter getter_;
};

// The public-actions menu of the tool type whose entries hand the getter's data to the chosen
// tool; null without a tool list or when the type offers no public actions.
template <class I, class Getter>
QSharedPointer<QMenu> toolListInterfaceSmartMenu(ToolListInterface* list, const QString& type,
                                                 Getter getter) {
  if (list == nullptr)
    return QSharedPointer<QMenu>();
  return list->getPublicActionsMenu(type,
                                    ToolListInterfaceSmartMenuHelper<I, Getter>(std::move(getter)));
}
