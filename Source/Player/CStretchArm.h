// One of the main character's rubber arms: a chain of 40 points in a normalised arm space (x sideways,
// y up, z along the arm from the shoulder at the origin), shaped by a small state machine (a
// corkscrewing stretch, a vibrating hold, a collapse back to the shoulder), placed in the world every
// frame from the shoulder towards a target, and drawn as a textured ribbon with a fading trail of the
// three frames before. A hand prop rides at the tip and a sleeve prop is attached at the shoulder.
#pragma once
#include "bMaths/mathsTypes.h"

class CFResource;
class CFTransform;
class CFWorldNodeAdvanced;
class CPickup;
class CPropBase;

#define STRETCH_ARM_NOOF_POINTS 40
#define STRETCH_ARM_NOOF_BUFFERS 4

enum EStretchArmState {
  ESTRETCHARMSTATE_OFF = 0,
  ESTRETCHARMSTATE_STRETCH_OUT = 1,
  ESTRETCHARMSTATE_OUT_STRAIGHTEN = 2,
  ESTRETCHARMSTATE_OUT_WOBBLE = 3,
  ESTRETCHARMSTATE_OUT = 4,
  ESTRETCHARMSTATE_WOBBLE_IN = 5,
  ESTRETCHARMSTATE_PULL_IN = 6,
};

class CStretchArm {
 public:
  CStretchArm();
  /// Keeps the props, texture and side; the arm OFF with no points; the sleeve (when there is one)
  /// attached at the shoulder bone with an offset transform of its own.
  void GlobalInit(CFWorldNodeAdvanced* i_pxCharacter, CPropBase* i_pxHand, CPropBase* i_pxSleeve,
                  CFResource* i_pxTexture, int i_bLeftArm);
  /// The sleeve's offset cleared and its attachment broken; nothing without a sleeve.
  void GlobalShutdown();
  /// Starts the stretch towards the point, else the pickup, else straight ahead at the length. Refused
  /// (logged, 0) when the hand or the sleeve is missing; 1 when started.
  int StartArm(float* i_vTargetPoint, float i_fArmLength, CPickup* i_pTargetPickup);
  /// OFF at once: the hand's effects off, hand and sleeve disabled and hidden.
  void StopArm();
  /// A stretching or holding arm starts collapsing; an arm with no points yet stops at once; other
  /// states are left alone.
  void CancelArm();
  /// The stretch is over: hold the grip point, or collapse (with the pull-in sound when asked and the
  /// stretch lasted more than 0.2 s).
  void FinishStretchOut(int i_bPlaySound);
  /// One frame of the arm's shape into the next buffer; 0 when the arm is OFF afterwards, else 1.
  int Update();
  /// Places the current buffer in the world from the shoulder anchor, and the hand and sleeve with it.
  void PreRenderUpdate(float* i_qCharacterOrientation, float* i_vAnchor);
  /// The orientation that points along i_point0 - i_point1, upright to the character's right vector.
  void GetVectorOrientation(float* o_qOri, float* i_point0, float* i_point1, float* i_qCharOri, float i_fArmOffset,
                            float i_fAngleOffset);
  /// Draws the ribbon and its trail into the level's shared 3D vertex buffer.
  void RenderArm(CFTransform* i_pxTrans);

  int m_bLeftArm;
  float m_fArmLength;
  CFResource* m_pxTexture;
  CPropBase* m_pxHand;
  CPropBase* m_pxSleeve;
  TBVector m_vaPoints[STRETCH_ARM_NOOF_BUFFERS][STRETCH_ARM_NOOF_POINTS];
  int m_nNumPoints;
  TBVector m_vaArmRenderPoints[STRETCH_ARM_NOOF_BUFFERS][STRETCH_ARM_NOOF_POINTS];
  int m_nArmRenderNumPoints[STRETCH_ARM_NOOF_BUFFERS];
  int m_nCurrRenderArm;
  int m_bTarget;
  TBVector m_vTarget;
  CPickup* m_pxArmTargetPickup;
  EStretchArmState m_eArmState;
  float m_fStateTime;
  float m_fDuration;
  int m_nWobbleSide;

 private:
  /// The sideways offset of the arm's points (mirrored for the left arm).
  float Side() const;
  void StretchOut(TBVector* io_points, float i_t, float i_T);
  /// The wobble's sideways shape over points 2 .. N-1 with the amplitude.
  void Wobble(TBVector* io_points, float i_fAmplitude);
  void ShowHand(int i_bShow);
};
