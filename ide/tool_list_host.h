#pragma once
// What the tool list needs of the window that hosts it: the window interface it hands to
// the tools, the tab widget of the open tools, the sidebar tab of a tool group and the
// update of the docks after tabs come and go. The main window is one; tests host a tool
// list in a small window of their own.

#include "ide/public/ide_window_interface.h"

class QTabWidget;

class ToolListHost : public IdeWindowInterface {
 public:
  // The tab widget that holds one page per open tool.
  virtual QTabWidget* toolTabWidget() = 0;
  // Shows the sidebar tab with the id (a tool group's is group + 2).
  virtual void setCurrentProjectToolTab(int tab) = 0;
  virtual void onUpdateGuiItemsVisibility() = 0;
};
