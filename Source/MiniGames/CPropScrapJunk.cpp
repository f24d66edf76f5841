// The scrap-sorting game's junk (see the header).
#include "CPropScrapJunk.h"

#include "Game/CGlobalData.h"
#include "Props/PropBodyContext.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "frRuntime/CFWorldNodeEffect.h"

// Ends a junk piece's fall when its body touches something. On the first fix-up pass the piece
// hangs a static callback on its body; a contact then leads from the body's context back to the
// piece, which moves itself on from either falling state. The controller makes the other state
// changes, so both sides share m_eJunkState.
CPropScrapJunkPiece::CPropScrapJunkPiece()
    : CGameNodeClass("CPropScrapJunkPiece", kGameFamilyProp),
      m_eJunkState(EJUNKSTATE_NONE),
      m_eJunkDirection(EPSEJUNKPIECE_DIRECTION_LEFT),
      m_eJunkType(EPSEJUNKPIECE_TYPE_NEUTRAL),
      m_vConveyorBeltMovement{0.0f, 0.0f, 0.0f, 1.0f},
      m_vConveyorBeltSideMovement{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxAttachedHaloEffect(nullptr) {}

CPropScrapJunkPiece::~CPropScrapJunkPiece() {}

void CPropScrapJunkPiece::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber && body) body->collisionCallback = JunkCollisionCallback;
}

int IsJunkNode(const CFWorldNode* node) {
  const CFEntityClass* c = node ? node->entityClass : nullptr;
  return c && (c->classEnum == EFENTITYCLASSID_SCRAP_JUNK_PIECE || c->HasParentClass(EFENTITYCLASSID_SCRAP_JUNK_PIECE));
}

CPropScrapJunkPiece* JunkOfBody(_TBBody* body) {
  if (!body || !body->context) return nullptr;
  CPropBase* prop = ((TPropBodyContext*)body->context)->pxProp;
  return IsJunkNode(prop) ? dynamic_cast<CPropScrapJunkPiece*>(prop) : nullptr;
}

void CPropScrapJunkPiece::Landed(_TBBody* other) {
  // Contact with another piece is ignored, so junk landing on junk goes on falling until it
  // touches something else. After a real landing the state has changed, so later contacts fall
  // through both tests and the impact sound is not repeated.
  if (other && JunkOfBody(other)) return;
  if (m_eJunkState == EJUNKSTATE_DROP) {
    m_eJunkState = EJUNKSTATE_CONVEYOR_PREPARE_FORWARD;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (level && level->m_pxSFXManager)
      level->m_pxSFXManager->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_METAL_IMPACT], 255, nullptr, 0, 300.0f, 3000.0f);
  } else if (m_eJunkState == EJUNKSTATE_GRABBER_DROP) {
    m_eJunkState = EJUNKSTATE_GRABBER_CONVEYOR_CHECK;
  }
}

int CPropScrapJunkPiece::JunkCollisionCallback(_TBSimulation*, _TBBody* body, _TBBody* other, _TBSimulationCollision*,
                                               int) {
  if (CPropScrapJunkPiece* junk = JunkOfBody(body)) junk->Landed(other);
  return 1;
}
