/*
 * Cross-casts a window to the host interface its class may also implement.
 */
#include "ide/project_tree_host.h"

#include <QMainWindow>

ProjectTreeHost* ProjectTreeHost::of(QMainWindow* window) {
  return dynamic_cast<ProjectTreeHost*>(window);
}
