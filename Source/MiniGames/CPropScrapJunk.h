// A bit of junk in the scrap-sorting game: a game object that falls onto the belt, rides it to the
// split and slides off into a bucket, or is lifted by the crane and let fall again. The game's
// controller moves it from state to state; its body's collisions say when a fall has landed.
#pragma once
#include "Game/GameNode.h"
#include "Props/CPropGameObject.h"
#include "qexpEntityClassTypes.h"

class CFWorldNodeEffect;
struct _TBBody;
struct _TBSimulation;
struct _TBSimulationCollision;

enum EJunkState {
  EJUNKSTATE_NONE = 0,
  EJUNKSTATE_PREPARE_DROP = 1,
  EJUNKSTATE_DROP = 2,
  EJUNKSTATE_CONVEYOR_PREPARE_FORWARD = 3,
  EJUNKSTATE_CONVEYOR_FORWARD = 4,
  EJUNKSTATE_CONVEYOR_SPLIT = 5,
  EJUNKSTATE_PREPARE_PICKUP = 6,
  EJUNKSTATE_PICKUP = 7,
  EJUNKSTATE_GRABBER_DROP = 8,
  EJUNKSTATE_GRABBER_CONVEYOR_CHECK = 9,
};

class CPropScrapJunkPiece : public CPropGameObject, public CGameNodeClass {
 public:
  CPropScrapJunkPiece();
  ~CPropScrapJunkPiece() override;
  /// The game object's fix-up; on the first pass the collision callback goes on the body.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;

  /// A landing ends a fall: DROP goes on to the belt, GRABBER_DROP to choosing a side. Another bit
  /// of junk changes nothing. Always 1 (the collision stands).
  static int JunkCollisionCallback(_TBSimulation* sim, _TBBody* body, _TBBody* other, _TBSimulationCollision* collision,
                                   int count);
  /// The collision the body of this bit of junk had with another body.
  void Landed(_TBBody* other);

  EJunkState m_eJunkState;
  EPSEJunkPieceDirection m_eJunkDirection;
  EPSEJunkPieceType m_eJunkType;
  TBVector m_vConveyorBeltMovement;
  TBVector m_vConveyorBeltSideMovement;
  CFWorldNodeEffect* m_pxAttachedHaloEffect;
};

/// 1 for a node whose entity class is the junk's class or derives from it.
int IsJunkNode(const CFWorldNode* node);
/// The bit of junk whose body this is, or null.
CPropScrapJunkPiece* JunkOfBody(_TBBody* body);
