// The least stand-ins for the actor library's animation-segment look-ups (see bActor/actorAnimStandIns.h).
#include "bActor/actorAnimStandIns.h"

// Looks up an actor's animation segments by a linear scan, either by their own crc or by type crc
// and position among the matches, and returns null for a null actor, a null table or no match.
_TBActorAnimSegment* baFindAnimSegmentByCRC(_TBActor* actor, unsigned int crc) {
  if (!actor || !actor->animSegments) return nullptr;
  _TBActorAnimSegment* segments = actor->animSegments.get();
  for (int i = 0; i < actor->noofAnimSegments; ++i)
    if (segments[i].crc == crc) return &segments[i];
  return nullptr;
}

_TBActorAnimSegment* baFindAnimSegmentOfTypeByCRC(_TBActor* actor, unsigned int typeCrc, int index) {
  if (!actor || !actor->animSegments || index < 0) return nullptr;
  _TBActorAnimSegment* segments = actor->animSegments.get();
  // The index drops just on a type match, so index 1 skips the first match and returns the second.
  for (int i = 0; i < actor->noofAnimSegments; ++i)
    if (segments[i].typeCRC == typeCrc && index-- == 0) return &segments[i];
  return nullptr;
}
