// The least of the animated actor resources that animation sets need until those are built: an
// actor client (EFRESCLIENT_ACTOR) with its actor flags, of which isAnimActor (0x1000) marks one
// animated through its animation sets, and the notification that a set it used has unloaded.
#pragma once
#include "feCore/CFResourceClient.h"

class CFAnimationResource;

/// Actor flag: the actor is animated through animation sets.
#define FACTORFLAG_ISANIMACTOR 0x1000u

class CFBaseAnimActorResource : public CFResourceClient {
 public:
  CFBaseAnimActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, unsigned int flags)
      : CFResourceClient(pakNameCRC, actorNameCRC, EFRESCLIENT_ACTOR), actorFlags(flags) {}
  /// The set's segments are gone: stop using them. The base does nothing.
  virtual void AdditionalAnimsUnloaded(CFAnimationResource*) {}

  unsigned int actorFlags;
};
