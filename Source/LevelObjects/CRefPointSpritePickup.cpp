// The sprite pickup (see the header).
#include "CRefPointSpritePickup.h"

#include <math.h>
#include <string.h>

#include "CPickupManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/SweptVolumeCollision.h"
#include "Game/UtilSaveStream.h"
#include "bCollision/collision.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"

namespace {
// Runs a pickup's flight, expiry, sounds and snapshot record. Each frame UpdatePickup adds
// gravity, moves the transform and lets CollisionStep sweep from the last position to the new one,
// which sets the velocity for the next frame. m_boMovedThisFrame then tells PostUpdate to skip the
// engine's own integration. m_bMoving gates the flight: settling and the start of collection both
// clear it.
const int kMaxSweeps = 4;
const unsigned int kSweepExcludeGroupMask = 0xFFFF0000u, kSweepExcludeGroups = 0xFFEC0000u;
const float kSoundMin = 300.0f, kSoundMax = 3000.0f;
const float kDefaultSpriteSize = 64.0f;
}  // namespace

CRefPointSpritePickup::CRefPointSpritePickup()
    : m_pxWorld(nullptr),
      m_ignoreBody(nullptr),
      m_vPositionLastUpdate{0.0f, 0.0f, 0.0f, 1.0f},
      m_boColliding(0),
      m_boIgnoreCollisionBounce(0),
      m_boIgnoreAllCollision(0),
      m_boMovedThisFrame(0) {
  m_pxNode = this;
}
CRefPointSpritePickup::~CRefPointSpritePickup() {}

const _TFEPickupPSD* CRefPointSpritePickup::PickupInfo() const {
  // The cast gives null when the node has no class or one of another kind, so callers test the
  // result before use.
  const CECSpritePickup* c = entityClass ? dynamic_cast<const CECSpritePickup*>(entityClass) : nullptr;
  return c ? &c->pickupPSD : nullptr;
}

float CRefPointSpritePickup::SpriteSize() const {
  const CECRefPointSprite* c = entityClass ? dynamic_cast<const CECRefPointSprite*>(entityClass) : nullptr;
  return c ? c->refPointSpritePSD.spriteSize : kDefaultSpriteSize;
}

int CRefPointSpritePickup::IsSpawnable() const {
  const _TFEPickupPSD* info = PickupInfo();
  return info && info->spawnablePickup;
}

void CRefPointSpritePickup::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CRefPointSprite::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxWorld = dynamic_cast<CGameMode_World*>(i_pxWorld);
  m_vPositionLastUpdate[0] = m_vPositionLastUpdate[1] = m_vPositionLastUpdate[2] = 0.0f;
  m_vPositionLastUpdate[3] = 1.0f;
  const _TFEPickupPSD* info = PickupInfo();
  const int type = info ? (int)info->type : 0;
  const signed char value = info ? (signed char)info->value : 0;
  const float regeneration = info ? info->regenerationTime : 0.0f;
  if (IsSpawnable()) {
    InitPickup(this, type, value, regeneration, 0);
    // Only originals join the palette; without the test each clone made from a template would
    // register itself as a template too.
    if (!nodeFlags.cloned)
      if (CPickupManager* manager = g_globalData.m_pxPickupManager) manager->AddPickupToPalette(this);
  } else {
    InitPickup(this, type, value, regeneration, 1);
  }
}

// Showing and enabling go together here, so a hidden pickup is also disabled. The base call comes
// first because the attached effects follow the visible flag as it stands afterwards.
void CRefPointSpritePickup::ShowNode(int show) {
  CRefPointSprite::ShowNode(show);
  EnableNode(show);
  SwitchAttachedEffects(nodeFlags.visible);
  if (!show) ReleaseShadow();
}

int CRefPointSpritePickup::StartCollection() {
  // Ends the flight before collection starts, so gravity and bounces no longer act on the pickup.
  m_bMoving = 0;
  return CPickup::StartCollection();
}

void CRefPointSpritePickup::CollisionStep() {
  // m_pxWorld is null until the last fix-up pass, or when the world is of another type; the
  // current level then stands in.
  CGameMode_World* world = m_pxWorld ? m_pxWorld : g_globalData.m_pxCurrentLevel;
  if (!world || !transform) return;
  float from[4], motion[4];
  memcpy(from, m_vPositionLastUpdate, sizeof from);
  // The motion is the whole step since the last update, so a fast pickup cannot skip over a thin
  // body between two frames.
  for (int k = 0; k < 3; ++k) motion[k] = transform->position[k] - from[k];
  motion[3] = 1.0f;
  float normal[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool hit = false;
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    // Stops once the motion left is negligible on all three axes; a pickup that has not moved
    // makes no sweep and counts as not colliding.
    if (fabsf(motion[0]) < bcMinimumMotionInternal && fabsf(motion[1]) < bcMinimumMotionInternal &&
        fabsf(motion[2]) < bcMinimumMotionInternal)
      break;
    USweptVolumeData volume;
    memset(&volume, 0, sizeof volume);
    memcpy(volume.sphere.centre, from, sizeof from);
    volume.sphere.radius = SpriteSize();
    CSweptVolumeCollisioninfo info[1];
    memset(info, 0, sizeof info);
    if (!world->TraceVolumeIntoWorld(EBBODY_SPHERE, &volume, motion, info, 1, 8, m_ignoreBody, 0,
                                     kSweepExcludeGroupMask, kSweepExcludeGroups))
      break;
    hit = true;
    // The ignored body is left out only up to the first hit; from the next sweep on it can be
    // struck like the rest.
    m_ignoreBody = nullptr;
    memcpy(normal, info[0].xCollisionInfo.normal, sizeof normal);
    // The corrected point is where the sphere met the body, along the motion at the hit's time (the
    // world's sweeps report no position); the motion left from there feeds the next sweep.
    const float t = info[0].xCollisionInfo.time;
    for (int k = 0; k < 3; ++k) {
      // With a start at 0, a target at 10 and a hit at time 0.4, the next sweep starts at 4 with a
      // motion of 6.
      from[k] += motion[k] * t;
      motion[k] = transform->position[k] - from[k];
    }
  }
  m_boColliding = hit ? 1 : 0;
  if (!hit || !transform->flags.moving) return;
  float* v = movingTransform->velocityPer60th;
  const float speed = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  CPickupManager* manager = g_globalData.m_pxPickupManager;
  const float stopUnder = manager ? manager->m_nStopUnderVel : 2.0f;
  const float dropOff = manager ? manager->m_nVelDropOff : 0.6f;
  // A slow enough hit settles the pickup: clearing m_bMoving as well as the velocity keeps gravity
  // from starting it again next frame. With m_boIgnoreCollisionBounce set it never settles this
  // way.
  if (!m_boIgnoreCollisionBounce && speed <= stopUnder) {
    v[0] = v[1] = v[2] = 0.0f;
    m_bMoving = 0;
    return;
  }
  const float nl = sqrtf(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  float bounced[3];
  // Adding the unit normal, scaled to the speed, turns the velocity towards the normal at a
  // flatter angle than a mirror bounce. Velocity (3,-4,0) on a floor with normal (0,1,0) has speed
  // 5 and becomes (3,1,0); only its direction is used below.
  for (int k = 0; k < 3; ++k) bounced[k] = v[k] + (nl > 0.0f ? normal[k] / nl * speed : 0.0f);
  float bl = sqrtf(bounced[0] * bounced[0] + bounced[1] * bounced[1] + bounced[2] * bounced[2]);
  // Head-on, the velocity and the normal cancel and leave no direction: the pickup goes back along
  // the normal, still keeping its share of the speed, rather than dropping dead.
  if (!(bl > 0.0f) && nl > 0.0f) {
    for (int k = 0; k < 3; ++k) bounced[k] = normal[k];
    bl = nl;
  }
  // The new speed is a share of the old: 5 with a drop-off of 0.6 leaves 3, or 1.5 when
  // m_boIgnoreCollisionBounce is set.
  const float keep = speed * dropOff * (m_boIgnoreCollisionBounce ? 0.5f : 1.0f);
  for (int k = 0; k < 3; ++k) v[k] = bl > 0.0f ? bounced[k] / bl * keep : 0.0f;
}

Util_CListEntry* CRefPointSpritePickup::UpdatePickup() {
  CPickupManager* manager = g_globalData.m_pxPickupManager;
  if (!m_boCollecting && m_bMoving && transform && transform->flags.moving) {
    float* v = movingTransform->velocityPer60th;
    // Gravity is in units per second squared but the velocity is per 60th of a second, hence the
    // division. The fallback of -2000 takes about 0.56 off the velocity in a frame of 1/60 second.
    v[1] += (manager ? manager->m_nGravity : -2000.0f) * CFSystem::deltaTSeconds / 60.0f;
    if (!transform->flags.noVelocity) {
      CFMovingTransform* moving = movingTransform;
      const float t = CFSystem::deltaT60ths;
      const float halfT2 = t * t * 0.5f;
      for (int k = 0; k < 3; ++k) {
        // The position uses the velocity from before this step's acceleration, so the velocity
        // must be updated after it.
        transform->position[k] += v[k] * t + moving->acceleration[k] * halfT2;
        v[k] += moving->acceleration[k] * t;
      }
      if (transform->flags.motionBone) {
        for (int k = 0; k < 3; ++k) transform->position[k] += moving->motionVector[k];
        TBQuaternion turned;
        // The product goes to a temporary because the orientation is one of its inputs.
        bmVanillaQuatMultiply(turned, moving->orientation, moving->motionOrientation);
        for (int k = 0; k < 4; ++k) moving->orientation[k] = turned[k];
      }
      transform->flags.dirtyTransform = 1;
      // The next transform gets the same placement, or it would still hold the one from before the
      // flight step.
      if (nextTransform && nextTransform != transform) nextTransform->CopyPlacement(transform);
      m_boMovedThisFrame = 1;
    }
    if (!m_boIgnoreAllCollision) CollisionStep();
    // Stored after CollisionStep, which needs the previous value as its start. It is kept up even
    // while collision is ignored, so turning collision back on sweeps one frame's motion and not
    // the whole path since.
    memcpy(m_vPositionLastUpdate, transform->position, sizeof m_vPositionLastUpdate);
  }
  if (m_boCollecting) UpdateAttraction();
  // Only a positive lifetime counts down, so zero or less means no expiry. The countdown pauses
  // while the cutscene bars show, and running out only marks the pickup for destruction.
  if (m_lifeTime > 0.0f) {
    CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
    const bool bars = resident && resident->m_xCutsceneBarFade.m_value > 0.0f;
    if (!bars) {
      m_lifeTime -= CFSystem::deltaTSeconds;
      if (m_lifeTime <= 0.0f) m_bDestroy = 1;
    }
  }
  if (g_boPickupsHaveShadows && transform) {
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float d = transform->position[k] - bViewInfo.position[k];
      d2 += d * d;
    }
    // Kept squared, as the name says; compare it with squared limits.
    sqrCurRenderDistance = d2;
  }
  return CPickup::UpdatePickup();
}

void CRefPointSpritePickup::PostUpdate() {
  // The flight moved the pickup already; moving it again here would double its speed.
  if (m_boMovedThisFrame) {
    // Cleared for the next frame, so a pickup that is not in flight gets the engine's integration
    // again.
    m_boMovedThisFrame = 0;
    return;
  }
  CRefPointSprite::PostUpdate();
}

void CRefPointSpritePickup::CollectPickup() {
  CPickup::CollectPickup();
  const _TFEPickupPSD* info = PickupInfo();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!info || !info->collectedSound.attributeCRC || !level || !level->m_pxSFXManager || !transform) return;
  const bool level6 = g_globalData.m_eCurrentMajorLevelName == 5;  // the sixth major level: far-carrying sounds
  level->m_pxSFXManager->PlaySound(info->collectedSound.attributeCRC, 255, transform->position, 0,
                                   level6 ? 20000.0f : kSoundMin, level6 ? 40000.0f : kSoundMax);
}

void CRefPointSpritePickup::Appear() {
  CPickup::Appear();
  const _TFEPickupPSD* info = PickupInfo();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (info && info->appearSound.attributeCRC && level && level->m_pxSFXManager && transform)
    level->m_pxSFXManager->PlaySound(info->appearSound.attributeCRC, 255, transform->position, 0, kSoundMin, kSoundMax);
}

int CRefPointSpritePickup::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // UserFunction2 reads the same two values in this order; change both together, along with its
  // size check.
  UtilWriteUint32(c, nodeFlags.allFlags);
  UtilWriteFloat(c, m_fTimeToRegenerate);
  return 0;
}

int CRefPointSpritePickup::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // Both values are checked for at once, so a short record cannot restore the flags without the
  // countdown.
  if (!UtilSaveDataFits(c, 8, true)) {
    bkPrintf("CRefPointSpritePickup::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n",
             crc);
    return 0;
  }
  unsigned int flags = 0;
  UtilReadUint32(c, &flags);
  UtilReadFloat(c, &m_fTimeToRegenerate);
  nodeFlags.allFlags = flags;
  // Copied out first because the calls below can alter the flags. The base ShowNode is named
  // explicitly since this class's own would set enabled to match visible, losing a record that is
  // visible but disabled.
  const int visible = nodeFlags.visible, enabled = nodeFlags.enabled;
  CRefPointSprite::ShowNode(visible);
  CFWorldNode::EnableNode(enabled);
  SetPickupStatus();
  return 1;
}
