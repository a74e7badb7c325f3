/*
 * Keeps one factory per tool id in registration order and builds tools from them under a single
 * mutex. create() makes one tool and gives it a reference to itself; createAllTools() makes one of
 * each and sorts them. Sorting relies on a text key, with a dynamic property putting the fixed
 * leaders in front.
 */
#include "ide/public/tool_registry.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QMap>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The tools that lead the tool list, in this order, whatever else exists.
const char kLeadingTools[] =
    "analysis,pcr_check,parameter_comparison,network_parameter,matrix_plot,component_plot";
const char kToolOrderProperty[] = "tool_order";

}  // namespace

ToolRegistry& ToolRegistry::global() {
  static ToolRegistry registry;
  return registry;
}

void ToolRegistry::registerTool(const QString& id, ToolFactory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : factories_) {
    if (entry.first == id) {
      logError(
          QStringLiteral("ToolBase::registerTool(): Tool type \"%1\" registered already.").arg(id));
      return;
    }
  }
  factories_.append(qMakePair(id, std::move(factory)));
  logDump(QStringLiteral("ToolBase::registerTool(): Registered tool type \"%1\".").arg(id));
}

void ToolRegistry::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  factories_.clear();
}

ToolBasePtr ToolRegistry::create(const QString& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : factories_) {
    if (entry.first != id)
      continue;
    ToolBasePtr tool = entry.second ? entry.second() : ToolBasePtr();
    // The reference is weak, so the tool does not keep itself alive.
    if (tool)
      tool->self_ = tool;
    return tool;
  }
  return ToolBasePtr();
}

int ToolRegistry::count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return factories_.size();
}

// Joins rank, categories and title without separators: a COM tool under "Channel Assessment" gives
// "Channel AssessmentCOM". The rank is empty for tools that are not leaders.
QString ToolRegistry::toolOrderKey(const ToolBase& tool) {
  QStringList parts;
  parts << tool.property(kToolOrderProperty).toString();
  parts << tool.getCategories();
  parts << tool.getTitle(true, true);
  return parts.join(QString());
}

bool ToolRegistry::compareToolOrder(const ToolBasePtr& a, const ToolBasePtr& b) {
  return QString::localeAwareCompare(toolOrderKey(*a), toolOrderKey(*b)) < 0;
}

QList<ToolBasePtr> ToolRegistry::createAllTools() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keyed by the id the tool itself reports, not the registered one. The map iterates in id order,
  // so the stable sort leaves tools with equal keys ordered by id.
  QMap<QString, ToolBasePtr> by_id;
  for (const auto& entry : factories_) {
    ToolBasePtr tool = entry.second ? entry.second() : ToolBasePtr();
    if (!PELZO_SOFT_ASSERT(tool))
      continue;
    const QString id = tool->getId();
    // The earliest registration wins; a later tool with the same id is released.
    if (!by_id.contains(id))
      by_id.insert(id, tool);
  }

  const QStringList leaders = QString::fromLatin1(kLeadingTools).split(QLatin1Char(','));
  // Must run before the keys are built, since they read this property. Index 2 becomes nine spaces
  // and "2". Missing leaders are passed over and the others keep their numbers.
  for (int i = 0; i < leaders.size(); ++i) {
    const auto found = by_id.constFind(leaders[i]);
    if (found != by_id.constEnd())
      found.value()->setProperty(kToolOrderProperty,
                                 QString::number(i).rightJustified(10, QLatin1Char(' ')));
  }

  // Each key is built once; the comparison is compareToolOrder's.
  std::vector<std::pair<QString, ToolBasePtr>> keyed;
  keyed.reserve(by_id.size());
  for (const ToolBasePtr& tool : by_id) keyed.emplace_back(toolOrderKey(*tool), tool);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return QString::localeAwareCompare(a.first, b.first) < 0;
  });
  QList<ToolBasePtr> tools;
  tools.reserve(static_cast<int>(keyed.size()));
  for (auto& entry : keyed) tools.append(std::move(entry.second));
  return tools;
}
