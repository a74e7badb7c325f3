#pragma once
// How a tool page takes networks from outside: files or port-network blocks
// dropped on it, and a network another tool hands over. The tool says which
// networks it accepts (its checker) and how it adds them; refusals are shown
// in the boxes every tool shows.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "plugin_tools/port_network_checker.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QEvent;
class QMimeData;
class QObject;

// "name: reason", one line per refused network.
QString portNetworkRefusalLines(const QList<QPair<PortNetworkPtr, QString>>& refused);

// Whether the page takes the drop (perform false: the drag entering; true:
// the drop itself, which then adds). Of dropped URLs only the local files
// with a Touchstone name count: they are loaded through the checker, which
// reports its own failures. Dropped blocks are checked, the accepted ones
// added and the refused ones listed in one "Couldn't Add Some Matrices" box.
bool acceptPortNetworkDrop(const QMimeData* data, bool perform, const QPointer<QWidget>& parent,
                           const std::function<PortNetworkChecker()>& make_checker,
                           const std::function<void(const QList<PortNetworkPtr>&)>& add);

// Whether the checker takes a network the page is given on its own; a refusal shows in one
// "Could not Load Matrix" box that names the network.
bool checkPortNetworkOrWarn(PortNetworkChecker checker, const PortNetworkPtr& pn, QWidget* parent);

// How many networks a page takes from one drop.
enum class NetworkDropTakes {
  // Exactly one dropped Touchstone file, or the first of the dropped blocks.
  One,
  // All dropped Touchstone files, or all dropped blocks.
  All,
};

// Whether the page takes the drop, for a page that checks dropped files but takes dropped
// blocks as they are (perform false: the drag entering; true: the drop itself). Of dropped
// URLs only the local files with a Touchstone name count: they are loaded through the checker,
// which reports its own failures, and `add` gets the loaded ones unless none loaded. Dropped
// blocks go to `add` without a check.
bool acceptUncheckedBlockDrop(const QMimeData* data, bool perform, const QPointer<QWidget>& parent,
                              NetworkDropTakes takes,
                              const std::function<PortNetworkChecker()>& make_checker,
                              const std::function<void(const QList<PortNetworkPtr>&)>& add);

// For a tool's eventFilter: whether the event is a drag entering, or a drop on, the tool's
// page. Such an event goes to takeToolPageDrop; the filter passes every other one on.
bool isToolPageDrop(const ToolBase& tool, const QObject* watched, const QEvent* event);
// Accepts the drag or drop event when the tool takes it (its acceptDrop) and says whether it
// did. A failure goes to the output pane and refuses the drop: it must not reach Qt.
bool takeToolPageDrop(ToolBase& tool, QEvent* event);

// Public action 0 of a tool that takes networks: `add` adds the network
// (checked) and returns a refusal, which an "Error Adding Matrix" box shows.
// A null network or another action is a fault of the caller.
void handOverPortNetwork(int action, const PortNetworkPtr& block, const QPointer<QWidget>& parent,
                         const std::function<QString(const PortNetworkPtr&)>& add);
