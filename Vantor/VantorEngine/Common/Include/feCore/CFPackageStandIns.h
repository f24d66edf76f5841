// Stand-ins for what packages need of modules not built yet: the sound back-end's auxiliary-RAM heaps
// (slots of audio reserved block groups) and the actor library's animation-event callbacks with the
// engine's three handlers of them. Each keeps the least state its callers rely on.
//
// To replace one: build it in its module with the same name and signature and delete it here.
#pragma once

struct _TBActor;
struct _TBActorNode;
struct _TBActorAnimEvent;
struct _TBActorInstance;
struct _TBActorNodeInstance;
struct _TBActorAnimSegment;

// --- Auxiliary-RAM heaps (sound back-end) ---

/// An auxiliary-RAM heap: the stand-in keeps its size and its place in the list of heaps.
struct _TBARAMHeap {
  unsigned int size;
  _TBARAMHeap* next;
};

/// Creates a heap of size bytes (its record comes from the engine heap); NULL when out of memory.
/// The active heap is unchanged.
_TBARAMHeap* bkARAMCreateHeap(unsigned int size);
/// Unlinks and frees the heap (the default heap becomes active if it was).
void bkARAMDeleteHeap(_TBARAMHeap* heap);
/// Makes the heap the one the sample loaders use; NULL selects the default heap.
void bkARAMSetActiveHeap(_TBARAMHeap* heap);
/// The active heap, NULL for the default one.
_TBARAMHeap* bkARAMGetActiveHeap();

// --- Animation events (actor library and the engine's handlers) ---

typedef void (*TBAnimEventFixupCallback)(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
typedef void (*TBAnimEventPlayCallback)(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance,
                                        _TBActorAnimEvent* event, _TBActorAnimSegment* segment, int oldFrame,
                                        int newFrame);

/// Stores the three callbacks the actor library calls for animation events (the actor library's).
void bSetAnimEventCallbacks(TBAnimEventFixupCallback fixup, TBAnimEventFixupCallback free,
                            TBAnimEventPlayCallback play);
/// The engine's handlers: nothing to do until actors carry animation events.
void FixupAnimationEvent(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
void FreeAnimationEvent(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
void PlayAnimationEvent(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, _TBActorAnimEvent* event,
                        _TBActorAnimSegment* segment, int oldFrame, int newFrame);
