// Moving transforms: a transform with motion values for its users.
#include "feCore/CFMovingTransform.h"

#include <string.h>

#include "bKernel/heap.h"

// Gives a transform velocity, acceleration and motion values that start at rest and travel along
// when it is replicated. The constructor fills the values and marks the transform as moving.
// ReplicateTransform leaves the common part to the base class and then copies the motion.
static const TBVector kRest = {0.0f, 0.0f, 0.0f, 1.0f};

CFMovingTransform::CFMovingTransform(unsigned int vFlags) : CFTransform(vFlags) {
  memcpy(velocityPer60th, kRest, sizeof kRest);
  memcpy(acceleration, kRest, sizeof kRest);
  memcpy(motionVector, kRest, sizeof kRest);
  memcpy(motionOrientation, bIdentityQuaternion, sizeof motionOrientation);
  flags.moving = 1;
}

CFMovingTransform::~CFMovingTransform() {}

CFTransform* CFMovingTransform::ReplicateTransform(CFTransform* dest) {
  // Without a target the copy is allocated here with the same flags; a null result means that this
  // allocation failed.
  if (!dest) dest = new ("File", 0, 0x100D) CFMovingTransform(flags.allFlags);
  if (!dest) return nullptr;
  CFTransform::ReplicateTransform(dest);
  // Only a moving transform has motion values to receive.
  if (CFMovingTransform* moving = dynamic_cast<CFMovingTransform*>(dest)) {
    memcpy(moving->velocityPer60th, velocityPer60th, sizeof velocityPer60th);
    memcpy(moving->acceleration, acceleration, sizeof acceleration);
    memcpy(moving->motionVector, motionVector, sizeof motionVector);
    memcpy(moving->motionOrientation, motionOrientation, sizeof motionOrientation);
  }
  return dest;
}
