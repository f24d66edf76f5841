// The plain prop without physics (see the header).
#include "CNonSimPropBase.h"

#include "qexp_PropBase.h"
#include "feCore/CFActorResource.h"

// Runs the engine's fix-up on each pass; the last pass adds the priorities and copies the class
// alpha before the render-pass flags are refreshed. Without a CECPropBase class or an actor, only
// the priorities change.
void CNonSimPropBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeProp::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  midgroundPriority = -20;
  foregroundPriority = 16;
  const CECPropBase* info = entityClass ? dynamic_cast<const CECPropBase*>(entityClass) : nullptr;
  if (info && actorResource) {
    actorResource->fActorAlpha = info->actorAlpha;
    actorResource->RefreshRenderPassFlags();
  }
}
