// The destruction object: a reactive object that makes an event of its own destruction. Once it is
// destroyed and its animations have ended, it completes its level objective, shakes the camera, plays
// its destruction sound, hides unless it has a destroyed mesh, scatters pickups, switches its attached
// effects and crowd waypoints and starts its destruction effects, exactly once; then Destroyed tells
// the subclass. The intersecting object is scenery in fixed collision and pushing groups.
#pragma once
#include "CPropReactiveObject.h"
#include "qexp_PropDestructableObject.h"

class CPropDestructionObject : public CPropReactiveObject {
 public:
  CPropDestructionObject();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The reactive object's frame, then the destruction event once it may run.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  void CanDestroy() override;
  /// Called once when the destruction event has run; nothing here.
  virtual void Destroyed();

  int m_boDestroyComplete;
  int m_boCanDestroy;

 private:
  CECPropDestructableObject* DestructionInfo() const;
  void RunDestructionEvent(CECPropDestructableObject* ec);
  void SwitchAttachments();
};

class CPropIntersectingObject : public CPropBase {
 public:
  /// The prop's; in the last pass the fixed pushing and collision groups.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
};
