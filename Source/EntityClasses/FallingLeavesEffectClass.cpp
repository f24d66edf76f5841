// The falling leaves' second class id (see the header).
#include "FallingLeavesEffectClass.h"

void GameAddFallingLeavesEntityClassAlias() {
  frAddEntityClassDescriptor(EFENTITYCLASSID_AUTUMN_LEAVES, "Autumn Leaves", EntityClassFactory_FallingLeavesEffect);
}
