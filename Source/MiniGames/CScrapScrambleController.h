// The scrap-sorting mini-game: junk pieces drop one by one onto a belt, ride it to a split and slide
// off into a good or a bad bucket. The player drives a crane along the belt by turning the sticks and
// lifts pieces with its beam to drop them elsewhere; each correct drop scores and throws out a bonus Z
// the crane can lift too. The controller is a data table whose rows describe the pieces in the order
// in which they drop.
#pragma once
#include "CPropScrapJunk.h"
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECScrapScrambleManager;
class CFController;
class CFSoundResource;
class CFWorldNodeEffect;
class CGameMode_MiniGame;
class CPropBase;
class CPropCharacter;
class CRefPointSpritePickup;
struct _TFNodeInstancePtr;
struct _TBCollision;

#define SCRAP_NOOF_PIECES 6
#define SCRAP_NOOF_PICKUPS 5
#define SCRAP_NOOF_MESHES 26
#define SCRAP_NOOF_JUNK_ROWS 24

enum EJunkZPickupState {
  EJUNKZPICKUPSTATE_NONE = 0,
  EJUNKZPICKUPSTATE_CONVEYOR = 1,
  EJUNKZPICKUPSTATE_FLOATUP_INIT = 2,
  EJUNKZPICKUPSTATE_FLOATUP = 3,
};

/// A bonus Z in play.
struct CJunkZPickup {
  CRefPointSpritePickup* pxZPickupSprite;  // null while the slot is free
  EJunkZPickupState eState;
  int movingLeft;
  float m_noCollisionTimer;
};

class CScrapScrambleController : public TGameNode<CFWorldNodeDataTable> {
 public:
  CScrapScrambleController();
  ~CScrapScrambleController() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;

  /// The crane's ray: a junk piece's body becomes the piece on the crane.
  static int RayCollisionCallback(_TBSimulation* sim, _TBBody* body, const float* start, const float* dir,
                                  _TBCollision* records, int count, void* context);

  void DropJunkPiece();
  void SetupJunkPiece(CPropScrapJunkPiece* piece, int row);
  void UpdatePad();
  void UpdateJunkPieces();
  void UpdateCrane();
  void UpdatePickups();
  void SetCraneGrabPoint();
  void FindJunkPieceToPickup();
  /// 1 when the piece went into a bucket (and back to NONE).
  int CheckPieceInBucket(CPropScrapJunkPiece* piece);
  void SetupPickup(const float* position, int direction);
  void InitJunkPieces();

  CECScrapScrambleManager* Info() const { return m_pxEntityInfo; }

  union {
    unsigned int allFlags;
    struct {
      unsigned int : 30;
      unsigned int boPieceInWrongBucket : 1;
      unsigned int boPieceInCorrectBucket : 1;  // the most significant flag
    };
  } m_pxInfoFlags;
  CGameMode_MiniGame* m_pxWorld;
  CECScrapScrambleManager* m_pxEntityInfo;
  CFWorldNodeDataTable* m_pxDataTable;
  CFController* m_pxController;
  CPropCharacter* m_pxQuilly;
  CFWorldNodeProp* m_pxCraneGrabber;
  _TFNodeInstancePtr* m_pxGrabberAttachNode;
  CFWorldNodeEffect* m_pxElectricityEffect;
  CFWorldNodeEffect* m_pxHaloEffect[SCRAP_NOOF_PIECES];
  float m_fSinAngle;
  TBVector m_vConveyorStartPoint, m_vConveyorSplitPoint, m_vConveyorForwardMovement, m_vConveyorLeftMovement,
      m_vConveyorRightMovement;
  CPropBase* m_pxGoodBucket;
  CPropBase* m_pxBadBucket;
  TBVector m_vGoodBucketPoint, m_vBadBucketPoint, m_vCraneVelocity, m_vCraneGrabPoint, m_vGrabVelocity;
  CPropScrapJunkPiece* m_pxJunkObject;
  CPropScrapJunkPiece* m_pxJunkPiece[SCRAP_NOOF_PIECES];
  int m_nNoofJunkPiecesDropped;
  int m_nNoofJunkPiecesInBins;
  float m_fPrevStickValues[2];
  int m_boDisableCraneMovement;
  float m_fJunkReleaseTimer;
  unsigned int m_un32MeshCRC[SCRAP_NOOF_MESHES];
  CJunkZPickup m_xZPickup[SCRAP_NOOF_PICKUPS];
  int m_nCurrentPickup;
  int m_nBonusZs;
  CFSoundResource* m_pxCraneSoundResource;
  float m_fConveyorSpeed, m_fJunkReleaseTime, m_fCraneAcceleration, m_fCraneDecceleration, m_fCraneTopSpeed,
      m_fStickAngleDiff, m_fStickMagnitudeDiff;

  static CPropScrapJunkPiece* s_pxGrabbedPiece;
  static CJunkZPickup* s_pxGrabbedSprite;
  static int m_nNoOfGoodBinDrops;
  static int m_nNoOfBadBinDrops;
  static int m_nNoOfCorrectDrops;
  static int m_nTargetDrops;
  static float m_fCountdown;

  /// The mesh table's names, in order: good 0 to 7, bad 8 to 16, neutral 17 to 25.
  static const char xJunkMeshNames[SCRAP_NOOF_MESHES][32];

 private:
  void StartBeam(CFTransform* end);
  void StopBeam();
  /// The side a thing at the position slides off to: the angle between the way back up the belt and
  /// the way to the split, signed by the side.
  float SideAngle(const float* position) const;
  /// 1 in the good bucket, 2 in the bad one, 0 in neither.
  int BucketAt(const float* position) const;
  /// The bucket (1 good, 2 bad) swallows.
  void SwallowIn(int bucket);
  /// The slot lets go of a Z that left play by itself; the crane drops its beam if it was lifting it.
  void LoseZ(CJunkZPickup& z);
  int m_boTableShortLogged;
};
