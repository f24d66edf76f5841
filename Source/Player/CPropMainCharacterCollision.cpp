// The main character's collisions: the callback installed on its body at the first fix-up, which
// recoils it from what it lands on or runs into head-on among the NPCs, hits what it touches, and
// bounces it off bouncy objects it lands on; the bounce itself is applied by the next frame's input.
#include <math.h>

#include <algorithm>

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "Game/SweptVolumeCollision.h"
#include "bMaths/quat.h"
#include "feCore/CFTransform.h"

// A landing is a contact whose normal is this close to vertical; an NPC recoils the character from
// contacts at least this steep.
static const float kLandingNormalY = 0.707f, kNpcRecoilNormalY = 0.7f;
// A bounce this fast is heard.
static const float kBounceSoundVelocity = 450.0f;
static const float kBounceSoundMinRange = 300.0f, kBounceSoundMaxRange = 3000.0f;

/// The game prop owning the body, or null.
static CPropBase* Owner(_TBBody* body) {
  if (!body || !body->feSimulationObjectNode) return nullptr;
  return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
}

/// The main character and the other object of a collision: the first body's owner when that is a main
/// character, else the second's.
static void Sides(_TBBody* first, _TBBody* second, CPropMainCharacter** o_character, CPropBase** o_other) {
  CPropBase* a = Owner(first);
  CPropBase* b = Owner(second);
  const bool firstIsCharacter = a && a->GetType() == EPROPBASE_MAIN_CHARACTER;
  CPropBase* character = firstIsCharacter ? a : b;
  *o_character = character ? dynamic_cast<CPropMainCharacter*>(character) : nullptr;
  *o_other = firstIsCharacter ? b : a;
}

void CPropMainCharacter::CollisionSides(_TBBody* i_pxBody1, _TBBody* i_pxBody2, CPropMainCharacter** o_pxCharacter,
                                        CPropBase** o_pxOther) {
  Sides(i_pxBody1, i_pxBody2, o_pxCharacter, o_pxOther);
}

int CPropMainCharacter::ApplyBounce(CPropBase* i_pBouncyObject) {
  const CECPropBase* info = i_pBouncyObject ? i_pBouncyObject->PropInfo() : nullptr;
  if (!info || !info->bouncyObject) {
    m_fCurrBounceVel = 0.0f;
    return 0;
  }
  _TBBody* body = Body();
  const float falling = body ? fabsf(body->velocity[1]) : 0.0f;
  m_fCurrBounceVel = std::min(std::max(m_fCurrBounceVel, falling) + info->bounciness, info->maxBounceVelocity);
  m_xStates.xJump.m_boCanDoubleJump = 1;
  m_xStateSystem.m_timeInCurrentState60ths = 0.0f;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager && info->bounceSound.attributeCRC && m_fCurrBounceVel > kBounceSoundVelocity &&
      transform)
    level->m_pxSFXManager->PlaySound(info->bounceSound.attributeCRC, 255, transform->position, 1, kBounceSoundMinRange,
                                     kBounceSoundMaxRange);
  m_boApplyBounce = 1;
  return 1;
}

int CPropMainCharacter::BounceHandlingCollisionCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                                        _TBSimulationCollision* i_pxCollisions, int i_nCollisions) {
  CPropMainCharacter* character;
  CPropBase* other;
  Sides(i_pxBody1, i_pxBody2, &character, &other);
  if (!i_pxCollisions || i_nCollisions <= 0 || !character) return 1;
  for (int i = 0; i < i_nCollisions; ++i)
    if (i_pxCollisions[i].collision.normal[1] >= kLandingNormalY) {
      character->ApplyBounce(other);
      break;
    }
  return 1;
}

int CPropMainCharacter::CommonCollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                                _TBSimulationCollision* i_pxCollisions, int i_nCollisions) {
  CPropMainCharacter* character;
  CPropBase* other;
  Sides(i_pxBody1, i_pxBody2, &character, &other);
  if (character && other && i_pxCollisions && i_nCollisions > 0) {
    _TBCollision& first = i_pxCollisions[0].collision;
    const EPropBaseType otherType = other->GetType();
    CMainCharacterStateStretchArms& arms = character->m_xStates.xStretchArms;
    if (otherType == EPROPBASE_UNDEFINED && arms.IsActive() &&
        (arms.m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING_START || arms.m_eArmsUseState == ESTRETCHARMSSTATE_GRAPPLING)) {
      // Against scenery a grapple lets go: on the ground the character stands, in the air it falls.
      arms.CancelArms();
      if (character->OnGround(nullptr, nullptr)) {
        character->m_xStateSystem.ChangeToState(&character->m_xStates.xMove);
      } else {
        character->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_JUMP_FALLING;
        character->m_xStateSystem.ChangeToState(&character->m_xStates.xJump);
      }
    }
    if (otherType == EPROPBASE_NPC && fabsf(first.normal[1]) >= kNpcRecoilNormalY)
      character->ApplyRecoil(first.impact);
    CPropBase* firstOwner = Owner(i_pxBody1);
    if (firstOwner && firstOwner->transform) {
      float force[4] = {first.impact[0] - firstOwner->transform->position[0],
                        first.impact[1] - firstOwner->transform->position[1],
                        first.impact[2] - firstOwner->transform->position[2], 1.0f};
      other->Hit(EPSEHIT_TYPE_PLAYER_GENERAL, firstOwner, force, first.impact, 0.0f);
    }
  }
  return BounceHandlingCollisionCallback(i_pxSimulation, i_pxBody1, i_pxBody2, i_pxCollisions, i_nCollisions) ? 1 : 0;
}

TBBodyContactCallback CPropMainCharacter::GetContactCallback() {
  if (character) return character->contactCallback;
  _TBBody* body = Body();
  return body ? body->contactCallback : nullptr;
}

// The collision groups the landscape's meshes belong to.
static const int kLandscapeCollisionGroups = 0x130000;

void CPropMainCharacter::AllowCollisionWithLandscape(int i_boAllowCollision) {
  if (i_boAllowCollision)
    excludedCollisionGroups &= ~kLandscapeCollisionGroups;
  else
    excludedCollisionGroups |= kLandscapeCollisionGroups;
  UpdateCollisionNodeGroups();
}

// The sweeps of the spins and the shockwave: what they may reach, and how many results they keep.
static const unsigned int kSweepMaxResults = 16, kSweepMaxPerBody = 8;
static const unsigned int kSweepExcludeMask = 0xFFB90000u, kSweepExcludeGroups = 0xFFB90000u;
// The push of a spin is turned an eighth of a turn against the spin.
static const float kSpinPushTurn = -0.78539816f;

unsigned int PlayerVolumeQueryIntoLevel(EBBodyType i_eVolumeType, const USweptVolumeData* i_uVolumeData,
                                        const float* i_vDirection, CSweptVolumeCollisioninfo* o_axInfo,
                                        unsigned int i_un32MaxCollisions, unsigned int i_un32MaxPerBody,
                                        _TBBody* i_pxIgnoreBody, int i_boLandscapeMeshOnly,
                                        unsigned int i_un32ExcludeGroupMask, unsigned int i_un32ExcludeGroups) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level) return 0;
  return level->TraceVolumeIntoWorld(i_eVolumeType, i_uVolumeData, i_vDirection, o_axInfo, i_un32MaxCollisions,
                                     i_un32MaxPerBody, i_pxIgnoreBody, i_boLandscapeMeshOnly, i_un32ExcludeGroupMask,
                                     i_un32ExcludeGroups);
}

TPlayerVolumeQuery g_pxPlayerVolumeQuery = PlayerVolumeQueryIntoLevel;

int CPropMainCharacter::SweepCylinderHits(const float* i_vBase, float i_fRadius, float i_fHeight, float i_fPushLength,
                                          int i_boTurnPush, EPSEHitType i_eHitType) {
  USweptVolumeData volume = {};
  _TBCollisionAACylinder& cylinder = volume.aacylinder;
  for (int k = 0; k < 3; ++k) cylinder.base[k] = i_vBase[k];
  cylinder.base[3] = 1.0f;
  cylinder.radius = i_fRadius;
  cylinder.height = i_fHeight;
  static const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo results[kSweepMaxResults];
  const unsigned int found = g_pxPlayerVolumeQuery(EBBODY_AACYLINDER, &volume, still, results, kSweepMaxResults,
                                                   kSweepMaxPerBody, Body(), 0, kSweepExcludeMask, kSweepExcludeGroups);
  float turn[4];
  bmVanillaQuatYRotation(turn, kSpinPushTurn);
  int hits = 0;
  for (unsigned int i = 0; i < found && i < kSweepMaxResults; ++i) {
    CPropBase* prop = results[i].pxSimObject;
    if (!prop) continue;
    float* impact = results[i].xCollisionInfo.impact;
    float push[4] = {impact[0] - cylinder.base[0], impact[1] - cylinder.base[1], impact[2] - cylinder.base[2], 1.0f};
    const float length = sqrtf(push[0] * push[0] + push[1] * push[1] + push[2] * push[2]);
    for (int k = 0; k < 3; ++k) push[k] = length > 0.0f ? push[k] * i_fPushLength / length : 0.0f;
    if (i_boTurnPush) bmVanillaQuatRotateVector(turn, push);
    prop->Hit(i_eHitType, this, push, impact, 1.0f);
    StartHitFX(prop, impact);
    ++hits;
  }
  return hits;
}
