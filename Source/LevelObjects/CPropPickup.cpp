// The prop pickup (see the header).
#include "CPropPickup.h"

#include <math.h>
#include <string.h>

#include "CPickupManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFSystem.h"

namespace {
const float kSpinRate = 2.5f;       // radians per second
const float kFuelBobHeight = 70.0f;
const float kFuelBobRate = 3.0f;
// Distances are compared squared, which spares a square root per pickup and update.
const float kFadeNearSquared = 62500.0f;   // 250 squared: invisible within
const float kFadeFarSquared = 422500.0f;   // 650 squared: full beyond
const float kSoundMin = 300.0f, kSoundMax = 3000.0f;
const int kMajorLevel6 = 5;  // the sixth major level: its sounds carry much further
const float kLevel6SoundMin = 20000.0f, kLevel6SoundMax = 40000.0f;
}  // namespace

CPropPickup::CPropPickup() { m_pxNode = this; }
CPropPickup::~CPropPickup() {}

// Null when the node has no class or one of another type; callers must handle both.
const _TFEPickupPSD* CPropPickup::PickupInfo() const {
  const CECPropPickup* c = entityClass ? dynamic_cast<const CECPropPickup*>(entityClass) : nullptr;
  return c ? &c->pickupPSD : nullptr;
}

void CPropPickup::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // The authored rotation is dropped, because UpdatePickup writes the whole orientation as a turn
  // about Y.
  static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) memcpy(transform->orientation, identity, sizeof identity);
  if (nextTransform) memcpy(nextTransform->orientation, identity, sizeof identity);
  ExcludeFromSimulation(1);
  const _TFEPickupPSD* info = PickupInfo();
  InitPickup(this, info ? (int)info->type : 0, info ? (signed char)info->value : 0, info ? info->regenerationTime : 0.0f,
             1);
  if (nextTransform) {
    const float* p = nextTransform->position;
    // The rest height is taken once, before any bobbing, so the bob swings around a fixed level
    // and cannot drift. The phase comes from the position: a can at (1000, 200, 800) gets 2.0
    // radians, so cans in different places move out of step.
    m_fOriginalHeight = p[1];
    m_fBobOffset = (p[0] + p[1] + p[2]) / 1000.0f;
  }
  if (m_eType == EPSEPICKUP_TYPE_FUELCAN || m_eType == EPSEPICKUP_TYPE_OBJECTIVE_SPANNER) m_boHasShadow = 0;
}

void CPropPickup::ShowNode(int show) {
  CPropBase::ShowNode(show);
  EnableNode(show);
  // Reads the flag as the calls above left it, not the argument.
  SwitchAttachedEffects(nodeFlags.visible);
  if (!show) ReleaseShadow();
}

Util_CListEntry* CPropPickup::UpdatePickup() {
  if (pollFlags.visibleThisFrame && nextTransform) {
    // The angle comes from the running clock rather than a stored sum, so a pickup that was out of
    // view needs no catching up. A full turn takes about 2.5 seconds.
    float angle = fmodf(kSpinRate * CFSystem::timeRunningSeconds, 6.28318531f);
    bmVanillaQuatYRotation(nextTransform->orientation, angle);
    if (m_eType == EPSEPICKUP_TYPE_FUELCAN)
      nextTransform->position[1] =
          m_fOriginalHeight + kFuelBobHeight * sinf(kFuelBobRate * CFSystem::timeRunningSeconds + m_fBobOffset);
    nextTransform->flags.dirtyTransform = 1;
  }
  const float D = sqrCurRenderDistance;
  // The ramp is linear in the squared distance: at 400 units, (160000 - 62500) / 360000 gives
  // about 0.27. The class's own alpha then scales it.
  const float a = D < kFadeNearSquared ? 0.0f
                  : D > kFadeFarSquared ? 1.0f
                                        : (D - kFadeNearSquared) / (kFadeFarSquared - kFadeNearSquared);
  const CECPropBase* prop = PropInfo();
  const float alpha = a * (prop ? prop->propBasePSD.actorAlpha : 1.0f);
  // The render pass flags are refreshed only when the alpha really changes.
  if (actorResource && actorResource->fActorAlpha != alpha) {
    actorResource->fActorAlpha = alpha;
    actorResource->RefreshRenderPassFlags();
  }
  if (m_boCollecting) UpdateAttraction();
  return CPickup::UpdatePickup();
}

void CPropPickup::CollectPickup() {
  CPickup::CollectPickup();
  const _TFEPickupPSD* info = PickupInfo();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!info || !info->collectedSound.attributeCRC || !level || !level->m_pxSFXManager || !transform) return;
  const bool level6 = g_globalData.m_eCurrentMajorLevelName == kMajorLevel6;
  level->m_pxSFXManager->PlaySound(info->collectedSound.attributeCRC, 255, transform->position, 0,
                                   level6 ? kLevel6SoundMin : kSoundMin, level6 ? kLevel6SoundMax : kSoundMax);
}

// The record: the node flags, then the regeneration countdown.
int CPropPickup::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // UserFunction2 must read these in the same order: 4 bytes of flags, then 4 of countdown.
  UtilWriteUint32(c, nodeFlags.allFlags);
  UtilWriteFloat(c, m_fTimeToRegenerate);
  return 0;
}

int CPropPickup::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!c) return 0;
  // Checked for all 8 bytes before the first read, so a short record changes nothing on the
  // pickup.
  if (!UtilSaveDataFits(c, 8, true)) {
    bkPrintf("CPropPickup::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  unsigned int flags = 0;
  UtilReadUint32(c, &flags);
  UtilReadFloat(c, &m_fTimeToRegenerate);
  nodeFlags.allFlags = flags;
  // Both bits are copied out first, since the calls below may alter the flags. The base ShowNode
  // is used because this class's own would set enabled equal to visible and lose a saved state
  // where the two differ.
  const int visible = nodeFlags.visible, enabled = nodeFlags.enabled;
  CPropBase::ShowNode(visible);
  CFWorldNode::EnableNode(enabled);
  SetPickupStatus();
  return 1;
}
