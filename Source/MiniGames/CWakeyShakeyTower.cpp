// The wakey-shakey game's tower (see the header).
#include "CWakeyShakeyTower.h"

#include "Effects/CEffectManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "qexp_WakeyShakeyTower.h"

// --- Tuning ---
static const float WAKEY_TOWER_ANIM_BLEND = 0.5f;
// The first three numbers go to the camera's Wobble call in PlayCurrentAnim, which a strike set up
// with effects disabled never reaches.
static const float WAKEY_TOWER_WOBBLE = 150.0f, WAKEY_TOWER_WOBBLE_TIME = 1.25f, WAKEY_TOWER_WOBBLES = 15.0f;
static const int WAKEY_TOWER_WOBBLE_STYLE = 3;
static const float WAKEY_TOWER_SOUND_MIN = 50000.0f, WAKEY_TOWER_SOUND_MAX = 100000.0f;

// GetAnimCRC indexes this table by the enum, so the order must follow EWakeyShakeyTower_AnimID.
// The strings are hashed to find the animations, so they must match the names in the animation
// data.
static const char* const kTowerAnims[EWAKEYSHAKEYTOWER_ANIMID_NOOF] = {"first_floor_hit", "second_floor_hit",
                                                                        "third_floor_hit", "fourth_floor_hit"};

CWakeyShakeyTower::CWakeyShakeyTower()
    : CGameNodeClass("CWakeyShakeyTower", kGameFamilyProp),
      m_pxEntityInfo(nullptr),
      m_pxDoors(nullptr),
      m_unCurrentAnimCRC(0),
      m_unTargetAnimCRC(0) {
  // Clearing the whole word also clears boCanHitBuilding, so strikes are ignored until code
  // outside this class sets it.
  m_xFlags.unAllFlags = 0;
}

CWakeyShakeyTower::~CWakeyShakeyTower() {}

void CWakeyShakeyTower::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxEntityInfo = dynamic_cast<CECWakeyShakeyTower*>(entityClass);
  // Both casts may give null, and the users of the two pointers test for that.
  m_pxDoors = m_pxEntityInfo ? dynamic_cast<CPropBase*>(m_pxEntityInfo->doors.Node()) : nullptr;
}

void CWakeyShakeyTower::PreShutdown(int i_nShutdownPass) { CPropGameObject::PreShutdown(i_nShutdownPass); }

// Permission is withdrawn at the first accepted strike, so further contacts from the same blow
// return early. Nothing is played here: Update sees boPlayAnim and starts the animation that
// SetupNextContactAnim must have chosen beforehand.
int CWakeyShakeyTower::Hit(EPSEHitType, CPropBase*, float*, float*, float) {
  if (!m_xFlags.boCanHitBuilding) return 0;
  m_xFlags.boCanHitBuilding = 0;
  m_xFlags.boHitBuilding = 1;
  m_xFlags.boPlayAnim = 1;
  ExcludeFromSimulation(1);
  return 0;
}

void CWakeyShakeyTower::Update() {
  CPropGameObject::Update();
  if (m_xFlags.boPlayAnim) {
    PlayCurrentAnim();
    // The request is dropped even when PlayCurrentAnim started nothing, so it is not retried each
    // frame.
    m_xFlags.boPlayAnim = 0;
  } else if (m_xFlags.boAnimPlaying) {
    UpdateAnimPlaying();
  } else if (m_xFlags.boCanHitBuilding && m_xFlags.boHitBuilding) {
    // The hit mark outlasts the collapse and goes only once the tower is idle and may be struck
    // again, which leaves other code time to read it.
    m_xFlags.boHitBuilding = 0;
  }
}

void CWakeyShakeyTower::UpdateAnimPlaying() {
  if (m_unCurrentAnimCRC && IsAnimPlaying(m_unCurrentAnimCRC)) return;
  // PlayCurrentAnim refuses to start while this is non-zero, so it must be cleared before the next
  // floor can fall.
  m_unCurrentAnimCRC = 0;
  m_xFlags.boAnimPlaying = 0;
  ExcludeFromSimulation(0);
}

void CWakeyShakeyTower::PlayCurrentAnim() {
  // One animation runs at a time, and the target is consumed when it starts. A target set during a
  // collapse stays stored.
  if (m_unCurrentAnimCRC || !m_unTargetAnimCRC) return;
  m_unCurrentAnimCRC = m_unTargetAnimCRC;
  m_unTargetAnimCRC = 0;
  m_xFlags.boAnimPlaying = 1;
  PlayAnimOfType(m_unCurrentAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, WAKEY_TOWER_ANIM_BLEND, 1.0f, 0.0f);
  // The switch lasts for one animation: it is cleared here, and the return skips the wobble, the
  // sound and the effect together.
  if (m_xFlags.boDisableEffects) {
    m_xFlags.boDisableEffects = 0;
    return;
  }
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->cameraContext)
    level->cameraContext->Wobble(WAKEY_TOWER_WOBBLE, WAKEY_TOWER_WOBBLE_TIME, WAKEY_TOWER_WOBBLE_STYLE, WAKEY_TOWER_WOBBLES);
  const CECWakeyShakeyTower* info = m_pxEntityInfo;
  if (!info) return;
  if (info->explosionSfx.attributeCRC && level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlayPositionalRangeSound(info->explosionSfx.attributeCRC, 255, 0, WAKEY_TOWER_SOUND_MIN,
                                                    WAKEY_TOWER_SOUND_MAX, transform, nullptr, 1, 0, 0, 0, 0.0f);
  CFWorldNode* effect = info->explosionEffect.Node();
  CFWorldNode* spawn = info->efffectSpawnPosition.Node();
  CEffectManager* effects = g_globalData.m_pxEffectManager;
  // The effect appears at the spawn node's position but takes the tower's own orientation, so both
  // nodes need a transform.
  if (effect && spawn && spawn->nextTransform && nextTransform && effects)
    effects->StartEffect(effect, spawn->nextTransform->position, nextTransform->orientation, this, 1, 1, 0, 0);
}

int CWakeyShakeyTower::IsTowerAnimPlaying(EWakeyShakeyTower_AnimID i_eAnim) {
  const unsigned int crc = GetAnimCRC(i_eAnim);
  return crc && IsAnimPlaying(crc);
}

unsigned int CWakeyShakeyTower::GetAnimCRC(EWakeyShakeyTower_AnimID i_eAnim) {
  if (i_eAnim < 0 || i_eAnim >= EWAKEYSHAKEYTOWER_ANIMID_NOOF) return 0;
  return bkStringCRC(kTowerAnims[i_eAnim], 0);
}

// With i_boPlayInstant the next Update plays the animation without a strike; otherwise it waits
// for Hit. The flag is written either way, so passing 0 also cancels a start still pending. An id
// outside the table leaves the earlier setup untouched.
void CWakeyShakeyTower::SetupNextContactAnim(EWakeyShakeyTower_AnimID i_eAnim, int i_boPlayInstant, int i_boDisableEffects) {
  if (i_eAnim < 0 || i_eAnim >= EWAKEYSHAKEYTOWER_ANIMID_NOOF) return;
  m_xFlags.boPlayAnim = i_boPlayInstant ? 1 : 0;
  m_xFlags.boDisableEffects = i_boDisableEffects ? 1 : 0;
  m_unTargetAnimCRC = GetAnimCRC(i_eAnim);
}

void CWakeyShakeyTower::OpenDoors() {
  if (m_pxDoors)
    m_pxDoors->PlayAnimOfType(bkStringCRC("doorsopen", 0), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                              WAKEY_TOWER_ANIM_BLEND, 1.0f, 0.0f);
}
