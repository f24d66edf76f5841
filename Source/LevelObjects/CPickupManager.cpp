// The pickup manager (see the header).
#include "CPickupManager.h"

#include <math.h>
#include <string.h>

#include "CRefPointSpritePickup.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_WorldSector.h"

namespace {

// Keeps the level's pickups in lists by state and moves them between the lists as they are
// collected, regenerate or are spawned. Placed pickups are active, regenerating or free; spawnable
// kinds have their own active and free list per palette slot, filled with clones by
// PostScriptParse. Placed pickups and palette entries therefore have to be registered before
// PostScriptParse runs. Each Update first runs the pickups' own work and then tests them against
// the player. A pickup's index ties it to a bit in the level record, where a set bit means not yet
// collected.
const float kGiantAttractDistance = 1800.0f;  // horizontal
const float kGiantCollectDistance = 840.0f;
const float kTwoPi = 6.28318531f;

/// The entry after e in its list, null at the end.
Util_CListEntry* After(Util_CListEntry* e) {
  // The list is a ring closed by its head, so reaching the head means the end.
  return e->m_list && e->m_next != &e->m_list->m_head ? e->m_next : nullptr;
}

/// One angle from the shared random sequence, 0 to 2 pi.
float RandomAngle() { return (float)bmVanillaRand() / 32767.0f * kTwoPi; }

// A positive angle turns +z towards +x: (0,0,500) turned by a quarter turn becomes (500,0,0).
// Height and length are kept.
void TurnAboutY(const float* in, float angle, float* out) {
  const float c = cosf(angle), s = sinf(angle);
  out[0] = in[0] * c + in[2] * s;
  out[1] = in[1];
  out[2] = in[2] * c - in[0] * s;
  out[3] = 1.0f;
}

/// A list walk whose step may take the entry out of its list: the step returns the entry itself, or
/// the successor it had before it left.
template <class TStep>
void Walk(Util_CList& list, TStep step) {
  Util_CListEntry* e = list.GetFirst();
  while (e) {
    Util_CListEntry* r = step(static_cast<CPickup*>(e));
    // The successor is looked up only after the step, and only if the entry stayed. An entry that
    // left returned its old successor, because its links now belong to another list.
    e = r == e ? After(e) : r;
  }
}

}  // namespace

CPickupManager::CPickupManager()
    : m_anPickupIndexCount{},
      m_apxSpawningPickupsPalette{},
      m_apxSpawningPickups{},
      m_nSpawningPickupTypes(0),
      m_anMaxSpawningPickupsOfType{},
      m_nGravity(-2000.0f),
      m_nVelDropOff(0.6f),
      m_nStopUnderVel(2.0f),
      m_anIndexOverflowLogged{},
      m_nSpawningPickupsMade(0) {}

CPickupManager::~CPickupManager() {
  m_xActivePickups.Clear(0);
  m_xRegeneratingPickups.Clear(0);
  m_xFreePickups.Clear(0);
  for (int i = 0; i < PICKUP_MAX_SPAWNING_TYPES; ++i) {
    m_axActiveSpawningPickups[i].Clear(0);
    m_axFreeSpawningPickups[i].Clear(0);
  }
}

int CPickupManager::PickupIsSaved(int i_eType) {
  // These kinds keep their bits from the saved progress; PostScriptParse refills the others at
  // each level start.
  return i_eType == EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE || i_eType == EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL;
}

void CPickupManager::AddPickup(CPickup* i_pxPickup) {
  if (!i_pxPickup) return;
  // Joining comes before the index checks, so a pickup that cannot be recorded is still in play.
  m_xActivePickups.AddEntry(i_pxPickup, 1);
  // An index is given once. A pickup returning from regeneration keeps its bit.
  if (i_pxPickup->m_nIndex != -1) return;
  const int type = i_pxPickup->m_eType;
  if (type < 0 || type >= PICKUP_NOOF_TYPES) {
    bkPrintf("CPickupManager::AddPickup: *** WARNING pickup type %d is not one of the %d types; it is not recorded\n",
             type, PICKUP_NOOF_TYPES);
    return;
  }
  // The kind's record holds g_anPickupMaximums[type] bits: a pickup past them would read as collected
  // and never show, so it goes unrecorded instead, like a pool copy.
  if (m_anPickupIndexCount[type] >= g_anPickupMaximums[type]) {
    // One message per kind is enough. The pickup keeps index -1, which SetPickupStatus treats as
    // present.
    if (!m_anIndexOverflowLogged[type]) {
      m_anIndexOverflowLogged[type] = 1;
      bkPrintf("CPickupManager::AddPickup: *** WARNING more than %d pickups of type %d in the level; the rest are "
               "not recorded\n",
               g_anPickupMaximums[type], type);
    }
    return;
  }
  // Indexes follow the order of joining, 0, 1, 2 and so on within a kind. A saved bit therefore
  // names the same pickup only as long as the pickups of that kind join in the same order.
  i_pxPickup->m_nIndex = m_anPickupIndexCount[type]++;
}

int CPickupManager::PaletteSlotOfType(int i_eType) const {
  // The slot found here also indexes the maximums and the active and free pool lists, so these
  // arrays must stay in step.
  for (int i = 0; i < m_nSpawningPickupTypes; ++i)
    if (m_apxSpawningPickupsPalette[i] && m_apxSpawningPickupsPalette[i]->m_eType == i_eType) return i;
  return -1;
}

void CPickupManager::AddPickupToPalette(CRefPointSpritePickup* i_pxPickup) {
  // A kind gets one slot; a second source of the same kind is ignored.
  if (!i_pxPickup || PaletteSlotOfType(i_pxPickup->m_eType) >= 0) return;
  if (m_nSpawningPickupTypes >= PICKUP_MAX_SPAWNING_TYPES) {
    bkPrintf("CPickupManager::AddPickupToPalette: *** WARNING a level has at most %d spawnable pickup types; type %d "
             "is refused\n",
             PICKUP_MAX_SPAWNING_TYPES, i_pxPickup->m_eType);
    return;
  }
  // The source serves only as a pattern for the clones, so it is taken out of play itself.
  i_pxPickup->ShowNode(0);
  i_pxPickup->EnableNode(0);
  const _TFEPickupPSD* info = i_pxPickup->PickupInfo();
  // Without settings the amount is 0 and no clones are made for this kind.
  m_anMaxSpawningPickupsOfType[m_nSpawningPickupTypes] = info ? info->spawnableAmount : 0;
  m_apxSpawningPickupsPalette[m_nSpawningPickupTypes++] = i_pxPickup;
}

void CPickupManager::PostScriptParse() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // 1. The pools.
  bool full = false;
  for (int i = 0; i < m_nSpawningPickupTypes && !full; ++i) {
    CRefPointSpritePickup* source = m_apxSpawningPickupsPalette[i];
    for (int n = 0; n < m_anMaxSpawningPickupsOfType[i]; ++n) {
      // The limit is shared by all kinds, so reaching it ends the outer loop as well; kinds later
      // in the palette then get no clones.
      if (m_nSpawningPickupsMade >= PICKUP_MAX_SPAWNING_PICKUPS) {
        bkPrintf("CPickupManager::PostScriptParse: *** WARNING the pools of spawnable pickups hold at most %d; no "
                 "more copies are made\n",
                 PICKUP_MAX_SPAWNING_PICKUPS);
        full = true;
        break;
      }
      CFWorldNode* node = level ? level->CloneNode(source, 1, nullptr, 0, nullptr, 0) : nullptr;
      CRefPointSpritePickup* copy = dynamic_cast<CRefPointSpritePickup*>(node);
      // A failed clone ends this kind's pool only; the next kind is still tried.
      if (!copy) break;
      copy->m_eType = source->m_eType;
      copy->m_nValue = source->m_nValue;
      // The node pointer has to name the copy itself, or showing, moving and collecting would act
      // on another node.
      copy->m_pxNode = copy;
      // Pool copies have no bit in the record, so collecting one leaves no trace there.
      copy->m_nIndex = -1;
      copy->ShowNode(0);
      copy->EnableNode(0);
      m_apxSpawningPickups[m_nSpawningPickupsMade++] = copy;
      m_axFreeSpawningPickups[i].AddEntry(copy, 1);
    }
  }
  // 2. The level record.
  CGameProgress* progress = g_globalData.m_pxGameProgress;
  if (progress) {
    const CECWorldSector* world = level ? level->GetWorldSectorSettings() : nullptr;
    const int reference = world ? (int)world->worldSectorPSD.levelReferenceName : 0;
    // A level without a reference name has no saved progress to look up, so it begins from the
    // startup state.
    if (reference == 0) {
      progress->ClearLevelPickupStatusToStartupState();
    } else {
      progress->CopyGameProgressPickupStatusToLevelProgress(reference);
      for (int t = 0; t < PICKUP_NOOF_TYPES; ++t) {
        // The copy above brought in the bits of every kind, so those that are not saved are reset
        // to uncollected here.
        if (PickupIsSaved(t)) continue;
        progress->m_xCurrentLevelProgress.m_anPickupsCollected[t] = 0;
        progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[t].SetBits(0, (unsigned int)g_anPickupMaximums[t]);
      }
    }
  }
  // 3. Every placed pickup sorted by its bit: those in the three lists are all the placed ones.
  CPickup* placed[1024];
  // The entries are gathered first because SetPickupStatus moves them between the very lists being
  // walked. The record must already be filled, since the sorting reads it. The array takes 1024
  // pickups; any beyond that keep the list they are in.
  int count = 0;
  for (Util_CList* list : {&m_xActivePickups, &m_xRegeneratingPickups, &m_xFreePickups})
    for (Util_CListEntry* e = list->GetFirst(); e && count < 1024; e = After(e)) placed[count++] = static_cast<CPickup*>(e);
  for (int i = 0; i < count; ++i) placed[i]->SetPickupStatus();
  // 4. The sleepy-seed locator.
  if (CSleepySeedLocator* locator = level ? level->m_pxSleepySeedLocator : nullptr) locator->RefreshSleepySeeds();
}

void CPickupManager::Update() {
  for (int i = 0; i < m_nSpawningPickupTypes; ++i)
    Walk(m_axActiveSpawningPickups[i], [](CPickup* p) { return p->UpdatePickup(); });
  // A hidden pickup gets no update, so its delay, its flight and a pending removal wait until it
  // is visible.
  Walk(m_xActivePickups, [](CPickup* p) -> Util_CListEntry* {
    return p->m_pxNode && p->m_pxNode->nodeFlags.visible ? p->UpdatePickup() : p;
  });
  // Runs before the collection tests, so a pickup that has just come back can be collected in the
  // same update.
  Walk(m_xRegeneratingPickups, [](CPickup* p) { return p->RegeneratePickup(); });
  // Tests come after the updates: a pickup marked for removal here leaves its list in a later
  // UpdatePickup, not during this walk.
  Walk(m_xActivePickups, [this](CPickup* p) -> Util_CListEntry* {
    if (p->m_bCanPickup) TestCollection(p);
    return p;
  });
  for (int i = 0; i < m_nSpawningPickupTypes; ++i)
    Walk(m_axActiveSpawningPickups[i], [this](CPickup* p) -> Util_CListEntry* {
      // Spawned pickups also wait out their delay, so they fly clear before they can be taken.
      if (p->m_bCanPickup && p->m_delayBeforePickupAllowed <= 0.0f) TestCollection(p);
      return p;
    });
}

void CPickupManager::TestCollection(CPickup* p) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CFWorldNode* node = p->m_pxNode;
  if (!player || !node || !node->nodeFlags.visible || !player->nextTransform || !node->nextTransform) return;
  // A pickup in a room not seen this frame cannot be collected, however close it is.
  if (node->room && !node->room->pollFlags.visibleThisFrame) return;
  const float* at = player->nextTransform->position;
  const float* where = node->nextTransform->position;
  const float d = bmVanillaVectorDistanceApprox(at, where);
  const CECMainCharacter* info = player->MainCharacterInfo();
  const EPSEGameType game = player->m_eCurrentGameType;
  if (game == EPSEGAMETYPE_PLATFORM && info &&
      info->mainCharacterPSD.controlType == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL) {
    // The giant attracts by horizontal distance, so height does not matter for the start, but the
    // taking below uses the full distance. A pickup 1000 away level with it starts its flight and
    // is taken once nearer than 840.
    if (bmVectorXZDistanceApprox(at, where) >= kGiantAttractDistance) return;
    if (!p->m_boCollecting) {
      if (player->CanProcessThisPickup((EPSEPickupType)p->m_eType)) p->StartCollection();
      return;
    }
    if (d < kGiantCollectDistance) player->ProcessPickup(p);
    return;
  }
  if (d >= player->m_xControlProfile.m_fPickupCollectRadius) return;
  // Outside the platform game types there is no flight; reaching the collect radius is enough.
  if (game != EPSEGAMETYPE_PLATFORM && game != EPSEGAMETYPE_2_5D_PLATFORM) {
    player->ProcessPickup(p);
    return;
  }
  if (!p->m_boCollecting) {
    // Asked before the flight starts, so a pickup the player cannot use stays where it is.
    if (!player->CanProcessThisPickup((EPSEPickupType)p->m_eType)) return;
    // A result of 0 means no flight was started and the pickup is handed over now.
    if (!p->StartCollection()) player->ProcessPickup(p);
    return;
  }
  // The attraction steers a pickup to the character's body, which can stand higher above its feet than
  // the attracted radius: measured from the feet, such a pickup would hover at the body, never taken.
  const float* body = player->body ? player->body->position : at;
  if (bmVanillaVectorDistanceApprox(body, where) < player->m_xControlProfile.m_fPickupAttractedRadius)
    player->ProcessPickup(p);
}

void CPickupManager::DestroyPickup(CPickup* p) {
  CFWorldNode* node = p ? p->m_pxNode : nullptr;
  // A hidden node has already been put away, so a second call changes nothing.
  if (!node || !node->nodeFlags.visible) return;
  if (p->m_list) p->m_list->SubEntry(p);
  CRefPointSpritePickup* sprite = dynamic_cast<CRefPointSpritePickup*>(p);
  const int slot = sprite && sprite->IsSpawnable() ? PaletteSlotOfType(p->m_eType) : -1;
  if (sprite && sprite->IsSpawnable()) {
    p->m_bMoving = 0;
    // A spawnable pickup whose kind has no slot ends up in no list.
    if (slot >= 0) m_axFreeSpawningPickups[slot].AddEntry(p, 1);
  } else if (p->m_fRegenerationTime <= 0.0f) {
    p->m_fTimeToRegenerate = 0.0f;
    m_xFreePickups.AddEntry(p, 1);
  } else {
    // The countdown starts at the full time, and RegeneratePickup runs it down while the pickup is
    // in this list.
    p->m_fTimeToRegenerate = p->m_fRegenerationTime;
    m_xRegeneratingPickups.AddEntry(p, 1);
  }
  node->ShowNode(0);
  node->EnableNode(0);
  // Left set, the mark would make the next UpdatePickup remove the pickup as soon as it came back.
  p->m_bDestroy = 0;
}

CPickup* CPickupManager::ActivateSpawnablePickup(int i_ePickupType, const float* i_pvLocation, _TBBody* i_ignoreBody,
                                                 const float* i_vLaunchVelocity, int i_nAmount, int i_bAlwaysCreate) {
  CPickup* first = nullptr;
  for (int pass = 0; pass < i_nAmount; ++pass) {
    for (int i = 0; i < m_nSpawningPickupTypes; ++i) {
      if (!m_apxSpawningPickupsPalette[i] || m_apxSpawningPickupsPalette[i]->m_eType != i_ePickupType) continue;
      Util_CListEntry* e = nullptr;
      // Below the kind's maximum a resting copy is used. At the maximum, i_bAlwaysCreate takes
      // over the first one already in play and relaunches it; otherwise this pass yields nothing.
      if (m_axActiveSpawningPickups[i].GetNumEntries() < m_anMaxSpawningPickupsOfType[i])
        e = m_axFreeSpawningPickups[i].GetFirst();
      else if (i_bAlwaysCreate)
        e = m_axActiveSpawningPickups[i].GetFirst();
      if (!e) continue;
      CRefPointSpritePickup* p = static_cast<CRefPointSpritePickup*>(static_cast<CPickup*>(e));
      m_axActiveSpawningPickups[i].AddEntry(p, 1);
      p->Appear();
      // The copy may have been used before, so the state of its last flight is reset here.
      p->m_boIgnoreCollisionBounce = 0;
      p->m_bMoving = 1;
      p->m_boIgnoreAllCollision = 0;
      p->m_delayBeforePickupAllowed = 0.5f;
      p->m_bDestroy = 0;
      const _TFEPickupPSD* info = p->PickupInfo();
      p->m_lifeTime = info ? info->lifeTime : 0.0f;
      // Reads four floats. All three positions are set, so none still holds the place of the
      // previous use; without a location the copy appears where it last was.
      if (i_pvLocation) {
        if (p->transform) memcpy(p->transform->position, i_pvLocation, 4 * sizeof(float));
        if (p->nextTransform) memcpy(p->nextTransform->position, i_pvLocation, 4 * sizeof(float));
        memcpy(p->m_vPositionLastUpdate, i_pvLocation, 4 * sizeof(float));
      }
      float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      if (i_vLaunchVelocity) {
        memcpy(v, i_vLaunchVelocity, 3 * sizeof(float));
      } else {
        // The default launch is 500 outwards in a random direction and 300 upwards, drawn anew for
        // each pickup.
        const float forward[4] = {0.0f, 0.0f, 500.0f, 1.0f};
        TurnAboutY(forward, RandomAngle(), v);
        v[1] = 300.0f;
      }
      // Launch velocities are per second and the transform's are per sixtieth, so 300 upwards
      // becomes 5.
      if (p->transform && p->transform->flags.moving)
        for (int k = 0; k < 3; ++k) p->movingTransform->velocityPer60th[k] = v[k] / 60.0f;
      p->m_ignoreBody = i_ignoreBody;
      if (!first) first = p;
    }
  }
  return first;
}

CPickup* CPickupManager::ActivateSpawnablePickup(int i_ePickupType, const float* i_pvLocation, _TBBody* i_ignoreBody,
                                                 float i_fOutForce, float i_fUpForce, int i_nAmount, int i_bAlwaysCreate) {
  // Also keeps the division below from meeting a zero amount.
  if (i_nAmount <= 0) return nullptr;
  float a = RandomAngle();
  // Spreads the pickups evenly around a circle from a random start; four of them leave a quarter
  // turn apart.
  const float step = kTwoPi / (float)i_nAmount;
  CPickup* first = nullptr;
  for (int n = 0; n < i_nAmount; ++n) {
    const float out[4] = {0.0f, 0.0f, i_fOutForce, 1.0f};
    float v[4];
    TurnAboutY(out, a, v);
    v[1] = i_fUpForce;
    a += step;
    if (a >= kTwoPi) a -= kTwoPi;
    // Launched one at a time, because the other overload gives all pickups of a call the same
    // velocity when one is passed.
    CPickup* p = ActivateSpawnablePickup(i_ePickupType, i_pvLocation, i_ignoreBody, v, 1, i_bAlwaysCreate);
    if (!first) first = p;
  }
  return first;
}

float CPickupManager::GetNearestPickupTarget(CPickup** o_pxTarget, CFTransform* i_pxTrans, float i_fMinRadius) {
  CPickup* best = nullptr;
  float bestDistance = -1.0f;
  if (o_pxTarget) *o_pxTarget = nullptr;
  if (!i_pxTrans) return -1.0f;
  // The transform's forward vector turned by a half turn about the vertical axis, in the XZ plane.
  float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f}, f[4];
  bmVanillaQuatRotateVector2(f, i_pxTrans->orientation, forward);
  f[0] = -f[0], f[2] = -f[2];
  const float fl = sqrtf(f[0] * f[0] + f[2] * f[2]);
  if (fl > 0.0f) f[0] /= fl, f[2] /= fl;
  const float* from = i_pxTrans->position;
  // The radius serves as the greatest distance accepted, whatever its name says.
  const float R = i_fMinRadius;
  auto consider = [&](CPickup* p) {
    CFWorldNode* node = p->m_pxNode;
    if (!node || !node->nextTransform || p->m_boCollecting) return;
    const float* at = node->nextTransform->position;
    // A cheap box test that spares far pickups the distance and angle work.
    for (int k = 0; k < 3; ++k)
      if (fabsf(at[k] - from[k]) > R) return;
    const float d = bmVanillaVectorDistanceApprox(at, from);
    if (d > R || (best && d >= bestDistance)) return;
    float dx = at[0] - from[0], dz = at[2] - from[2];
    const float l = sqrtf(dx * dx + dz * dz);
    // A pickup straight above or below keeps a zero direction. Its dot product is 0, which reads
    // as 90 degrees, and it is refused.
    if (l > 0.0f) dx /= l, dz /= l;
    float dot = dx * f[0] + dz * f[2];
    // Rounding can push the product slightly past 1, where acosf gives no number and the angle
    // test would no longer decide properly.
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    // Accepts less than 45 degrees to either side of the facing direction, whatever the height
    // difference.
    if (acosf(dot) >= 3.14159265f / 4.0f) return;
    best = p;
    bestDistance = d;
  };
  for (Util_CListEntry* e = m_xActivePickups.GetFirst(); e; e = After(e)) {
    CPickup* p = static_cast<CPickup*>(e);
    if (p->m_pxNode && p->m_pxNode->nodeFlags.enabled) consider(p);
  }
  for (int i = 0; i < m_nSpawningPickupTypes; ++i)
    for (Util_CListEntry* e = m_axActiveSpawningPickups[i].GetFirst(); e; e = After(e)) consider(static_cast<CPickup*>(e));
  if (o_pxTarget) *o_pxTarget = best;
  // -1.0 means no target, so callers must check for it before using the result as a distance.
  return best ? bestDistance : -1.0f;
}

void CPickupManager::EnableAllPickups() {
  // Collected pickups in the free list are enabled too, but not shown, and TestCollection skips
  // nodes that are not visible. The spawnable pools are left alone.
  for (Util_CList* list : {&m_xActivePickups, &m_xRegeneratingPickups, &m_xFreePickups})
    for (Util_CListEntry* e = list->GetFirst(); e; e = After(e))
      if (CFWorldNode* node = static_cast<CPickup*>(e)->m_pxNode) node->EnableNode(1);
}
