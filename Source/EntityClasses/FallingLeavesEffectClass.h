// The falling leaves' second class id: the factory table holds the falling-leaves factory again at
// EFENTITYCLASSID_AUTUMN_LEAVES, under the script name "Autumn Leaves". A descriptor made through it is
// the falling-leaves class itself (class id 177, ident "Falling Leaves Effect").
#pragma once
#include "qexp_FallingLeavesEffect.h"

/// Adds the falling-leaves factory at its second id (call beside GameAddEntityClassDescriptors).
void GameAddFallingLeavesEntityClassAlias();
