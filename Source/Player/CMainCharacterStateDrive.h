// The Drive state: the main character in a driving level, sitting in a three-wheeled car. The state is
// the car model: it reads throttle, brake, nitro and steering, integrates a speed along the heading,
// turns the heading, lets the motion follow the heading by a speed-dependent grip (the drift), finds the
// ground under each wheel and tilts the body to it, runs the start countdown, counts the time in the air,
// handles speed boosts and drives the car's effects, sounds and animations. It owns the race's
// checkpoint timer, the engine-sound driver and the wrong-way tracker.
#pragma once
#include "CMainCharacterState.h"
#include "CDrivingCheckpointTimer.h"
#include "CDrivingSoundManager.h"
#include "CDrivingWrongWaySplineTracker.h"
#include "bMaths/mathsTypes.h"

class CFSoundResource;
class CFWorldNode;
class CFWorldNodeEffect;
class CFWorldNodeSpline;
class Util_CEnvelope;
struct _TBBody;
struct _TBSimulation;
struct _TBSimulationCollision;
struct _TBSimulationContact;

// --- Tuning of the car model ---
extern float CAR_IN_AIR_SKID_TIME;  // air time (seconds) after which a landing forces a skid and rumbles
extern float CAR_FORCE_SKID_TIME;   // forced skid after such a landing (seconds)

// --- Tuning of the effects ---
extern float DRIVING_STATE_SKID_THRESHOLD;
extern float DRIVING_STATE_SKID_SPEED_THRESHOLD;
extern float DRIVING_STATE_CAR_LERP;
extern float MAINCHARSTATEDRIVE_MINRELATIVEVELOCITY_FOR_RUMBLE_SQR;
extern float MAINCHARSTATEDRIVE_MAXRELATIVEVELOCITY_FOR_RUMBLE_SQR;
extern float DRIVING_SKID_SOUND_FADE_OFF_SKIDDING;
extern float DRIVING_SKID_SOUND_FADE_OFF_NOT_SKIDDING;
extern float DRIVING_SKID_SOUND_MIN_VOL;
extern float DRIVING_SPARKS_SOUND_FADE_OFF_SPARKING;
extern float DRIVING_SPARKS_SOUND_FADE_OFF_NOT_SPARKING;
extern float DRIVING_SPARKS_SOUND_MIN_VOL;
extern float DRIVING_IMPACT_SOUND_VOL_MUL;
extern float DRIVING_IMPACT_SOUND_MIN_T;
extern float DRIVING_IMPACT_SOUND_DELAY;
extern float CAR_COLLISION_SPARKS_RELEASE_DELAY;
extern float CAR_COLLISION_SPARKS_TIMER;
extern TBVector CAR_COLLISION_SPARKS_OFFSET;
extern TBVector CAR_COLLISION_SPARKS_OFFSET_RAND;
extern float CAR_HIGH_SPED_EFFECT_MIN_T;
extern float CAR_HIGH_SPED_EFFECT_MAX_T;
extern float BRAKE_SKID_VEL_TO_ALPHA;
extern float STRENGTH_MIN;
extern float MIN_DP;
extern float SPEED_MIN;
extern float SPEED_MAX;
extern float SKID_MIN_ALPHA;
extern float SKID_MAX_ALPHA;
extern float FP_PLAYER_CAR_SKID_MARK_INTERVAL;
extern float SKID_MARK_Y_OFFSET;
extern float DRIVING_SKID_SPEED_POS_OFFSET;

/// The sounds of the car, by file name.
#define DRIVING_SOUND_LAND "s_hotrod_land.wav"
#define DRIVING_SOUND_IMPACT "s_car_impact.wav"
#define DRIVING_SOUND_BOOST "s_hr_boost.wav"
#define DRIVING_SOUND_SKID "s_skid_loop.wav"
#define DRIVING_SOUND_SCRAPE "s_scrape_loop.wav"
/// The overlay set hidden when the race starts without nitros.
#define DRIVING_NITRO_OVERLAY_SET "Nitro Overlay Set"

enum EDrivingAnimations {
  EDRIVING_ANIMATION_STARTLINE_IDLE = 0,
  EDRIVING_ANIMATION_DRIVE = 1,
  EDRIVING_ANIMATION_STEER_LEFT = 2,
  EDRIVING_ANIMATION_STEER_RIGHT = 3,
  EDRIVING_ANIMATION_BRAKE = 4,
  EDRIVING_ANIMATION_ACCELERATE = 5,
  EDRIVING_ANIMATION_JUMP = 6,
  EDRIVING_ANIMATION_LAND = 7,
  EDRIVING_ANIMATION_NOOF = 8,
  EDRIVING_ANIMATION_NONE = 9,
};

enum EDrivingProfile {
  EDRIVING_PROFILE_CAR = 0,
  EDRIVING_PROFILE_HOVERCRAFT = 1,
};

/// The handling values of a vehicle.
struct CDrivingProfile {
  float m_fNormalMaxVelocity;
  float m_fNormalAccel;
  float m_fTurnMax;
  float m_fTurnLerp;
  float m_fBrakeFactor;
  float m_fSteerLerp;
  float m_fVelCap;
  float m_fLowSkid;
  float m_fHighSkid;
  /// The values of profile 0 (car) or 1 (hovercraft); 0 for any other value, which leaves them as they were.
  int Set(int i_eProfile);
};

/// A running speed boost.
struct CDrivingSpeedBoost {
  float m_fStartDuration;
  float m_fDuration;  // seconds left
  float m_fMaxVelFactor;
  float m_fAccelFactor;
};

struct CDrivingStateWheel {
  TBVector m_vWheelPos;     // world position of the hub
  TBVector m_vWheelOffset;  // hub offset in the car's heading frame
  TBVector m_vGroundPos;
  TBVector m_vGroundNormal;
  int m_boOnGround;
};

struct CCarRearWheelExtraData {
  int m_boSkiddingPrev;  // a skid-mark strip is open
  float m_fSkidTimer;    // sixtieths until the next skid-mark point
};

union DrivingStateBitfield {
  unsigned int allBits;
  struct {
    unsigned int : 25;
    unsigned int bAirborne : 1;
    unsigned int bStartline : 1;
    unsigned int bStationary : 1;
    unsigned int bBraking : 1;
    unsigned int bAccelerating : 1;  // a speed boost above normal speed is running
    unsigned int bTurningRight : 1;
    unsigned int bTurningLeft : 1;  // 0x80000000
  };
};
static_assert(sizeof(DrivingStateBitfield) == 4, "a flag word is 32 bits");

#define DRIVE_WHEEL_COUNT 3
#define DRIVE_FLAME_COUNT 6

class CMainCharacterStateDrive : public CMainCharacterState {
 public:
  CMainCharacterStateDrive();
  ~CMainCharacterStateDrive() override;
  CMainCharacterStateDrive(const CMainCharacterStateDrive&) = delete;
  CMainCharacterStateDrive& operator=(const CMainCharacterStateDrive&) = delete;
  void Update() override;
  void Input() override;
  void GainFocus() override;

  /// Puts the car back on the start line, the countdown at its start.
  void InitialiseForReset();
  /// Installs the driving collision and contact callbacks on the character.
  void InitColCallback();
  /// The car's body hit something: the other side's prop is hit as a driving player; always 1.
  static int DrivingCollisionCallback(_TBSimulation*, _TBBody* i_pxBody, _TBBody* i_pxBody2, _TBSimulationCollision*, int);
  /// The car body's contacts: impact sound, rumble and sparks; always 1.
  static int DrivingContactCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                    _TBSimulationContact* i_pCollisionInfo, int i_collisions);
  /// Starts a boost (replacing a running one); refused while the race is lost. Only a speed factor above
  /// 1 lights the flames and plays the boost sound.
  void ReceiveSpeedBoost(float i_fDuration, float i_fVelModifier, float i_fAccelModifier);
  void ProcessSpeedBoost();
  /// 1 when a nitro was fired (one was left and no boost ran).
  int FireNitro();
  void ProcessStartCountdown();
  void ApplyVelocity();
  void ApplyTurning();
  /// The grip factor of the present speed.
  float CalculateSkidValue();
  void DetectWheelStatusAndOrientate();
  /// World hub position of a wheel: the character's position plus the offset turned by the heading.
  void GetWheelPositions(float* o_vWheel, int i_nWheelNumber);
  void UpdateEffects();
  void UpdateSkidMarks(float* i_afStrengths);
  void ToggleSkidding(int i_boEnabled);
  void FixupAnimList();
  void HandleAnimations();
  void PlayOnStateChange(EDrivingAnimations i_eAnim);
  /// Ends the race: nothing updates until the state gains focus again.
  void EndRace();
  void ZeroCarVelocity();

  TBVector m_vFaceVector;
  TBVector m_vMoveVector;
  TBVector m_vLerpedVector;
  Util_CEnvelope* m_pxSlidingVelModifier;
  float m_fVelocity = 0.0f;
  int m_nDisplayedVelocity = 0;
  float m_fActualVelocity = 0.0f;
  CFWorldNodeEffect* m_pxCollisionSparksEffect = nullptr;
  float m_fSparksTimer = 0.0f;
  TBQuaternion m_qSparksOrient = {0.0f, 0.0f, 0.0f, 1.0f};
  int m_boSparksOn = 0;
  int m_boWheelSpinEffectsAreHotRodSmoke = 0;
  CFSoundResource* m_pxSkidSound = nullptr;
  float m_fSkidVolumeT = 0.0f;
  CFSoundResource* m_pxSparksSound = nullptr;
  float m_fSparksVolumeT = 0.0f;
  float m_fImpactSoundDelay = 0.0f;
  int m_boPermFlamesOn = 0;
  int m_boRaceEnded = 0;
  CDrivingProfile m_xDrivingProfile;
  TBQuaternion m_qFaceOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fDesiredTurnAmount = 0.0f;
  float m_fCurrentTurnAmount = 0.0f;
  DrivingMessageBitfield m_xDrivingMessageBitField;
  DrivingStateBitfield m_xDrivingStateBitfield;
  EDrivingAnimations m_eCurrentAnimation = EDRIVING_ANIMATION_NONE;
  unsigned int m_nDrivingAnimCRCs[EDRIVING_ANIMATION_NOOF] = {};
  TBVector m_vVisualUpVector = {0.0f, 1.0f, 0.0f, 1.0f};
  int m_boEnableCountdown = 0;
  float m_fStartCountdown = 3.0f;
  CDrivingCheckpointTimer* m_pxCheckpointTimer;
  int m_boFreezeCountdown = 0;
  int m_nNumNitros = 0;
  float m_fNumNitros = 0.0f;
  float m_fTimeInAir = 0.0f;
  CFWorldNode* m_pxHighSpeedEffect = nullptr;
  int m_boUsingWrongWaySpline = 0;
  CFWorldNodeSpline* m_pxWrongWaySpline = nullptr;
  CDrivingWrongWaySplineTracker* m_pxWrongWayTracker = nullptr;
  CDrivingSpeedBoost* m_pxSpeedBoost = nullptr;
  CDrivingStateWheel m_xWheels[DRIVE_WHEEL_COUNT] = {};
  CCarRearWheelExtraData m_axRearWheelData[2] = {{0, 0.0f}, {0, 0.0f}};
  CDrivingSoundManager* m_pxDrivingSoundManager;
  int m_boAllWheelsOnGround = 0;
  int m_boAnyWheelOnGround = 0;
  int m_boSkidding = 0;
  float m_fForceSkidTimer = 0.0f;

 private:
  /// Drops a running boost.
  void DeleteSpeedBoost();
  /// The permanent flame and the five boost flames (null where the character names none).
  void FlameEffects(CFWorldNode** o_apxFlames) const;
  /// Shows or hides the wheel-spin effects and the skid marks (the left one of each stands for the pair).
  void ShowWheelEffects(int i_boShow);
  /// Stops the skid loop.
  void StopSkidSound();
  /// The flame texture of the chosen bonus effect onto the flame particle classes.
  void ApplyBonusFlameTexture();
  /// The rear wheels' hub offsets from the skid-mark nodes' attachment offsets.
  void SetWheelOffsets();
  /// Sparks placed at the contact and their release rate set from the impact strength k.
  void PlaceSparks(const float* i_vImpact, const float* i_vNormal, float i_fStrength);
};
