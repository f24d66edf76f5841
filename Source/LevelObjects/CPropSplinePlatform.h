// The spline platform: a platform that travels along a spline, either along a spline of its own at a
// fixed speed or over a fixed time with eased acceleration and deceleration, or behind a spline
// manager whose tracking transform it follows. Its loop mode ends each run (ping-pong, stop at the end,
// or loop); it plays a sound and starts an effect at each knot, can turn with the spline, and can be
// teleported to a distance, a knot or another spline. It never moves its body directly: each update
// sets the moving transform's velocity that reaches the target point in one frame.
#pragma once
#include "CPropPlatform.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_SplinePlatform.h"

class CFSplineTransform;
class CFWorldNodeSpline;
class CSplineManager;

/// The description of a spline to jump to.
struct CSplineData {
  CFWorldNodeSpline* pxSpline = nullptr;
  unsigned int unKnot = 0;
  EPSEEvalSplineLoopMode eSplineMode = EPSEEVALSPLINELOOPMODE_YOYO;
  int boBrokenLoopSpline = 0;
  int boUseSplineOrientation = 0;
  EPSEPlatformOrientationType eOrientationType = EPSEPLATFORM_ORIENTATION_TYPE_Y_ONLY_ORIENTATION;
  int m_boFlipMesh = 0;
  int boTimeControlled = 0;
  float fSplineTime = 0.0f;
  float fSplineSpeed = 0.0f;
  float fAccelerationPercent = 0.0f;  // fractions, not percentages
  float fDecelerationPercent = 0.0f;
};

/// The spline platform's flags (the first the most significant bit).
union TSplinePlatformFlags {
  unsigned int m_unAllFlags;
  struct {
    unsigned int : 22;
    unsigned int m_boDisabledAfterCompleted : 1;
    unsigned int m_boPerformCompletionAction : 1;
    unsigned int m_boForwardDirection : 1;
    unsigned int m_boFlipMeshDirection : 1;
    unsigned int m_boBrokenLoopSpline : 1;
    unsigned int m_boUseSplineManager : 1;
    unsigned int m_boResetPerformed : 1;
    unsigned int m_boWait : 1;
    unsigned int m_boUseSplineOrientation : 1;
    unsigned int m_boTimeControlled : 1;  // the most significant bit
  };
};
static_assert(sizeof(TSplinePlatformFlags) == 4, "a flag word is 32 bits");

class CPropSplinePlatform : public CPropPlatform {
 public:
  CPropSplinePlatform();
  ~CPropSplinePlatform() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void Update() override;
  void Reset() override;
  int UserFunction1(void* i_pParms) override;
  /// The record back, then a teleport to the saved distance; 0 and a logged error for a record cut
  /// short or one whose loop mode or orientation type is out of range.
  int UserFunction2(void* i_pParms) override;
  void GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) override;
  virtual void ResetSplineData();

  float GetCalculatedDistance();
  void UpdateDistance();
  void CalculateAccelerationTimes();
  void MyEvaluate(float i_tValue);
  void PlayKnotSoundAndEffect();
  int IsPlatformPastKnot(unsigned int i_unKnot);
  int IsPlatformAtEndOfSpline();
  void TelportToDistance(float i_fDistance);
  void TelportToSpline(CSplineData* i_pxSplineData, int i_boUseCurrentSettings, int i_boOriginalPlatformSettings);
  void TelportToSplineKnot(unsigned int i_unKnot);
  void TelportToDistanceAlongSpline(CFWorldNodeSpline* i_pxSpline, float i_fDistance);

  /// Whether the run eases in or out (an acceleration or deceleration part).
  int IsEased() const { return m_fAccelerationPercent != 0.0f || m_fDecelerationPercent != 0.0f; }

  TBQuaternion m_qLastOrientation;
  CECSplinePlatform* m_pxEntityInfo;
  CSplineManager* m_pxSplineManager;
  CFSplineTransform* m_pxSourceSplineTrans;
  CFWorldNodeSpline* m_pxSpline;
  float m_fSpeed;
  float m_fVelocity;
  float m_fTargetVelocity;
  float m_fDistance;
  float m_fWaitTime, m_fWaitTimer;
  float m_fTravelTime;
  float m_fSplineTime;
  float m_fAccelerationPercent, m_fDecelerationPercent;
  float m_fAccelerationTime;
  float m_fDecelerationTime;
  float m_fAccelerationDistance, m_fDecelerationDistance, m_fMidDistance;
  float m_fAccTime, m_fDecTime, m_fMidTime;
  TSplinePlatformFlags m_xFlags;
  EPSEEvalSplineLoopMode m_eSplineMode;
  EPSEPlatformOrientationType m_eOrientationType;
  EPSESplinePlatformType m_ePlatformType;
  int m_boSoundPerKnot;
  unsigned int m_unPerKnotSoundCRC;
  int m_unCurrentKnotIndex;
  int m_nLastKnotSoundIndex;

 private:
  /// The travel direction the knot index was last advanced for: a turn points it back at the knot
  /// just passed, so that a platform going to and fro over a knot sounds it once.
  int m_boKnotIndexForward = 1;
  /// Body spin and transform velocity zeroed (m_vVelocity keeps its value).
  void Halt();
  /// The spline's length (0 without one).
  float Length() const;
  /// The own spline transform made on the spline, or re-aimed at it, with the loop mode, by distance,
  /// at the scale and start given.
  void MakeSplineTransform(CFWorldNodeSpline* i_pxSpline, float i_fScale, float i_fStart);
  /// The orientation a teleport or reset takes from a transform (spline orientation, flip, yaw only).
  void OrientationFrom(const float* i_qOrientation, float* o_qOrientation) const;
  /// The distance step of an own run; 0 when the update stops here.
  int DistanceStep();
  void OrientationStep(CFTransform* i_pxTarget);
  /// The loop mode's end of the run; 0 when the update stops here.
  int EndOfRun(float i_fTimeOvershoot);
};
