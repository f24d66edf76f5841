// A projectile (see the header).
#include "CPropProjectile.h"

#include <math.h>
#include <string.h>

#include "CProjectileManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bCollision/collGeometry.h"
#include "bCollision/colPrims.h"
#include "bCollision/simulationContact.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeEffect.h"

namespace {

// The share is applied once per UpdateProjectile call and does not scale with the frame time. Each
// call leaves 0.7 of the gap, so after three calls about 0.34 of the first difference remains.
const float kHomingLerp = 0.3f;       // the share of the way the velocity turns towards the point each frame
const float kHomingStopFrames = 3.0f; // within this many frames of travel homing stops for good
// The side and top points of the flying player's path lie this share of its flight area's X extent off it.
const float kHomingExtentShare = 0.6f;
// As x, y, z, w this is sin 90° on Y and cos 90° in w, which makes a turn of 180° about Y.
const float kHalfTurnY[4] = {0.0f, 1.0f, 0.0f, 0.0f};

CProjectileManager* Manager() { return g_globalData.m_pxProjectileManager; }

/// The conjugate: the inverse turn of a unit quaternion.
void Inverse(float* dest, const float* q) { dest[0] = -q[0], dest[1] = -q[1], dest[2] = -q[2], dest[3] = q[3]; }

/// The orientation whose forward axis runs along v, after a half turn about Y (the actor faces
/// backwards in its own frame).
void LookAlong(float* dest, const float* v) {
  // Callers pass velocities in different units: FireAtPosition one per second, the weave one per
  // sixtieth.
  const float back[4] = {-v[0], -v[1], -v[2], 1.0f};
  float look[4];
  bmVanillaDirectionToQuat(look, back, 0.0f);
  bmVanillaQuatMultiply(dest, kHalfTurnY, look);
}

/// A draw from the shared random sequence mapped to -1..1.
float RandomSigned() { return (float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f; }

}  // namespace

// A running time of exactly 0 marks a shot that has not flown yet. The first UpdateProjectile
// inside the simulation sees it, samples the launch velocity and draws the weave values.
CPropProjectile::CPropProjectile()
    : m_fTimeRunningSeconds(0.0f),
      m_nLocalType(0),
      m_fDamage(0.0f),
      m_bDestroy(0),
      m_eTarget(EPSEPROJECTILE_TARGET_NONE),
      m_pxTarget(nullptr),
      m_pxOwner(nullptr),
      m_pxImpactEffect(nullptr),
      m_pxBigImpactEffect(nullptr),
      m_pxLaunchEffect(nullptr),
      m_pxMovementSound(nullptr),
      m_vAngVel{0.0f, 0.0f, 0.0f, 1.0f},
      m_vOrigVel{0.0f, 0.0f, 0.0f, 0.0f},
      m_fWeaveFrequency(0.0f),
      m_fWeaveAmplitude(0.0f),
      m_fWeaveAmplitudeOrig(0.0f) {}

CPropProjectile::~CPropProjectile() {}

// Null when the node has no class or one of another kind, so users of the result test it first.
const _TFEProjectilePSD* CPropProjectile::ProjectileInfo() const {
  const CECProjectile* c = entityClass ? dynamic_cast<const CECProjectile*>(entityClass) : nullptr;
  return c ? &c->projectilePSD : nullptr;
}

// The pointer leads straight into the moving transform, so writing through it changes the velocity
// in place. The body does not notice until PushVelocity runs.
float* CPropProjectile::Velocity() {
  return transform && transform->flags.moving ? movingTransform->velocityPer60th : nullptr;
}

// The transform's velocity is the master copy and the body only receives it, so call this after a
// change made through Velocity(). A value of 0.5 per sixtieth becomes 30 per second. Without a
// moving transform or a body nothing happens.
void CPropProjectile::PushVelocity() {
  const float* v = Velocity();
  if (!v || simObjectType != EFSIMOBJECT_BODY || !body) return;
  const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
  bcBodySetVelocity(body, perSecond, EBBODYSPACEREF_WORLD);
}

void CPropProjectile::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // Copies made from a template carry the cloned flag. Without this test each pooled copy would
  // enter the palette as a template of its own.
  if (i_nFixupPass == fFirstFixupPassNumber && !nodeFlags.cloned)
    if (CProjectileManager* manager = Manager()) manager->AddProjectileToPalette(this);
}

// Only the upper 16 bits change and the lower half keeps what the node was given: groups
// 0x00400003 become 0x00200003 for a player shot. The player flag is tested first and wins over
// the type. The two body-collision types share the enemy's group value and differ only in what
// they exclude, which is the whole upper half except bit 0x00080000.
void CPropProjectile::SetCollisionGroups(int i_bPlayerProjectile) {
  const _TFEProjectilePSD* info = ProjectileInfo();
  const int type = info ? (int)info->type : 0;
  unsigned int groups = PROJECTILE_ENEMY_GROUPS, excluded = PROJECTILE_ENEMY_EXCLUDED;
  if (i_bPlayerProjectile) {
    groups = PROJECTILE_PLAYER_GROUPS, excluded = PROJECTILE_PLAYER_EXCLUDED;
  } else if (type == EPSEPROJECTILE_TYPE_GP_BODY_COL || type == EPSEPROJECTILE_TYPE_GP_ARM_COL) {
    groups = PROJECTILE_BODY_COL_GROUPS, excluded = PROJECTILE_BODY_COL_EXCLUDED;
  }
  collisionGroups = (int)(((unsigned int)collisionGroups & 0xFFFFu) | groups);
  excludedCollisionGroups = (int)(((unsigned int)excludedCollisionGroups & 0xFFFFu) | excluded);
  // The body's collision node holds groups of its own, so it is brought into line under masks that
  // cover the same upper half.
  if (simObjectType == EFSIMOBJECT_BODY && body && body->cNode)
    bcCollisionNodeSetCollisionGroups(body->cNode, (int)0xFFFF0000u, (int)groups, (int)0xFFFF0000u, (int)excluded, 1, 1);
}

// The class's fireVelocity is in the shot's own frame and per second. It is rotated by the given
// orientation and stored per sixtieth, so (0, 0, 30) at identity gives 0.5 along Z. A null
// orientation counts as identity. Without class settings the velocity becomes zero.
void CPropProjectile::SetProjectileMotion(const float* i_vPos, const float* i_qOrient) {
  const _TFEProjectilePSD* info = ProjectileInfo();
  static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* q = i_qOrient ? i_qOrient : identity;
  float fire[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (info) {
    float local[4] = {info->fireVelocity[0], info->fireVelocity[1], info->fireVelocity[2], 1.0f};
    bmVanillaQuatRotateVector2(fire, q, local);
  }
  if (float* v = Velocity())
    for (int k = 0; k < 3; ++k) v[k] = fire[k] / 60.0f;
  // The velocity above was rotated by q alone. The half turn belongs only to the orientation the
  // model is shown with; using it for the velocity would send the shot backwards.
  float orientation[4];
  bmVanillaQuatMultiply(orientation, kHalfTurnY, q);
  if (transform && i_vPos) {
    memcpy(transform->position, i_vPos, 3 * sizeof(float));
    memcpy(transform->orientation, orientation, sizeof orientation);
  }
  // The next transform is placed as well, so that the two transforms agree on where a reused shot
  // now is.
  if (nextTransform) {
    if (i_vPos) memcpy(nextTransform->position, i_vPos, 3 * sizeof(float));
    memcpy(nextTransform->orientation, orientation, sizeof orientation);
  }
  // A pooled body may still carry motion from its last flight, so it is stopped before it is
  // placed. The new velocity goes in through PushVelocity at the very end, because a stop after
  // that would wipe it.
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    bcBodyEnable(body, 1);
    bBodyStop(body);
    if (i_vPos) bBodySetPosition(body, i_vPos, EBBODYPOSREF_CENTREOFROTATION, 1);
    bcBodySetOrientation(body, orientation, EBBODYPOSREF_CENTREOFROTATION);
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr;
  // The movement sound follows the transform and starts only while none is held, so a relaunch
  // does not stack a second one. The launch sound below plays on each call.
  if (info && sounds && !m_pxMovementSound && info->movementSound.attributeCRC)
    m_pxMovementSound = sounds->PlayPositionalRangeSound(info->movementSound.attributeCRC, 255, 1, info->soundMinRange,
                                                         info->soundMaxRange, transform, nullptr, 1, 0, 0, 0, 0.0f);
  if (info && sounds && info->launchSound.attributeCRC && transform)
    sounds->PlaySound(info->launchSound.attributeCRC, 255, transform->position, 0, info->soundMinRange,
                      info->soundMaxRange);
  PushVelocity();
}

// The speed is the length of the whole fireVelocity, whatever its direction: (0, 0, 30) gives 30,
// and a point 10 units away has its offset scaled by 3. The start is the body's position when
// there is a body, otherwise the transform's.
void CPropProjectile::FireAtPosition(const float* i_vPos) {
  const _TFEProjectilePSD* info = ProjectileInfo();
  if (!i_vPos || !info) return;
  float from[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (simObjectType == EFSIMOBJECT_BODY && body)
    memcpy(from, body->position, sizeof from);
  else if (transform)
    memcpy(from, transform->position, sizeof from);
  float d[4] = {i_vPos[0] - from[0], i_vPos[1] - from[1], i_vPos[2] - from[2], 1.0f};
  const float* f = info->fireVelocity;
  const float speed = sqrtf(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  const float l = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (l > 0.0f)
    for (int k = 0; k < 3; ++k) d[k] *= speed / l;
  if (float* v = Velocity())
    for (int k = 0; k < 3; ++k) v[k] = d[k] / 60.0f;
  float orientation[4];
  LookAlong(orientation, d);
  if (simObjectType == EFSIMOBJECT_BODY && body)
    bcBodySetOrientation(body, orientation, EBBODYPOSREF_CENTREOFROTATION);
  if (nextTransform) memcpy(nextTransform->orientation, orientation, sizeof orientation);
  PushVelocity();
}

void CPropProjectile::SetProjectileSphereSize(float i_fSize, float i_fColRadius) {
  if (nextTransform)
    for (int k = 0; k < 3; ++k) nextTransform->scale[k] = i_fSize;
  // The shape data is read as a sphere only after the type says it is one. A radius of 0 or less
  // leaves the collision size alone.
  if (i_fColRadius > 0.0f && simObjectType == EFSIMOBJECT_BODY && body && body->collision &&
      body->collision->type == EBBODY_SPHERE && body->collision->data.sphere)
    body->collision->data.sphere->radius = i_fColRadius;
}

// A return of 0 leaves the caller's velocity and the homing mode as they are, so a shot whose
// target node is missing flies straight on and homes again once the node is there.
int CPropProjectile::HomingPoint(float* o_vPoint) const {
  if (m_eTarget == EPSEPROJECTILE_TARGET_TARGET) {
    if (!m_pxTarget || !m_pxTarget->transform) return 0;
    memcpy(o_vPoint, m_pxTarget->transform->position, 3 * sizeof(float));
    o_vPoint[3] = 1.0f;
    return 1;
  }
  if (m_eTarget < EPSEPROJECTILE_TARGET_VERTICAL_LEFT || m_eTarget > EPSEPROJECTILE_TARGET_HORIZONTAL_BOTTOM) return 0;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player) return 0;
  float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  player->GetFlyingPosition(o_vPoint, orientation, 0.0f, 1);
  const CCharacterControlFlyingProfile* profile = player->m_pxControlFlyingProfile;
  // With an X extent of 10 the side and top points lie 6 units off the path. Without a profile the
  // offset is 0 and they all fall on the path itself.
  const float e = kHomingExtentShare * (profile ? profile->m_fMaxXExtent : 0.0f);
  float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  switch (m_eTarget) {
    case EPSEPROJECTILE_TARGET_VERTICAL_LEFT: offset[0] = -e; break;
    case EPSEPROJECTILE_TARGET_VERTICAL_RIGHT: offset[0] = e; break;
    case EPSEPROJECTILE_TARGET_HORIZONTAL_TOP: offset[1] = e; break;
    case EPSEPROJECTILE_TARGET_HORIZONTAL_BOTTOM: offset[1] = -e; break;
    default: break;  // the two middles aim at the flight path itself
  }
  // The offset is turned into the path's frame, so left and top stay relative to the direction of
  // flight and not to the world axes.
  bmVanillaQuatRotateVector(orientation, offset);
  for (int k = 0; k < 3; ++k) o_vPoint[k] += offset[k];
  o_vPoint[3] = 1.0f;
  return 1;
}

// A shot outside the simulation neither ages nor moves here, and is not destroyed. For the others
// the order is first-frame sampling, homing, the end-of-life test, the weave, and last the push to
// the body, which must see the final velocity.
CPropProjectile* CPropProjectile::UpdateProjectile() {
  if (!InSimulation()) return this;
  const _TFEProjectilePSD* info = ProjectileInfo();
  float* v = Velocity();
  if (m_fTimeRunningSeconds == 0.0f) {
    if (v) memcpy(m_vOrigVel, v, 3 * sizeof(float));
    // Both draws happen even without class settings, so each shot's first frame takes two values
    // from the shared sequence.
    const float r1 = RandomSigned(), r2 = RandomSigned();
    if (info) {
      // The frequency turns from cycles to radians per second: 2 with a variation of 0.5 and a
      // draw of -1 gives 1.5 cycles, about 9.42. The amplitude turns from degrees to radians.
      m_fWeaveFrequency = 6.28318531f * (info->weaveFrequency + r1 * info->weaveFrequencyVariation);
      m_fWeaveAmplitude = m_fWeaveAmplitudeOrig =
          (info->weaveAmplitude + r2 * info->weaveAmplitudeVariation) * 3.14159265f / 180.0f;
    }
  }
  m_fTimeRunningSeconds += CFSystem::deltaTSeconds;

  // Homing: turn 30% of the way towards the point each frame, until within three frames of it.
  float point[4];
  if (v && nextTransform && info && HomingPoint(point)) {
    const float* here = nextTransform->position;
    float d[3] = {point[0] - here[0], point[1] - here[1], point[2] - here[2]};
    const float l = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float forward = info->fireVelocity[2];
    // At a forward speed of 30 the limit is 1.5 units. Inside it homing is dropped for good; a
    // shot still steering this close could swing round the point instead of passing it.
    if (l > forward / 60.0f * kHomingStopFrames) {
      for (int k = 0; k < 3; ++k) {
        const float want = d[k] / l * forward / 60.0f;
        v[k] += (want - v[k]) * kHomingLerp;
      }
    } else {
      m_eTarget = EPSEPROJECTILE_TARGET_NONE;
    }
  }

  CPropProjectile* result = this;
  if ((info && info->maxLifetime != 0.0f && m_fTimeRunningSeconds >= info->maxLifetime) || m_bDestroy) {
    // The successor is read before the shot is destroyed, because destroying it takes it off this
    // list. The list head serves as the end mark and is turned into null. A maxLifetime of 0 means
    // no time limit.
    result = m_list && m_next != &m_list->m_head ? static_cast<CPropProjectile*>(m_next) : nullptr;
    if (CProjectileManager* manager = Manager()) manager->DestroyProjectile(this);
  }

  // The velocity is rebuilt each frame from the launch velocity, so swings do not add up, and it
  // replaces what homing wrote this frame.
  if (info && info->weave && m_fWeaveAmplitude != 0.0f && v && transform) {
    const float settle = info->weaveAmplitudeSettleTime;
    // With a settle time of 2 seconds the amplitude is 75% at 0.5 seconds and 0 from 2 seconds on.
    // The frame that reaches 0 still runs and restores the launch velocity; later frames skip the
    // block.
    if (settle > 0.0f)
      m_fWeaveAmplitude = m_fTimeRunningSeconds < settle ? m_fWeaveAmplitudeOrig * (1.0f - m_fTimeRunningSeconds / settle)
                                                         : 0.0f;
    const float t = m_fTimeRunningSeconds;
    const float a = sinf(m_fWeaveFrequency * t) * m_fWeaveAmplitude;
    float inverse[4], local[4], turned[4], q[4];
    Inverse(inverse, transform->orientation);
    const float orig[4] = {m_vOrigVel[0], m_vOrigVel[1], m_vOrigVel[2], 1.0f};
    bmVanillaQuatRotateVector2(local, inverse, orig);
    // The cosine about X runs a quarter period apart from the sine about Y, so together they carry
    // the heading round in a loop instead of from side to side.
    if (info->spiral) {
      bmVanillaQuatXRotation(q, cosf(m_fWeaveFrequency * t) * m_fWeaveAmplitude);
      bmVanillaQuatRotateVector2(turned, q, local);
      memcpy(local, turned, sizeof local);
    }
    bmVanillaQuatYRotation(q, a);
    bmVanillaQuatRotateVector2(turned, q, local);
    bmVanillaQuatRotateVector2(local, transform->orientation, turned);
    memcpy(v, local, 3 * sizeof(float));
    if (nextTransform) LookAlong(nextTransform->orientation, v);
  }
  PushVelocity();
  return result;
}

int CPropProjectile::CollisionCallback(_TBSimulation*, _TBBody* body1, _TBBody* body2, _TBSimulationCollision* collision,
                                       int) {
  CPropBase* first = body1 ? static_cast<CPropBase*>(static_cast<CFWorldNodeSimulationObject*>(body1->feSimulationObjectNode))
                           : nullptr;
  CPropBase* second = body2 ? static_cast<CPropBase*>(static_cast<CFWorldNodeSimulationObject*>(body2->feSimulationObjectNode))
                            : nullptr;
  // Either body may be the shot. When both are projectiles the first counts as the shot and the
  // second as the thing hit.
  CPropProjectile* shot = dynamic_cast<CPropProjectile*>(first);
  CPropBase* other = second;
  if (!shot) shot = dynamic_cast<CPropProjectile*>(second), other = first;
  // A shot already marked for destruction reports nothing more, so several contacts before its
  // next update give a single hit.
  if (!shot || shot->m_bDestroy) return 0;
  if (other && static_cast<CFWorldNode*>(other) == shot->m_pxOwner) return 0;  // owners are never hit
  const _TFEProjectilePSD* info = shot->ProjectileInfo();
  float direction[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (other && other->transform && shot->transform) {
    for (int k = 0; k < 3; ++k) direction[k] = other->transform->position[k] - shot->transform->position[k];
    const float l = sqrtf(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (l > 0.0f)
      for (int k = 0; k < 3; ++k) direction[k] /= l;
  }
  EPSEHitType hitType = EPSEHIT_TYPE_PLAYER_PROJECTILE;
  // The flag for damaging the player decides before the type does, so an ice ray with that flag
  // still counts as an enemy projectile.
  if (info && info->flags.bDamagePlayer)
    hitType = EPSEHIT_TYPE_ENEMY_PROJECTILE;
  else if (info && info->type == EPSEPROJECTILE_TYPE_ICE_RAY)
    hitType = EPSEHIT_TYPE_PLAYER_ICE;
  float* impact = collision ? collision->collision.impact : nullptr;
  if (other) other->Hit(hitType, shot, direction, impact, shot->m_fDamage);
  if (!info || !info->flags.bDestroyOnHit) return 1;
  // The shot is only marked here; UpdateProjectile gives it back to the manager, outside the
  // collision callback.
  shot->m_bDestroy = 1;
  CFWorldNodeEffect* effect = shot->m_pxImpactEffect;
  if (shot->m_pxBigImpactEffect && other && other->PropInfo() && other->PropInfo()->propBasePSD.useBigLaserImpact)
    effect = shot->m_pxBigImpactEffect;
  // A non-null impact also proves that collision is non-null, which the normal read below relies
  // on.
  if (effect && effect->transform && impact) {
    for (int k = 0; k < 3; ++k)
      effect->transform->position[k] = impact[k] + collision->collision.normal[k] * info->impactEffectNormalOffset;
    effect->SwitchOn();
  }
  return 0;
}

int CPropProjectile::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  const _TFEProjectilePSD* info = ProjectileInfo();
  if (!info || !info->flags.bDamagePlayer || !m_pxOwner || hitType != EPSEHIT_TYPE_PLAYER_MELEE) return 0;
  // The groups change first, then the shot is aimed while the owner is still known. Clearing the
  // owner afterwards lets the shot strike it, since CollisionCallback spares the owner, and also
  // makes a second melee hit do nothing. Running time 0 gives a full new lifetime and makes the
  // weave sample the new velocity.
  SetCollisionGroups(1);
  float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CFWorldNodeSimulationObject* owner = dynamic_cast<CFWorldNodeSimulationObject*>(m_pxOwner);
  if (owner && owner->simObjectType == EFSIMOBJECT_BODY && owner->body)
    memcpy(at, owner->body->position, sizeof at);
  else if (m_pxOwner->transform)
    memcpy(at, m_pxOwner->transform->position, sizeof at);
  FireAtPosition(at);
  m_pxOwner = nullptr;
  m_fTimeRunningSeconds = 0.0f;
  return 0;
}
