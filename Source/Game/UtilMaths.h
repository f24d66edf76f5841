// The game's small maths helpers over the engine's vectors (x, y, z, w), quaternions (x, y, z, w) and
// 4 x 4 row-vector matrices.
#pragma once
#include "bMaths/mathsTypes.h"

// --- Quaternions ---
/// Slerp into a temporary and then into dest, so dest may be one of the sources.
void QuatSlerpSafe(float* o_dest, const float* i_src1, const float* i_src2, float i_t);
/// Turns from src1 towards src2 by at most i_t radians (dest may be a source); returns the angle
/// between the two.
float QuatSlerpAtFixedSpeedSafe(float* o_dest, const float* i_src1, const float* i_src2, float i_t);
/// in / |in|, or the identity when the squared length is at most 1e-6.
void QuatNormSafe(float* out, const float* in);
/// Whether a component is small (below the threshold in size, not exactly 0); with repair every small
/// component is set to 0. 1 when any was found.
int QuatHasSmallValues(float* o_src, int i_boRepair, float i_fThreshold);
/// The rotation about X of a quaternion.
float QuatXAngle(const float* i_quat);
/// The heading (rotation about Y) of a quaternion.
float QuatYAngle(const float* i_quat);
/// io_quat := io_quat (x) (rotation about Y by the angle).
void QuatYAdd(float* io_quat, float i_angleRadians);
/// io_quat := io_quat (x) (rotation about Z by the angle).
void QuatZAdd(float* io_quat, float i_angleRadians);

// --- Vectors, matrices and angles ---
/// v - n (v . n) over x, y, z; the normal must be of unit length.
void GetProjectionOfVectorOntoPlane(float* o_vProjection, const float* i_vVector, const float* i_vPlaneNormal);
/// The point of the segment nearest the target and its parameter t (0 at the start, 1 at the end).
float GetClosestPointOnLineSegment(float* vPoint, const float* vLineStartPoint, const float* vLineEndPoint,
                                   const float* vTarget);
/// Moves the point fDistance towards the target; 1 (and the point becomes the target) when the target
/// is nearer than that.
int MovePointTowardsPoint(float* vPoint, const float* vTargetPoint, float fDistance);
/// The angle brought into [-pi, pi] by whole turns.
float Aabs(float angle);
/// A rotation matrix looking along forwards (negated with backwards) with the given up; returns 1.
int MatLookAt(TBMatrix o_mat, const float* i_forwards, const float* i_up, int i_backwards);
/// A rotation matrix facing the direction, rolled by the angle.
void DirectionToMatrix(TBMatrix o_mat, const float* i_vDir, float i_fRoll);

// --- Actor nodes and world nodes ---
struct _TBActorInstance;
struct _TBActorNodeInstance;
struct _TBCollision;
class CFWorldNode;
class CFWorldSector;

/// Sets the actor node's local orientation so that its world orientation (through the instance's
/// object-to-world matrix and its parent's node-to-world matrix) becomes the given quaternion.
void SetNodesWorldOrientation(_TBActorInstance* i_actorInstance, _TBActorNodeInstance* i_nodeInstance,
                              const float* i_nodeWorldOrientation);
/// The first direct child, in child order, whose entity class has that class enumerator; null for none.
CFWorldNode* FindChildNodeOfECType(CFWorldNode* pxNode, int nType);

/// The altitude a ray test finds when it hits nothing.
#define UTIL_ALTITUDE_NONE -1000000.0f
/// The collisions of the last altitude test.
extern _TBCollision g_axAltitudeCollInfo[4];
/// The height of the position above what lies below it in the sector: a ray from 50 units above the
/// position straight down over i_fDistanceToCheck + 50 units, ignoring i_pxExcludeNode; the
/// position's y minus the y of the hit, or UTIL_ALTITUDE_NONE without a hit (or a sector).
float UtilAltitude(const float* i_vPosition, CFWorldSector* i_pxSector, unsigned int i_nCollisionGroups,
                   unsigned int i_nExcludeGroups, float i_fDistanceToCheck, CFWorldNode* i_pxExcludeNode);

class CFSplineTransform;
/// Places a spline transform on its spline at tValue (scaled by the transform's delta), turning it along
/// the path when its orientation flag is set. Near the clamped end of a spline measured by distance it
/// looks back instead of ahead, so that the direction does not vanish where the path stops.
void EvaluateSpline(CFSplineTransform* i_pxSplineTransform, float i_tValue);
