/*
 * Runs both Qt registrations in a static's initialiser, so later calls skip them.
 */
#include "plugins/common_deltal/delta_l_1l_dut_records.h"

void registerDeltaL1LMetaTypes() {
  static const bool registered = [] {
    qRegisterMetaType<DeltaL1LDutMap>("DeltaL1LDutMap");
    qRegisterMetaType<DeltaL1LDutBlock>("DeltaL1LDutBlock");
    return true;
  }();
  (void)registered;
}
