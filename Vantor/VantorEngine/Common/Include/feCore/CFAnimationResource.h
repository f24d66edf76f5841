// An animation set: an actor resource holding animation segments. A set can be extended by further
// sets it requires (resource dependencies): look-ups search its own segments first, then each
// required set's, and its segment count includes those of the required sets that are loaded.
#pragma once
#include "feCore/CFResourceClient.h"

struct _TBActor;
struct _TBActorAnimSegment;

class CFAnimationResource : public CFResourceClient {
 public:
  CFAnimationResource(unsigned int pakNameCRC, const char* resourceName);
  CFAnimationResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CFAnimationResource() override;
  /// Finds the actor resource and counts its segments; 0 when it is absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;
  /// Adds the segments of a required set that loads, subtracts those of one that unloads, and tells
  /// the actor clients animated through this set that the departing set's segments are gone.
  void RequirementNotification(CFResourceClient* requirement, EFResourceClientReason reason) override;

  /// The segment with that name CRC in this set, else in the required sets (depth first, in the
  /// order of the requirement list); NULL when none has it.
  _TBActorAnimSegment* FindSegment(unsigned int segmentCRC);
  /// The same for bkStringCRC of the name (case kept).
  _TBActorAnimSegment* FindSegment(const char* segmentName);
  /// In this set the segmentIndex-th segment of that type, else a segment named typeCRC; then the
  /// same in the required sets. NULL when none has one.
  _TBActorAnimSegment* FindSegmentOfType(unsigned int typeCRC, int segmentIndex);

  _TBActor* actorPtr;  // NULL while unloaded
  int noofSegments;    // its own and those of the loaded required sets
};
