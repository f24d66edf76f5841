// The game's navigation mesh: the engine's mesh (route finding) that also answers whether a point lies
// on the mesh and, when not, which way leads back onto it, and keeps that answer for the player each
// frame. Ground enemies use it as the area they may not leave.
#pragma once
#include "frRuntime/CFWorldNodeNavMesh.h"

class CNavMeshBase : public CFWorldNodeNavMesh {
 public:
  CNavMeshBase();
  ~CNavMeshBase() override;
  /// The mesh's fix-up; in the last pass the mesh's rectangle in world space.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) override;
  /// The mesh's update, then whether the player stands on the mesh.
  void Update() override;

  /// Whether the world position (moved by the look-ahead when given) lies on the mesh, the zone search
  /// starting at pxNavZone; the zone found is kept, and the way back when outside.
  int CheckWithinBounds(float* vPosition, _TFNavMeshZone* pxNavZone, int boCreatePushBack, float* i_vLookAhead);
  /// Whether the (x, z) point of the mesh's frame lies in the last zone found; when not, the way back
  /// into the direction's written components.
  int IsLocalPointInLastZone(float* i_vPoint, float* o_vPushbackDirection);
  /// The right-angled corner of a triangle zone, the other two in corner order and the centroid; 0
  /// (only the centroid written) when no corner shares an x and a z with the others.
  int FindTrianglePoints(float** i_pCorners, float* o_vHypPoint1, float* o_vHypPoint2, float* o_vRightAngledPoint,
                         float* o_vMidPoint);

  int m_boPlayerInBounds;
  float m_vPushBackVector[2];
  _TFNavMeshZone* m_pxNearestSectorToPlayer;
  _TFNavMeshZone* m_pxLastZoneFound;
  float m_vMinBounds[2];
  float m_vMaxBounds[2];

 private:
  /// A zone whose triangle lacks an axis-aligned right angle has been reported.
  int m_boReportedOddTriangle = 0;
};
