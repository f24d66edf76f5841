// The main character: the character the player steers, one per playable character placed by the world
// script. It owns a state machine of 23 player states, registers itself in one of the level's two
// main-character slots and with the trigger boxes at its first fix-up, sets its body, leaf spheres and
// shadow silhouette up for the level's game type at its last, and keeps its moves, flight, spline and
// lap values in the level snapshot by the game type it is playing.
#pragma once
#include "CCharacterControlFlyingProfile.h"
#include "CMainCharacterState.h"
#include "CMainCharacterStateAttack.h"
#include "CMainCharacterStateButtBounce.h"
#include "CMainCharacterStateDeath.h"
#include "CMainCharacterStateDrive.h"
#include "CMainCharacterStateFly.h"
#include "CMainCharacterStateGiantHit.h"
#include "CMainCharacterStateGiantNimbrel.h"
#include "CMainCharacterStateGrab.h"
#include "CMainCharacterStateHit.h"
#include "CMainCharacterStateJump.h"
#include "CMainCharacterStateMove.h"
#include "CMainCharacterStateOperate.h"
#include "CMainCharacterStatePuff.h"
#include "CMainCharacterStateShrinkRay.h"
#include "CMainCharacterStateSprint.h"
#include "CMainCharacterStateStall.h"
#include "CMainCharacterStateStretchArms.h"
#include "CMainCharacterStateSystem.h"
#include "CMainCharacterStateTeleport.h"
#include "CMainCharacterStateTrip.h"
#include "CStretchArm.h"
#include "Game/CHomerLinear.h"
#include "Game/CGameMode_World.h"
#include "Game/GameServices.h"
#include "Game/LevelManagers.h"
#include "MiniGames/CMainCharacterStateMiniGame_Ownership.h"
#include "MiniGames/CMainCharacterStateMiniGame_SneakySneaky.h"
#include "MiniGames/CMainCharacterStateMiniGame_TrainStopers.h"
#include "MiniGames/CMainCharacterStateMiniGame_WakeyShakey.h"
#include "Props/CPropCharacter.h"
#include "qexp_MainCharacter.h"
#include "bInput/input.h"
#include "feCore/CFMovingTransform.h"

class CFController;
class CFWorldNodeController;
class CFHidePlayer;
class CFMakeInvulnerable;
class CFWorldNodeEffect;
class CFWorldNodeSpline;
class CFxJacobsLadder;
class CPickup;
class CTriggerBoxBase;
class CFRenderParms;
class CFTransform;
class CSplineCamera;
class CSplineManager;
struct _TBRenderTarget;
struct _TFNodeInstancePtr;
struct _TBTexture;

/// The collision groups the character's body belongs to (and excludes).
#define MAIN_CHARACTER_COLLISION_GROUPS 0x80000

/// The character's game type before the level's has been taken (EPSEGAME_TYPE_NOOF_ENTRIES).
#define MAIN_CHARACTER_GAME_TYPE_NOT_SET ((EPSEGameType)5)

enum EPropCharacterMoveState {
  EPROPCHARACTERMOVESTATE_STANDING = 1,
  EPROPCHARACTERMOVESTATE_WALKING = 2,
  EPROPCHARACTERMOVESTATE_RUNNING = 3,
  EPROPCHARACTERMOVESTATE_SPRINTING = 4,
};

/// The 23 player states, in the order they are built and listed.
struct CStates {
  CMainCharacterStateMove xMove;
  CMainCharacterStateJump xJump;
  CMainCharacterStateButtBounce xButtBounce;
  CMainCharacterStateSprint xSprint;
  CMainCharacterStateFly xFly;
  CMainCharacterStateStall xStall;
  CMainCharacterStateDeath xDeath;
  CMainCharacterStateDrive xDrive;
  CMainCharacterStateOperate xOperate;
  CMainCharacterStateGiantNimbrel xGiantNimbrel;
  CMainCharacterStateAttack xAttack;
  CMainCharacterStateStretchArms xStretchArms;
  CMainCharacterStatePuff xPuff;
  CMainCharacterStateGiantHit xGiantHit;
  CMainCharacterStateHit xHit;
  CMainCharacterStateGrab xGrab;
  CMainCharacterStateTrip xTrip;
  CMainCharacterStateTeleport xTeleport;
  CMainCharacterStateMiniGame_Ownership xMiniGame_Ownership;
  CMainCharacterStateMiniGame_WakeyShakey xMiniGame_WakeyShakey;
  CMainCharacterStateMiniGame_SneakySneaky xMiniGame_SneakySneaky;
  CMainCharacterStateMiniGame_TrainStopers xMiniGame_TrainStopers;
  CMainCharacterStateShrinkRay xShrinkRay;
};
#define MAIN_CHARACTER_STATE_COUNT 23

/// The character's tuning (set by the constructor; nothing else writes it).
struct CCharacterControlProfile {
  float m_fMaxMovementSpeed, m_fMaxMovementAcceleration, m_fMoveAnimScale;
  float m_fJumpFloatLimit, m_fSprintFloatLimit, m_fJumpStrength, m_fDoubleJumpStrength;
  float m_fJumpDriftAccelerationScale, m_fTurnRate, m_fSprintLeadUpTime60ths, m_fSprintAccelerationScale;
  float m_fSprintSpeedScale, m_fSprintTurnRateScale, m_fSprintRecoilForce;
  int m_fUseTurningCircle;
  float m_fTurnCircleVelocityAdjust, m_fJumpUpThrust, m_fJumpDownThrust;
  float m_fPickupCollectRadius, m_fPickupAttractedRadius, m_fHitRecoilForce, m_fStartingHealth;
  float m_fInvulnerableTime, m_fArmLength, m_fArmThrowAngle, m_fArmThrow, m_fFullChargeTime;
  float m_fFullChargeHitPoints, m_fIceRayShotRate, m_fIceThawTime;
  float m_fButtBounceLeadUpTime60ths, m_fButtBounceLandTime60ths, m_fButtBounceAcceleration, m_fButtBounceMaxVelocity;
};

/// The button flags of the frame's control data (the first the most significant bit).
enum ECharacterControlFlag : unsigned int {
  CONTROL_boJump = 0x80000000u,
  CONTROL_boJumpDown = 0x40000000u,
  CONTROL_boAttack1 = 0x20000000u,
  CONTROL_boAttack1Down = 0x10000000u,
  CONTROL_boAttack2 = 0x08000000u,
  CONTROL_boAttack2Hit = 0x04000000u,
  CONTROL_boAttack2Down = 0x02000000u,
  CONTROL_boAttack3 = 0x01000000u,
  CONTROL_boAttack3Hit = 0x00800000u,
  CONTROL_boAttack3Down = 0x00400000u,
  CONTROL_boSpecial = 0x00200000u,
  CONTROL_boSpecialDown = 0x00100000u,
  CONTROL_boHumourButton = 0x00080000u,
};
/// The moves the player has (m_nMoveFlags, the first the most significant bit).
enum EMainCharacterMoveFlag : unsigned int {
  MOVE_bButtBounce = 0x80000000u,
  MOVE_bSprint = 0x40000000u,
  MOVE_bGrapple = 0x20000000u,
  MOVE_bSpinAttack = 0x10000000u,
  MOVE_bOperateMachine = 0x08000000u,
};
/// The common control flags (m_uCommonControlFlags, the first the most significant bit).
enum ECommonControlFlag : unsigned int {
  COMMONCONTROL_boEnableMovement = 0x80000000u,
  COMMONCONTROL_boEnableSlowing = 0x40000000u,
  COMMONCONTROL_boSprint = 0x20000000u,
  COMMONCONTROL_boTurnCircle = 0x10000000u,
  COMMONCONTROL_boSluggish = 0x08000000u,
  COMMONCONTROL_boSurpressRunAnim = 0x04000000u,
};
/// The controller's stick scale (the float 0x38000800) and the dead zone of the stick's length.
#define MAIN_CHARACTER_STICK_SCALE 3.05250287e-05f
#define MAIN_CHARACTER_DEAD_ZONE 0.1f
/// The stick's length by the one-step square root: the exponent halved, then one Newton step.
float MainCharacterStickLength(float i_fLengthSquared);

/// The frame's controller state (the wanted facing, the stick and the button flags).
struct CCharacterControlData {
  TBQuaternion qOrientation;
  TBVector vRawStickVector;
  float nMagnitude;
  unsigned int m_uFlags;
};

/// The seven flight sound CRCs.
struct CFlyingSoundCRCS {
  unsigned int m_nFlyingFiringCRC, m_nFlyingLoopCRC, m_nFlyingMoveLoopCRC, m_nFlyingOutOfFuelLoopCRC;
  unsigned int m_nFlyingStartEngineCRC, m_nFlyingMoveReleaseCRC, m_nFlyingStallAlarmCRC;
};

/// How a ledge may be held: not at all, hanging only, or hanging and shimmying sideways.
enum ELEDGEGRABTYPE {
  ELEDGEGRABTYPE_NOGRAB = 0,
  ELEDGEGRABTYPE_GRABONLY = 1,
  ELEDGEGRABTYPE_SHIMMY = 2,
};
/// A ledge-grab test: where and with which facing to test (in), and the ledge found (out).
struct TLEDGEGRABDATA {
  TBVector vEdgePosition;
  TBVector vWallNormal;
  TBVector vTestPosition;
  TBQuaternion qTestOrientation;
  TBVector vVerticalSurfaceNormal;
  TBQuaternion qVerticalSurfaceOrientation;
  float fHeightOffset;
  unsigned int un32LedgeGrabType;
};
/// A ledge-drop test's result.
struct TLEDGEDROPDATA {
  TBVector vEdgePosition;
  TBVector vWallNormal;
  TBVector vVerticalSurfaceNormal;
  unsigned int un32LedgeGrabType;
};
/// One ledge probe: a ray from the start along the direction (its length the reach) into the
/// landscape; non-zero on a hit, with the impact point and the surface normal written.
typedef unsigned int (*TLedgeProbe)(const float* i_vStart, const float* i_vDirection, float* o_vImpact, float* o_vNormal);
struct CSweptVolumeCollisioninfo;
union USweptVolumeData;
/// The volume query of the spins and the shockwave (the running level's TraceVolumeIntoWorld by
/// default; its arguments are that query's).
typedef unsigned int (*TPlayerVolumeQuery)(EBBodyType i_eVolumeType, const USweptVolumeData* i_uVolumeData,
                                           const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                           unsigned int i_un32MaxCollisions, unsigned int i_un32MaxPerBody,
                                           _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                           unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups);
extern TPlayerVolumeQuery g_pxPlayerVolumeQuery;
unsigned int PlayerVolumeQueryIntoLevel(EBBodyType i_eVolumeType, const USweptVolumeData* i_uVolumeData,
                                        const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                        unsigned int i_un32MaxCollisions, unsigned int i_un32MaxPerBody,
                                        _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                        unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups);
/// The probe the ledge tests cast (the running level's landscape by default).
extern TLedgeProbe g_pxLedgeProbe;
/// Whether the Move and Jump states look for ledges to grab or drop to: 0, the ledge system is off.
extern int g_boAllowLedgeSystem;
unsigned int LedgeProbeIntoLevel(const float* i_vStart, const float* i_vDirection, float* o_vImpact, float* o_vNormal);

// The leaf spheres' tuning.
extern const float PLAYER_LEAVES_RADIUS, PLAYER_LEAVES_BUTTBOUNCE_SPEED;
extern const float PLAYER_LEAVES_LAND_LIFETIME, PLAYER_LEAVES_BUTTBOUNCE_LIFETIME;

class CPropMainCharacter : public CPropCharacter {
 public:
  CPropMainCharacter();
  /// Releases the laser transform, the red-flash parameters and the render target.
  ~CPropMainCharacter() override;

  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  /// The character's frame: the character base's, then the current state's.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// The character base's post-update, the current state's, then a requested change of state applied.
  void PostUpdate() override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  void PostSimulation() override;
  /// Ignored while dead or stalled or refused by the current state; damage, death, recoil and hurt
  /// speech by the level's game type. Always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;
  void PrepareForHoldState(unsigned int i_nIsHeld) override;
  void PrepareForCutscene() override;
  int GetMoveState() override;
  virtual void EnableMovement(int i_boEnable);

  /// The frame's input: the control data cleared, read from the controller (not during a screen
  /// fade), then the current state's input; nothing while the level holds the player.
  void Input();
  /// Reads the controller's channels into the control data.
  void PlayerUpdate();
  void UpdateGun();
  void UpdateCharacterShake();
  void SetupShakeVel();
  /// Holds the player still (1) or releases it (0); nothing when it already is so.
  void HoldPlayer(int i_bHold);
  /// 1 when the transform is that of a member of the group the class names as the character's
  /// conductors (the members tried in order); 0 for a null transform, no class or no such group.
  int OwnsConductorTransform(CFTransform* i_pxTransform) const;
  // Game types.
  /// 1 when the level's game type is set up and unchanged; 0 on the frame of a change (the new type
  /// set up, its start state requested), during a cutscene, or before the level is there.
  int CheckCurrentGameType();
  void DeleteGameTypeData(int i_boFullShutDown);
  /// Checkpoints, the restart point and the platform physics; requests Move (not for the giant).
  void InitPlatform(int i_bResetToStart, int i_boLoadPrimaryCheckpoint);
  void InitDriving(int i_boResetRequired);
  void ExitDriving();
  void DrivingPlayAnim(unsigned int i_nAnimCRC, EFAnimLoopStyle i_eLoopStyle);
  void InitGiantNimbrel();
  void GiantNimbrelGeneralInit();
  /// The antenna let go (every pointer cleared), the scare point removed, the level back to platform.
  void ExitGiantNimbrel();
  /// Binds the character to the active camera's spline (flying) or the level's track (2.5D) and resets
  /// it; 0 (nothing set up) while the level has no active camera.
  int InitSplineTravelLevel();
  /// Flight variables back to a fresh flight, the character at the spline's start (or, after a death or
  /// a load, at the spline checkpoint).
  void ResetSplineTravelLevel(int i_bResetToStart);
  /// The spline released, the collision callback from before the flight back, the level to platform.
  void ExitSplineTravelLevel();
  // Flight.
  /// The flying point: the spline point ahead by the profile's share and the offset, plus the steering
  /// offset unless excluded, turned into the spline's frame; the orientation when asked.
  void GetFlyingPosition(float* o_vPosition, float* o_qOrientation, float i_fForwardOffset, int i_bExcludePlayerOffset);
  /// The flight steering: 0 flying, 1 stalled, 2 going down dead.
  void FlightInput(int i_nStalled);
  /// The flight's frame (cosmetic: no fuel use, no fatal fall-behind).
  void FlightUpdate(int i_boCosmeticUpdate);
  void FlightShootingUpdate();
  /// Headlight on, off or toggled (-1); the type kept for -1.
  void SwitchHeadlight(int i_state, int i_type);
  void GetLaserSourcePosition(float* o_vPosition);
  /// 1 when the character is close enough to the beam to be hit (and is hit).
  int LaserCollisionCheck(float* i_vStart, float* i_vEnd);
  void PlayLaserSFX(int i_boPlay, float* vPosition);
  void UpdateFuelBeepWarning();
  /// The laser's timing, sound, beam and hit test while it runs.
  void UpdatePlayerLaser();
  /// The script actions' work; both act on player one.
  static void StartPlayerLaser(class CFStartPlayerLaser* i_pxParms);
  static void EnableShooting(class CFEnableShooting* i_pxParms);
  // 2.5D.
  /// The track follows the character; walls stop it, skids and jump pads take over its speed.
  void Update2_5D(int i_boSetVelocity);
  void ProcessJumpPad2_5D();
  /// A stick more sideways than forwards becomes a full sideways input; the forward part is dropped.
  static void LimitInput2_5D(float* io_vDirection);
  /// Marks the wall contacts of the frame (surfaces steeper than 45 degrees); always 1.
  static int Level2_5DContactCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                      _TBSimulationContact* i_pCollisionInfoArray, int i_nCollisions);
  /// The start state of the running game type (Move, Fly, Drive, or the giant's).
  Util_CState* GameTypeStartState();

  // Hits, health and pickups.
  void SetInvulernability(float i_fInvulnerableTime, int i_boFlash, int i_boRemoveCollision);
  void UpdateInvulnerable();
  void UpdateFlashState();
  void ShowPlayer(int i_boShow, int i_boSetEffects);
  /// Health clamped to 0..5.
  void AddHealth(float i_fHealth);
  void StartHitFX(CPropBase* i_pObject, float* i_vImpactPoint);
  int CanProcessThisPickup(EPSEPickupType i_eType);
  /// Applies a collected pickup; always 1.
  int ProcessPickup(CPickup* i_pxPickup);
  /// The trigger boxes' callback for the character (the context is the character).
  static void InTriggerBoxCallback(ETriggerState i_eTriggerState, EPSETriggerType i_eTriggerType,
                                   CFWorldNode* pxTargetNode, CFWorldNode* i_pxContext, CTriggerBoxBase* i_pTriggerData);
  /// The script actions; both act on the first main character, nothing without one.
  static void MakeInvulnerable(CFMakeInvulnerable* i_pxParms);
  static void HidePlayer(CFHidePlayer* i_pxParms);

  // Ledges.
  /// 0: the ledge system is off, so no state grabs or drops; the tests still answer. The switch
  /// (g_boAllowLedgeSystem, 0 in the game) lets a test run the Move and Jump states' grabs.
  int AllowLedgeSystem() { return g_boAllowLedgeSystem; }
  int CheckForLedgeGrab(TLEDGEGRABDATA* io_pxData);
  int CheckForLedgeDrop(TLEDGEDROPDATA* o_pxData);
  int CheckForLedgeGrabLateralCollision(float* vEdgePosition, float* vWallNormal);
  unsigned int DetectLedgeShimmyType(float* vEdgeSurfaceNormal, float* vWallNormal);

  // Movement and collision.
  void CommonMovement();
  void StopPlayerMovement();
  int FallTest(int i_boSprintFallTest);
  int JumpTest();
  /// Requests the Sprint state on the sprint button, on the ground, outside 2.5D levels and with the
  /// sprint move, and starts the sprint sound whether or not the request is taken.
  void SprintTest();
  void ApplyJump(float i_fStrength);
  void ApplyRecoil(float* i_vImpactPoint);
  /// Off a bouncy object: the bounce velocity raised by its bounciness (within its most), applied by
  /// the next input; 1 when it bounces, 0 (and no bounce left) when the object is not bouncy.
  int ApplyBounce(CPropBase* i_pBouncyObject);
  /// The body's collision callback: NPC recoil, the hit on the other object, then the bounce handling.
  static int CommonCollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                     _TBSimulationCollision* i_pxCollisions, int i_nCollisions);
  /// A landing (a record's normal at least 0.707 up) on the other object bounces off it; always 1.
  static int BounceHandlingCollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                             _TBSimulationCollision* i_pxCollisions, int i_nCollisions);
  /// The main character and the other prop of a collision between the two bodies (either may be null).
  static void CollisionSides(_TBBody* i_pxBody1, _TBBody* i_pxBody2, CPropMainCharacter** o_pxCharacter,
                             CPropBase** o_pxOther);
  /// The contact callback in force: the character controller's when there is one, else the body's.
  TBBodyContactCallback GetContactCallback();
  /// Lets the character's body collide with the landscape (1) or not (0): the landscape's groups are
  /// cleared from or set in the excluded groups, and the collision node takes the groups at once.
  void AllowCollisionWithLandscape(int i_boAllowCollision);
  /// The spin and shockwave sweep: an upright cylinder standing at the base, without motion, into the
  /// running level (at most 16 results and 8 a body, the character's own body ignored); each prop it
  /// reaches is hit with the type, pushed away from the base at the push length (turned by -pi/4 about
  /// +Y when asked, the way the spin throws), and gets the hit effect. The number of props hit.
  int SweepCylinderHits(const float* i_vBase, float i_fRadius, float i_fHeight, float i_fPushLength, int i_boTurnPush,
                        EPSEHitType i_eHitType);
  /// The forward direction along the 2.5D track for the stick direction (-1 turns it about).
  void GetSplineForwardDirection(float* io_qDirection, int i_nForcedDirection);
  void UpdateRecoil();
  void GetRecoilForce(float* o_vForce, float* i_vImpactPoint);
  /// Every flight message's time and the warning flags cleared.
  void ClearMessages();
  /// 0 without a current state, else whether it lets an overlay animation start.
  int CanPlayOverlayAnim();
  /// Registers the impact leaf sphere for a landing; nothing while it is registered.
  void AddImpactLeafSphere(float i_fLifetime, EPSELeafBlowingPower i_ePower);
  /// A rumble envelope on motor 1 of the character's controller, only with vibration on.
  void AddRumble(float i_fPower, float i_fDuration, float i_fAttack, float i_fSustain, float i_fDelay,
                 EBRumbleStyle i_eStyle);
  void StopRumble();
  /// The controller of the character's controller node, or null.
  CFController* Controller() const;
  /// Channel i of that controller, or null when there is none.
  const _TBIInputChannel* InputChannel(int i) const;
  int IsInDeathState() { return m_xStates.xDeath.IsActive(); }
  /// Whether the body's collisions are taken away (exclusions 0xFFFF0000) or normal.
  void SetCollisionRemoved(int i_boRemoved);
  /// The main character's entity class, when it has one.
  CECMainCharacter* MainCharacterInfo() const;
  /// The entity class's control type (the first platform type without a class).
  EPSEMainCharacterControlType ControlType() const;
  /// The shadow texture callback: binds the silhouette unless the silhouette pass itself draws.
  static int SwapShadowTextureCallback(_TBTexture* i_pxTexture, int i_nStage, void* i_pContext);
  /// Draws the character (or its shown auxiliary model) seen from straight below, flat grey, into
  /// the shadow's render target, then the shadow texture over it; the drawing target, view and
  /// viewport are as they were afterwards. Nothing without a target, an actor or a shadow texture.
  void DrawShadowSilhouette();
  static void GlobalInitAtGameStart() {}
  static void GlobalShutdownAtGameEnd() {}

  // 1. Shadow silhouette.
  _TBRenderTarget* m_pxRenderTarget;
  int m_boShadowCallbackSet;
  float m_fSweatTimer;
  // 2. States.
  CMainCharacterStateSystem m_xStateSystem;
  CLeafCheckSphere m_xLeafCheckSphere;
  CLeafCheckSphere m_xImpactLeafCheckSphere;
  CStates m_xStates;
  // 3. Game state.
  EPSEGameType m_eCurrentGameType;
  int m_eMoveState;  // EPropCharacterMoveState
  float m_fInvulnerable;
  int m_boInvulnerableFlash;
  int m_bBubbleTrail;
  int m_nCurrCostume;
  int m_boUpdateLevelStartActions;
  CFRenderParms* m_pxRedFlashRenderParms;
  CFRenderParms* m_pxPreservedRenderParms;
  // 4. Control.
  CCharacterControlProfile m_xControlProfile;
  CCharacterControlFlyingProfile* m_pxControlFlyingProfile;
  int m_nFlyingControlSet;
  TBVector m_vMovementVelocity60ths;
  float m_fAirTimeSeconds;
  TBVector m_vAdditionalMotion;
  TBVector m_vAdditionalVelocity60ths;
  // 5. Flight.
  float m_fLastShotTime, m_fGunTemperature;
  int m_boGunOverheat;
  float m_fFlyRoll, m_fFuel;
  int m_bFlipYAxis;
  float m_fFlyCatchupDistance, m_fFlyBackwards, m_fSpeedScale, m_fFlightHitTimer;
  // 6. Bounce and recoil.
  float m_fCurrBounceVel;
  int m_boApplyBounce, m_boRecoil;
  float m_fRecoilTime;
  TBVector m_vRecoilImpactPoint;
  // 7. Hold.
  TBVector m_vHoldVelocity;
  int m_eHoldMoveState;
  TBVector m_vHoldInputVelocity, m_vHoldExtraVelocity;
  int m_bHeld;
  // 8. Misc.
  int m_nForceInvisible, m_nReadyToSaveCount, m_bHeadlight, m_nHeadlightType;
  float m_fSluggishScaleDown;
  int m_boStartTeleport;
  // 9. Moves and control flags (the first the most significant bit).
  unsigned int m_nMoveFlags;
  unsigned int m_uCommonControlFlags;
  // 10. Flight state.
  float m_fFlyTilt, m_fFlightPitchAdjustDeg;
  int m_nFlyReset;
  void* m_pLastCallback;
  TBBodyContactCallback m_pLastContactCallback;
  // 11. Cheats.
  int m_bGodMode, m_boInfiniteLives;
  // 12. Spline travel and flight extras.
  CSplineCamera* m_pxSplineCamera;
  CSplineManager* m_pxSplineTravelManager;
  int m_boEnableShooting, m_nCountdownSoundStep, m_boStopPlayerBackWalking;
  float m_fWidthPercentage, m_fHeightPercentage;
  float m_afMessageTimeLeft[16];
  unsigned int m_uFlightEffects;
  float m_fShakeLevel, m_fRollLevel;
  int m_bLaserEye;
  CFWorldNode* m_pxLaserSource;
  float m_fLaserActiveTime;
  CFTransform* m_pxLaserTransform;
  int m_boLaserActive;
  unsigned int m_xWarningFlags;
  // 13. Stretch arms: 0 the right arm, 1 the left; the shoulder anchors of the actor, in the same order.
  CStretchArm m_axArms[2];
  _TFNodeInstancePtr* m_pxArmAnchorNodes[2] = {};
  // 14. 2.5D.
  TBVector m_vCurrentOrientation;
  float m_fHorizVelocity, m_fSplineTime, m_fMinimumTime;
  int m_nLastXControlDirection;
  float m_fCurrSkidSpeed;
  CHomerLinear m_xSkidLevel;
  float m_fSkidSpeed;
  TBVector m_vLastVel;
  TBVector m_vLastSplinePos[2];
  TBVector m_vLastSplineOri[2];
  float m_fLastSplinePosTime[2];
  int m_boInContactWithWall, m_boWallContactFront, m_boDebug2_5DSpline;
  // 15. Boss and jump-pad launch.
  void* m_pxBunletBossNode;
  int m_boLaunched;
  float m_fLaunchCycle;
  TBVector m_vLaunchStartPos, m_vLaunchEndPos;
  TBQuaternion m_qLaunchStartOri, m_qLaunchEndOri;
  float m_fLandTime;
  TBQuaternion m_qLaunchAngle;
  float m_fDistance;
  int m_boSaveMinimum, m_boUseJumpCamera;
  int m_boDoneFirstSkid = 0;
  TBVector m_vSplinePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  // Flight set-up, fuel warning and player laser.
  int m_eFlyingPlayerType = 0;  // EPSEFlyingPlayerType
  float m_fSkyDiveSpinAmount = 0.0f;
  TBQuaternion m_qSkyDiveSpin = {0.0f, 0.0f, 0.0f, 1.0f};
  CFMovingTransform m_xFlyTrans{0u};
  int m_boFuelGettingLow = 0;
  float m_fFuelBeepTimer = 0.0f, m_fCurrentBeepDelay = 0.75f;
  float m_fLaserSourceAngle = 0.0f, m_fLaserDuration = 0.0f;
  CFWorldNode* m_pxLaserTarget[2] = {nullptr, nullptr};
  // 16. Driving.
  int m_boIncontactWithPlatform;
  int m_eVehicleProfile;  // EPSEDrivingProfileType
  CFWorldNode* m_pxLeftWheelSpinEffect = nullptr;
  CFWorldNode* m_pxRightWheelSpinEffect = nullptr;
  CFWorldNode* m_pxLeftWheelSkidMark = nullptr;
  CFWorldNode* m_pxRightWheelSkidMark = nullptr;
  // Giant robot: the antenna's arc effect and its segments' actor-node transforms.
  CFxJacobsLadder* m_pxFxAntenna = nullptr;
  CFTransform* m_pxNimbrelAntennaLeft[5] = {};
  CFTransform* m_pxNimbrelAntennaRight[5] = {};
  // 17. Tail.
  float m_fLedgeGrabVerticalTolerance;
  CFActorResource* m_pxAnimationActorResource;
  CFlyingSoundCRCS m_xFlyingSoundCRCS;
  unsigned int m_nSprintSoundCRC;
  float m_fHitFXTimer;
  int m_boUpdateHitFXTimer;
  float m_fShakeDuration;
  float m_fCurrentShakeAngle;
  float m_fShakeVelTimer = 0.0f;
  CCharacterControlData m_xControlData;
  CFWorldNodeController* m_pxController;
  CTriggerCallBackData xCallbackData;

 protected:
  int InSprintState() override { return m_xStates.xSprint.IsActive(); }

 private:
  void FirstFixup(CFMode_World* i_pxWorld);
  /// Empties each of the level's main-character slots that holds this character.
  void ClearMainCharacterSlots();
  void LastFixup(CFMode_World* i_pxWorld);
  /// The game type of the level at this moment (the character's own).
  bool WritesGraphicRecord() const;
  bool WritesFlightRecord() const;
};

/// Whether a cutscene is playing (the resident cutscene manager is not inactive).
bool MainCharacterCutscenePlaying();

/// While 1 the shadow texture callback leaves the texture as it is.
extern int usingOriginalTex;
