#pragma once
// The Time to S-Parameters tool: owns its page (TimeToSnpWidget) and keeps the page's state in
// the settings store between runs of the program.

#include "ide/public/tool_base.h"
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"

#include <QPointer>

class TimeToSnpTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "time_to_snp";

  TimeToSnpTool();
  ~TimeToSnpTool() override;

  // The first call creates the window parts all instances share (none so far); a later one is
  // a fault of the caller and replaces them.
  static void setupWindow();

  QString getId() const override;
  QString getTitle(bool full, bool escape_ampersands) const override;
  QIcon getIcon() const override;
  int getToolGroup() const override;
  void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) override;
  void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) override;
  bool ownsWidget(QPointer<QWidget> widget) const override;
  QPointer<QWidget> run() override;
  // Without a live page nothing is saved or restored.
  void saveUiState(QString prefix) override;
  void restoreUiState(QString prefix) override;

  TimeToSnpWidget* page() const { return page_.data(); }

 private:
  QString prefixOrKey(const QString& prefix) const;

  QPointer<TimeToSnpWidget> page_;
};
