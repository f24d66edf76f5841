/*
 * Runs a car thrown by the roof-top boss and the shadow that marks where it comes down.
 * UpdateProjectile takes the car through NONE, THROWN, DROP and FADE; Launched leaves a flag for
 * NONE and CollisionCallback leaves one for DROP, so neither changes the state itself. The car
 * drives its shadow: SetupShadow when the drop begins, FADE_OUT on landing, Clear when the car is
 * hidden. The owning boss is shared by its cars and holds the count of active ones and the side of
 * the last drop.
 */
#include "CPropRoofTopProjectile.h"

#include <math.h>
#include <string.h>

#include "CPropRoofTopNimbrel.h"
#include "RoofTopDropPoint.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CProjectileManager.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"

const float ROOFTOP_PROJECTILE_DROP_SPEED_MUL = 1.08f;
// Alpha lost per second: starting from 1, the car has faded after about 0.1 s.
const float ROOFTOP_PROJECTILE_FADE_SPEED = 10.0f;
// Negative, so the landing height lies below the shadow: with a radius of 150, the car lands once
// its position is more than 150 under the shadow's.
const float ROOFTOP_PROJECTILE_RADIUS_MUL = -1.0f;
const float ROOFTOP_PROJECTILE_RISE = 600.0f;
const float ROOFTOP_SHADOW_GROUND_RANGE = 4000.0f;

static const float kShadowLift = 10.0f;
static const unsigned int kShadowGroups = 0x00010000u, kShadowExcluded = 0x000C0000u;
static const float kSoundMin = 300.0f, kSoundMax = 3000.0f;
static const float kLandWobble = 20.0f, kLandWobbleTime = 1.0f, kLandWobblesPerSecond = 2.0f;
static const int kLandWobbleStyle = 3;
static const int kShadowGrey = 127;

// --- Shadow ------------------------------------------------------------------------------------

CPropRoofTopShadow::CPropRoofTopShadow()
    : m_fAlpha(0.0f), m_fShadowAlpha(0.0f), m_fShadowScale(0.0f), m_xVerts{}, m_eShadowState(EPROPROOFTOPSHADOWSTATE_NONE) {
  pollFlags.allFlags = 0x84000000u;
  // Updated and drawn in the foreground, never culled by bounds: without the visible-this-frame flag
  // (which a node keeps from its construction when it has no visibility test) it would never be drawn.
  pollFlags.visibleThisFrame = 1;
}

CECRefPointRoofTopShadow* CPropRoofTopShadow::ShadowInfo() const {
  return entityClass ? dynamic_cast<CECRefPointRoofTopShadow*>(entityClass) : nullptr;
}

void CPropRoofTopShadow::Clear() {
  m_eShadowState = EPROPROOFTOPSHADOWSTATE_NONE;
  nodeFlags.visible = 0;
  nodeFlags.enabled = 0;
}

// The altitude is turned back into a ground height: from y 1000 with 700 to the ground, the shadow
// goes to 1000 - (700 - 10) = 310, just above the ground at 300. Both transforms are written so
// that the current and the next placement agree at once.
void CPropRoofTopShadow::SetupShadow(const float* i_vPosition) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const float h = UtilAltitude(i_vPosition, level ? level->worldSector : nullptr, kShadowGroups, kShadowExcluded,
                               ROOFTOP_SHADOW_GROUND_RANGE, this);
  // Leaves state and position as they were. After Clear the state is NONE, which UpdateProjectile
  // takes to mean that there is no shadow height to land by.
  if (h <= UTIL_ALTITUDE_NONE) return;
  for (CFTransform* t : {transform, nextTransform}) {
    if (!t) continue;
    t->position[0] = i_vPosition[0];
    t->position[1] = i_vPosition[1] - (h - kShadowLift);
    t->position[2] = i_vPosition[2];
    t->position[3] = 1.0f;
    t->flags.dirtyTransform = 1;
  }
  m_fShadowScale = 0.0f;
  m_fShadowAlpha = 0.0f;
  m_eShadowState = EPROPROOFTOPSHADOWSTATE_FADE_IN;
  nodeFlags.visible = 1;
  nodeFlags.enabled = 1;
}

// Alpha grows per second but the size per 60th of a second, so the two increments of the entity
// class have different units: an alphaIncrement of 0.5 gives full alpha after 2 s. Without the
// entity class neither value moves and a fade out does not end.
void CPropRoofTopShadow::Update() {
  CFWorldNodeRefPoint::Update();
  CECRefPointRoofTopShadow* info = ShadowInfo();
  if (!info) return;
  switch (m_eShadowState) {
    case EPROPROOFTOPSHADOWSTATE_FADE_IN:
      m_fShadowAlpha += info->alphaIncrement * CFSystem::deltaTSeconds;
      if (m_fShadowAlpha > 1.0f) m_fShadowAlpha = 1.0f;
      m_fShadowScale += info->scaleIncrement * CFSystem::deltaT60ths;
      if (m_fShadowScale > info->maxShadowDimension) m_fShadowScale = info->maxShadowDimension;
      break;
    // Starts from whatever alpha the fade in had reached, so a car that lands early leaves a
    // fainter shadow to fade. The size stays as it is.
    case EPROPROOFTOPSHADOWSTATE_FADE_OUT:
      m_fShadowAlpha -= info->alphaIncrement * CFSystem::deltaTSeconds;
      if (m_fShadowAlpha < 0.0f) {
        m_fShadowAlpha = 0.0f;
        Clear();
      }
      break;
    default:
      break;
  }
}

// m_fShadowScale is half the side: at 200 the square is 400 wide, centred on the node. The corners
// are in triangle strip order, the second and third shared by both triangles; swapping the last
// two would leave part of the square uncovered. An alpha of 1 becomes 127, and 0.5 becomes 63.
void CPropRoofTopShadow::BuildVerts() {
  const float* p = transform ? transform->position : nullptr;
  const float x = p ? p[0] : 0.0f, y = p ? p[1] : 0.0f, z = p ? p[2] : 0.0f, s = m_fShadowScale;
  const float corners[4][5] = {
      {x - s, y, z - s, 1.0f, 1.0f}, {x - s, y, z + s, 0.0f, 1.0f}, {x + s, y, z - s, 1.0f, 0.0f}, {x + s, y, z + s, 0.0f, 0.0f}};
  const int alpha = (int)(m_fShadowAlpha * 127.0f);
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = m_xVerts[i];
    memset(&v, 0, sizeof v);
    v.x = corners[i][0], v.y = corners[i][1], v.z = corners[i][2];
    v.u = corners[i][3], v.v = corners[i][4];
    v.rgba[0] = v.rgba[1] = v.rgba[2] = (unsigned char)kShadowGrey;
    v.rgba[3] = (unsigned char)alpha;
  }
}

// The vertices are already in world space, hence the identity object matrix, and are rebuilt for
// each draw from the current alpha and size. The render states are popped in reverse order of the
// pushes and the z bias goes back to 0, so that later drawing does not inherit them.
void CPropRoofTopShadow::Render_Foreground(TFRoomViewInfo*) {
  BuildVerts();
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 3, 0);
  bdPushRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ZTEST, 2, 0);
  bdSetProjectionMode(1, 0);
  bdSetIdentityObjectMatrix();
  bdSetZBias(-0.1f);
  CECRefPointRoofTopShadow* info = ShadowInfo();
  CFTextureResource* texture = info ? dynamic_cast<CFTextureResource*>(info->shadowTexture.clientPtr) : nullptr;
  bdSetTexture(0, texture ? texture->texturePtr : nullptr);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, m_xVerts, 4);
  bdSetZBias(0.0f);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
  bdPopRenderState(BDRENDERSTATE_ZWRITE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
}

// --- Projectile --------------------------------------------------------------------------------

CPropRoofTopProjectile::CPropRoofTopProjectile()
    : m_boRecordHeight(0),
      m_boCollision(0),
      m_fOriginalHeight(0.0f),
      m_pxRoofTopManager(nullptr),
      m_pxShadow(nullptr),
      m_eState(EPROPROOFTOPPROJECTILESTATE_NONE) {}

CPropRoofTopProjectile::~CPropRoofTopProjectile() {}

// The class check lets in a giant boss or a class derived from it; the cast then still gives null
// for one that is not the roof-top boss. Callers must expect null.
CPropRoofTopNimbrel* CPropRoofTopProjectile::OwnerBoss() const {
  CFWorldNode* owner = m_pxOwner;
  if (!owner || !owner->entityClass) return nullptr;
  const CFEntityClass* ec = owner->entityClass;
  if (ec->classEnum != EFENTITYCLASSID_GIANT_NIMBREL_BOSS && !ec->HasParentClass(EFENTITYCLASSID_GIANT_NIMBREL_BOSS))
    return nullptr;
  return dynamic_cast<CPropRoofTopNimbrel*>(owner);
}

void CPropRoofTopProjectile::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  if (i_nFixupPass == fLastFixupPassNumber && !m_pxRoofTopManager) {
    CECRooftopProjectile* info = entityClass ? dynamic_cast<CECRooftopProjectile*>(entityClass) : nullptr;
    CFWorldNode* manager = info ? info->roofTopController.Node() : nullptr;
    m_pxRoofTopManager = manager && manager->entityClass ? dynamic_cast<CECRoofTopManager*>(manager->entityClass) : nullptr;
    CFWorldNode* shadow = m_pxRoofTopManager ? m_pxRoofTopManager->roofTopRefPtShadow.Node() : nullptr;
    // The cloned flag on the manager's shadow node serves as a claim mark. The first car finds it
    // clear, sets it and takes the node; the second and third find it set and get a clone each.
    // Cars cannot share a shadow, because SetupShadow moves the node. If none can be had,
    // m_pxShadow is null and the car lands by collision alone.
    if (shadow && !shadow->nodeFlags.cloned) {
      shadow->nodeFlags.cloned = 1;
    } else if (shadow) {
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      shadow = level ? level->CloneNode(shadow, 1, shadow->sector, 0, nullptr, 0) : nullptr;
    }
    m_pxShadow = shadow ? dynamic_cast<CPropRoofTopShadow*>(shadow) : nullptr;
  }
  CPropProjectile::PostLoadFixup(i_pxWorld, i_nFixupPass);
}

// Showing leaves the car's state alone. Hiding clears both flags too, so that an old launch or
// touch does not carry over into the next throw.
void CPropRoofTopProjectile::ShowNode(int i_boShow) {
  CPropProjectile::ShowNode(i_boShow);
  if (i_boShow) return;
  if (m_pxShadow) m_pxShadow->Clear();
  m_boCollision = 0;
  m_boRecordHeight = 0;
  m_eState = EPROPROOFTOPPROJECTILESTATE_NONE;
}

// The side is kept on the boss, so the cars of one boss alternate between them: from 0 the flag
// becomes 1 and the right-hand group is used, the next call sets it to 0 and uses the left-hand
// one. It flips even when no drop point is found afterwards.
int CPropRoofTopProjectile::FindDestinationDropPoint(float* o_vPoint) {
  CPropRoofTopNimbrel* boss = OwnerBoss();
  if (!boss) return 0;
  const int right = !boss->m_boHitLeftSide;
  boss->m_boHitLeftSide = right;
  if (!m_pxRoofTopManager) return 0;
  CFWorldNode* node = (right ? m_pxRoofTopManager->rightHandProjectileGroup : m_pxRoofTopManager->leftHandProjectileGroup).Node();
  CFWorldNodeGroup* group = node && node->type == EFWORLDNODETYPE_GROUP ? static_cast<CFWorldNodeGroup*>(node) : nullptr;
  return RoofTopFindDropPoint(group, o_vPoint);
}

static void PlayAt(EGlobalStringCRC sound, float* position) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlaySound(g_globalData.m_xStringCRCs.GetCRC(sound), 255, position, 0, kSoundMin, kSoundMax);
}

// One step of the state machine. The return value tells the caller where to go on in the
// projectile list: this car, or its successor (null at the end of the list) once the car has been
// destroyed in this call.
CPropProjectile* CPropRoofTopProjectile::UpdateProjectile() {
  CPropProjectile* result = this;
  float* v = Velocity();
  float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // With no velocity to write to, the writes below go to a local and are dropped, which spares
  // each state a null check.
  if (!v) v = still;
  CPropRoofTopNimbrel* boss = OwnerBoss();
  switch (m_eState) {
    case EPROPROOFTOPPROJECTILESTATE_NONE:
      FadeMeshAlpha(1.0f, 0.0f);
      m_boCollision = 0;
      ExcludeFromSimulation(1);
      // Set by Launched. The height is taken here, one update after the launch, and is the base
      // that the rise in THROWN is measured from. The boss's count goes up here and down at the
      // end of FADE; the two must stay paired.
      if (m_boRecordHeight) {
        m_fOriginalHeight = transform->position[1];
        m_boRecordHeight = 0;
        m_eState = EPROPROOFTOPPROJECTILESTATE_THROWN;
        if (boss) ++boss->m_nNoofProjectileActive;
      }
      break;
    case EPROPROOFTOPPROJECTILESTATE_THROWN:
      m_boCollision = 0;
      if (transform->position[1] - m_fOriginalHeight > ROOFTOP_PROJECTILE_RISE) {
        float p[4];
        memcpy(p, transform->position, sizeof p);
        // The position is copied again so that nothing a failed search left in p is used. The
        // height is the car's own in both cases: the drop point supplies just x and z.
        if (!FindDestinationDropPoint(p)) memcpy(p, transform->position, sizeof p);  // comes down where it is
        p[1] = transform->position[1];
        p[3] = 1.0f;
        float q[4];
        memcpy(q, transform->orientation, sizeof q);
        TeleportToPoint(p, q, nullptr);
        if (m_pxShadow) m_pxShadow->SetupShadow(p);
        // The fall starts at one gravity step and each DROP update adds 1.08 more: for gravity g
        // and a deltaT60ths of 1, the speed goes g, 2.08g, 3.16g. The car rejoins the simulation
        // here, having been left out of it since NONE, so it can touch things on the way down.
        v[0] = 0.0f, v[1] = g_globalData.m_fGravity, v[2] = 0.0f, v[3] = 1.0f;
        ExcludeFromSimulation(0);
        PlayAt(ESTRINGCRC_SOUND_ROOFTOP_CARFALL, transform->position);
        m_eState = EPROPROOFTOPPROJECTILESTATE_DROP;
      }
      break;
    case EPROPROOFTOPPROJECTILESTATE_DROP: {
      v[1] += g_globalData.m_fGravity * CFSystem::deltaT60ths * ROOFTOP_PROJECTILE_DROP_SPEED_MUL;
      const float radius = simObjectType == EFSIMOBJECT_BODY && body && body->collision ? body->collision->boundingRadius
                                                                                          : boundingRadius;
      // A shadow in state NONE found no ground, so its height means nothing for this drop and
      // m_boCollision alone ends the fall.
      const bool belowShadow = m_pxShadow && m_pxShadow->m_eShadowState != EPROPROOFTOPSHADOWSTATE_NONE &&
                               transform->position[1] - m_pxShadow->transform->position[1] <
                                   radius * ROOFTOP_PROJECTILE_RADIUS_MUL;
      if (belowShadow || m_boCollision) {
        m_bDestroy = 1;
        PlayAt(ESTRINGCRC_SOUND_ROOFTOP_CARIMPACT, transform->position);
        CGameMode_World* level = g_globalData.m_pxCurrentLevel;
        if (level && level->cameraContext) level->cameraContext->Wobble(kLandWobble, kLandWobbleTime, kLandWobbleStyle, kLandWobblesPerSecond);
        v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
        m_boRecordHeight = 0;
        m_eState = EPROPROOFTOPPROJECTILESTATE_FADE;
        FadeMeshAlpha(1.0f, 0.0f);
        if (m_pxShadow) m_pxShadow->m_eShadowState = EPROPROOFTOPSHADOWSTATE_FADE_OUT;
        if (m_pxImpactEffect) {
          for (CFTransform* t : {m_pxImpactEffect->transform, m_pxImpactEffect->nextTransform})
            if (t) memcpy(t->position, transform->position, sizeof(TBVector));
          m_pxImpactEffect->SwitchOn();
        }
      } else {
        // m_vAngVel is taken as the turn of one update, in Euler angles. It is applied to the
        // current orientation and written to the next transform.
        float spin[4], next[4];
        bmVanillaEulerToQuatXYZ(spin, m_vAngVel[0], m_vAngVel[1], m_vAngVel[2]);
        bmVanillaQuatMultiply(next, transform->orientation, spin);
        memcpy(nextTransform->orientation, next, sizeof next);
        nextTransform->flags.dirtyTransform = 1;
      }
      break;
    }
    case EPROPROOFTOPPROJECTILESTATE_FADE: {
      v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
      AlterMeshAlphaByAmount(-ROOFTOP_PROJECTILE_FADE_SPEED * CFSystem::deltaTSeconds, 0.0f);
      // Without an actor resource there is nothing to fade, so alpha counts as 0 and the car is
      // finished on its first FADE update.
      const float alpha = actorResource ? actorResource->fActorAlpha : 0.0f;
      if (alpha <= 0.0f) {
        // The successor is read while the car is still in its list. The lines after
        // DestroyProjectile go on using the car, so that call must leave the object allocated.
        result = m_list && m_next != &m_list->m_head ? static_cast<CPropProjectile*>(m_next) : nullptr;
        ExcludeFromSimulation(0);
        if (CProjectileManager* manager = g_globalData.m_pxProjectileManager) manager->DestroyProjectile(this);
        EnableNode(0);
        ShowNode(0);
        if (m_pxShadow) m_pxShadow->Clear();
        if (boss) --boss->m_nNoofProjectileActive;
        m_eState = EPROPROOFTOPPROJECTILESTATE_NONE;
      }
      break;
    }
  }
  PushVelocity();
  return result;
}

// Either body may be the car; if both are, the first one lands and the second is treated as the
// body that was hit. A touch without another prop still lands the car. bDamagePlayer decides the
// hit type first, so an ice projectile with that flag counts as an enemy projectile, not as ice.
int CPropRoofTopProjectile::CollisionCallback(_TBSimulation*, _TBBody* body1, _TBBody* body2,
                                              _TBSimulationCollision* collision, int) {
  CPropBase* first = body1 ? static_cast<CPropBase*>(static_cast<CFWorldNodeSimulationObject*>(body1->feSimulationObjectNode))
                           : nullptr;
  CPropBase* second = body2 ? static_cast<CPropBase*>(static_cast<CFWorldNodeSimulationObject*>(body2->feSimulationObjectNode))
                            : nullptr;
  CPropRoofTopProjectile* car = dynamic_cast<CPropRoofTopProjectile*>(first);
  CPropBase* other = second;
  if (!car) car = dynamic_cast<CPropRoofTopProjectile*>(second), other = first;
  if (!car) return 1;
  car->m_boCollision = 1;
  const _TFEProjectilePSD* info = car->ProjectileInfo();
  EPSEHitType type = EPSEHIT_TYPE_PLAYER_PROJECTILE;
  if (info && info->flags.bDamagePlayer) type = EPSEHIT_TYPE_ENEMY_PROJECTILE;
  else if (info && info->type == EPSEPROJECTILE_TYPE_ICE_RAY) type = EPSEHIT_TYPE_PLAYER_ICE;
  if (other) other->Hit(type, car, nullptr, collision ? collision->collision.impact : nullptr, car->m_fDamage);
  return 1;
}
