// The game's camera: the engine camera with a next and a current view state, target tracking through
// a smoothing homer, a ground-following vertical tracking mode, the hold state it asks for, the room
// and sector it is in, a random positional wobble, and the virtual operations every game camera kind
// overrides. Frame times given to cameras are sixtieths of a second.
#pragma once
#include "Game/CHomerQuaternionInertia.h"
#include "Game/CHomerVectorInertia.h"
#include "Game/Util_CDebugObject.h"
#include "feCore/CFCamera.h"

class CFWorldNode;
class CFWorldNodeCamera;
class CFWorldNodeController;
class CFWorldNodeRoom;
class CFWorldSector;
class CFMode_World;
class CGameMode_WorldBase;
struct _TFNodeInstancePtr;

/// How a camera kind resets (what each value means is the kind's).
enum EChaseCam_ResetState {
  ECHASECAM_RESETSTATE_BEHIND = 0,
  ECHASECAM_RESETSTATE_FRONT = 1,
  ECHASECAM_RESETSTATE_CURRENT = 2,
  ECHASECAM_RESETSTATE_CUSTOM = 3,
  ECHASECAM_RESETSTATE_SETUPCUSTOM = 4,
  ECHASECAM_RESETSTATE_NOOF = 5,
};

/// A view: orientation, position (w 1) and horizontal field of view in degrees.
struct CCameraState {
  float qOrientation[4] = {0, 0, 0, 1};
  float vPosition[4] = {0, 0, 0, 1};
  float fFoV = 0.0f;
};

/// The camera's flags, the first the most significant bit.
union TCameraBaseFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 24;
    unsigned int boSupressRoomSectorLoading : 1;  // 0x01000000
    unsigned int boTrackTypeNode : 1;
    unsigned int boUpdateNodeTransform : 1;
    unsigned int boDontAdjustTransform : 1;
    unsigned int boNoVerticalTrack : 1;
    unsigned int boFlipTrackOrientation : 1;
    unsigned int boTrack : 1;
    unsigned int boActive : 1;  // 0x80000000
  };
};
/// The hold state the camera asks for while it is active, the first the most significant bit.
union TCameraHoldFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int boHoldSplineManager : 1;  // 0x08000000
    unsigned int boHoldEnemies : 1;
    unsigned int boHoldPlayer : 1;
    unsigned int boHoldObjects : 1;
    unsigned int boHoldGameObjects : 1;  // 0x80000000
  };
};

/// The ground-following limits: the tracking point stays within this height under the target.
extern const float CAMERA_GROUND_FOLLOW_MAX_HEIGHT;

class CCameraBase : public CFCamera, public Util_CDebugObject {
 public:
  /// The game's cameras set the field of view, the clip planes and update while active.
  explicit CCameraBase(const char* className);
  ~CCameraBase() override;

  // --- The engine camera's slots ---
  void Activate() override;
  void SetAsCurrentCamera() override;
  void UnsetAsCurrentCamera() override;
  /// The erratic frame-rate test, the engine camera's update, then the view while active.
  void Update(float dt) override;

  // --- The game camera's slots ---
  virtual void PostLoadFixup(CFMode_World* world, int passNumber) { (void)world, (void)passNumber; }
  virtual void PreShutdown(int passNumber) { (void)passNumber; }
  virtual void SetCurrentRoomAndSectorBasedOnOffsetFromTarget();
  virtual void TargetTeleported();
  virtual void ForceRotateBehind() {}
  virtual void SetWorld(CGameMode_WorldBase* world) { m_pxWorld = world; }
  virtual void SetTarget(CFWorldNode* node);
  virtual void SetTargetNodeInstance(_TFNodeInstancePtr* instance);
  /// The base keeps the current position as the level's last camera position.
  virtual void Reset(EChaseCam_ResetState state, float angle);
  /// The base tracks its target at once.
  virtual void SetupCamera(int i_boKeepOrientation, int boInitialSetup);
  virtual void DrawDebug() {}

  void InitialiseTransform();
  void InstantTrackUpdate();
  void TrackTarget(float i_fDeltaT60ths, int boInstantTrack);
  void UpdateView(float dt);
  void UpdateTransform(float dt);
  /// Degrees; the engine's field of view changes only when the value does.
  void SetNextFoV(float i_fFoV);
  void SetRoom(CFWorldNodeRoom* pxRoom, CFWorldSector* pxSector, int i_boUpdateCurrentRoom);
  void ErraticWobble(float fViolence, float fDuration);
  void ErraticWobbleUpdate();
  /// The target's position, or null without a target.
  const float* TargetPosition() const;

  float m_fWobbleViolence;
  float m_fWobbleDuration;
  TCameraBaseFlags m_pxCameraFlags;
  TCameraHoldFlags m_pxHoldStateFlags;
  CCameraState m_xNextState;
  CCameraState m_xCurrentState;
  CHomerQuaternionInertia m_xTracker;
  CHomerVectorInertia m_xYTracker;
  CFWorldNodeRoom* m_pxRoom;
  CFWorldSector* m_pxSector;
  CFWorldNodeCamera* m_pxCameraNode;
  CGameMode_WorldBase* m_pxWorld;
  CFWorldNodeController* m_pxController;
  union {
    CFWorldNode* m_pxTarget;
    _TFNodeInstancePtr* m_pxTargetInstance;
  };
  float* m_pvTrackingPos;
  float m_fTargetOrientOffset;
  float m_fGroundHeight;
  float m_fTrackerYLerpNorm;
  int m_boFrameFlip;
};
