// The world queries of the cameras that fade what stands in their way instead of moving round it: a
// ray or a motionless sphere into the current level, and the fade of every hit prop that fades in
// front of the camera.
#pragma once

struct CSweptVolumeCollisioninfo;
struct _TBBody;

/// The time a prop in front of a camera takes to fade, in seconds.
extern const float CAMERA_PROP_FADE_TIME;

/// The hits of the ray from start to end (ignoring the body, when given), at most maxHits; 0 without
/// a level.
int CameraTraceRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits,
                   _TBBody* ignore);
/// The hits of a sphere standing at the centre, at most maxHits; 0 without a level.
int CameraTraceSphere(const float* centre, float radius, CSweptVolumeCollisioninfo* hits, int maxHits);
/// Fades every hit prop that fades in front of the camera; the number faded.
int CameraFadeHits(const CSweptVolumeCollisioninfo* hits, int count);
