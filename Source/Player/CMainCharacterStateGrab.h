// The Grab state: the character hangs from a ledge edge, shimmies sideways along ledges that allow it
// and pulls itself up with the jump button, lands on top and goes back to moving. The move and jump
// states find the ledge, give its edge and wall normal (SetEdgePosition) and the ledge type.
#pragma once
#include "CMainCharacterState.h"
#include "bMaths/mathsTypes.h"

struct _TBActorNodeInstance;
class CFAnimTreeActorResource;


/// The character's body flag held while it hangs.
#define GRAB_BODY_HOLD_FLAG 0x100u

/// The grab flags (m_xGrabFlags, the first the most significant bit).
enum EPlayerGrabFlag : unsigned int {
  PLAYERGRAB_boCanPullUp = 0x80000000u,
  PLAYERGRAB_boWallNormalSet = 0x40000000u,
  PLAYERGRAB_boDrop = 0x20000000u,
};
union UPLAYERGRABFLAGS {
  unsigned int un32AllFlags;
};

class CMainCharacterStateGrab : public CMainCharacterState {
 public:
  enum ESTATE { ESTATE_NONE = 0, ESTATE_HANGING = 1, ESTATE_PULLINGUP = 2, ESTATE_LANDING = 3 };
  enum ESHIMMYDIRECTION { ESHIMMYDIRECTION_NONE = 0, ESHIMMYDIRECTION_LEFT = 1, ESHIMMYDIRECTION_RIGHT = 2 };

  CMainCharacterStateGrab();
  ~CMainCharacterStateGrab() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;

  /// The ledge's edge point and wall normal.
  void SetEdgePosition(float* i_vEdgePosition, float* i_vWallNormal);
  /// The ledge an entering state found: its edge point and wall normal, the normal of its top and
  /// its kind (ELEDGEGRABTYPE).
  void TakeLedge(float* i_vEdgePosition, float* i_vWallNormal, const float* i_vEdgeSurfaceNormal, unsigned int i_unLedgeType);
  /// Faces into the wall, level.
  void AlignPlayerToWall();
  /// The hang point: the edge point itself.
  void SetPlayerPositionForEdge();
  /// Whether the ledge goes on, shimmy-able, the distance along it from the record's test position.
  int CanShimmy(float i_fShimmyDistance, void* i_pxLedgeGrabData);
  void SetShimmyState(ESHIMMYDIRECTION i_eShimmyState);
  /// Where the pull-up ends: forward by the distance the actor's origin moved, on the ledge's height.
  void MovePlayerAfterFlip();

  TBQuaternion m_qDesiredOrientation;
  TBVector m_vDesiredPosition;
  TBVector m_vEdgePosition;
  TBVector m_vWallNormal;
  TBVector m_vEdgeSurfaceNormal;
  TBVector m_vFlipStartPosition;
  TBVector m_vFlipTeleportPosition;
  _TBActorNodeInstance* m_pxPlayerOriginNode = nullptr;
  CFAnimTreeActorResource* m_pxActor = nullptr;
  ESTATE m_eState = ESTATE_NONE;
  unsigned int m_unLedgeType = 0;
  unsigned int m_unNeedToTeleport = 0;
  int m_aeShimmyAnimations[3] = {};
  ESHIMMYDIRECTION m_eShimmyState = ESHIMMYDIRECTION_NONE;
  UPLAYERGRABFLAGS m_xGrabFlags = {0};
};
