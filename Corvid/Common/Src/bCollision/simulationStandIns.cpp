// Stand-in of the simulation world's calls that bodies make (see simulationStandIns.h).
#include "bCollision/simulationStandIns.h"

#include "colInternal.h"

using namespace bcol;

void bJointAdjustOffsets(_TBJoint* joint, const float* shift1, const float* shift2) {
  if (shift1) AddScaled(joint->anchor1, joint->anchor1, shift1, 1.0f);
  if (shift2) AddScaled(joint->anchor2, joint->anchor2, shift2, 1.0f);
}

void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int) { Copy4(position, system->position); }
