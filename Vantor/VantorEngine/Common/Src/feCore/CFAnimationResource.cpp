// An animation set (see the header).
#include "feCore/CFAnimationResource.h"

#include "bActor/actor.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "feCore/CFAnimActorResource.h"

CFAnimationResource::CFAnimationResource(unsigned int pakNameCRC, const char* resourceName)
    : CFResourceClient(pakNameCRC, resourceName, EFRESCLIENT_ANIMDATA), actorPtr(nullptr), noofSegments(0) {}

CFAnimationResource::CFAnimationResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResourceClient(pakNameCRC, resourceCRC, EFRESCLIENT_ANIMDATA), actorPtr(nullptr), noofSegments(0) {}

CFAnimationResource::~CFAnimationResource() {}

int CFAnimationResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (!pakIndexIn) return 0;
  actorPtr = (_TBActor*)bkFindResourceByCRC(EBRESTYPE_ACTOR, nameCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  if (!actorPtr) {
    noofSegments = 0;
    return 0;
  }
  // Required sets loaded before this one are counted when this one's requirements are checked,
  // right after the load.
  noofSegments = (int)actorPtr->numAnimSegments;
  return 1;
}

void CFAnimationResource::Unload() {
  actorPtr = nullptr;
  // The base tells the dependents first (they take this set's count off theirs) and then takes the
  // required sets' counts off this one's, so the count is cleared only afterwards.
  CFResourceClient::Unload();
  noofSegments = 0;
}

CFResourceClient* CFAnimationResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFAnimationResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

// Each client of a circular link list, from its head, until visit returns something.
template <typename F>
static _TBActorAnimSegment* ForEachLinked(_TFResourceLink* head, F visit) {
  for (_TFResourceLink* link = head; link; link = link->next == head ? nullptr : link->next)
    if (link->resource)
      if (_TBActorAnimSegment* found = visit(link->resource)) return found;
  return nullptr;
}

// A required client of the animation-set type; a generic resource client given that type is none.
static CFAnimationResource* AsAnimationSet(CFResourceClient* client) {
  return client->clientType == EFRESCLIENT_ANIMDATA && !client->clientFlags.basicResource
             ? static_cast<CFAnimationResource*>(client)
             : nullptr;
}

// Required sets are searched depth first; a chain deeper than this can only be a loop of sets that
// require each other, which is searched no further.
static const int kMaxRequirementDepth = 32;

static _TBActorAnimSegment* FindSegmentIn(CFAnimationResource* set, unsigned int segmentCRC, int depth) {
  if (_TBActorAnimSegment* own = baFindAnimSegmentByCRC(set->actorPtr, segmentCRC)) return own;
  if (depth >= kMaxRequirementDepth) return nullptr;
  return ForEachLinked(set->requirements, [segmentCRC, depth](CFResourceClient* required) -> _TBActorAnimSegment* {
    CFAnimationResource* requiredSet = AsAnimationSet(required);
    return requiredSet ? FindSegmentIn(requiredSet, segmentCRC, depth + 1) : nullptr;
  });
}

static _TBActorAnimSegment* FindSegmentOfTypeIn(CFAnimationResource* set, unsigned int typeCRC, int segmentIndex,
                                                int depth) {
  if (_TBActorAnimSegment* own = baFindAnimSegmentOfTypeByCRC(set->actorPtr, typeCRC, segmentIndex)) return own;
  if (_TBActorAnimSegment* named = baFindAnimSegmentByCRC(set->actorPtr, typeCRC)) return named;
  if (depth >= kMaxRequirementDepth) return nullptr;
  return ForEachLinked(set->requirements,
                       [typeCRC, segmentIndex, depth](CFResourceClient* required) -> _TBActorAnimSegment* {
                         CFAnimationResource* requiredSet = AsAnimationSet(required);
                         return requiredSet ? FindSegmentOfTypeIn(requiredSet, typeCRC, segmentIndex, depth + 1)
                                            : nullptr;
                       });
}

_TBActorAnimSegment* CFAnimationResource::FindSegment(unsigned int segmentCRC) {
  return FindSegmentIn(this, segmentCRC, 0);
}

_TBActorAnimSegment* CFAnimationResource::FindSegment(const char* segmentName) {
  return segmentName ? FindSegment(bkStringCRC(segmentName, 0)) : nullptr;
}

_TBActorAnimSegment* CFAnimationResource::FindSegmentOfType(unsigned int typeCRC, int segmentIndex) {
  return FindSegmentOfTypeIn(this, typeCRC, segmentIndex, 0);
}

void CFAnimationResource::RequirementNotification(CFResourceClient* requirement, EFResourceClientReason reason) {
  CFResourceClient::RequirementNotification(requirement, reason);
  CFAnimationResource* set = requirement ? AsAnimationSet(requirement) : nullptr;
  if (!set) return;
  if (reason == EFRESOURCECLIENTREASON_LOADED) {
    noofSegments += set->noofSegments;
  } else if (reason == EFRESOURCECLIENTREASON_UNLOADED) {
    noofSegments -= set->noofSegments;
    // The actors animated through this set stop using the departing set's segments. A plain
    // resource client of the actor type is no actor client and has nothing to stop.
    ForEachLinked(dependents, [set](CFResourceClient* dependent) -> _TBActorAnimSegment* {
      if (dependent->clientType == EFRESCLIENT_ACTOR && !dependent->clientFlags.basicResource) {
        CFBaseAnimActorResource* actor = static_cast<CFBaseAnimActorResource*>(dependent);
        if (actor->actorFlags.isAnimActor) actor->AdditionalAnimsUnloaded(set);
      }
      return nullptr;
    });
  }
}
