// A grapple target: a reference point that the main character can grab with its stretching arms. It
// puts itself on the level's grapple-target manager at fix-up and keeps its flags (and those of a prop
// hung under it) in the level snapshot.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CRefPointGrappleTarget : public CFWorldNodeRefPoint, public Util_CListEntry {
 public:
  CRefPointGrappleTarget();
  /// Leaves the manager's list.
  ~CRefPointGrappleTarget() override;
  /// The reference point's fix-up; in the first pass onto the level's manager.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) override;
  /// The flags word, the child's, and a child prop's fade state.
  int UserFunction1(void* i_pParms) override;
  /// The same back, each word shown and enabled as it says; 0 and a logged error for a record cut short.
  int UserFunction2(void* i_pParms) override;
};
