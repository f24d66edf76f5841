// Stand-ins for the animation-event callbacks (see the header).
#include "feCore/CFPackageStandIns.h"

#include "bKernel/heap.h"

static TBAnimEventFixupCallback gAnimEventFixup = nullptr;
static TBAnimEventFixupCallback gAnimEventFree = nullptr;
static TBAnimEventPlayCallback gAnimEventPlay = nullptr;

void bSetAnimEventCallbacks(TBAnimEventFixupCallback fixup, TBAnimEventFixupCallback free,
                            TBAnimEventPlayCallback play) {
  gAnimEventFixup = fixup;
  gAnimEventFree = free;
  gAnimEventPlay = play;
}

void FixupAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void FreeAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void PlayAnimationEvent(_TBActorInstance*, _TBActorNodeInstance*, _TBActorAnimEvent*, _TBActorAnimSegment*, int,
                        int) {}
