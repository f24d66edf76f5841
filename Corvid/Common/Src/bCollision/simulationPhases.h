// The phases of a partial step that belong to collision resolution, contacts, joints, constraint groups,
// actor coupling and auto-disable, called by the step in its fixed order.
#pragma once
#include <string.h>

#include "bCollision/simulation.h"
#include "bMaths/maths.h"

void bUpdateAnimation(_TBSimulation* sim);
int bUpdateAnimationVelocity(_TBSimulation* sim, _TBBody* body, void* context);
void bUpdateOldContacts(_TBSimulation* sim);
void bUpdateJoints(_TBSimulation* sim);
/// The upkeep of one joint (each of its sub-joints) whatever its flags: for a solver of its own, whose
/// joints the world's upkeep passes over.
void bUpdateJoint(_TBJoint* joint);
/// A system's own solve: its joints' upkeep, then its fast solver.
void bSystemSolveFastConstraints(_TBSimulationSystem* system);
void bApplyPenetrationForces(_TBSimulation* sim, float timestep);
void doConstraintSolving(_TBSimulation* sim, float timestep);
void bApplyJointForces(_TBSimulation* sim, float timestep);
void bApplyFastSpringForces(_TBSimulation* sim, float timestep);
void bUpdateBodiesFromActor(_TBSimulation* sim, float timestep);
void autoDisable(_TBSimulation* sim, _TBBody* body, float timestep);
void bDisableBodies(_TBSimulation* sim);
void bDisableBodiesQuick(_TBSimulation* sim);
void bCheckCollisions(_TBSimulation* sim, float timestep);
void bProcessCollisions(_TBSimulation* sim, float timestep);
void bValidateCollisions(_TBSimulation* sim);
float bResolveCollisions(_TBSimulation* sim, float timestep);
void bCheckContacts(_TBSimulation* sim, float timestep);
void bCheckJoints(_TBSimulation* sim);
void bAddNewContacts(_TBSimulation* sim);
void bResolveNewContacts(_TBSimulation* sim);
void bUpdateActorFromBodies(_TBSimulation* sim);
int bRecordLastAnimation(_TBSimulation* sim, _TBBody* body, void* context);
void bApplyControllerEffect(_TBBodyController* controller, float timestep);
void bSimulationSimplePenetrationResponse(_TBSimulation* sim, _TBSimulationContact* contact, float timestep);
void bSimulationSimpleCollisionResponse(_TBSimulation* sim, _TBSimulationCollision* collision, float factor);
void bSimulationSimpleContactResponse(_TBSimulation* sim, _TBSimulationContact* contact, float factor);
/// The pair's coefficient of friction at a contact (its sides' materials; 0 with the world's no-friction
/// flag 0x80).
float bSimulationContactFrictionCoefficient(_TBSimulation* sim, _TBSimulationContact* contact);
/// How fast the contact's bodies close along its normal now (negative when they part).
float bSimulationContactClosingSpeed(_TBSimulation* sim, _TBSimulationContact* contact);
/// The normal impulse that has taken the closing speed at the contact down from closingBefore to what it
/// is now (0 when it has not gone down).
float bSimulationContactNormalImpulse(_TBSimulation* sim, _TBSimulationContact* contact, float closingBefore);
/// The change of the closing speed at the contact for a unit impulse along its normal (the bodies that
/// yield to it only); it holds while the bodies' positions, orientations and sleep states do.
float bSimulationContactNormalResponse(_TBSimulationContact* contact);
/// bSimulationContactNormalImpulse with the contact's normal response given.
float bSimulationContactNormalImpulseFrom(_TBSimulation* sim, _TBSimulationContact* contact, float closingBefore,
                                          float response);
/// What the responses at a held ring's points take of its two bodies, which holds over a step's impulse
/// passes (only velocities change there): the bodies taking part by their pushing groups (NULL for one
/// left out), those of them that yield to an impulse (NULL where not), whether each taking part is
/// movable, and the pair's restitution and friction for the world's own contact response.
struct TBHeldPair {
  _TBBody* t1;
  _TBBody* t2;
  _TBBody* y1;
  _TBBody* y2;
  bool m1, m2;
  float restitution, friction;
};
void bSimulationHeldPairOf(_TBSimulation* sim, _TBSimulationContact* contact, TBHeldPair* pair);
/// The change of the pair's relative velocity along u at a point for a unit impulse along u (the bodies
/// that yield only); r1 and r2 are the point less each body's position.
float bSimulationHeldPairResponse(const TBHeldPair* pair, const float* r1, const float* r2, const float* u);
/// The part along the normal of bSimulationSimpleContactResponse at a point of a held ring, its offsets
/// from the bodies given (a held point's friction is the pass's own, bSimulationHeldPointFriction).
void bSimulationHeldPointResponse(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* contact,
                                  const float* r1, const float* r2, float factor);
/// Friction at a contact held by the constraint solver: an impulse that stops the sliding at the point,
/// its sum over the contact pass (the contact's `tangent` and `lastConstraintFrictionImpulse`, cleared
/// when the pass starts) kept within limit. The change of sliding speed it made.
float bSimulationHeldPointFriction(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* contact,
                                   const float* r1, const float* r2, float limit);
/// How a push apart along a held contact's normal is shared between its bodies: the fraction each
/// takes by its inverse mass, 0 for one that stands (fixed, kinematic, asleep, or not to be pushed by
/// the other's pushing groups), and the sum of the inverse masses of those that move; false when
/// neither moves.
bool bSimulationHeldContactShares(_TBSimulationContact* contact, float* share1, float* share2, float* inverseMass);

// --- Collisions (detection, processing, validation, resolution) ---
extern int bSimIgnoreDuplicateCollisions;
extern int bSimMaxSphereMeshCollisionPoints;
extern int bSimMaxCapsuleMeshCollisionPoints;
/// The callback handed to the space's pair check; 0 (keep going).
int bCheckGeometryCollisions(_TBCollisionSpace* space, _TBCollisionNode* node1, _TBCollisionNode* node2, void* sim);
/// 1 when the pair may collide.
int bAllowCollision(_TBBody* body1, _TBBody* body2);
/// Tests one pair (the movable body first) and appends its records to the world's collision list.
void bCheckCollision(_TBSimulation* sim, _TBBody* body1, _TBBody* body2);
/// Cuts a pair's records to the mesh contact limit, drops those outside a bounded plane and marks the
/// duplicates against static geometry; the number of records left.
int bSimulationProcessCollisions(_TBBody* body1, _TBBody* body2, int movingTest, int flags, _TBCollision* collisionInfo,
                                 int collisions, int simCollideFlags);
/// 0, 1 (the first body rides the second) or 2 (the second rides the first).
int bIsMovingPlatformCollision(_TBSimulationCollision* coll, _TBBody* body1, _TBBody* body2);

// --- Contacts ---
extern float minEnablingPenetration;
extern float bContactEpsilon;
/// Whether the world holds its resting contacts itself: its constraint solver takes the contacts at the
/// force level alone, with no friction rows and nothing that undoes penetration, so the solver takes
/// every contact however shallow, and the contact pass gives them friction within the load they carry
/// and moves their bodies back out of penetration (bCheckContacts).
int bSimulationHoldsContacts(const _TBSimulation* sim);
/// For the constraint solver's grouping (mark 1), and back again (mark 0), of the contacts the contact
/// pass takes: lifts their shallow marks, and marks those whose bodies part at their point faster than
/// the world's speed floor as left out of the constraint groups (clearing the marks again with mark 0):
/// bodies moving apart carry no load, as resting ones do (a crate that rose off a slope as it landed was
/// held up by the solver and drifted on away from it).
void bSimulationMarkSolverContacts(_TBSimulation* sim, int mark);
/// The same marks (mark 1) left for the next grouping of sim's contacts to make as its walk reaches each
/// slot, where nothing between reads or changes what the marking reads or writes; mark 0 makes them
/// first where no grouping came.
void bSimulationMarkSolverContactsInGrouping(_TBSimulation* sim);
/// The closing speed below which the contact pass leaves a contact be.
extern const float bContactSettledSpeed;
/// Refreshes the ring of contactIn from the records (NULL re-tests the pair): contactIn when updated in
/// place, the last contact made when rebuilt, NULL when the pair no longer touches.
_TBSimulationContact* bUpdateContact(_TBSimulation* sim, _TBSimulationContact* contactIn, _TBCollision* collisionInfo,
                                     int collisions);
/// Two boxes touching over a face (a crate on a crate or on a floor box) stand on the corners of the
/// region where the faces overlap, where the pair test gives the deepest corner only. The face of either
/// box that faces the other most squarely along the record's normal is the reference; the facing face
/// of the other box, cut to the reference face's sides, gives the region's corners, each with its depth
/// below the reference face, measured at the pose the record was found at. Up to four of them (at most
/// maxPointsPerContact: the deepest, then each the furthest from those taken) are written to the
/// world's scratch records (the record may be the first of them); the count, 0 when the boxes do not
/// touch over a face.
int BoxFacePoints(_TBSimulation* sim, _TBBody* body1, _TBBody* body2, const _TBCollision* record);
/// The turned axes a box body kept with its world copy box (the rows of its turn matrix, the bits
/// bmVanillaQuatToMatrix33 gives) when the copy was last built from the same orientation bits; else null.
inline const float (*KeptBoxAxes(const _TBBody* body, const _TBCollisionBox* box))[4] {
  const _TBBodyWorldBuild& r = body->worldBuild;
  if (box && r.kept && memcmp(r.worldOrientation, box->orientation, sizeof(TBQuaternion)) == 0) return r.axes;
  return nullptr;
}
/// The same axes, worked out into `own` where the body kept none for this orientation.
inline const float (*BoxAxes(const _TBBody* body, const _TBCollisionBox* box, TBMatrix own))[4] {
  const float (*kept)[4] = KeptBoxAxes(body, box);
  if (kept) return kept;
  bmVanillaQuatToMatrix33(own, box->orientation);
  return own;
}
void bSimRemoveSimultaneousContacts(_TBSimulation* sim, _TBSimulationContact* contact, int updateStatus);
/// Recomputes the summary and contact states of body1 and, when given, body2.
void updateContactStatus(_TBSimulation* sim, _TBBody* body1, _TBBody* body2);
void bSimUpdateBodyGroundContact(_TBSimulation* sim, _TBBody* body, _TBSimulationContact* removedContact,
                                 _TBSimulationContact* addedContact);
void bDoStickyContact(_TBSimulation* sim, _TBSimulationContact* contact, float stickiness);

// --- Responses ---
void simpleCollisionResponse(_TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* impact,
                             const float* normal, const float* relVel, float factor, int nextVel);
// bReduceRelativeVelocity and bAccDueToForceAtPoint are the joint module's (bCollision/joint.h).

// --- Constraint groups ---
/// Groups the awake bodies by the contacts and joints the mode takes; one more than the highest number.
int bSetupConstraintGroups(_TBSimulation* sim, int mode);
/// Asks the cache for the contacts of a group of the last grouping of sim's contacts (the lines the
/// solver's set-up of the group reads), all at once: the set-up walks them by their ring links, one
/// load waiting on the one before. Does nothing where sim's contacts were not the last grouped.
void bSimulationFetchGroupContacts(const _TBSimulation* sim, int group);

