// The spline camera and the flying sections' "SetActiveSplineCheckpoint".
#include "CSplineCamera.h"

#include "qexp_SplineCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "Player/CPropMainCharacter.h"
#include "Player/FlightMessages.h"
#include "Player/FlightNodes.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_RefPointSplineTrigger.h"
#include "qexp_SetActiveSplineCheckpoint.h"
#include "qexp_ShowFlightMessage.h"

// Keeps a view riding on a spline manager's tracking transform and handles what happens when the
// flyer passes a checkpoint. The fixup passes create the camera's transform, find the manager and
// seed the starting orientation. Each update then copies the tracked position, eases the
// orientation and steps back along the view axis. The transform's orientation carries over between
// updates as the smoothing state. The snapshot pair must write and read in the same order: the
// room's CRC, then the manager's record. The checkpoint function stands apart from the camera and
// shares only the lookup of the first main character.
#define SPLINE_CAMERA_TAG "File", 0, 0x1001

namespace {

const float kPi = 3.14159265f;
const float kTurnRate = 0.1f;  // of the way to the new orientation per sixtieth

// Can be null, so callers test the result before using it.
CPropMainCharacter* Flyer() { return g_globalData.m_axMainCharacters[0]; }

// For a unit quaternion this is the inverse, which is how the turn between two orientations is
// worked out below. The scalar part sits at index 3.
void Conjugate(float* dest, const float* q) {
  dest[0] = -q[0];
  dest[1] = -q[1];
  dest[2] = -q[2];
  dest[3] = q[3];
}

}  // namespace

// The angular change starts as the identity quaternion, meaning no turn, so a reader gets a valid
// rotation before the first update.
CSplineCamera::CSplineCamera() : baseTrans(nullptr), m_pxSplineManager(nullptr) {
  m_qAngularChange[0] = m_qAngularChange[1] = m_qAngularChange[2] = 0.0f;
  m_qAngularChange[3] = 1.0f;
  // Updates from the start, not only once the camera manager enables the node.
  pollFlags.update = 1;
}

// Drops this node's own hard reference. The pointer is still null if the first fixup pass never
// ran.
CSplineCamera::~CSplineCamera() {
  if (baseTrans) baseTrans->Release(EFREFTYPE_HARD);
  baseTrans = nullptr;
}

// Gives null when the entity class is absent or of another type, when the target has no node, or
// when that node is not a spline manager.
CSplineManager* CSplineCamera::TargetSpline() const {
  const CECSplineCamera* s = entityClass ? dynamic_cast<const CECSplineCamera*>(entityClass) : nullptr;
  CFWorldNode* node = s ? s->targetSpline.Node() : nullptr;
  return node ? dynamic_cast<CSplineManager*>(node) : nullptr;
}

void CSplineCamera::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  if (passNumber == fFirstFixupPassNumber) {
    // The transform is made once, and the camera and the node then share it, so writing to it
    // moves both.
    if (!baseTrans) {
      baseTrans = new (SPLINE_CAMERA_TAG) CFTrackingTransform(nullptr, nullptr, FTRANSFORMFLAG_ORIENTATION);
      if (camera) camera->SetTransform(baseTrans);
      SetNextTransform(baseTrans);
    }
    m_pxSplineManager = TargetSpline();
    if (m_pxSplineManager) m_pxSplineManager->EnableNode(0);
  }
  if (passNumber == fLastFixupPassNumber) {
    CSplineManager* m = m_pxSplineManager;
    if (!m || !baseTrans) return;
    CFWorldNodeSpline* followed = m->sourceSplineTrans ? m->sourceSplineTrans->spline : nullptr;
    CSplineManager* spline = followed ? dynamic_cast<CSplineManager*>(followed) : nullptr;
    const int wasEnabled = spline ? spline->m_bEnabled : 0;
    // The followed spline is switched off while the manager's time is reset and its tracking
    // refreshed, then gets its earlier state back and is set to the manager's resulting time.
    if (spline) spline->m_bEnabled = 0;
    m->ResetSplineTime(-1.0f);
    if (m->trackingTrans) {
      m->trackingTrans->UpdateTracking();
      // Seeding the orientation here matters because updates only ease towards the target; without
      // it the view would begin by swinging round from the transform's initial orientation.
      for (int i = 0; i < 4; ++i) baseTrans->orientation[i] = m->trackingTrans->orientation[i];
    }
    const CPropMainCharacter* flyer = Flyer();
    if (flyer && flyer->m_fFlyBackwards != 0.0f) QuatYAdd(baseTrans->orientation, flyer->m_fFlyBackwards * kPi);
    baseTrans->flags.dirtyTransform = 1;
    if (spline) {
      spline->m_bEnabled = wasEnabled;
      spline->SetCurrentTime(m->m_fTValue);
    }
  }
}

// The placement comes first so that the base update runs with this update's transform already
// written.
void CSplineCamera::Update() {
  UpdateCameraPosition();
  CCameraBaseNode::Update();
}

// The first fixup pass leaves the manager disabled, so it is enabling this camera that switches it
// on.
void CSplineCamera::EnableNode(int isEnabled) {
  CCameraBaseNode::EnableNode(isEnabled);
  if (m_pxSplineManager) m_pxSplineManager->EnableNode(isEnabled);
}

void CSplineCamera::UpdateCameraPosition() {
  const CFTrackingTransform* tracking = m_pxSplineManager ? m_pxSplineManager->trackingTrans : nullptr;
  if (!baseTrans || !tracking) return;
  float old[4], turned[4];
  // Position and scale are taken over directly; only the orientation is eased. Rewriting the
  // position each time also keeps the backward offset added below from piling up.
  for (int i = 0; i < 3; ++i) baseTrans->position[i] = tracking->position[i];
  for (int i = 0; i < 4; ++i) {
    old[i] = baseTrans->orientation[i];
    turned[i] = tracking->orientation[i];
    baseTrans->scale[i] = tracking->scale[i];
  }
  CPropMainCharacter* flyer = Flyer();
  if (flyer && flyer->m_fSkyDiveSpinAmount > 0.0f) {
    float spun[4];
    bmVanillaQuatMultiply(spun, turned, flyer->m_qSkyDiveSpin);
    for (int i = 0; i < 4; ++i) turned[i] = spun[i];
  }
  if (flyer) {
    const float backwards = flyer->m_fFlyBackwards;
    // The fraction scales pi: 0.5 passes about 1.57 and 1.0 about 3.14, a half turn.
    if (backwards != 0.0f) QuatYAdd(turned, backwards * kPi);
    float conj[4];
    // The change is measured from the old orientation to the full target, before smoothing. Past
    // the halfway point of turning backwards the operands swap, and the target is the one
    // inverted. Without a flyer the last value stays.
    if (backwards > 0.5f) {
      Conjugate(conj, turned);
      bmVanillaQuatMultiply(m_qAngularChange, old, conj);
    } else {
      Conjugate(conj, old);
      bmVanillaQuatMultiply(m_qAngularChange, conj, turned);
    }
  }
  float smooth[4];
  // At one sixtieth of a second the view covers 0.1 of the remaining turn, at two sixtieths 0.2,
  // so the easing follows the frame time.
  bmVanillaQuatSlerp(smooth, old, turned, CFSystem::deltaT60ths * kTurnRate);
  QuatNormSafe(baseTrans->orientation, smooth);
  const CCharacterControlFlyingProfile* profile = flyer ? flyer->m_pxControlFlyingProfile : nullptr;
  if (profile) {
    // The unit z axis, turned by the smoothed orientation, gives the view direction. An offset of
    // 100 with m_fPlayerOnSpline at 0.5 moves the camera 50 units back along it.
    float offset[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(baseTrans->orientation, offset);
    const float back = -(profile->m_fFlyForwardOffset * profile->m_fPlayerOnSpline);
    for (int i = 0; i < 3; ++i) baseTrans->position[i] += offset[i] * back;
  }
  baseTrans->flags.dirtyTransform = 1;
  // The camera base writes its next state into the transform when the manager updates it: that state
  // is this placement, so the view stays where the spline puts it.
  if (CCameraBase* c = m_pxCamera) {
    for (int i = 0; i < 3; ++i) c->m_xNextState.vPosition[i] = baseTrans->position[i];
    for (int i = 0; i < 4; ++i) c->m_xNextState.qOrientation[i] = baseTrans->orientation[i];
  }
}

// A CRC of 0 stands for no current room, and the reader then leaves the room alone.
int CSplineCamera::UserFunction1(void* i_pParms) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  const CFWorldNodeRoom* room = level ? level->currentRoom : nullptr;
  UtilWriteUint32(g_ppSaveDataPos, room ? room->crc : 0u);
  if (m_pxSplineManager) {
    // The live manager keeps the step forward: a restored flight resumes just past the saved place.
    m_pxSplineManager->m_fTValue += 0.5f;
    m_pxSplineManager->UserFunction1(i_pParms);
  }
  return 0;
}

int CSplineCamera::UserFunction2(void* i_pParms) {
  // Checked before anything is read, so a short record changes neither the room, the manager nor
  // the view.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CSplineCamera: the camera's snapshot record is cut short; it is not read\n");
    return 0;
  }
  unsigned int roomCrc = 0;
  UtilReadUint32(g_ppSaveDataPos, &roomCrc);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (roomCrc && level) {
    CFWorldNode* node = level->FindNodeByCrc(roomCrc, nullptr, 0);
    CFWorldNodeRoom* room = node ? dynamic_cast<CFWorldNodeRoom*>(node) : nullptr;
    // The CRC may name a node that is not itself a room; the room holding that node is used
    // instead.
    if (node && !room) room = node->room;
    if (room)
      level->SetCurrentRoom(room);
    else
      bkPrintf("CSplineCamera: the saved room %08x is not in the level; the current room is kept\n", roomCrc);
  }
  if (m_pxSplineManager) m_pxSplineManager->UserFunction2(i_pParms);
  // The placement below works the change out again when there is a flyer; otherwise this identity
  // stands, and no turn from before the restore is left over.
  m_qAngularChange[0] = m_qAngularChange[1] = m_qAngularChange[2] = 0.0f;
  m_qAngularChange[3] = 1.0f;
  UpdateCameraPosition();
  return 0;
}

CFWorldNode* NodeFactory_CSplineCamera() { return new (SPLINE_CAMERA_TAG) CSplineCamera(); }

// --- "SetActiveSplineCheckpoint" ---------------------------------------------------------------------

static const float kCheckpointMessageSeconds = 2.0f;
static const float kCheckpointSoundMinRange = 300.0f, kCheckpointSoundMaxRange = 3000.0f;

void SetActiveSplineCheckpoint(CFFunctionActionParms*) {
  CPropMainCharacter* flyer = Flyer();
  if (flyer && flyer->IsInDeathState()) return;
  CFWorldNode* trigger = nullptr;
  if (CFWorldNode* node = fCurrentActionNode) {
    const CFEntityClass* c = node->entityClass;
    if (c && (c->classEnum == EFENTITYCLASSID_REF_POINT_SPLINE_TRIGGER ||
              c->HasParentClass((EFEntityClassId)EFENTITYCLASSID_REF_POINT_SPLINE_TRIGGER))) {
      // A spline trigger works once, since it is disabled further down. An action run from another
      // kind of node, or from none, has no such guard.
      if (!node->nodeFlags.enabled) return;  // this checkpoint was used
      trigger = node;
    }
  }
  if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->SaveLevelStatus(0);
  if (trigger) trigger->nodeFlags.enabled = 0;
  CFShowFlightMessage message;
  message.messageType = EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_CHECKPOINT;
  message.duration = kCheckpointMessageSeconds;
  ShowFlightMessage(&message);
  if (CSFXManager* sounds = FlightLevelSounds())
    sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_CHECKPOINTPASSED], 255, nullptr, 0,
                      kCheckpointSoundMinRange, kCheckpointSoundMaxRange);
  if (!flyer || !flyer->m_pxControlFlyingProfile) return;
  const float s = flyer->m_pxControlFlyingProfile->m_fFuelSegments;
  // Stops a zero segment size from reaching the divisions below.
  if (s <= 0.0f) return;
  // Fuel rises to the next segment boundary, plus 5 for each segment in 100, capped at 100. With a
  // segment size of 25, fuel 30 gives (1 + 1) * 25 = 50, plus 20, so 70. Fuel exactly on a
  // boundary still gains a whole segment: 50 becomes 75 + 20 = 95.
  float fuel = ((float)(int)(flyer->m_fFuel / s) + 1.0f) * s;
  fuel += (100.0f / s) * 5.0f;
  flyer->m_fFuel = fuel < 100.0f ? fuel : 100.0f;
}
