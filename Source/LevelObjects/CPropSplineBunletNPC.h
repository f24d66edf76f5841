// The spline-following character: runs along its own spline manager ahead of a target (normally the
// player), setting the manager's speed every frame from the horizontal distance to the target, so
// that it sprints away when the target comes close and slows to a run when it falls behind. Scripts
// switch it on and off, hold it, and make it jump along a ballistic arc to a trigger of its spline.
// Two states, Move and Jump, in the state system "SplineNPC".
#pragma once
#include "Game/Util_CStateSystem.h"
#include "Props/CPropCharacter.h"
#include "qexp_BunletSplineNPC.h"

class CSplineManager;
class CRefPointSplineTrigger;
class CPropSplineBunletNPC;

class CPropSplineBunletStateMove : public Util_CState {
 public:
  void GainFocus() override;
  void Update() override;
  CPropSplineBunletNPC* m_pxBunlet = nullptr;
  float m_fBunletSpeed = 0.0f;
  float m_fAnimSpeed = 0.0f;
  float m_fBunletMinDistanceSqr = 0.0f, m_fBunletMaxDistanceSqr = 0.0f;
  float m_fBunletMinSpeed = 0.0f, m_fBunletMaxSpeed = 0.0f;
  int m_boInitialise = 0;

 private:
  void SpeedStep();
  void SplineStep();
};

enum EJumpState : int {
  EJUMPSTATE_PREPARE = 0,
  EJUMPSTATE_JUMP = 1,
  EJUMPSTATE_INFLIGHT_ACCEND = 2,
  EJUMPSTATE_INFLIGHT_DECEND = 3,
  EJUMPSTATE_LAND = 4,
  EJUMPSTATE_NOOF = 5,
};

class CPropSplineBunletStateJump : public Util_CState {
 public:
  void GainFocus() override;
  void Update() override;
  /// The jump's start, its end (a trigger of the character's spline) and its time in seconds.
  void SetupJumpData(CFWorldNode* i_pxJumpStart, CFWorldNode* i_pxJumpEnd, float i_fJumpTime);
  float m_qOriginalOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_qTargetOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vTargetPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CPropSplineBunletNPC* m_pxBunlet = nullptr;
  CFWorldNode* m_pxJumpStart = nullptr;
  CFWorldNode* m_pxJumpEnd = nullptr;
  float m_fJumpTime = 0.0f, m_fTime = 0.0f, m_fOrientationLerp = 0.0f, m_fTurnTimer = 0.0f;
  int m_boSetup = 0, m_boDescend = 0, m_boHoldDescendAnim = 0, m_boHoldJump = 0;
  EJumpState m_eCurrentState = EJUMPSTATE_NOOF;

 private:
  float JumpEndTime() const;
  void Gravity();
};

struct CPropSplineBunletStates {
  CPropSplineBunletStateMove xMove;
  CPropSplineBunletStateJump xJump;
};

class CPropSplineBunletNPC : public CPropCharacter {
 public:
  CPropSplineBunletNPC();
  ~CPropSplineBunletNPC() override;

  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void PostUpdate() override;
  /// Every hit is ignored.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;

  /// On (from the trigger's time, when given) or off: shown and simulated only while on.
  void EnableBunlet(int boEnable, CRefPointSplineTrigger* i_pxStartTrigger);
  void HoldBunlet(int boHold);
  void ZeroForces();
  /// The length of its spline and its own distance along it (both 0 without a spline).
  void GetSplinePositionInfo(float& o_fSplineDistance, float& o_fPositionOnSpline) const;
  /// The target's distance along the spline (boOnSpline) or its horizontal distance; 0 without one.
  float GetTargetDistance(int boOnSpline, float i_fLastDistanceOnSpline);
  /// The squared horizontal distance to the target.
  float TargetDistanceSqrXZ() const;
  /// Whether the level's NPC update flag lets it run.
  static int NPCUpdatesOn();

  CPropCharacter* m_pxTarget;
  float m_fMinDistance, m_fMaxDistance;
  float m_fMinSpeed, m_fMaxSpeed;
  float m_fCatchDistance;  // squared
  int m_boCatchable;
  int m_boActive;
  Util_CStateSystem m_xStateSystem;
  CPropSplineBunletStates m_xStates;
  CSplineManager* m_pxSplineManager;
  CECBunletSplineNPC* m_pxEntityInfo;
};
