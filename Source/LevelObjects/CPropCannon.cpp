// The cannon (see the header).
#include "CPropCannon.h"

#include <string.h>

#include "CProjectileManager.h"
#include "CPropProjectile.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/crc.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

namespace {
// Fires cannonballs along the cannon's heading, raised by a launch angle taken from the entity
// class. FireCannonball looks up the turret and muzzle nodes at the first shot, works out the
// orientation, picks the starting point, plays the effects there and then asks the projectile
// manager for the ball. Without both nodes it fires from the cannon's own position and leaves the
// turret unturned.
const float kPi = 3.14159265358979f;
const float kDegreesToRadians = 0.017453292f;
const int kCannonCollisionGroup = 0x08000000;
const float kWobbleAmplitude = 15.0f, kWobbleDuration = 0.5f, kWobblesPerSecond = 4.0f;
const int kWobbleStyle = 2;
}  // namespace

CPropCannon::CPropCannon()
    : m_fFireTrajectory(0.0f), m_boUseTurretNode(1), m_boUseMuzzleNode(1), m_pxTurretNode(nullptr),
      m_pxMuzzleNode(nullptr), m_pxFireEffect(nullptr) {}

CPropCannon::~CPropCannon() {}

void CPropCannon::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECCannon* info = dynamic_cast<const CECCannon*>(entityClass);
  if (i_nFixupPass == fFirstFixupPassNumber && info) {
    // Kept in radians for the rotation in FireOrientation; a class value of 45 becomes about
    // 0.785.
    m_fFireTrajectory = info->launchTrajectory * kDegreesToRadians;
    CFWorldNode* effect = info->fireEffect.Node();
    // A node that is not a particle system leaves this null, and PlayEffects then stops after the
    // animation and the camera wobble.
    m_pxFireEffect = effect ? dynamic_cast<CFWorldNodeParticleSystem*>(effect) : nullptr;
  }
  if (i_nFixupPass == fLastFixupPassNumber)
    if (_TBBody* b = simObjectType == EFSIMOBJECT_BODY ? body : nullptr)
      if (b->cNode)
        bcCollisionNodeSetCollisionGroups(b->cNode, (int)0xFFFF0000, kCannonCollisionGroup, (int)0xFFFF0000, 0, 1, 1);
}

// A node that is not found clears its flag, and nothing here sets it again. The search is
// therefore not repeated at every shot, but an actor instance missing at the first shot also
// settles the choice.
void CPropCannon::InitNodes() {
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  _TBActorNodeInstance* root = instance ? instance->rootNodeInstance : nullptr;
  m_pxTurretNode = root ? baFindNodeByCRC(root, bkStringCRC("turret", 0)) : nullptr;
  m_pxMuzzleNode = root ? baFindNodeByCRC(root, bkStringCRC("muzzle", 0)) : nullptr;
  if (!m_pxTurretNode) m_boUseTurretNode = 0;
  if (!m_pxMuzzleNode) m_boUseMuzzleNode = 0;
}

// Gives two results: the pitch alone, which poses the turret node, and the full firing orientation
// for the ball. The cannon's own orientation, or identity without a transform, is turned half a
// turn about Y before the pitch is applied.
void CPropCannon::FireOrientation(float* o_qFire, float* o_qPitch) const {
  float base[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) memcpy(base, transform->orientation, sizeof base);
  QuatYAdd(base, kPi);
  bmVanillaQuatXRotation(o_qPitch, -m_fFireTrajectory);
  bmVanillaQuatMultiply(o_qFire, base, o_qPitch);
}

void CPropCannon::FireCannonball() {
  if (!m_pxTurretNode && m_boUseTurretNode) InitNodes();
  float fire[4], pitch[4];
  FireOrientation(fire, pitch);
  float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  _TBActorInstance* instance = actorResource ? actorResource->actorInstance : nullptr;
  if (m_boUseTurretNode && m_boUseMuzzleNode && instance) {
    // Row 3 of the node's matrix holds its translation. The object matrix then carries that point
    // into the world, and the fourth component of 1 makes its translation count.
    for (int i = 0; i < 3; ++i) at[i] = m_pxMuzzleNode->nodeToLocalWorld[3][i];
    bmGCMatMultiplyVector(instance->objectToWorld, at);
    baSetAdditionalNodeOrientation(m_pxTurretNode, pitch, instance);
  } else if (transform) {
    memcpy(at, transform->position, sizeof at);
  }
  PlayEffects(at);
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  // Without a projectile manager the effects still play but no ball appears. The ball is given the
  // first main character's room, or null if there is no such character.
  if (CProjectileManager* projectiles = g_globalData.m_pxProjectileManager)
    projectiles->Create(EPSEPROJECTILE_TYPE_CANNONBALL, player ? player->room : nullptr, at, fire, 1, 1,
                        EPSEPROJECTILE_TARGET_NONE, nullptr);
}

void CPropCannon::PlayEffects(float* i_vPosition) {
  PlayAnimOfType(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_FIRE), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                 0.5f, 1.0f, 0.0f);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // Every shot shakes the level's camera, whatever its distance from the cannon.
  if (level && level->cameraContext) level->cameraContext->Wobble(kWobbleAmplitude, kWobbleDuration, kWobbleStyle, kWobblesPerSecond);
  CFWorldNodeParticleSystem* effect = m_pxFireEffect;
  if (!effect) return;
  // The effect is moved while switched off, and its previous position and both transforms get the
  // new point, so none of them still holds the place of the last shot when it is switched on
  // again.
  memcpy(effect->previousPosition, i_vPosition, 4 * sizeof(float));
  effect->SwitchOff();
  for (CFTransform* t : {effect->transform, effect->nextTransform})
    if (t) memcpy(t->position, i_vPosition, 4 * sizeof(float));
  effect->effectFlags &= ~FEFFECTFLAG_RESTART;
  effect->SwitchOn();
}
