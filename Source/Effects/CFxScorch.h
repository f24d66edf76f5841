// The scorch: a burnt trail on the ground, a triangle strip along a ring of up to 200 points laid by a
// burning source (a giant's sweeping laser, a mini-game). Each point cools from full colour to the
// tuning's minimum and then fades out; long gaps between points are bridged along an arc about the
// source's centre of sweep.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECScorchEffect;

#define SCORCH_MAX_POINTS 200

/// One point of the trail.
struct CFxScorchPoint {
  TBVector vPoint;       // the strip's centre; w 1, or 0 for the first point of a segment
  TBVector vSideVector;  // unit vector across the trail
  float fColMod;         // 1 when laid, down to -1 (faded out)
  float fU;
};

class CFxScorch : public TGameNode<CFWorldNodeEffect> {
 public:
  CFxScorch();
  ~CFxScorch() override;
  /// First pass: the half width from the tuning.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The effect's update, then every point cools.
  void Update() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Feeds the trail with the ground point under the source, its normal, the centre the source sweeps
  /// about and the height of the strip; i_boNewSegment starts an unconnected piece. i_vPos's w is
  /// overwritten.
  void AddScorchPoint(float* i_vPos, float* i_vNormal, float* i_vOrigin, float i_fYOffset, int i_boNewSegment);
  /// Appends a point (i_boNewPoint) or moves the newest one; i_vPos's w is overwritten.
  void AddPoint(float* i_vPos, float i_fYOffset, float i_fU, float* i_vNormal, int i_boNewSegment, int i_boNewPoint);

  CECScorchEffect* Tuning() const;

  int m_numPoints;
  int m_maxNumPoints;
  int m_newestIndex;
  int m_oldestIndex;
  int m_secondNewestIndex;
  float m_halfWidth;
  TBVector m_vPrevPos;
  TBVector m_vPrevNormal;
  float m_fUAccum;
  CFxScorchPoint m_xScorchPoints[SCORCH_MAX_POINTS];

 private:
  int m_boSpacingLogged;
};
