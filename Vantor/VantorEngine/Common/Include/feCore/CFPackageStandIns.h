// Stand-ins for what packages need of modules not built yet: the actor library's animation-event
// callbacks with the engine's three handlers of them. Each keeps the least state its callers rely
// on. (The auxiliary-RAM heaps of audio reserved block groups are the sound back-end's, included
// here for the packages' callers.)
//
// To replace one: build it in its module with the same name and signature and delete it here.
#pragma once
#include "bSound/aram.h"

struct _TBActor;
struct _TBActorNode;
struct _TBActorAnimEvent;
struct _TBActorInstance;
struct _TBActorNodeInstance;
struct _TBActorAnimSegment;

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
