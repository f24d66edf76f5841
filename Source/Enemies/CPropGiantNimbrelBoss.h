// The giant boss of the chase levels: a huge character that walks along a travel spline (carried by a
// spline manager), turns its eye to follow the player and, on script command, sweeps a laser from its
// eye across the player's flight area in one of ten patterns or between two reference points. It is not
// damaged: hits only make it flash red. With a travel spline it is the level's registered giant boss.
#pragma once
#include "Game/Util_CState.h"
#include "Game/Util_CStateSystem.h"
#include "Props/CPropCharacter.h"
#include "qexp_GiantNimbrelBoss.h"

class CFRenderParms;
class CFleeingCrowdManager;
class CSplineManager;
struct _TFNodeInstancePtr;

enum EPSELaserTargets : int {
  EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT = 0,
  EPSELASER_TARGETS_TOP_RIGHT_TO_LEFT = 1,
  EPSELASER_TARGETS_BOTTOM_LEFT_TO_RIGHT = 2,
  EPSELASER_TARGETS_BOTTOM_RIGHT_TO_LEFT = 3,
  EPSELASER_TARGETS_LEFT_BOTTOM_TO_TOP = 4,
  EPSELASER_TARGETS_LEFT_TOP_TO_BOTTOM = 5,
  EPSELASER_TARGETS_RIGHT_BOTTOM_TO_TOP = 6,
  EPSELASER_TARGETS_RIGHT_TOP_TO_BOTTOM = 7,
  EPSELASER_TARGETS_TOP_RIGHT_ANTICLOCKWISE = 8,
  EPSELASER_TARGETS_BOTTOM_LEFT_CLOCKWISE = 9,
  EPSELASER_TARGETS_CUSTOM_REF_POINTS = 10,
  EPSELASER_TARGETS_NOOF_ENTRIES = 11,
};

enum EBossMovementSubstate {
  EBOSSMOVEMENTSUBSTATE_WALK = 0,
};

extern const float GIANT_NIMBREL_BOSS_FLASH_RED_TIME;
extern const float GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MAX;
extern const float GIANT_NIMBREL_BOSS_FLASH_RED_ALPHA_MIN;
extern const int GIANT_NIMBREL_UNFREEZE_ANIM_SPEED;
extern const int GIANT_NIMBREL_UNFREEZE_ANIM_SPEED2;
/// The sweep paths of patterns 8 and 9: 21 grid points (x 0..8, y 0..7) each.
#define GIANT_NIMBREL_LASER_PATH_POINTS 21
extern const float fLaserTracking[2][GIANT_NIMBREL_LASER_PATH_POINTS][2];

class CPropGiantNimbrelBoss;

class CGiantNimbrelBossStateMove : public Util_CState {
 public:
  void GainFocus() override;
  void Update() override;
  void LoseFocus() override {}
  EBossMovementSubstate m_eMovementSubstate = EBOSSMOVEMENTSUBSTATE_WALK;
  CPropGiantNimbrelBoss* m_pxBoss = nullptr;  // the owner, set before the state first runs
};

struct CGiantNimbrelBossStates {
  CGiantNimbrelBossStateMove xMove;
};

class CPropGiantNimbrelBoss : public CPropCharacter {
 public:
  CPropGiantNimbrelBoss();
  ~CPropGiantNimbrelBoss() override;

  /// First pass: the travel spline and the registration, Move; last pass: to the spline's start, the
  /// pupil, the laser hidden, the crowd's scare point.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The iced model drawn after the boss; a freeze button's collision groups.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Reads the record written by UserFunction1; a record cut short is refused with a logged error.
  int UserFunction2(void* i_pParms) override;
  void PostUpdate() override;
  /// Flashes red when m_boFlashRedWhenHit; the boss takes no hit.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_BOSS; }

  int IsBunletFrozen();
  /// The red flash (again) for 0.3 s; the actor's own parameters are held once, by the first flash.
  void FlashRed();
  virtual void EnableNimbrelLaser(int i_bEnable);
  /// The sweep point in the flight plane, times the scale; left as given while off, for duration 0 and
  /// for the custom pattern.
  void GetLaserScreenOffset(float* o_vOffset, float i_fVisualScale);
  /// This frame's walk animation speed: while the travel is frozen the tremble (200, then -100) and
  /// then 0; else the travel speed scaled (1780 a second at scale 1 is 1000), 500 without a scale or
  /// a manager. Counts the tremble down.
  int NextAnimSpeed();
  CECGiantNimbrelBoss* BossInfo() const;
  /// The animation the actor is playing and how far it has got (0 .. 1); 0 without one.
  int CurrentAnimProgress(unsigned int* o_nAnimCRC, float* o_fProgress) const;
  /// The iced model, when set, shows the boss's animation at the boss's progress.
  void FollowWithIcedModel();
  /// The level's fleeing crowd, or null.
  static CFleeingCrowdManager* FleeingCrowd();

  Util_CStateSystem m_xStateSystem;
  int m_nUnfreezeAnimCounter;
  CGiantNimbrelBossStates m_xStates;
  CSplineManager* m_pxSplineManager;
  _TFNodeInstancePtr* m_pxPupil;
  float m_fAnimScale;
  int m_bLaserEye;
  EPSELaserTargets m_eLaserTarget;
  float m_fLaserDuration;
  float m_fLaserActiveTime;
  CFWorldNode* m_vTargets[2];
  TBVector m_vDebugVec1, m_vDebugVec2, m_vDebugVec3;
  CFRenderParms* m_pxRedFlashRenderParms;
  CFRenderParms* m_pxPreservedRenderParms;
  float m_fFlashRedTimer;
  int m_boFlashRedWhenHit;
  int m_boSetAnimSpeed;
  float m_fVerticalAlignment;
  float m_fTargetVerticalAlignment;
  int m_boUpdateEyeBall;
  /// The entity class's laser effect node, taken on the first pass (the player's own laser uses it too).
  CFWorldNode* lazerEffect;

 private:
  void UpdateFlash();
  /// The laser's step; fills the eye's focus point.
  void UpdateLaser(float* o_vFocus);
  void GiveBackRenderParms();
};
