// The plain prop without physics, made by the game's world mode for prop nodes that no class claims:
// the engine's prop with the game's render priorities and its entity class's actor alpha.
#pragma once
#include "frRuntime/CFWorldNodeProp.h"

class CNonSimPropBase : public CFWorldNodeProp {
 public:
  CNonSimPropBase() : CFWorldNodeProp(EFWORLDNODETYPE_PROP) {}
  /// The prop's fix-up; on the last pass, priorities -20 and 16 and the class's actor alpha.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
};
