// STAND-IN until the cameras' own actor resource lands: the camera actor an entity class registers in
// the camera-actor form, a basic client of the actor type that the entity class keeps to itself
// (registered unshared). Replaced by the cameras' CCameraActorResource.
#pragma once
#include "feCore/CFResource.h"

class CCameraActorResource : public CFResource {
 public:
  CCameraActorResource(unsigned int pakNameCRC, unsigned int resourceCRC)
      : CFResource(pakNameCRC, resourceCRC, EFRESCLIENT_ACTOR) {}
};
