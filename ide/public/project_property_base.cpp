/*
 * Holds a flag for changes that cannot be undone and signals only real changes, so repeated calls
 * stay silent.
 */
#include "ide/public/project_property_base.h"

ProjectPropertyBase::~ProjectPropertyBase() = default;

void ProjectPropertyBase::setNonRevertablyModified(bool modified) {
  if (modified == non_revertably_modified_)
    return;
  non_revertably_modified_ = modified;
  emit nonRevertablyModifiedChanged(modified);
}

void ProjectPropertyBase::setNonRevertablyModified() {
  setNonRevertablyModified(true);
}
