// The least of the actor library's actors and animation segments that the upper layer's animation
// sets need before the library itself is built: an actor resource holding an array of animation
// segments, and the two segment look-ups. The actor library's own headers replace this one.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

struct _TBActor;

/// One animation segment of an actor: a named range of frames, with the type it belongs to and its
/// position among the segments of that type.
struct _TBActorAnimSegment {
  u32 crc;        // name CRC
  s32 startFrame;
  s32 endFrame;
  s32 ticksPerFrame;
  TBPtr32<_TBActor> actor;  // the actor holding it
  u32 typeCRC;    // the type's name CRC, 0 for none
  s32 typeIndex;  // its position among the segments of its type
};

/// An actor resource (only the fields the upper layer reads so far).
struct _TBActor {
  _TBResourceInfo resInfo;
  u32 flags;
  float maxRadius;
  s32 noofNodes;
  s32 noofAnimSegments;
  TBPtr32<_TBActorAnimSegment> animSegments;  // noofAnimSegments entries
};

/// The actor's segment with that name CRC; NULL when it has none (or actor is NULL).
_TBActorAnimSegment* baFindAnimSegmentByCRC(_TBActor* actor, unsigned int crc);
/// The index-th segment (0 the first) of the type typeCrc; NULL when there is none.
_TBActorAnimSegment* baFindAnimSegmentOfTypeByCRC(_TBActor* actor, unsigned int typeCrc, int index);
