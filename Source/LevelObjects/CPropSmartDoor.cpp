// The smart door and its helper (see the header), and the door's script actions.
#include "CPropSmartDoor.h"

#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "NodeOfKind.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/debug.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_DoorCloseSound.h"
#include "qexp_DoorOpenSound.h"
#include "qexp_ForceDoorClosed.h"
#include "qexp_ForceDoorOpen.h"
#include "qexp_LockDoor.h"
#include "qexp_UnforceDoor.h"
#include "qexp_UnlockDoor.h"

// Opens, closes and locks a door. Each update works out a wanted state from the lock, the force,
// the loaded rooms and the player's nearness, then moves one step towards it once the current
// transition animation has ended. Script actions change only the lock and the force, or play the
// finishing sounds; the update does the rest. A separate helper draws the door when the door's own
// sector was not found visible.
static const float kAnimBlend = 0.5f;
static const unsigned int kLoopFlags = 0x80000000u;
static const unsigned char kFullVolume = 255;
static const float kDoneSoundMinRange = 300.0f, kDoneSoundMaxRange = 3000.0f;
static const unsigned int kAnyPackage = 0xFFFFFFFFu;
static const int kDoorRecordInts = 5;

static unsigned int Anim(EGlobalStringCRC index) { return g_globalData.m_xStringCRCs.GetCRC(index); }

static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

CPropSmartDoor::CPropSmartDoor() {
  m_eState = EDOORSTATE_CLOSE;
  m_boLocked = 0;
  m_boPreviouslyLocked = 0;
  m_eForceState = EDOORFORCESTATE_NONE;
  m_nDoorClosingSoundCRC = m_nDoorClosedSoundCRC = m_nDoorOpeningSoundCRC = m_nDoorOpenedSoundCRC = 0;
  m_boHasSetup = 0;
  m_pxDoorSound = nullptr;
}

CECSmartDoor* CPropSmartDoor::Info() const { return entityClass ? dynamic_cast<CECSmartDoor*>(entityClass) : nullptr; }

EPropBaseType CPropSmartDoor::GetType() { return EPROPBASE_UNDEFINED; }

void CPropSmartDoor::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  CECSmartDoor* ec = Info();
  if (!ec) return;
  // The state itself stays closed, so a door that starts locked plays its lock animation in an
  // early update.
  m_boLocked = ec->doorStartsLocked ? 1 : 0;
  ShowLockEffects(m_boLocked);
  m_nDoorClosingSoundCRC = ec->closingSound.attributeCRC;
  m_nDoorClosedSoundCRC = ec->closedSound.attributeCRC;
  m_nDoorOpeningSoundCRC = ec->openingSound.attributeCRC;
  m_nDoorOpenedSoundCRC = ec->openedSound.attributeCRC;
}

// --- Lock and force ------------------------------------------------------------------------------

void CPropSmartDoor::ShowLockEffects(int boLock) {
  CECSmartDoor* ec = Info();
  if (!ec) return;
  // Exactly one of the two effects is meant to be on; either may be missing from the data.
  CFWorldNode* on = boLock ? ec->lockedEffect.Node() : ec->unlockedEffect.Node();
  CFWorldNode* off = boLock ? ec->unlockedEffect.Node() : ec->lockedEffect.Node();
  if (on) UtilSwitchOnEffectRecursive(on, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  if (off) UtilSwitchOffEffectRecursive(off, 0, 0, 0);
}

void CPropSmartDoor::SetLock(int boLock) {
  m_boLocked = boLock ? 1 : 0;
  ShowLockEffects(m_boLocked);
  // A lock change made under a force also becomes the state to return to, so the release does not
  // bring back an outdated lock.
  if (m_eForceState != EDOORFORCESTATE_NONE) m_boPreviouslyLocked = m_boLocked;
}

void CPropSmartDoor::ForceOpen() {
  if (m_eForceState == EDOORFORCESTATE_FORCEOPEN) return;
  // For a locked door with no force, this stores 1 before the lock is taken off. If the force were
  // set before SetLock, SetLock would overwrite the stored value with 0 and the release would not
  // lock the door again.
  m_boPreviouslyLocked = m_boLocked;
  SetLock(0);  // under the force that was in effect before this call
  m_eForceState = EDOORFORCESTATE_FORCEOPEN;
}

void CPropSmartDoor::ForceClosed() {
  if (m_eForceState == EDOORFORCESTATE_FORCECLOSE) return;
  m_eForceState = EDOORFORCESTATE_FORCECLOSE;
  // Closing straight after a forced opening gives the door back the lock that the opening took
  // off. A door that was not forced has nothing stored and keeps its lock as it is.
  if (m_boPreviouslyLocked) SetLock(1);
  m_boPreviouslyLocked = 0;
}

void CPropSmartDoor::ForceRelease() {
  if (m_eForceState == EDOORFORCESTATE_NONE) return;
  m_eForceState = EDOORFORCESTATE_NONE;
  // Only a stored lock is put back; otherwise the door keeps its present lock and follows the
  // player again.
  if (m_boPreviouslyLocked) SetLock(1);
  m_boPreviouslyLocked = 0;
}

// --- Animation -----------------------------------------------------------------------------------

int CPropSmartDoor::PlayAnimation(unsigned int un32StartAnimCRC, unsigned int un32LoopAnimCRC) {
  PlayAnimOfType(un32StartAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  // The result is that of the loop alone; Update uses it to see whether the set-up has worked.
  return PlayAnimOfType(un32LoopAnimCRC, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, kLoopFlags, -1, kAnimBlend, 1.0f, 0.0f);
}

int CPropSmartDoor::IsAnimBusy() {
  if (!actorResource || !actorResource->actorInstance) return 0;
  // These are the transitions. The looping breathe animations are left out, since they never end
  // and would block every change of state.
  for (EGlobalStringCRC a : {ESTRINGCRC_ANIM_SMARTDOOR_OPEN, ESTRINGCRC_ANIM_SMARTDOOR_CLOSE, ESTRINGCRC_ANIM_SMARTDOOR_LOCK,
                             ESTRINGCRC_ANIM_SMARTDOOR_UNLOCK})
    if (IsAnimPlaying(Anim(a))) return 1;
  return 0;
}

int CPropSmartDoor::DoorClose() {
  if (!actorResource || !actorResource->actorInstance) return 0;
  // The animations in which the door is fully shut. Opening and closing are not among them, so a
  // moving door still counts as see-through.
  for (EGlobalStringCRC a : {ESTRINGCRC_ANIM_SMARTDOOR_CLOSE_BREATHE, ESTRINGCRC_ANIM_SMARTDOOR_LOCK,
                             ESTRINGCRC_ANIM_SMARTDOOR_LOCK_BREATHE, ESTRINGCRC_ANIM_SMARTDOOR_UNLOCK})
    if (IsAnimPlaying(Anim(a))) return 1;
  return 0;
}

// --- Portal and nearness -------------------------------------------------------------------------

static int RoomLoaded(CFWorldNodeRoom* room) { return room && room->sector && room->sector->IsLoaded(); }

int CPropSmartDoor::ArePortalsLoaded() {
  CECSmartDoor* ec = Info();
  // A door with no portal named has no rooms to wait for. A portal that is named but cannot be
  // found gives 0 below and keeps the door closed.
  if (!ec || !ec->portal.nodeCrc) return 1;
  CFWorldNode* node = ec->portal.Node();
  CFWorldNodePortal* portal = node ? dynamic_cast<CFWorldNodePortal*>(node) : nullptr;
  if (!portal) return 0;
  // The query has a side effect: it makes the portal transparent both ways unless the door is
  // shut, so that the room behind is not seen through a closed door.
  const unsigned int see = DoorClose() ? 0 : 1;
  portal->portalFlags.transparentFromFront = see;
  portal->portalFlags.transparentFromRear = see;
  // Both sides must be loaded, or the door would open onto a room that is not there yet.
  return RoomLoaded(portal->roomInFront) && RoomLoaded(portal->roomBehind);
}

int CPropSmartDoor::PlayerNear() {
  CECSmartDoor* ec = Info();
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CFCameraContext* context = level ? level->cameraContext : nullptr;
  CFCamera* camera = context ? context->activeCamera : nullptr;
  CFTransform* view = camera ? camera->GetViewTransform() : nullptr;
  // Without a player the door is never near; without a camera the line shrinks to the player.
  if (!ec || !transform || !player || !player->transform) return 0;
  const float* from = player->transform->position;
  float closest[4];
  // Measured from the line between player and camera, so the door also stays open while only the
  // camera is still in the doorway.
  GetClosestPointOnLineSegment(closest, from, view ? view->position : from, transform->position);
  const float dx = closest[0] - transform->position[0], dy = closest[1] - transform->position[1],
              dz = closest[2] - transform->position[2];
  // Squares are compared, which saves a root: offsets of 200 and 200 give 80000, inside an open
  // range of 300 (90000).
  return dx * dx + dy * dy + dz * dz < ec->openRange * ec->openRange ? 1 : 0;
}

// --- The frame -----------------------------------------------------------------------------------

void CPropSmartDoor::StartDoorSound(unsigned int i_unSoundCRC) {
  CSFXManager* sounds = LevelSounds();
  if (!sounds || !transform) return;
  m_pxDoorSound = sounds->PlayAdvancedSound(i_unSoundCRC, kFullVolume, 1, transform, transform->position, 0, 0, 0,
                                            kAnyPackage, 0.0f);
}

void CPropSmartDoor::Update() {
  CPropGameObject::Update();
  // Until the closed loop has started, each update tries again and does nothing else, so the door
  // cannot change state before it can animate.
  if (!m_boHasSetup) {
    const unsigned int closed = Anim(ESTRINGCRC_ANIM_SMARTDOOR_CLOSE_BREATHE);
    if (!PlayAnimation(closed, closed)) return;
    m_boHasSetup = 1;
  }
  int near;
  if (m_eForceState == EDOORFORCESTATE_FORCEOPEN)
    near = 1;
  else if (m_eForceState == EDOORFORCESTATE_FORCECLOSE)
    near = 0;
  else
    near = PlayerNear();
  EDoorState wanted;
  // The lock comes first, and unloaded rooms come before nearness, so even a door forced open
  // stays shut until both rooms are loaded.
  if (m_boLocked)
    wanted = EDOORSTATE_LOCKED;
  else if (!ArePortalsLoaded())
    wanted = EDOORSTATE_CLOSE;
  else
    wanted = near ? EDOORSTATE_OPEN : EDOORSTATE_CLOSE;
  // Nothing is lost by waiting: the wanted state is worked out afresh at each update, so a change
  // during an animation is acted on when it ends.
  if (IsAnimBusy() || m_eState == wanted) return;
  // Each change is a single step through the closed state. An open door that gets locked first
  // closes, then locks in a later update; a locked one unlocks before it opens.
  switch (m_eState) {
    case EDOORSTATE_OPEN:
      PlayAnimation(Anim(ESTRINGCRC_ANIM_SMARTDOOR_CLOSE), Anim(ESTRINGCRC_ANIM_SMARTDOOR_CLOSE_BREATHE));
      StartDoorSound(m_nDoorClosingSoundCRC);
      m_eState = EDOORSTATE_CLOSE;
      break;
    case EDOORSTATE_CLOSE:
      // The wanted state differs from closed here, so it can only be open or locked.
      if (wanted == EDOORSTATE_OPEN) {
        PlayAnimation(Anim(ESTRINGCRC_ANIM_SMARTDOOR_OPEN), Anim(ESTRINGCRC_ANIM_SMARTDOOR_OPEN_BREATHE));
        StartDoorSound(m_nDoorOpeningSoundCRC);
        m_eState = EDOORSTATE_OPEN;
      } else {
        PlayAnimation(Anim(ESTRINGCRC_ANIM_SMARTDOOR_LOCK), Anim(ESTRINGCRC_ANIM_SMARTDOOR_LOCK_BREATHE));
        m_eState = EDOORSTATE_LOCKED;
      }
      break;
    default:  // LOCKED
      PlayAnimation(Anim(ESTRINGCRC_ANIM_SMARTDOOR_UNLOCK), Anim(ESTRINGCRC_ANIM_SMARTDOOR_CLOSE_BREATHE));
      m_eState = EDOORSTATE_CLOSE;
      break;
  }
}

void CPropSmartDoor::PlaySound(EDoorSoundState eSound) {
  if (CSFXManager* sounds = LevelSounds()) {
    const bool opened = eSound == EDOORSOUNDSTATE_OPENDOOR;
    // The sound of the movement is cut before the finishing sound starts.
    sounds->StopSound(opened ? m_nDoorOpeningSoundCRC : m_nDoorClosingSoundCRC);
    sounds->PlaySound(opened ? m_nDoorOpenedSoundCRC : m_nDoorClosedSoundCRC, kFullVolume, nullptr, 0, kDoneSoundMinRange,
                      kDoneSoundMaxRange);
  }
  m_pxDoorSound = nullptr;
}

// --- The snapshot record -------------------------------------------------------------------------

int CPropSmartDoor::UserFunction1(void*) {
  // This points to the stream's cursor, not to a copy of it, so it stays right after the graphic
  // status has been written.
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  // Five integers in the order that UserFunction2 reads them. A new field must be added to both
  // methods and to kDoorRecordInts.
  UtilWriteInt(c, m_eState);
  UtilWriteInt(c, m_boLocked);
  UtilWriteInt(c, m_boPreviouslyLocked);
  UtilWriteInt(c, m_eForceState);
  UtilWriteInt(c, m_boHasSetup);
  return 0;
}

int CPropSmartDoor::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  // All 20 bytes must be present before the first is read.
  if (!UtilSaveDataFits(c, 4 * kDoorRecordInts, true)) {
    bkPrintf("CPropSmartDoor::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  // Read into locals first, so a rejected record leaves the door's lock, force and state as they
  // were.
  int state = 0, locked = 0, previously = 0, force = 0, setup = 0;
  UtilReadInt(c, &state);
  UtilReadInt(c, &locked);
  UtilReadInt(c, &previously);
  UtilReadInt(c, &force);
  UtilReadInt(c, &setup);
  // Checked before the casts, as the numbers come from the snapshot and may fit no enum value.
  if (state < 0 || state >= EDOORSTATE_NOOF || force < 0 || force >= EDOORFORCESTATE_NOOF) {
    bkPrintf("CPropSmartDoor::UserFunction2: node %08x: state %d or force %d out of range; the record is not read\n", crc,
             state, force);
    return 0;
  }
  m_eState = (EDoorState)state;
  m_boLocked = locked ? 1 : 0;
  m_boPreviouslyLocked = previously ? 1 : 0;
  m_eForceState = (EDoorForceState)force;
  m_boHasSetup = setup ? 1 : 0;
  // The effects are not among the five integers, so they are switched to match the lock just read.
  ShowLockEffects(m_boLocked);
  return 1;
}

// --- The helper ----------------------------------------------------------------------------------

CSmartDoorHelper::CSmartDoorHelper() : m_pxDoor(nullptr) {
  // The helper takes part in every pass, since the door may have something to draw in each.
  pollFlags.renderBackground = 1;
  pollFlags.renderMidground = 1;
  pollFlags.renderForeground = 1;
  pollFlags.testVisibility = 1;
}

CPropSmartDoor* CSmartDoorHelper::DoorToDraw() const {
  if (!m_pxDoor) return nullptr;
  // When the door's sector was found visible the helper draws nothing, so that the door is not
  // drawn twice.
  return m_pxDoor->sector && m_pxDoor->sector->sectorFlags.foundVisible ? nullptr : m_pxDoor;
}

void CSmartDoorHelper::Render_Background(TFRoomViewInfo* roomView) {
  if (CPropSmartDoor* door = DoorToDraw()) door->Render_Background(roomView);
}
void CSmartDoorHelper::Render_Midground(TFRoomViewInfo* roomView) {
  if (CPropSmartDoor* door = DoorToDraw()) door->Render_Midground(roomView);
}
void CSmartDoorHelper::Render_Foreground(TFRoomViewInfo* roomView) {
  if (CPropSmartDoor* door = DoorToDraw()) door->Render_Foreground(roomView);
}

// --- Script actions ------------------------------------------------------------------------------

static CPropSmartDoor* Door(const TFWorldNodeRef& ref) {
  // A reference that resolves to nothing or to another kind of node gives null, and the script
  // action then does nothing.
  CFWorldNode* node = ref.Node();
  return node ? dynamic_cast<CPropSmartDoor*>(node) : nullptr;
}

void LockDoor(CFFunctionActionParms* parms) {
  if (CPropSmartDoor* door = Door(static_cast<CFLockDoor*>(parms)->door)) door->SetLock(1);
}
void UnlockDoor(CFFunctionActionParms* parms) {
  if (CPropSmartDoor* door = Door(static_cast<CFUnlockDoor*>(parms)->door)) door->SetLock(0);
}
void ForceDoorOpen(CFFunctionActionParms* parms) {
  if (CPropSmartDoor* door = Door(static_cast<CFForceDoorOpen*>(parms)->door)) door->ForceOpen();
}
void ForceDoorClosed(CFFunctionActionParms* parms) {
  if (CPropSmartDoor* door = Door(static_cast<CFForceDoorClosed*>(parms)->door)) door->ForceClosed();
}
void UnforceDoor(CFFunctionActionParms* parms) {
  if (CPropSmartDoor* door = Door(static_cast<CFUnforceDoor*>(parms)->door)) door->ForceRelease();
}

/// The node whose action list runs, when it is a smart door.
static CPropSmartDoor* RunningDoor() {
  // The kind is checked before the cast, so a sound action run from another node's list is
  // ignored.
  if (!NodeIsOfKind(fCurrentActionNode, EFENTITYCLASSID_SMART_DOOR)) return nullptr;
  return dynamic_cast<CPropSmartDoor*>(fCurrentActionNode);
}

// The sound actions name no door: they act on the door whose own action list is running.
void DoorOpenSound(CFFunctionActionParms*) {
  if (CPropSmartDoor* door = RunningDoor()) door->PlaySound(EDOORSOUNDSTATE_OPENDOOR);
}
void DoorCloseSound(CFFunctionActionParms*) {
  if (CPropSmartDoor* door = RunningDoor()) door->PlaySound(EDOORSOUNDSTATE_CLOSEDOOR);
}
