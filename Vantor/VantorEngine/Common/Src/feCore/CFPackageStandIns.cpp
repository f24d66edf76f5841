// Stand-ins for the animation-event callbacks (see the header).
#include "feCore/CFPackageStandIns.h"

#include "bKernel/heap.h"

// bSetAnimEventCallbacks is the actor library's (bActor/actor.h).

void FixupAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void FreeAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void PlayAnimationEvent(_TBActorInstance*, _TBActorNodeInstance*, _TBActorAnimEvent*, _TBActorAnimSegment*, int,
                        int) {}
