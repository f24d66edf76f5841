// Stand-ins for the auxiliary-RAM heaps and the animation-event callbacks (see the header).
#include "feCore/CFPackageStandIns.h"

#include "bKernel/heap.h"

static _TBARAMHeap* gARAMHeaps = nullptr;
static _TBARAMHeap* gActiveARAMHeap = nullptr;

_TBARAMHeap* bkARAMCreateHeap(unsigned int size) {
  _TBARAMHeap* heap = (_TBARAMHeap*)bkHeapAlloc(sizeof(_TBARAMHeap), "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_SOUND);
  if (!heap) return nullptr;
  heap->size = size;
  heap->next = gARAMHeaps;
  gARAMHeaps = heap;
  return heap;
}

void bkARAMDeleteHeap(_TBARAMHeap* heap) {
  if (!heap) return;
  for (_TBARAMHeap** p = &gARAMHeaps; *p; p = &(*p)->next) {
    if (*p == heap) {
      *p = heap->next;
      break;
    }
  }
  if (gActiveARAMHeap == heap) gActiveARAMHeap = nullptr;
  bkHeapFree(heap);
}

void bkARAMSetActiveHeap(_TBARAMHeap* heap) { gActiveARAMHeap = heap; }
_TBARAMHeap* bkARAMGetActiveHeap() { return gActiveARAMHeap; }

// bSetAnimEventCallbacks is the actor library's (bActor/actor.h).

void FixupAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void FreeAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent*) {}
void PlayAnimationEvent(_TBActorInstance*, _TBActorNodeInstance*, _TBActorAnimEvent*, _TBActorAnimSegment*, int,
                        int) {}
