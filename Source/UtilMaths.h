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
