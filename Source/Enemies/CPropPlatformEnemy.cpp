/*
 * Carries one ground enemy through loading, its frames, freezing and the level snapshot. In Update
 * the current state acts on a freshly measured distance to the player, then the bounding mesh may
 * overrule the velocity that state wrote, and the melee node is tested last. PostUpdate performs
 * the pending state change and passes the velocity on to the character controller. Freezing
 * borrows a block: SetIce takes it, UpdateIce counts its time down and ClearIce gives it back,
 * with m_pxIceBlock marking the enemy as frozen in between. The snapshot reader depends on the
 * exact field order of the writer.
 */
#include "CPropPlatformEnemy.h"

#include <math.h>
#include <string.h>

#include "CAIManager.h"
#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSFXManager.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CBlockManager.h"
#include "LevelObjects/CPropBlock.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bCollision/colSpace.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/TFAttachmentInfo.h"

const float ENEMY_ICE_CRACK_TIME[3] = {1.0f, 0.5f, 0.2f};
const float PLATFORM_ENEMY_TURN_SPEED = 0.1f;
/// The bounding mesh's push-back is scaled to this many units per sixtieth of a second.
static const float BOUNDING_PUSH_BACK_SPEED = 5.0f;
/// Volume of the enemies' sounds, and the range of the ice sounds.
static const int ENEMY_SOUND_VOLUME = 255;
static const float ENEMY_ICE_SOUND_MIN_RANGE = 1000.0f;
static const float ENEMY_ICE_SOUND_MAX_RANGE = 5000.0f;

CPropPlatformEnemy::CPropPlatformEnemy()
    : m_fDeadTime(0.0f),
      m_pnEnemyAnimCRCs(nullptr),
      m_xBoundingMesh(),
      m_pxIceBlock(nullptr),
      m_fIceLifetimeSeconds(0.0f),
      m_xStateSystem(this),
      m_pxAttackTarget(nullptr),
      m_pxHitNode(),
      m_fDistanceToTargetSqr(0.0f),
      m_fAttackRange(0.0f),
      m_boMatchTextureToHealth(0),
      m_nCurrentTextureFrame(0) {
  memset(m_vProjectileTarget, 0, sizeof m_vProjectileTarget);
  memset(m_vStartPos, 0, sizeof m_vStartPos);
  memset(m_vStartOrientation, 0, sizeof m_vStartOrientation);
  // A w of 1 marks the first two as points; for the orientation it gives (0, 0, 0, 1), the
  // identity quaternion, until the real start pose is stored.
  m_vProjectileTarget[3] = m_vStartPos[3] = m_vStartOrientation[3] = 1.0f;
  m_pxHitNode.m_eHitType = EPSEHIT_TYPE_ENEMY_MELEE;
}

// The table belongs to the enemy, so a CreateAnimLookups override must allocate it with new[]. An
// enemy that never got a table is fine, as deleting null does nothing.
CPropPlatformEnemy::~CPropPlatformEnemy() { delete[] m_pnEnemyAnimCRCs; }

// Null both for an enemy without a class and for a class of another kind, so callers test the
// result before reading settings from it.
CECPlatformEnemy* CPropPlatformEnemy::PlatformEnemyInfo() const {
  return entityClass ? dynamic_cast<CECPlatformEnemy*>(entityClass) : nullptr;
}

static CGameMode_World* Level() { return g_globalData.m_pxCurrentLevel; }

void CPropPlatformEnemy::PlaySoundAtEnemy(unsigned int soundCRC, int boTracking, float minRange, float maxRange) {
  CGameMode_World* level = Level();
  if (!level || !level->m_pxSFXManager || !transform) return;
  level->m_pxSFXManager->PlaySound(soundCRC, (unsigned char)ENEMY_SOUND_VOLUME, transform->position, boTracking,
                                   minRange, maxRange);
}

// --- Fix-up and life cycle ------------------------------------------------------------------------

void CPropPlatformEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECPlatformEnemy* info = PlatformEnemyInfo();
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (info) {
      m_fAttackRange = info->attackRange;
      m_fHealth = (float)info->hitpoints;
      // A missing node, or one that is no navigation mesh, gives null here; the area then stays
      // inactive and the enemy roams without bounds.
      m_xBoundingMesh.m_pxBoundingNavMesh = dynamic_cast<CNavMeshBase*>(info->boundingAreaNavmesh.Node());
      if (m_xBoundingMesh.m_pxBoundingNavMesh) m_xBoundingMesh.m_boActive = 1;
      m_boMatchTextureToHealth = info->matchTextureToHitpoints;
    }
    if (CGameMode_World* level = Level(); level && level->m_pxAIManager) level->m_pxAIManager->RegisterEnemy(this);
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxAttackTarget = g_globalData.m_axMainCharacters[0];
  // A virtual call, so the table of the derived kind is built. Until this last pass PlayAnimByEnum
  // has no table and does nothing.
  CreateAnimLookups();
  if (info && info->multipleFrameTexture) {
    if (actorResource) {
      actorResource->textureAnimSpeed = 0.0f;
      if (m_boMatchTextureToHealth) {
        // Frames count from 0 while health counts from 1: health 3 shows frame 2 and health 1
        // shows frame 0. The animation speed of 0 set above leaves the choice of frame to this
        // value.
        m_nCurrentTextureFrame = (int)(m_fHealth - 1.0f);
        actorResource->textureFixedFrame = (short)m_nCurrentTextureFrame;
      } else {
        actorResource->textureFixedFrame = (short)info->setTextureFrame;
      }
    } else if (m_boMatchTextureToHealth) {
      m_nCurrentTextureFrame = (int)(m_fHealth - 1.0f);
    }
  } else {
    // With a single-frame texture there is nothing to match, so the flag is dropped and Update
    // leaves the texture alone.
    m_boMatchTextureToHealth = 0;
  }
  if (transform) {
    // This pose is where Reset teleports the enemy back to, so it must be taken before the enemy
    // first moves.
    memcpy(m_vStartPos, transform->position, sizeof m_vStartPos);
    memcpy(m_vStartOrientation, transform->orientation, sizeof m_vStartOrientation);
  }
  pauseType = EFSIMOBJECTPAUSE_PERMDISABLE;
  SetCharacter(1, 1, 1, 1);
  if (character) {
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(character->inputVelocity, still, sizeof still);
    memcpy(character->originalInputVelocity, still, sizeof still);
  }
}

void CPropPlatformEnemy::PreShutdown(int i_nShutdownPass) {
  CPropCharacter::PreShutdown(i_nShutdownPass);
  // The body must not call back into an enemy that is being shut down.
  if (_TBBody* b = Body()) b->collisionCallback = nullptr;
}

void CPropPlatformEnemy::Reset() {
  CPropCharacter::Reset();
  const CECPlatformEnemy* info = PlatformEnemyInfo();
  // Death can leave the state machine locked; unless the lock is lifted, the enemy could not be
  // moved into a living state again.
  m_xStateSystem.m_boLockState = 0;
  m_fDeadTime = 0.0f;
  m_boDefeated = 0;
  if (info) {
    m_fAttackRange = info->attackRange;
    m_fHealth = (float)info->hitpoints;
  }
  TeleportToPoint(m_vStartPos, m_vStartOrientation, nullptr);
  EnableNode(1);
  ShowNode(1);
  ExcludeFromSimulation(0);
  // Both the body and the moving transform hold a velocity. Both are cleared, so that motion from
  // before the reset does not carry the enemy away from its start.
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (_TBBody* b = Body()) memcpy(b->velocity, still, sizeof still);
  if (movingTransform) memcpy(movingTransform->velocityPer60th, still, sizeof still);
  // Undoes an earlier DisableBoundingArea, so the enemy is confined again after a reset.
  if (m_xBoundingMesh.m_pxBoundingNavMesh) m_xBoundingMesh.m_boActive = 1;
  if (info && info->multipleFrameTexture && actorResource) {
    actorResource->textureAnimSpeed = 0.0f;
    actorResource->textureFixedFrame = (short)info->setTextureFrame;
  }
}

// --- The frame ------------------------------------------------------------------------------------

void CPropPlatformEnemy::Update() {
  CPropCharacter::Update();
  CGameMode_World* level = Level();
  // While the level holds its enemies, everything below stands still, though the character's own
  // frame has already run. Without a level the enemy keeps running.
  if (level && !level->m_uUpdateFlags.boNPC) return;
  // Measured before the state runs, so the state decides on this frame's distance.
  CheckAttackProximity();
  m_xStateSystem.Update();
  if (m_boMatchTextureToHealth) {
    // The cast cuts the fraction off: health 2.5 gives 1.5 and so frame 1.
    const int frame = (int)(m_fHealth - 1.0f);
    // Below one unit of health the last frame stays.
    if (frame != m_nCurrentTextureFrame && m_fHealth >= 1.0f) {
      m_nCurrentTextureFrame = frame;
      if (actorResource) actorResource->textureFixedFrame = (short)frame;
    }
  }
  // Must follow the state's update: it replaces velocity the state has just written. Run earlier,
  // its push would be overwritten and the enemy could walk off the mesh.
  if (m_xBoundingMesh.m_boActive) UpdateBoundingMesh();
  UpdateHitNode();
}

float CPropPlatformEnemy::CheckAttackProximity() {
  // Returns 0 without a target, which callers may not take for a real closeness;
  // m_fDistanceToTargetSqr keeps its last value.
  if (!m_pxAttackTarget || !m_pxAttackTarget->transform || !transform) return 0.0f;
  m_fDistanceToTargetSqr = bmVanillaVectorSquaredDistance(m_pxAttackTarget->transform->position, transform->position);
  // Squares are compared, which spares a root: with a range of 10, a squared distance of 99 counts
  // as near and 100 does not. The music is told again in each frame the enemy stays near.
  if (!m_boDefeated && m_fDistanceToTargetSqr < m_fAttackRange * m_fAttackRange && g_globalData.m_pxMusicHandler)
    g_globalData.m_pxMusicHandler->AddExcitement(EMUSICEXCITEMENT_TYPE_ENEMYPROXIMITY);
  return m_fDistanceToTargetSqr;
}

void CPropPlatformEnemy::PostUpdate() {
  CPropCharacter::PostUpdate();
  // Each change after the first state is logged (the first is taken on loading, in every level).
  Util_CState* before = m_xStateSystem.m_currentState;
  // Changes asked for during Update take effect here, so a state finishes its frame before another
  // replaces it.
  m_xStateSystem.CheckForStateChange();
  if (before && m_xStateSystem.m_currentState != before && m_xStateSystem.m_currentState)
    bkPrintf("CPropPlatformEnemy: %08x enters %s\n", crc, m_xStateSystem.m_currentState->m_name);
  if (character && movingTransform) {
    const float* v = movingTransform->velocityPer60th;
    // The states write units per sixtieth of a second and the controller is given units per
    // second: 0.1 becomes 6.
    const float input[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    Character_SetInputVelocity(input, 0);
  }
}

int CPropPlatformEnemy::UpdateBoundingMesh() {
  CNavMeshBase* mesh = m_xBoundingMesh.m_pxBoundingNavMesh;
  if (!mesh || !transform) return 0;
  float* velocity = movingTransform ? movingTransform->velocityPer60th : nullptr;
  m_xBoundingMesh.m_boWithinBounds = mesh->CheckWithinBounds(transform->position, m_xBoundingMesh.m_pxLastZone, 1,
                                                             velocity);
  // Kept as the hint for the next test, since the enemy is usually still in or near the same zone.
  m_xBoundingMesh.m_pxLastZone = mesh->m_pxLastZoneFound;
  if (!m_xBoundingMesh.m_boWithinBounds) {
    // The mesh's own vector is scaled too: later readers see the scaled push.
    mesh->m_vPushBackVector[0] *= BOUNDING_PUSH_BACK_SPEED;
    mesh->m_vPushBackVector[1] *= BOUNDING_PUSH_BACK_SPEED;
    // The push vector is flat: element 0 is x and element 1 is z. An axis with no push keeps the
    // state's velocity, so the enemy can slide along an edge. A push of (0, 1) becomes (0, 5),
    // which sets z to 5 and leaves x as it was.
    if (velocity && mesh->m_vPushBackVector[0] != 0.0f) velocity[0] = mesh->m_vPushBackVector[0];
    if (velocity && mesh->m_vPushBackVector[1] != 0.0f) velocity[2] = mesh->m_vPushBackVector[1];
  }
  // The mesh itself reports whether the player is on it. The time adds up in seconds and falls
  // back to 0 as soon as the player returns.
  if (mesh->m_boPlayerInBounds)
    m_xBoundingMesh.m_fTimePlayerOutOfBounds = 0.0f;
  else
    m_xBoundingMesh.m_fTimePlayerOutOfBounds += CFSystem::deltaTSeconds;
  return m_xBoundingMesh.m_boWithinBounds;
}

void CPropPlatformEnemy::SetupHitNode(int boEnable, _TBActorNodeInstance* pxNode, float fRadius, int nDamage,
                                      int nForce) {
  m_pxHitNode.m_boEnabled = boEnable;
  // Switching off changes only the flag; node, reach, damage and push keep their old values until
  // the next switch-on.
  if (!boEnable) return;
  m_pxHitNode.m_pxNode = pxNode;
  m_pxHitNode.m_fRadius = fRadius;
  m_pxHitNode.m_nDamage = nDamage;
  m_pxHitNode.m_nForce = nForce;
  m_pxHitNode.m_eHitType = EPSEHIT_TYPE_ENEMY_MELEE;
}

void CPropPlatformEnemy::UpdateHitNode() {
  // Cleared before the early returns, so the flag speaks for this frame only, even when the node
  // is switched off.
  m_pxHitNode.m_boContact = 0;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!m_pxHitNode.m_boEnabled || !m_pxHitNode.m_pxNode || !player || !player->transform || !transform) return;
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  // Row 3 of the node's matrix is its position within the actor; the instance's matrix then takes
  // it into the world.
  float point[4] = {m_pxHitNode.m_pxNode->nodeToLocalWorld[3][0], m_pxHitNode.m_pxNode->nodeToLocalWorld[3][1],
                    m_pxHitNode.m_pxNode->nodeToLocalWorld[3][2], 1.0f};
  if (instance) bmGCMatMultiplyVector(instance->objectToWorld, point);
  _TBBody* playerBody = player->Body();
  const float playerRadius = playerBody && playerBody->collision ? playerBody->collision->boundingRadius : 0.0f;
  const float reach = m_pxHitNode.m_fRadius + playerRadius;
  const float* p = player->transform->position;
  // The player counts as a sphere around its position. Writing the test as a negated less-than
  // also leaves when the distance is not a number.
  if (!(bmVanillaVectorSquaredDistance(point, p) < reach * reach)) return;
  float mid[4], dir[4], contact[4], force[4];
  // The blow is taken to come from midway between node and enemy, so it pushes the player away
  // from the body as well as the weapon. With the player at x 0, the node at 2 and the enemy at 4,
  // the midpoint is 3 and the direction +1; a player radius of 1 puts the contact at 1, and a
  // force of 10 becomes -10.
  for (int k = 0; k < 3; ++k) mid[k] = (point[k] + transform->position[k]) * 0.5f;
  mid[3] = 1.0f;
  for (int k = 0; k < 3; ++k) dir[k] = mid[k] - p[k];
  dir[3] = 1.0f;
  bmVanillaVectorNorm(dir, dir);
  for (int k = 0; k < 3; ++k) {
    contact[k] = p[k] + dir[k] * playerRadius;
    force[k] = dir[k] * -(float)m_pxHitNode.m_nForce;
  }
  contact[3] = force[3] = 1.0f;
  player->Hit(m_pxHitNode.m_eHitType, this, force, contact, (float)m_pxHitNode.m_nDamage);
  m_pxHitNode.m_boContact = 1;
}

_TFNavMeshZone* CPropPlatformEnemy::FindNearestPointInNavmesh(float* vNearPoint) {
  CNavMeshBase* mesh = m_xBoundingMesh.m_pxBoundingNavMesh;
  if (!mesh || !mesh->transform || !transform) return nullptr;
  const float* origin = mesh->transform->position;
  // Only the mesh's position is subtracted, so the lookup works in coordinates relative to its
  // origin, without any rotation.
  const float x = transform->position[0] - origin[0], z = transform->position[2] - origin[2];
  _TFNavMeshZone* zone = mesh->FindZoneFromLocalPosition(x, 0.0f, z, nullptr, 1);
  if (!zone) return nullptr;
  float* const* c = zone->corners;
  // Corners hold x and z. The point lies halfway between corners 0 and 2 in x, and halfway between
  // m and corner 1 in z. For a triangle (0, 0), (2, 6), (4, 2), m is 0 and the point is (2, 3),
  // which lies inside.
  const float m = zone->IsTriangle() ? fminf(c[0][1], c[2][1]) : c[0][1];
  vNearPoint[0] = (c[0][0] + c[2][0]) * 0.5f + origin[0];
  vNearPoint[1] = transform->position[1] + origin[1];
  vNearPoint[2] = (m + c[1][1]) * 0.5f + origin[2];
  vNearPoint[3] = 1.0f;
  return zone;
}

// --- Ice ------------------------------------------------------------------------------------------

void CPropPlatformEnemy::SetIce() {
  CGameMode_World* level = Level();
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CPropBlock* block = nullptr;
  if (level && level->m_pxBlockManager) {
    const CECMainCharacter* playerInfo = player ? player->MainCharacterInfo() : nullptr;
    // The block named by the player's class is handed to the manager along with the request; null
    // is passed when there is no player or no such block.
    block = level->m_pxBlockManager->GetFreeBlock(playerInfo ? dynamic_cast<CPropBlock*>(playerInfo->iceBlock1.Node()) : nullptr);
  }
  if (block) {
    if (room) {
      block->SetRoom(room);
      TFAttachmentInfo* child = block->childAttachmentInfo;
      // What hangs on the block has a room of its own and must move along with it.
      if (CPropBase* attached = child ? dynamic_cast<CPropBase*>(child->attachChild) : nullptr) attached->SetRoom(room);
    }
    StopSimulationMovement();
    UpdatePositionInSimulation(1, 1, -1.0f);
    block->TeleportToNode(this, true, false, true);
    if (_TBBody* b = block->simObjectType == EFSIMOBJECT_BODY ? block->body : nullptr; b && b->cNode)
      bcCollisionNodeSetCollisionGroups(b->cNode, (int)0xFFFF0000u, 0x00010000, (int)0xFFFF0000u, (int)0xFFD30000u, 1, 1);
    block->EnableBlock(1, this);
    // The thaw time comes from the player's control profile. Without a player it is 0, and the
    // first UpdateIce reports the enemy thawed.
    m_fIceLifetimeSeconds = player ? player->m_xControlProfile.m_fIceThawTime : 0.0f;
    if (block->actorResource) block->actorResource->textureFixedFrame = 0;
    SetCurrentAnimFrame(0.5f);
    SetAnimSpeed(1, 0.0f, 0.0f, 1);
    // The frozen enemy leaves the simulation and the block stands in its place; ClearIce must run
    // to bring it back.
    ExcludeFromSimulation(1);
  }
  // Stored even when null: that is how a freeze without a free block ends, as UpdateIce then
  // returns 1 at once.
  m_pxIceBlock = block;
}

int CPropPlatformEnemy::UpdateIce() {
  // The frame in which the time runs out still returns 0; the following call returns 1. Breaking
  // the ice is left to the caller, through ClearIce.
  if (m_fIceLifetimeSeconds <= 0.0f || !m_pxIceBlock) return 1;
  m_fIceLifetimeSeconds -= CFSystem::deltaTSeconds;
  if (CFActorResource* actor = m_pxIceBlock->actorResource) {
    // Frames only ever rise. With 0.4 seconds left the limits 1.0 and 0.5 are passed but 0.2 is
    // not, so the block shows frame 2, even if one long frame skipped the first crack.
    for (int i = 0; i < 3; ++i)
      if (m_fIceLifetimeSeconds < ENEMY_ICE_CRACK_TIME[i] && actor->textureFixedFrame < i + 1)
        actor->textureFixedFrame = (short)(i + 1);
  }
  return 0;
}

void CPropPlatformEnemy::ClearIce(int i_boSilent) {
  CPropBlock* block = m_pxIceBlock;
  if (!block) return;
  // Silence is honoured only for a living enemy; one that dies in the ice shatters with sound and
  // effect regardless.
  if (!i_boSilent || m_fHealth <= 0.0f) {
    PlaySoundAtEnemy(bkStringCRC("s_jelly_unfreeze.wav", 0), 0, ENEMY_ICE_SOUND_MIN_RANGE, ENEMY_ICE_SOUND_MAX_RANGE);
    CEffectManager* effects = g_globalData.m_pxEffectManager;
    const CECBlockObject* blockClass = dynamic_cast<const CECBlockObject*>(block->entityClass);
    CFWorldNode* shatter = blockClass ? blockClass->shatterEffect.Node() : nullptr;
    if (effects && shatter && transform) {
      // A death starts the shatter effect twice at the same spot, a mere thaw once.
      const int starts = m_fHealth <= 0.0f ? 2 : 1;
      for (int i = 0; i < starts; ++i)
        effects->StartEffect(shatter, transform->position, transform->orientation, this, 1, 1, 1, 0);
    }
  }
  block->EnableBlock(0, nullptr);
  // Forgetting the block makes a second call harmless and leaves the block to its manager.
  m_pxIceBlock = nullptr;
  SetAnimSpeed(0x200, 0.0f, 0.0f, 1);
  ExcludeFromSimulation(0);
  // Done after the enemy is back in the simulation, so that it resumes at rest and at its present
  // position.
  StopSimulationMovement();
  UpdatePositionInSimulation(1, 1, -1.0f);
}

// --- Animation ------------------------------------------------------------------------------------

void CPropPlatformEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  // Only negative numbers are refused; the caller must keep the number below the size of the table
  // its kind built.
  if (!m_pnEnemyAnimCRCs || i_nEnumElement < 0) return;
  PlayAnimOfType(m_pnEnemyAnimCRCs[i_nEnumElement], i_eLoopStyle, EFANIMIGNORE_NONE, 0, -1, 0.5f, 1.0f, 0.0f);
}

// --- Snapshot record ------------------------------------------------------------------------------

int CPropPlatformEnemy::UserFunction1(void* i_pParms) {
  CPropCharacter::UserFunction1(i_pParms);
  SaveGraphicStatus(nullptr);
  // The enabled flag and the health close the record as two values of 4 bytes, the 8 bytes
  // UserFunction2 checks for. A change here needs the same change there.
  UtilWriteInt(g_ppSaveDataPos, nodeFlags.enabled ? 1 : 0);
  UtilWriteFloat(g_ppSaveDataPos, m_fHealth);
  return 0;
}

int CPropPlatformEnemy::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4, true)) {
    bkPrintf("CPropPlatformEnemy::UserFunction2: the snapshot record of node %08x is cut short at its defeated flag; "
             "it is not read\n",
             crc);
    return 0;
  }
  int defeated = 0;
  UtilReadInt(c, &defeated);
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!UtilSaveDataFits(c, 8, true)) {
    bkPrintf("CPropPlatformEnemy::UserFunction2: the snapshot record of node %08x is cut short at its health; it is "
             "not read\n",
             crc);
    return 0;
  }
  int enabled = 0;
  float health = 0.0f;
  UtilReadInt(c, &enabled);
  UtilReadFloat(c, &health);
  // Both fields are set only once the whole record has been read, so one cut short leaves them as
  // they were.
  m_boDefeated = defeated;
  m_fHealth = health;
  // An enemy saved when already defeated but still enabled is removed at once instead of resuming
  // its death.
  if (m_boDefeated && enabled) {
    ExcludeFromSimulation(1);
    EnableNode(0);
    ShowNode(0);
  }
  if (actorResource) {
    // A fade under way when the snapshot is loaded must not leave the actor see-through; the pass
    // flags are refreshed after the alpha has changed.
    actorResource->fActorAlpha = 1.0f;
    actorResource->RefreshRenderPassFlags();
  }
  if (m_xBoundingMesh.m_pxBoundingNavMesh) m_xBoundingMesh.m_boActive = 1;
  return 1;
}
