// The giant boss's eye laser (its sweep patterns, hit test and beam), its snapshot record, and the
// script actions that steer it.
#include <math.h>
#include <string.h>

#include "CPropGiantNimbrelBoss.h"
#include "Cameras/CSplineCamera.h"
#include "Effects/FxLazer.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/GameScriptSupport.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineManager.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "qexp_FreezeSplineTravel.h"
#include "qexp_SetBossVerticalAlignment.h"
#include "qexp_SetCurrentLaser.h"
#include "qexp_SetGiantNimbrelAnimationScale.h"
#include "qexp_UnfreezeAnimTremble.h"

// The first index is the pattern number minus 8. Grid x maps 0, 4 and 8 to +1, 0 and -1 horizontal
// extents, and y maps 0, 3 and 6 to -1, 0 and +1 vertical extents. Points outside those ranges,
// such as x -1, lie beyond the extents.
const float fLaserTracking[2][GIANT_NIMBREL_LASER_PATH_POINTS][2] = {
    {{8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {2, 1},
     {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}},
    {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 4},
     {7, 3}, {7, 2}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {-1, 1}},
};
/// The sweep's reach across the flight area, in flight extents, and the top and side lines' offsets.
static const float kSweepReach = 3.0f, kSweepRow = 0.6f, kSweepColumn = 0.7f;
/// The beam hits the player within this distance of the sweep point in the flight plane.
static const float kLaserHitRange = 200.0f;
// Dealt on each step the player is within range and not scaled by frame time.
static const float kLaserDamage = 1.0f;
/// The beam leaves the eye this far in front of the pupil.
static const float kPupilOffset = -200.0f;
// The crowd is scared around the point the beam is aimed at, renewed on every step that draws the
// beam.
static const float kScareRadius = 200.0f, kScareTime = 0.5f;
static const float kHalfTurn = 3.1415927f;

void CPropGiantNimbrelBoss::GetLaserScreenOffset(float* o_vOffset, float i_fVisualScale) {
  // Also guards the division below. The caller's offset is left alone, so it must be filled in
  // beforehand.
  if (!m_bLaserEye || m_fLaserDuration == 0.0f) return;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  const CCharacterControlFlyingProfile* profile = player ? player->m_pxControlFlyingProfile : nullptr;
  // Without a flying profile both extents are 0, which puts the sweep point at the centre.
  const float X = profile ? profile->m_fMaxXExtent : 0.0f, Y = profile ? profile->m_fMaxYExtent : 0.0f;
  float f = m_fLaserActiveTime / m_fLaserDuration;
  // Runs from -1 to 1 over the duration. With X 100 and a quarter of the time gone, p is -0.5, and
  // the top left-to-right sweep is at x 150, y 60; positive x is the left side here. Straight
  // sweeps are not clamped and carry on past their end.
  const float p = 2.0f * f - 1.0f;
  float x = 0.0f, y = 0.0f;
  switch (m_eLaserTarget) {
    case EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT: x = -kSweepReach * X * p, y = kSweepRow * X; break;
    case EPSELASER_TARGETS_TOP_RIGHT_TO_LEFT: x = kSweepReach * X * p, y = kSweepRow * X; break;
    case EPSELASER_TARGETS_BOTTOM_LEFT_TO_RIGHT: x = -kSweepReach * X * p, y = -kSweepRow * X; break;
    case EPSELASER_TARGETS_BOTTOM_RIGHT_TO_LEFT: x = kSweepReach * X * p, y = -kSweepRow * X; break;
    case EPSELASER_TARGETS_LEFT_BOTTOM_TO_TOP: x = kSweepColumn * X, y = kSweepReach * X * p; break;
    case EPSELASER_TARGETS_LEFT_TOP_TO_BOTTOM: x = kSweepColumn * X, y = -kSweepReach * X * p; break;
    case EPSELASER_TARGETS_RIGHT_BOTTOM_TO_TOP: x = -kSweepColumn * X, y = kSweepReach * X * p; break;
    case EPSELASER_TARGETS_RIGHT_TOP_TO_BOTTOM: x = -kSweepColumn * X, y = -kSweepReach * X * p; break;
    case EPSELASER_TARGETS_TOP_RIGHT_ANTICLOCKWISE:
    case EPSELASER_TARGETS_BOTTOM_LEFT_CLOCKWISE: {
      const float(*path)[2] = fLaserTracking[m_eLaserTarget - EPSELASER_TARGETS_TOP_RIGHT_ANTICLOCKWISE];
      if (f > 1.0f) f = 1.0f;
      if (f < 0.0f) f = 0.0f;
      // Scaling by 19 keeps i + 1 at 20 or less, inside the table, even when f is exactly 1.
      const float v = 19.0f * f;
      const int i = (int)v;
      const float r = v - (float)i;
      // Halfway along the first path v is 9.5, between (1, 2) and (2, 1), which gives grid point
      // (1.5, 1.5). That becomes 0.625 of X and -0.5 of Y.
      const float gx = path[i][0] + (path[i + 1][0] - path[i][0]) * r;
      const float gy = path[i][1] + (path[i + 1][1] - path[i][1]) * r;
      x = (1.0f - gx * 0.25f) * X, y = (gy / 3.0f - 1.0f) * Y;
      break;
    }
    default: return;  // the custom pattern, or a pattern out of range
  }
  o_vOffset[0] = x * i_fVisualScale;
  o_vOffset[1] = y * i_fVisualScale;
}

// Compares the current state's address with the player's own fly state, so it also tells whether
// the flight-plane position is the one to test against.
static bool InFlyState(CPropMainCharacter* player) {
  return player && player->m_xStateSystem.m_currentState == &player->m_xStates.xFly;
}

void CPropGiantNimbrelBoss::UpdateLaser(float* o_vFocus) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CFWorldNodeEffect* effect = dynamic_cast<CFWorldNodeEffect*>(lazerEffect);
  // Has to be tested before the time advances, since zero marks the first step after
  // EnableNimbrelLaser.
  if (m_fLaserActiveTime == 0.0f && effect) {
    effect->SwitchOn();
    if (player && player->room) effect->ReattachNode(player->room, nullptr);
  }
  m_fLaserActiveTime += CFSystem::deltaTSeconds;
  // This test works in the flat flight plane and needs no effect node. The custom pattern has no
  // flight-plane point, so it skips it.
  if (InFlyState(player) && m_eLaserTarget != EPSELASER_TARGETS_CUSTOM_REF_POINTS) {
    float o[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GetLaserScreenOffset(o, 1.0f);
    // Mirrors x to match the half turn given to the beam's orientation below. Change the two
    // together, or the hit point and the visible beam will part.
    if (player->m_fFlyBackwards <= 0.5f) o[0] = -o[0];
    const float dx = o[0] - player->m_xFlyTrans.position[0], dy = o[1] - player->m_xFlyTrans.position[1];
    // The limit is strict: gaps of 120 and 160 make exactly 200 and miss.
    if (sqrtf(dx * dx + dy * dy) < kLaserHitRange)
      player->Hit(EPSEHIT_TYPE_ENEMY_PROJECTILE, this, nullptr, nullptr, kLaserDamage);
  }
  if (!effect || !player) return;
  float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_eLaserTarget == EPSELASER_TARGETS_CUSTOM_REF_POINTS) {
    CFWorldNode* start = m_vTargets[0];
    CFWorldNode* end = m_vTargets[1];
    // With no start point there is nothing to aim at, and the focus is left as the caller set it.
    if (!start || !start->transform) return;
    memcpy(target, start->transform->position, sizeof target);
    // Without an end point the beam rests on the start. Otherwise it moves in a straight line: a
    // quarter of the duration from 0 to 100 gives 25, and past the duration it continues beyond
    // the end.
    if (end && end->transform && m_fLaserDuration != 0.0f) {
      const float f = m_fLaserActiveTime / m_fLaserDuration;
      for (int k = 0; k < 3; ++k) target[k] += (end->transform->position[k] - target[k]) * f;
    }
  } else {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f}, orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    player->GetFlyingPosition(position, orientation, 0.0f, 1);
    if (player->m_fFlyBackwards < 0.5f) {
      float half[4];
      bmVanillaQuatYRotation(half, kHalfTurn);
      bmVanillaQuatMultiply(orientation, half, orientation);
    }
    float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f}, turned[4];
    // The visible sweep is twice as wide as the one used for the hit test, which asks for scale 1.
    GetLaserScreenOffset(offset, 2.0f);
    offset[2] = 0.0f;
    // Turns the flat offset into the player's flight orientation, so the sweep stays square to the
    // flight path wherever the spline bends.
    bmVanillaQuatRotateVector2(turned, orientation, offset);
    for (int k = 0; k < 3; ++k) target[k] = position[k] + turned[k];
  }
  float source[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The boss's own position is the fallback starting point when there is no usable pupil node.
  memcpy(source, transform->position, sizeof source);
  if (m_pxPupil && actorResource && m_pxPupil->nodeInstance) {
    const float ahead[4] = {0.0f, 0.0f, kPupilOffset, 1.0f};
    actorResource->GetNodeInfo(m_pxPupil, source, ahead, nullptr);
  }
  // Runs for every pattern that reaches this point, the custom one included, using the beam's real
  // end points.
  player->LaserCollisionCheck(source, target);
  CFWorldNodeRoom* beamRoom = nullptr;
  CECGiantNimbrelBoss* info = BossInfo();
  // A travelling boss draws its beam in the room of the player's spline camera; a standing one
  // uses its starting room. Either may be null.
  if (m_pxSplineManager) {
    beamRoom = player->m_pxSplineCamera ? player->m_pxSplineCamera->room : nullptr;
  } else if (CFWorldNode* start = info ? info->startingRoom.Node() : nullptr) {
    beamRoom = start->type == EFWORLDNODETYPE_ROOM ? static_cast<CFWorldNodeRoom*>(start) : start->room;
  }
  if (CFxLazer* beam = dynamic_cast<CFxLazer*>(effect)) beam->SetTarget(source, target, beamRoom);
  if (CFleeingCrowdManager* crowd = FleeingCrowd()) crowd->AddScarePoint(target, kScareRadius, kScareTime);
  // Hands the beam's target back so that Update aims the eye where the laser points.
  memcpy(o_vFocus, target, sizeof target);
}

// --- The snapshot record -----------------------------------------------------------------------

int CPropGiantNimbrelBoss::UserFunction1(void* i_pParms) {
  // The order of these writes is the record's format. UserFunction2 reads in the same order, so
  // any change has to be made in both.
  CPropCharacter::UserFunction1(i_pParms);
  SaveGraphicStatus(nullptr);
  UtilWriteFloat(g_ppSaveDataPos, m_fTargetVerticalAlignment);
  UtilWriteFloat(g_ppSaveDataPos, m_fVerticalAlignment);
  // The record is shorter without a spline manager; the loader branches on the same pointer.
  if (!m_pxSplineManager) return 0;
  UtilWriteInt(g_ppSaveDataPos, m_boDefeated);
  m_pxSplineManager->UserFunction1(i_pParms);
  // Zero stands for no room, and the loader then skips the search.
  UtilWriteUint32(g_ppSaveDataPos, room ? room->crc : 0u);
  UtilWriteFloat(g_ppSaveDataPos, m_fAnimScale);
  return 0;
}

static int CutShort(unsigned int crc, const char* where) {
  bkPrintf("CPropGiantNimbrelBoss: the snapshot record of node %08x is cut short at %s; it is not read\n", crc, where);
  return 0;
}

int CPropGiantNimbrelBoss::UserFunction2(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4, true)) return CutShort(crc, "its defeated flag");
  CPropCharacter::UserFunction2(i_pParms);
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!UtilSaveDataFits(c, 8, true)) return CutShort(crc, "its alignment");
  UtilReadFloat(c, &m_fTargetVerticalAlignment);
  UtilReadFloat(c, &m_fVerticalAlignment);
  CECGiantNimbrelBoss* info = BossInfo();
  if (m_pxSplineManager) {
    if (!UtilSaveDataFits(c, 4, true)) return CutShort(crc, "its second defeated flag");
    UtilReadInt(c, &m_boDefeated);
    if (!m_pxSplineManager->UserFunction2(i_pParms)) return 0;
    // Covers two values at once: the room's crc, read next, and the animation scale, read after
    // the teleport.
    if (!UtilSaveDataFits(c, 8, true)) return CutShort(crc, "its room");
    unsigned int roomCrc = 0;
    UtilReadUint32(c, &roomCrc);
    // The manager has to be restored first, since the boss is placed from its loaded spline time
    // and not from a saved position.
    m_pxSplineManager->ResetSplineTime(m_pxSplineManager->m_fTValue);
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pxSplineManager->GetCurrentSplinePosition(p, q);
    float half[4];
    bmVanillaQuatYRotation(half, kHalfTurn);
    bmVanillaQuatMultiply(q, half, q);
    CFWorldNodeRoom* newRoom = nullptr;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (roomCrc && level) {
      CFWorldNode* found = level->FindNodeByCrc(roomCrc, nullptr, 1).node;
      if (found) newRoom = found->type == EFWORLDNODETYPE_ROOM ? static_cast<CFWorldNodeRoom*>(found) : found->room;
    }
    TeleportToPoint(p, q, newRoom);
    UtilReadFloat(c, &m_fAnimScale);
    // A pause of zero or less leaves the manager's start pause as it was.
    if (info && info->pauseOnCheckpointRestart > 0.0f) m_pxSplineManager->m_fStartPause = info->pauseOnCheckpointRestart;
  }
  // A restored boss starts with the laser off, and this also stops a sound still playing from
  // before the load.
  EnableNimbrelLaser(0);
  return 1;
}

// --- Script actions ----------------------------------------------------------------------------

static CPropGiantNimbrelBoss* BossNode(TFWorldNodeRef& ref) {
  // Gives null for a node that is not this boss, and the actions that use it then do nothing.
  return dynamic_cast<CPropGiantNimbrelBoss*>(GameLevelLazyNode(ref));
}

void SetGiantNimbrelAnimationScale(CFFunctionActionParms* parms) {
  CFSetGiantNimbrelAnimationScale* b = static_cast<CFSetGiantNimbrelAnimationScale*>(parms);
  // A scale of 0 selects the default animation speed and does not halt the walk.
  if (CPropGiantNimbrelBoss* boss = BossNode(b->giantNimbrel)) boss->m_fAnimScale = b->animationScale;
}

void FreezeSplineTravel(CFFunctionActionParms* parms) {
  CFFreezeSplineTravel* b = static_cast<CFFreezeSplineTravel*>(parms);
  CPropGiantNimbrelBoss* boss = BossNode(b->bossCharacter);
  if (!boss) return;
  if (boss->m_pxSplineManager) boss->m_pxSplineManager->m_boFrozen = b->freeze;
  // Cleared for freezing and unfreezing alike, so a tremble must be requested after the freeze to
  // be seen.
  boss->m_nUnfreezeAnimCounter = 0;
}

void UnfreezeAnimTremble(CFFunctionActionParms* parms) {
  CFUnfreezeAnimTremble* b = static_cast<CFUnfreezeAnimTremble*>(parms);
  // Two steps, one forwards and one back. NextAnimSpeed counts them down only while travel is
  // frozen.
  if (CPropGiantNimbrelBoss* boss = BossNode(b->giantBunletBoss)) boss->m_nUnfreezeAnimCounter = 2;
}

void SetCurrentLaser(CFFunctionActionParms* parms) {
  CFSetCurrentLaser* b = static_cast<CFSetCurrentLaser*>(parms);
  CPropGiantNimbrelBoss* boss = BossNode(b->character);
  if (!boss) return;
  // Neither starts the laser nor resets its time, so a change during a sweep carries on from the
  // time already elapsed. Set a positive duration before enabling, or the next Update ends the
  // laser.
  boss->m_eLaserTarget = b->target;
  boss->m_fLaserDuration = b->duration;
  boss->m_vTargets[0] = GameLevelLazyNode(b->targetStart);
  boss->m_vTargets[1] = GameLevelLazyNode(b->targetEnd);
}

void SetBossVerticalAlignment(CFFunctionActionParms* parms) {
  CFSetBossVerticalAlignment* b = static_cast<CFSetBossVerticalAlignment*>(parms);
  // Acts on the level's registered boss and not on a node named by the action. The move state then
  // blends towards the value at 1 per second and keeps the result within 0 to 1.
  if (CPropGiantNimbrelBoss* boss = g_globalData.m_pxGiantNimbrel) boss->m_fTargetVerticalAlignment = b->alignment;
}
