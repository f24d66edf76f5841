// The enemies' script actions. Most run from an animation event of an enemy's actor: the acting enemy
// is the current action node and the muzzle or fist is the event's actor node.
#include <string.h>

#include "CPropArmouredEnemy.h"
#include "CPropBurstingEnemy.h"
#include "CPropPatrollingEnemy.h"
#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/GameScriptSupport.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CNavMeshBase.h"
#include "LevelObjects/CProjectileManager.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_ArmouredShieldSlam.h"
#include "qexp_Character.h"
#include "qexp_EnableEnemyAttack.h"
#include "qexp_FireProjectileAtPlayer.h"
#include "qexp_FireProjectileAtTarget.h"
#include "qexp_FireProjectileForwards.h"
#include "qexp_InflateBurstingEnemy.h"
#include "qexp_ReSpawnGroup.h"
#include "qexp_SetEnemyNavmesh.h"

/// The shield slam: the camera's wobble, and the reach within which it hits the player.
static const float SHIELD_SLAM_WOBBLE_AMPLITUDE = 15.0f, SHIELD_SLAM_WOBBLE_DURATION = 0.5f;
static const int SHIELD_SLAM_WOBBLE_STYLE = 2;
static const float SHIELD_SLAM_WOBBLES_PER_SECOND = 4.0f;
// Both reaches are exclusive: a player exactly 220 away horizontally, or exactly 80 above or
// below, is not hit.
static const float SHIELD_SLAM_REACH_XZ = 220.0f, SHIELD_SLAM_REACH_Y = 80.0f;
static const float SHIELD_SLAM_FORCE = 10.0f, SHIELD_SLAM_DAMAGE = 1.0f;
static const float SHIELD_SLAM_EFFECT_HEIGHT = 50.0f;
static const float HALF_TURN = 3.14159265f;

static bool IsOfClass(const CFWorldNode* node, EFEntityClassId id) {
  // The class itself or a descendant of it passes. A null node or one without an entity class
  // fails, so callers may hand over group slots and action nodes unchecked.
  return node && node->entityClass && (node->entityClass->classEnum == id || node->entityClass->HasParentClass(id));
}

/// A character's own projectile type; -1 for a node that is not a character.
static int CharacterProjectileType(CFWorldNode* node) {
  if (!IsOfClass(node, EFENTITYCLASSID_CHARACTER)) return -1;
  CECCharacter* info = dynamic_cast<CECCharacter*>(node->entityClass);
  return info ? (int)info->projectileType : -1;
}

/// Fires from the event's node with the orientation given, into main character 0's room.
static void Fire(int type, const float* position, const float* orientation, CFWorldNode* owner) {
  CProjectileManager* projectiles = g_globalData.m_pxProjectileManager;
  // Without a projectile manager the shot is dropped silently; without main character 0 it is
  // still fired, but with a null room.
  if (!projectiles) return;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  projectiles->Create(type, player ? player->room : nullptr, position, orientation, 0, 0, 0, owner);
}

/// The orientation that looks from the target back to the muzzle.
static void LookBackFrom(float* orientation, const float* position, const float* target) {
  // The vector is muzzle minus target, so it points away from the target: a muzzle at x = 10 and a
  // target at x = 110 give an x of -100. Swapping the operands would turn the shot right round.
  float d[4] = {position[0] - target[0], position[1] - target[1], position[2] - target[2], 1.0f};
  bmVanillaDirectionToQuat(orientation, d, 0.0f);
}

void FireProjectileForwards(CFFunctionActionParms* parms) {
  CFFireProjectileForwards* block = static_cast<CFFireProjectileForwards*>(parms);
  CFWorldNode* node = fCurrentActionNode;
  float position[4];
  if (!node || !node->transform || !GameAnimEventPoint(position, nullptr, nullptr)) return;
  float orientation[4];
  memcpy(orientation, node->transform->orientation, sizeof orientation);
  // The turn is made on a copy, leaving the node's own orientation alone. It gives this shot the
  // same backward-looking convention that LookBackFrom gives the aimed ones.
  QuatYAdd(orientation, HALF_TURN);
  if (block->horizontalShot) {
    // A level shot goes through a direction vector: the height is zeroed and the rest brought back
    // to unit length before it becomes an orientation again. For example (0.6, 0.8, 0) becomes
    // (0.6, 0, 0) and then (1, 0, 0).
    float direction[4], tilt = 0.0f;
    bmVanillaQuatToDirection(direction, orientation, &tilt);
    direction[1] = 0.0f;
    direction[3] = 1.0f;
    bmVanillaVectorNorm(direction, direction);
    bmVanillaDirectionToQuat(orientation, direction, 0.0f);
  }
  int type = CharacterProjectileType(node);
  // A type of 0 or above from the character's class wins. Otherwise the kind of level decides, and
  // a null level counts as not being a platform level.
  if (type < 0) {
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    type = level && level->m_eGameType == EPSEGAMETYPE_PLATFORM ? EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE
                                                                 : EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1;
  }
  Fire(type, position, orientation, node);
}

void FireProjectileAtTarget(CFFunctionActionParms* parms) {
  CFFireProjectileAtTarget* block = static_cast<CFFireProjectileAtTarget*>(parms);
  CFWorldNode* node = fCurrentActionNode;
  // Casting a null node gives null, so an event without an acting node ends in the same fatal
  // error as one on the wrong class.
  CPropPlatformEnemy* enemy = dynamic_cast<CPropPlatformEnemy*>(node);
  // A world script that attaches this action to anything else is wrong as authored.
  if (!IsOfClass(node, EFENTITYCLASSID_PLATFORM_ENEMY) || !enemy)
    fuFatalError("FireProjectileAtTarget can only be used on entity class Platform Enemy");
  float position[4];
  if (!GameAnimEventPoint(position, nullptr, nullptr)) return;
  // The block's offset is added along the world axes and is not turned with the enemy: a stored
  // target of (100, 50, 0) with an offset of (0, 20, 0) is aimed at as (100, 70, 0).
  float target[4] = {enemy->m_vProjectileTarget[0] + block->targetOffset[0],
                     enemy->m_vProjectileTarget[1] + block->targetOffset[1],
                     enemy->m_vProjectileTarget[2] + block->targetOffset[2], 1.0f};
  float orientation[4];
  LookBackFrom(orientation, position, target);
  const int type = CharacterProjectileType(node);
  Fire(type < 0 ? EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1 : type, position, orientation, node);
}

void FireProjectileAtPlayer(CFFunctionActionParms* parms) {
  CFFireProjectileAtPlayer* block = static_cast<CFFireProjectileAtPlayer*>(parms);
  CFWorldNode* node = fCurrentActionNode;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  float position[4];
  // The player's transform is required here because the aim needs a position, whereas Fire on its
  // own copes with a missing player.
  if (!node || !player || !player->transform || !GameAnimEventPoint(position, nullptr, nullptr)) return;
  const float* p = player->transform->position;
  const float target[4] = {p[0] + block->offset[0], p[1] + block->offset[1], p[2] + block->offset[2], 1.0f};
  float orientation[4];
  LookBackFrom(orientation, position, target);
  const int type = CharacterProjectileType(node);
  Fire(type < 0 ? EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE : type, position, orientation, node);
}

void EnableEnemyAttack(CFFunctionActionParms* parms) {
  CFEnableEnemyAttack* block = static_cast<CFEnableEnemyAttack*>(parms);
  CPropPlatformEnemy* enemy = dynamic_cast<CPropPlatformEnemy*>(fCurrentActionNode);
  if (!enemy) return;
  enemy->SetupHitNode(block->enableAttack, fAnimEventParms.fAnimEventActorNodeInstance, block->nodeRadius, block->damage,
                      block->hitForce);
}

void ArmouredShieldSlam(CFFunctionActionParms*) {
  CPropArmouredEnemy* enemy = dynamic_cast<CPropArmouredEnemy*>(fCurrentActionNode);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!enemy || !enemy->transform) return;
  // The wobble comes before the event point is looked up, so the camera shakes even when that
  // point cannot be found or the player is out of reach.
  if (level && level->cameraContext)
    level->cameraContext->Wobble(SHIELD_SLAM_WOBBLE_AMPLITUDE, SHIELD_SLAM_WOBBLE_DURATION, SHIELD_SLAM_WOBBLE_STYLE,
                                 SHIELD_SLAM_WOBBLES_PER_SECOND);
  float slam[4];
  if (!GameAnimEventPoint(slam, nullptr, nullptr)) return;
  // The slam takes the enemy's own height in place of the event point's, so the vertical test
  // compares the two characters' positions. With the enemy at 100, a player at 30 differs by 70
  // and can be hit, while one at 20 differs by 80 and is not.
  slam[1] = enemy->transform->position[1];
  if (player && player->transform) {
    const float* p = player->transform->position;
    float d[4] = {slam[0] - p[0], 0.0f, slam[2] - p[2], 1.0f};
    // The height difference was left at zero above, so this distance is purely horizontal and the
    // force built from d has no vertical part.
    const float distance = bmVectorXZNorm(d, d);
    const float dy = slam[1] - p[1];
    if (distance < SHIELD_SLAM_REACH_XZ && (dy < 0.0f ? -dy : dy) < SHIELD_SLAM_REACH_Y) {
      float force[4] = {d[0] * SHIELD_SLAM_FORCE, d[1] * SHIELD_SLAM_FORCE, d[2] * SHIELD_SLAM_FORCE, 1.0f};
      player->Hit(EPSEHIT_TYPE_ENEMY_EXPLOSION, enemy, force, slam, SHIELD_SLAM_DAMAGE);
    }
  }
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (enemy->m_nShieldSmashEffectCRC && effects) {
    const float at[4] = {slam[0], slam[1] + SHIELD_SLAM_EFFECT_HEIGHT, slam[2], 1.0f};
    effects->StartEffectByCRC(enemy->m_nShieldSmashEffectCRC, at, nullptr, nullptr, 0, 0, 0, 0);
  }
}

void InflateBurstingEnemy(CFFunctionActionParms*) {
  if (CPropBurstingEnemy* enemy = dynamic_cast<CPropBurstingEnemy*>(fCurrentActionNode)) enemy->Inflate();
}

void ReSpawnGroup(CFFunctionActionParms* parms) {
  CFReSpawnGroup* block = static_cast<CFReSpawnGroup*>(parms);
  CFWorldNodeGroup* group = dynamic_cast<CFWorldNodeGroup*>(GameLevelLazyNode(block->group));
  if (!group || !group->nodePtrs) return;
  // lastUsedItem is an index, hence the inclusive test, and the second bound keeps the walk inside
  // the array: lastUsedItem 7 with maxGroupItems 5 stops after slot 4, and -1 visits nothing.
  for (int i = 0; i <= group->lastUsedItem && i < group->maxGroupItems; ++i) {
    CFWorldNode* member = group->nodePtrs[i];
    if (IsOfClass(member, EFENTITYCLASSID_CHARACTER)) member->Reset();
  }
}

void SetEnemyNavmesh(CFFunctionActionParms* parms) {
  CFSetEnemyNavmesh* block = static_cast<CFSetEnemyNavmesh*>(parms);
  CPropPatrollingEnemy* enemy = dynamic_cast<CPropPatrollingEnemy*>(GameLevelLazyNode(block->enemy));
  CNavMeshBase* mesh = dynamic_cast<CNavMeshBase*>(GameLevelLazyNode(block->navMesh));
  // Both references must resolve to the right class; if either fails, the enemy's current mesh is
  // left as it is.
  if (enemy && mesh) enemy->AssignNavMesh(mesh);
}
