// The pickup core (see the header).
#include "CPickup.h"

#include <math.h>
#include <string.h>

#include "CPickupManager.h"
#include "Effects/CEffectManager.h"
#include "qexpEntityClassTypes.h"
#include "Effects/Graphics.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "Game/CGameMode_World.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilMaths.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"

// Carries one pickup from its sorting by the level record through shadow, collection flight,
// removal and regeneration. The manager walks its lists calling UpdatePickup or RegeneratePickup,
// and each returns the entry from which the walk goes on, because the pickup may change lists
// during the call. CollectPickup only marks the pickup, and the next UpdatePickup takes it out.
// StartCollection resets the flight timer, UpdatePickup advances it and UpdateAttraction turns it
// into movement. The ground height is cached in m_fAltitude until m_boAltitudeCalculated is
// cleared.
const float FP_PICKUP_COLLECTED_TIME = 80.0f;
const float FP_PICKUP_COLLECTED_Y_VEL = 15.0f;
const float FP_PICKUP_COLLECTED_ACCEL_FAC = 0.1f;
const float FP_PICKUP_COLLECTED_INERTIA = 0.95f;
// Compared with a squared render distance, so the limit is 2000 units.
float PICKUP_SHADOW_DIST_SQUARED = 4000000.0f;
const float PICKUP_SHADOW_MIN_ALT = 50.0f;
const float PICKUP_SHADOW_MAX_ALT = 250.0f;
// MIN and MAX refer to the altitude, not the size: the shadow is 60 at the lowest altitude and
// shrinks to 20 at the highest.
const float PICKUP_SHADOW_MIN_SIZE = 60.0f;
const float PICKUP_SHADOW_MAX_SIZE = 20.0f;
int g_boPickupsHaveShadows = 1;

namespace {
const unsigned int kShadowExcludeGroups = 0xC0000u;
const unsigned int kShadowLevel = 127;  // grey and alpha of the shadow
// A shadow stays until released, then lasts no longer than the decal system's next update.
const float kShadowReleasedLife = 0.001f;
}  // namespace

CPickup::CPickup()
    : m_pxNode(nullptr),
      m_eType(0),
      m_nValue(0),
      m_fRegenerationTime(0.0f),
      m_fTimeToRegenerate(0.0f),
      m_lifeTime(0.0f),
      m_delayBeforePickupAllowed(0.0f),
      m_fOriginalHeight(0.0f),
      m_fBobOffset(0.0f),
      m_nIndex(-1),
      m_bDestroy(0),
      m_bCanPickup(1),
      m_boAltitudeCalculated(0),
      m_bMoving(0),
      m_fAltitude(0.0f),
      m_fCollectTVal(0.0f),
      m_boCollecting(0),
      m_boHasShadow(1),
      m_fPickupYVelocity(0.0f),
      m_vSavedPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxShadowDecal(nullptr) {}

CPickup::~CPickup() {}

static CPickupManager* Manager() { return g_globalData.m_pxPickupManager; }

static FP_CBitBlock* RecordOf(int type) {
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  // Null stands for no record; callers must check it before touching a bit.
  if (!progress || type < 0 || type >= GAME_NOOF_PICKUP_TYPES) return nullptr;
  return &progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[type];
}

void CPickup::InitPickup(CFWorldNode* i_pxNode, int i_eType, signed char i_nValue, float i_fRegenerationTime,
                         int i_bAddPickup) {
  m_pxNode = i_pxNode;
  // The kind has to be stored before AddPickup runs, since the manager picks the record and the
  // index from it.
  m_eType = i_eType;
  m_nValue = i_nValue;
  m_fRegenerationTime = i_fRegenerationTime;
  if (i_bAddPickup)
    if (CPickupManager* manager = Manager()) manager->AddPickup(this);
  if (i_pxNode && i_pxNode->transform) memcpy(m_vSavedPos, i_pxNode->transform->position, sizeof m_vSavedPos);
  SwitchAttachedEffects(i_pxNode && i_pxNode->nodeFlags.visible);
}

void CPickup::SwitchAttachedEffects(int on) {
  if (!m_pxNode || !m_pxNode->childAttachmentInfo) return;
  CFWorldNode* effect = m_pxNode->childAttachmentInfo->attachChild;
  if (!effect) return;
  if (on)
    UtilSwitchOnEffectRecursive(effect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  else
    UtilSwitchOffEffectRecursive(effect, 0, 0, 0);
}

void CPickup::ReleaseShadow() {
  // The shadow lives for as long as the pickup holds it. An inactive decal would keep its vertices in
  // the system's buffer, still drawn, so a released one is left active with a life that ends at the
  // system's next update, which frees its vertices.
  if (m_pxShadowDecal && (m_pxShadowDecal->flags & FDECALFLAG_ACTIVE)) {
    m_pxShadowDecal->flags &= (unsigned char)~(FDECALFLAG_PERMANENT | FDECALFLAG_DONTREMOVETHISFRAME);
    m_pxShadowDecal->life = kShadowReleasedLife;
  }
  // Forgetting the decal makes the next CreateShadow add a new one instead of moving this one.
  m_pxShadowDecal = nullptr;
}

float CPickup::ShadowScale() const {
  return m_pxNode && m_pxNode->transform ? m_pxNode->transform->scale[0] : 1.0f;
}

void CPickup::CreateShadow() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CDecalSystemBase* decals = level ? level->m_pxShadowDecalSystem : nullptr;
  if (!m_pxNode || !m_pxNode->transform) return;
  const float s = ShadowScale();
  const float* at = m_pxNode->transform->position;
  // The ground search is repeated only after the flag has been cleared, so a resting pickup pays
  // for it once.
  if (!m_boAltitudeCalculated) {
    CFWorldSector* ground = level ? level->worldSector : nullptr;
    m_fAltitude = UtilAltitude(at, ground, 0, kShadowExcludeGroups, PICKUP_SHADOW_MAX_ALT * s, m_pxNode);
    m_boAltitudeCalculated = 1;
  }
  if (!(m_fAltitude > UTIL_ALTITUDE_NONE) || !decals) {
    ReleaseShadow();
    return;
  }
  // Five units above the ground found: a pickup at height 200 with altitude 120 has its ground at
  // 80 and its shadow at 85.
  const float point[4] = {at[0], at[1] - (m_fAltitude - 5.0f), at[2], 1.0f};
  // f runs from 0 at the lowest altitude to 1 at the highest. At scale 1 an altitude of 150 gives
  // 0.5 and a size of 40. Only the top is clamped, so below 50 the shadow grows past 60, to 70 at
  // altitude 0.
  float f = (m_fAltitude - PICKUP_SHADOW_MIN_ALT * s) / ((PICKUP_SHADOW_MAX_ALT - PICKUP_SHADOW_MIN_ALT) * s);
  if (f > 1.0f) f = 1.0f;
  const float size = (PICKUP_SHADOW_MIN_SIZE * (1.0f - f) + PICKUP_SHADOW_MAX_SIZE * f) * s;
  if (size <= 0.0f) {
    ReleaseShadow();
    return;
  }
  static const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  if (!m_pxShadowDecal)
    m_pxShadowDecal = decals->AddSimpleDecal(point, up, size, kShadowLevel, kShadowLevel, kShadowLevel, kShadowLevel,
                                             FDECAL_PERMANENT_LIFE, 0.0f, 0.0f, 1.0f, 1.0f, nullptr);
  else
    decals->SetDecalInfo(m_pxShadowDecal, point, up, size);
  if (m_pxShadowDecal) m_pxShadowDecal->flags |= FDECALFLAG_ACTIVE;
}

void CPickup::SetPickupStatus() {
  m_boAltitudeCalculated = 0;
  ReleaseShadow();
  CPickupManager* manager = Manager();
  if (!manager) return;
  FP_CBitBlock* record = RecordOf(m_eType);
  // A set bit means the pickup is still to be had. An index below 0 has no bit and counts as
  // present, while an indexed pickup without a record counts as gone.
  const bool present = m_nIndex < 0 || (record && record->IsBitSet((unsigned int)m_nIndex));
  if (present) {
    (m_fRegenerationTime > 0.0f ? manager->m_xRegeneratingPickups : manager->m_xActivePickups).AddEntry(this, 1);
  } else {
    if (m_pxNode) {
      m_pxNode->ShowNode(0);
      m_pxNode->EnableNode(0);
    }
    manager->m_xFreePickups.AddEntry(this, 1);
  }
  m_bDestroy = 0;
  m_delayBeforePickupAllowed = 0.0f;
  // With the countdown at zero, a pickup just put in the regenerating list enters play at its
  // first RegeneratePickup.
  m_fTimeToRegenerate = 0.0f;
}

Util_CListEntry* CPickup::UpdatePickup() {
  m_delayBeforePickupAllowed -= CFSystem::deltaTSeconds;
  if (m_delayBeforePickupAllowed < 0.0f) m_delayBeforePickupAllowed = 0.0f;
  if (m_boCollecting) {
    // A flight that passes 1 without the pickup being taken ends here, which lets the manager's
    // test start a new one.
    if (m_fCollectTVal > 1.0f) {
      m_fCollectTVal = 1.0f;
      m_boCollecting = 0;
    }
    // A sixtieth of a second adds 1/80, or 0.0125, so the flight lasts about 1.3 seconds at any
    // frame rate.
    m_fCollectTVal += CFSystem::deltaT60ths / FP_PICKUP_COLLECTED_TIME;
  }
  if (m_bDestroy) {
    if (m_pxNode) {
      // The flight has moved the node, so both transforms go back to the saved place; a
      // regenerating pickup then reappears where it stood.
      if (m_pxNode->transform) memcpy(m_pxNode->transform->position, m_vSavedPos, sizeof m_vSavedPos);
      if (m_pxNode->nextTransform) memcpy(m_pxNode->nextTransform->position, m_vSavedPos, sizeof m_vSavedPos);
    }
    // The successor must be read before DestroyPickup, which moves this entry to another list.
    // Null means this was the last entry, the list head being the end marker.
    Util_CListEntry* next = m_list && m_next != &m_list->m_head ? m_next : nullptr;
    if (CPickupManager* manager = Manager()) manager->DestroyPickup(this);
    ReleaseShadow();
    SwitchAttachedEffects(0);
    return next;
  }
  CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(m_pxNode);
  if (g_boPickupsHaveShadows && m_boHasShadow && advanced) {
    if (advanced->sqrCurRenderDistance < PICKUP_SHADOW_DIST_SQUARED) {
      // A moving pickup may have different ground below it, so the cached altitude is dropped and
      // CreateShadow measures again.
      if (m_boCollecting || m_bMoving)
        m_boAltitudeCalculated = 0;
      if (m_pxShadowDecal && !m_boCollecting && !m_bMoving)
        m_pxShadowDecal->flags |= FDECALFLAG_ACTIVE;
      else
        CreateShadow();
    } else {
      ReleaseShadow();
    }
  }
  return this;
}

void CPickup::CollectPickup() {
  // Only a mark: the entry stays in its list, so collecting during a list walk does not disturb
  // the walk.
  m_bDestroy = 1;
  m_boAltitudeCalculated = 0;
  ReleaseShadow();
  // The cleared bit makes SetPickupStatus hide this pickup the next time it sorts by the same
  // record.
  if (m_nIndex >= 0)
    if (FP_CBitBlock* record = RecordOf(m_eType)) record->ClearBit((unsigned int)m_nIndex);
  // The collected effect goes with the player that took it.
  const _TFEPickupPSD* info = PickupInfo();
  CFWorldNode* effect = info ? info->collectedEffect.Node() : nullptr;
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  if (effect && effects && m_pxNode && m_pxNode->transform)
    effects->StartEffect(effect, m_pxNode->transform->position, m_pxNode->transform->orientation,
                         g_globalData.m_axMainCharacters[0], 1, 1, 1, 0);
}

void CPickup::Appear() {
  if (m_pxNode) {
    m_pxNode->EnableNode(1);
    m_pxNode->ShowNode(1);
    CEffectManager* effects = g_globalData.m_pxEffectManager;
    if (g_globalData.m_pxPickupAppearEffect && effects && m_pxNode->transform)
      effects->StartEffect(g_globalData.m_pxPickupAppearEffect, m_pxNode->transform->position,
                           m_pxNode->transform->orientation, m_pxNode, 0, 0, 0, 0);
  }
  SwitchAttachedEffects(1);
}

int CPickup::StartCollection() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player) return 1;
  const EPSEGameType game = player->m_eCurrentGameType;
  // Other game types have no flight. They still return 1, so 1 does not prove that collection has
  // started.
  if (game != EPSEGAMETYPE_PLATFORM && game != EPSEGAMETYPE_2_5D_PLATFORM) return 1;
  // The stretching arms are already reaching for this pickup, so 0 tells the caller to process it
  // without a flight.
  if (player->m_xStates.xStretchArms.IsActive() && player->m_xStates.xStretchArms.m_pxPickupTarget == this) return 0;
  if (m_pxNode && m_pxNode->transform) {
    // Keeps the resting place before the attraction moves the node; UpdatePickup restores it on
    // removal.
    memcpy(m_vSavedPos, m_pxNode->transform->position, sizeof m_vSavedPos);
    if (m_pxNode->transform->flags.moving) {
      // The pickup's own velocity is stopped so that it does not add to the attraction.
      float* v = m_pxNode->movingTransform->velocityPer60th;
      v[0] = v[1] = v[2] = 0.0f;
      v[3] = 1.0f;
    }
  }
  m_boCollecting = 1;
  m_fPickupYVelocity = 0.0f;
  m_fCollectTVal = 0.0f;
  return 1;
}

Util_CListEntry* CPickup::RegeneratePickup() {
  if (m_fRegenerationTime <= 0.0f) return this;
  m_fTimeToRegenerate -= CFSystem::deltaTSeconds;
  if (m_fTimeToRegenerate < 0.0f) m_fTimeToRegenerate = 0.0f;
  if (m_fTimeToRegenerate != 0.0f) return this;
  Util_CListEntry* next = m_list && m_next != &m_list->m_head ? m_next : nullptr;
  // The pickup already has its index, if it got one, so rejoining the active list does not use up
  // another bit.
  if (CPickupManager* manager = Manager()) manager->AddPickup(this);
  m_fTimeToRegenerate = m_fRegenerationTime;
  Appear();
  return next;
}

void CPickup::UpdateAttraction() {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !m_pxNode || !m_pxNode->transform || !m_pxNode->nextTransform) return;
  float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (player->body)
    memcpy(target, player->body->position, sizeof target);
  else if (player->transform)
    memcpy(target, player->transform->position, sizeof target);
  // Aims at where the player will be after this step, so the pickup does not trail behind a
  // running player.
  if (player->transform && player->transform->flags.moving)
    for (int k = 0; k < 3; ++k) target[k] += player->movingTransform->velocityPer60th[k] * CFSystem::deltaT60ths;
  // A sine ease from 0 to 1: a timer of 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1.
  const float e = sinf((m_fCollectTVal - 0.5f) * 3.14159265f) * 0.5f + 0.5f;
  const float* from = m_pxNode->transform->position;
  float* to = m_pxNode->nextTransform->position;
  // The fraction applies to the distance still left, not to the whole path, so the pickup closes
  // in faster than the ease alone suggests.
  for (int k = 0; k < 3; ++k) to[k] = from[k] + (target[k] - from[k]) * e;
  to[1] += m_fPickupYVelocity * CFSystem::deltaT60ths;
  m_pxNode->nextTransform->flags.dirtyTransform = 1;
  // The lift grows in proportion up to 15 at a timer of 0.1, for example 7.5 at 0.05. After that
  // it keeps 0.95 per sixtieth, and the power makes the decay the same at any frame rate.
  if (m_fCollectTVal < FP_PICKUP_COLLECTED_ACCEL_FAC)
    m_fPickupYVelocity = FP_PICKUP_COLLECTED_Y_VEL * m_fCollectTVal / FP_PICKUP_COLLECTED_ACCEL_FAC;
  else
    m_fPickupYVelocity *= powf(FP_PICKUP_COLLECTED_INERTIA, CFSystem::deltaT60ths);
}
