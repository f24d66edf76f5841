// The script actions of projectiles: a character's current projectile, projectiles created on a bone
// of the acting character's actor, launched from it along the camera, or destroyed there. The acting
// node is the current action node; the bone is the actor node of the current animation event.
#include <string.h>

#include "CProjectileManager.h"
#include "CPropProjectile.h"
#include "Game/CGlobalData.h"
#include "Props/CPropCharacter.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCamera.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_CreateAndActorAttachCurrentProjectile.h"
#include "qexp_CreateAndActorAttachProjectile.h"
#include "qexp_DestroyActorAttachedProjectile.h"
#include "qexp_LaunchActorAttachedProjectile.h"
#include "qexp_SetCurrentProjectile.h"

namespace {

const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};

/// The actor node of the current animation event (0 without one).
unsigned int EventBone() {
  return fAnimEventParms.fAnimEventActorNodeInstance ? fAnimEventParms.fAnimEventActorNodeInstance->crc : 0u;
}

/// A projectile of the kind attached to the acting node's bone, following as the flags say; null when
/// none can be had.
CPropProjectile* CreateOnBone(int type, int disableCollision, unsigned int flags) {
  CFWorldNode* actor = fCurrentActionNode;
  CProjectileManager* manager = g_globalData.m_pxProjectileManager;
  if (!actor || !manager) return nullptr;
  CPropProjectile* p = manager->Create(type, actor->room, kIdentity, kIdentity, 1, 0, EPSEPROJECTILE_TARGET_NONE, nullptr);
  if (!p) return nullptr;
  if (disableCollision) p->ExcludeFromSimulation(1);
  CFTransform* offset = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  const _TFEProjectilePSD* info = p->ProjectileInfo();
  if (offset && info) memcpy(offset->position, info->attachmentOffset, 3 * sizeof(float));
  p->MakeAttachment(actor, EventBone(), flags, offset);
  if (offset) offset->Release(EFREFTYPE_HARD);
  return p;
}

/// The projectile attached to the acting node at the event's bone, or null.
CPropProjectile* OnBone() {
  CFWorldNode* actor = fCurrentActionNode;
  TFAttachmentInfo* head = actor ? actor->childAttachmentInfo : nullptr;
  const unsigned int bone = EventBone();
  for (TFAttachmentInfo* a = head; a; a = a->next == head ? nullptr : a->next)
    if (a->attachMeshNodeCRC == bone)
      if (CPropProjectile* p = dynamic_cast<CPropProjectile*>(a->attachChild)) return p;
  return nullptr;
}

}  // namespace

void SetCurrentProjectile(CFFunctionActionParms* parms) {
  CFSetCurrentProjectile* block = static_cast<CFSetCurrentProjectile*>(parms);
  CPropCharacter* character = dynamic_cast<CPropCharacter*>(block->targetCharacter.Node());
  if (!character) return;
  character->m_eCurrentProjectileType = (int)block->projectileType;
  character->m_eCurrentProjectileTarget = (int)block->target;
  memcpy(character->m_vCurrentProjectileAngVel, block->angularVelocity, sizeof character->m_vCurrentProjectileAngVel);
  character->m_pxCurrentProjectileTargetPoint = block->targetPoint.Node();
}

void CreateAndActorAttachCurrentProjectile(CFFunctionActionParms* parms) {
  CPropCharacter* character = dynamic_cast<CPropCharacter*>(fCurrentActionNode);
  if (!character) return;
  CPropProjectile* p = CreateOnBone(character->m_eCurrentProjectileType,
                                    static_cast<CFCreateAndActorAttachCurrentProjectile*>(parms)->disableCollision,
                                    FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION);
  if (!p) return;
  if (character->m_pxCurrentProjectileTargetPoint) p->m_pxTarget = character->m_pxCurrentProjectileTargetPoint;
  p->m_eTarget = (EPSEProjectileTarget)character->m_eCurrentProjectileTarget;
}

void CreateAndActorAttachProjectile(CFFunctionActionParms* parms) {
  CFCreateAndActorAttachProjectile* block = static_cast<CFCreateAndActorAttachProjectile*>(parms);
  CreateOnBone((int)block->projectileType, block->disableCollision,
               FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION | FATTACHFLAG_SCALE);
}

void LaunchActorAttachedProjectile(CFFunctionActionParms*) {
  CPropProjectile* p = OnBone();
  if (!p || !p->transform) return;
  CFWorldNode* actor = fCurrentActionNode;
  p->m_pxOwner = actor;
  float position[4];
  memcpy(position, p->transform->position, sizeof position);
  p->BreakAttachment();
  float orientation[4];
  memcpy(orientation, kIdentity, sizeof orientation);
  if (fCurrentCamera)
    if (CFTransform* view = fCurrentCamera->GetViewTransform()) memcpy(orientation, view->orientation, sizeof orientation);
  CPropCharacter* character = dynamic_cast<CPropCharacter*>(actor);
  const int mode = character ? character->m_eCurrentProjectileTarget : EPSEPROJECTILE_TARGET_NONE;
  if (mode >= EPSEPROJECTILE_TARGET_VERTICAL_LEFT && mode <= EPSEPROJECTILE_TARGET_VERTICAL_RIGHT) {
    float quarter[4], turned[4];
    bmVanillaQuatZRotation(quarter, 1.57079633f);
    bmVanillaQuatMultiply(turned, quarter, orientation);
    memcpy(orientation, turned, sizeof orientation);
  }
  p->TeleportToPoint(position, orientation, g_globalData.m_pxCurrentLevel ? actor->room : nullptr);
  if (character) {
    p->m_eTarget = (EPSEProjectileTarget)character->m_eCurrentProjectileTarget;
    memcpy(p->m_vAngVel, character->m_vCurrentProjectileAngVel, sizeof p->m_vAngVel);
    if (p->simObjectType == EFSIMOBJECT_BODY && p->body) bcBodySetAngularVelocity(p->body, p->m_vAngVel, EBBODYSPACEREF_BODY);
  }
  if (p->m_eTarget == EPSEPROJECTILE_TARGET_UP_AND_AWAY) {
    // Only the roof-top boss's own kind (not one derived from it) tracks its flight from here.
    if (p->entityClass && p->entityClass->classEnum == EFENTITYCLASSID_ROOFTOP_PROJECTILE) p->Launched();
    p->SetProjectileMotion(position, kIdentity);
    if (p->simObjectType == EFSIMOBJECT_BODY && p->body) bcBodyEnable(p->body, 1);
  } else {
    p->ExcludeFromSimulation(0);
  }
}

void DestroyActorAttachedProjectile(CFFunctionActionParms*) {
  CPropProjectile* p = OnBone();
  if (!p) return;
  p->BreakAttachment();
  p->m_bDestroy = 1;
}
