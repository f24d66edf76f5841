// The bobbing object: a prop that floats, bobbing up and down on a sine wave and rocking about X and Z
// on two more, each with a random phase and amplitude (the rocking amplitudes drawn again every
// cycle). It may drift along a spline at a constant speed, turning with it smoothly, and leaves ripple
// decals below itself at intervals while it is on screen.
#pragma once
#include "qexp_BobbingObject.h"
#include "Game/CHomerInertia.h"
#include "Props/CPropBase.h"

class CFSplineTransform;
class CFWorldNodeSpline;

class CPropBobbingObject : public CPropBase {
 public:
  CPropBobbingObject();
  ~CPropBobbingObject() override;
  /// The prop's fix-up; in the last pass the waves drawn and the spline ridden from its nearest point.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The drift, the waves and the ripples, then the prop's frame.
  void Update() override;
  /// The distance along the spline of the sample (every 10.0 units) nearest to the point; -1.0 for a
  /// spline of no length, 0.0 for a null point.
  float FindNearestPointOnSpline(float (*i_vpNearestTo)[3]);

  TBVector m_vStartPosition;
  float m_fBobSinWaveTime, m_fTiltXSinWaveTime, m_fTiltZSinWaveTime;
  float m_fBobUpRange;
  float m_fBobSpeed;
  float m_fMaxTiltXRange, m_fMinTiltXRange, m_fMaxTiltZRange, m_fMinTiltZRange;
  float m_fTiltXRange, m_fTiltZRange;
  float m_fTiltXSpeed, m_fTiltZSpeed;
  float m_fDecalDelay;
  CFWorldNodeSpline* m_pxSpline;
  CFSplineTransform* m_pxSourceSplineTrans;
  CHomerInertia m_xSpinYHomer;
  float m_fYAngOfSpline;
  float m_spinY;
  float m_fRotationModifier;
  float m_fDistAlongSpline;
  float m_fSplineSpeed;
  float m_fOnSplineHeightOffset;

 private:
  const CECBobbingObject* Info() const;
};
