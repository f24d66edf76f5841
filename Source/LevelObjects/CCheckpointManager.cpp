// The checkpoint manager.
#include "CCheckpointManager.h"

#include "CTriggerBoxCheckpoint.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/CFAnimActorResource.h"

// The opening's two animations: played once, then its loop.
static const float kOpenBlend = 0.1f, kOpenSpeed = 1.0f, kOpenStart = 0.0f;
static const unsigned int kOpenLoopPlaybackFlags = 0x80000000u;

// The checkpoint's own answer comes first; without a level or its sector settings, that answer
// alone decides.
int CCheckpointManager::CountsAsPrimary(const CTriggerBoxCheckpoint* checkpoint) {
  if (!checkpoint) return 0;
  if (checkpoint->IsPrimary()) return 1;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
  return settings && SectorNode(settings->startingCheckpoint) == (const CFWorldNode*)checkpoint;
}

// The old current checkpoint is saved before it is overwritten, so setting the same checkpoint
// twice makes previous and current equal. Null is accepted: it clears the current checkpoint and
// leaves the primary one alone.
void CCheckpointManager::SetActiveCheckpoint(CTriggerBoxCheckpoint* checkpoint, int) {
  m_pxPreviousCheckpoint = m_pxCurrentCheckpoint;
  m_pxCurrentCheckpoint = checkpoint;
  if (!CountsAsPrimary(checkpoint)) return;
  m_pxPrimaryCheckpoint = checkpoint;
  // The open mark is set at the end of this method, so coming back to an opened checkpoint makes
  // it current and primary but refills no health and plays no opening.
  if (checkpoint->m_boCheckpointOpen) return;
  // Only the character in slot 0 is refilled.
  if (CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0])
    lead->m_fHealth = lead->m_xControlProfile.m_fStartingHealth;
  if (checkpoint->Model()) ShowCheckpointAnim(m_pxCurrentCheckpoint);
  checkpoint->m_boCheckpointOpen = 1;
}

// With usePrimary this changes state: the current checkpoint is replaced, while the previous one
// is not updated. If no primary checkpoint has been reached, current becomes null and so does the
// result.
CRefPointSpawn* CCheckpointManager::GetActiveCheckpoint(int usePrimary) {
  if (usePrimary) m_pxCurrentCheckpoint = m_pxPrimaryCheckpoint;
  return m_pxCurrentCheckpoint ? m_pxCurrentCheckpoint->m_pxSpawnPosition : nullptr;
}

void CCheckpointManager::ShowCheckpointAnim(CTriggerBoxCheckpoint* checkpoint) {
  CPropBase* model = checkpoint ? checkpoint->Model() : nullptr;
  if (!model || !model->actorResource || !model->actorResource->actorFlags.isAnimActor) return;
  const CStringCRC& crcs = g_globalData.m_xStringCRCs;
  model->PlayAnimOfType(crcs[ESTRINGCRC_ANIM_CHECKPOINT_OPEN], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kOpenBlend,
                        kOpenSpeed, kOpenStart);
  model->PlayAnimOfType(crcs[ESTRINGCRC_ANIM_CHECKPOINT_OPEN_LOOP], EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE,
                        kOpenLoopPlaybackFlags, -1, kOpenBlend, kOpenSpeed, kOpenStart);
}

void CCheckpointManager::SetActiveSplineCheckpoint(CFWorldNodeSpline* spline, CFWorldNodeRoom* room, float time,
                                                   float speed, float direction) {
  // All five current values move to previous before any is overwritten, so each set describes one
  // restart position. Only one step of history is kept.
  m_pxPreviousSplineCheckpoint = m_pxCurrentSplineCheckpoint;
  m_pxPreviousRoom = m_pxCurrentRoom;
  m_fPreviousTimeCheckpoint = m_fCurrentTimeCheckpoint;
  m_fPreviousSpeedCheckpoint = m_fCurrentSpeedCheckpoint;
  m_fPreviousDirection = m_fCurrentDirection;
  m_pxCurrentSplineCheckpoint = spline;
  m_pxCurrentRoom = room;
  m_fCurrentTimeCheckpoint = time;
  m_fCurrentSpeedCheckpoint = speed;
  m_fCurrentDirection = direction;
}
