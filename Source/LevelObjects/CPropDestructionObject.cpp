// The destruction and intersecting objects (see the header).
#include "CPropDestructionObject.h"

#include "CPickupManager.h"
#include "Effects/CEffectManager.h"
#include "Effects/Graphics.h"
#include "CFleeingCrowdWaypoint.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/TFAttachmentInfo.h"

// Turns the end of a reactive object into a single event. CanDestroy arms it; Update then waits
// until no animation plays and calls RunDestructionEvent, which does its work in one frame and
// sets m_boDestroyComplete so that it does not run again. Both flags follow the base record in the
// snapshot, so a loaded object neither repeats a finished event nor loses a pending one. The
// intersecting object is separate: it sets its body's groups and saves its graphic status.
static const unsigned char kFullVolume = 255;
static const float kDestructionSoundMinRange = 100000.0f, kDestructionSoundMaxRange = 500000.0f;
static const unsigned int kAnyPackage = 0xFFFFFFFFu;

CPropDestructionObject::CPropDestructionObject() : m_boDestroyComplete(0), m_boCanDestroy(0) { m_boHandlesObjectives = 1; }

CECPropDestructableObject* CPropDestructionObject::DestructionInfo() const {
  return entityClass ? dynamic_cast<CECPropDestructableObject*>(entityClass) : nullptr;
}

void CPropDestructionObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropReactiveObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  CECPropDestructableObject* ec = DestructionInfo();
  // Registered in the last pass alone, so that the earlier passes do not add the same objective
  // again.
  if (ec && ec->nodeIsLevelObjective && g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->AddObjective(this);
}

void CPropDestructionObject::CanDestroy() { m_boCanDestroy = 1; }

void CPropDestructionObject::Destroyed() {}

void CPropDestructionObject::Update() {
  CPropReactiveObject::Update();
  if (!m_boCanDestroy || m_boDestroyComplete || IsAnimPlaying(0)) return;
  CECPropDestructableObject* ec = DestructionInfo();
  if (!ec) return;
  RunDestructionEvent(ec);
}

// Each step tests its own settings and managers, so a missing one skips that step and the event
// still completes.
void CPropDestructionObject::RunDestructionEvent(CECPropDestructableObject* ec) {
  CGlobalData& g = g_globalData;
  CGameMode_World* level = g.m_pxCurrentLevel;
  if (ec->nodeIsLevelObjective && g.m_pxGameProgress)
    g.m_pxGameProgress->SetObjectiveCompleted(ec->levelObjectiveGroupID, m_nObjectiveID);
  if (ec->hasCameraWobble && level && level->cameraContext)
    level->cameraContext->Wobble(ec->wobbleAmplitude, ec->wobbleDuration, (int)ec->wobbleStyle, ec->wobblePerSec);
  if (ec->destructionSound.attributeCRC && level && level->m_pxSFXManager)
    level->m_pxSFXManager->PlayPositionalRangeSound(ec->destructionSound.attributeCRC, kFullVolume, 0,
                                                    kDestructionSoundMinRange, kDestructionSoundMaxRange, transform,
                                                    nullptr, 1, 0, 0, kAnyPackage, 0.0f);
  if (!m_boDestroyMesh) {
    ShowNode(0);
    EnableNode(0);
  }
  if (ec->spawnsPickups && g.m_pxPickupManager && transform) {
    // The pickup offset is added along the world axes, whereas the destruction effect's offset
    // goes through the node's matrix. For an unscaled node at (10, 0, 0), turned half a turn about
    // Y, an offset of (1, 0, 0) gives (11, 0, 0) here but (9, 0, 0) there.
    float at[4] = {transform->position[0] + ec->spawnOffset[0], transform->position[1] + ec->spawnOffset[1],
                   transform->position[2] + ec->spawnOffset[2], 1.0f};
    g.m_pxPickupManager->ActivateSpawnablePickup((int)ec->spawnPickupType, at,
                                                 simObjectType == EFSIMOBJECT_BODY ? body : nullptr, ec->spawnOutForce,
                                                 ec->spawnUpForce, ec->spawnAmount, 1);
  }
  SwitchAttachments();
  CEffectManager* effects = g.m_pxEffectManager;
  if (effects && transform) {
    if (CFWorldNode* effect = ec->destructionEffect.Node()) {
      TBMatrix m;
      transform->GetMatrix(m);
      // The w of 1 makes the matrix's translation count; with 0 the offset would be turned but not
      // moved to the node.
      float at[4] = {ec->destructionEffectOffset[0], ec->destructionEffectOffset[1], ec->destructionEffectOffset[2], 1.0f};
      float world[4];
      bmVanillaMatMultiplyVector2(world, m, at);
      effects->StartEffect(effect, world, transform->orientation, this, 1, 1, 1, 0);
    }
    if (CFWorldNode* effect = ec->postDestructionEffect.Node())
      effects->StartEffect(effect, transform->position, transform->orientation, this, 1, 1, 1, 0);
  }
  // Set before Destroyed is called, so that a subclass already finds the event marked complete.
  m_boDestroyComplete = 1;
  Destroyed();
}

// Accepts the class itself or one derived from it; a node without an entity class matches nothing.
static bool IsOfClass(CFWorldNode* node, EFEntityClassId id) {
  return node->entityClass && (node->entityClass->classEnum == id || node->entityClass->HasParentClass(id));
}

// Swaps the state of the attached effects: shown ones are switched off and hidden ones started. A
// shown chain effect is the exception and is left running.
void CPropDestructionObject::SwitchAttachments() {
  if (!childAttachmentInfo) return;
  UpdateAttachment();
  // The list is circular, so coming back to the head ends the loop. A single attachment whose next
  // is itself is visited once.
  for (TFAttachmentInfo* a = childAttachmentInfo; a; a = a->next == childAttachmentInfo ? nullptr : a->next) {
    CFWorldNode* child = a->attachChild;
    if (!child) continue;
    if (child->type == EFWORLDNODETYPE_EFFECT) {
      CFWorldNodeEffect* effect = static_cast<CFWorldNodeEffect*>(child);
      if (effect->nodeFlags.visible) {
        if (!IsOfClass(child, EFENTITYCLASSID_CHAIN_EFFECT)) UtilSwitchOffEffectRecursive(child, 0, 0, 0);
      } else if (auto* particles = dynamic_cast<CFWorldNodeParticleSystem*>(effect)) {
        UtilStartParticleEffect(particles, nullptr, nullptr, 0);
      } else {
        effect->SwitchOn();
      }
    } else if (IsOfClass(child, EFENTITYCLASSID_FLEEING_CROWD_WAYPOINT)) {
      if (auto* waypoint = dynamic_cast<CFleeingCrowdWaypoint*>(child)) waypoint->Activate(0);
    }
  }
}

int CPropDestructionObject::UserFunction1(void* i_pParms) {
  CPropReactiveObject::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteInt(c, m_boCanDestroy);
  UtilWriteInt(c, m_boDestroyComplete);
  return 0;
}

int CPropDestructionObject::UserFunction2(void* i_pParms) {
  if (!CPropReactiveObject::UserFunction2(i_pParms)) return 0;
  char** c = g_ppSaveDataPos;
  // 8 bytes are the two flags. The base record has already been applied by now, so a failure here
  // leaves just these two unchanged.
  if (!UtilSaveDataFits(c, 8, true)) {
    bkPrintf("CPropDestructionObject::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  int canDestroy = 0, complete = 0;
  UtilReadInt(c, &canDestroy);
  UtilReadInt(c, &complete);
  m_boCanDestroy = canDestroy ? 1 : 0;
  m_boDestroyComplete = complete ? 1 : 0;
  return 1;
}

// --- The intersecting object ---------------------------------------------------------------------

static const int kIntersectGroupMask = (int)0xFFFF0000u, kIntersectGroups = 0x00100000, kIntersectExcluded = 0x00130000;

void CPropIntersectingObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber || simObjectType != EFSIMOBJECT_BODY || !body) return;
  bcBodySetPushingGroups(body, 1, 1, 0, 0);
  // Both masks cover the upper 16 bits. 0x00100000 is also contained in 0x00130000, so the
  // object's own group is among those it excludes.
  if (body->cNode)
    bcCollisionNodeSetCollisionGroups(body->cNode, kIntersectGroupMask, kIntersectGroups, kIntersectGroupMask,
                                      kIntersectExcluded, 1, 1);
}

// The record is the graphic status alone, without the base class's record; the reader below
// matches this, so the two have to change together.
int CPropIntersectingObject::UserFunction1(void*) {
  SaveGraphicStatus(nullptr);
  return 0;
}
int CPropIntersectingObject::UserFunction2(void*) { return LoadGraphicStatus(nullptr); }
