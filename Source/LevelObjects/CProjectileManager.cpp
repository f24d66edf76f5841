// The projectile manager (see the header).
#include "CProjectileManager.h"

#include <string.h>

#include "CPropProjectile.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bCollision/body.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/TFAttachmentInfo.h"

// Runs a fixed pool of cloned projectiles for each registered kind. Templates must be registered
// before PostScriptParse, which makes the clones and puts them in the free lists; launching moves
// a clone to the active list of its slot, and destroying moves it back. The slot number ties
// everything together: it indexes the palette, the limits and both list arrays, and each clone
// carries it in m_nLocalType. Nothing is allocated as a projectile at launch, so a launch can fail
// and callers must expect null.
#define GAME_NEW new ("File", 0, 0x1001)

namespace {

CPropProjectile* AsProjectile(Util_CListEntry* e) { return e ? static_cast<CPropProjectile*>(e) : nullptr; }

/// The clone's own switched-off copy of the effect node the reference names, or null.
CFWorldNodeEffect* OwnEffect(CGameMode_World* level, const TFWorldNodeRef& ref) {
  CFWorldNode* node = ref.Node();
  if (!node || !level) return nullptr;
  CFWorldNodeEffect* copy = dynamic_cast<CFWorldNodeEffect*>(level->CloneNode(node, 1, nullptr, 0, nullptr, 1));
  if (copy) copy->SwitchOff();
  return copy;
}

/// Each node attached to the template gets a copy attached to the clone on the same bone, with the same
/// flags and offset; the copy is reset, disabled and hidden until the clone is handed out.
void CloneAttachedNodes(CGameMode_World* level, CPropProjectile* source, CPropProjectile* copy) {
  // Gathered first: copying a node may touch the template's ring of attachments.
  TFAttachmentInfo* attached[FWORLD_NOOF_ATTACHMENTS];
  int n = 0;
  // The attachments form a ring, so the step turns into null when it would return to the first:
  // with a, b and c, the next of c is a and the loop ends. Entries without a child take up no
  // place in the array.
  for (TFAttachmentInfo* a = source->childAttachmentInfo; a && n < FWORLD_NOOF_ATTACHMENTS;
       a = a->next == source->childAttachmentInfo ? nullptr : a->next)
    if (a->attachChild) attached[n++] = a;
  for (int i = 0; i < n; ++i) {
    TFAttachmentInfo* a = attached[i];
    CFWorldNode* child = level->CloneNode(a->attachChild, 1, nullptr, 0, nullptr, 0);
    if (!child) continue;
    CFTransform* offset = a->attachOffset;
    if (offset) offset->AddRef(EFREFTYPE_HARD);  // held across the call, which may let go of it
    // The cloned mark is masked out, and every other flag of the template's attachment is passed
    // on unchanged.
    child->MakeAttachment(copy, a->attachMeshNodeCRC, a->attachFlags.allFlags & ~FATTACHFLAG_ISCLONED, offset);
    if (offset) offset->Release(EFREFTYPE_HARD);
    child->Reset();
    child->EnableNode(0);
    child->ShowNode(0);
  }
}

}  // namespace

CProjectileManager::CProjectileManager()
    : m_boDisableProjectileCreation(0),
      m_apxProjectilePalette{},
      m_apxProjectiles{},
      m_nProjectilesTypes(0),
      m_anMaxProjectilesOfType{},
      m_nProjectilesMade(0) {}

CProjectileManager::~CProjectileManager() {
  for (int i = 0; i < PROJECTILE_MAX_TYPES; ++i) {
    m_axActiveProjectiles[i].Clear(0);
    m_axFreeProjectiles[i].Clear(0);
  }
}

int CProjectileManager::SlotOfType(int i_eProjectileType) const {
  // A kind is not an index: slots follow the order of registration, so the kind has to be looked
  // up through the template's own data.
  for (int i = 0; i < m_nProjectilesTypes; ++i) {
    const _TFEProjectilePSD* info = m_apxProjectilePalette[i] ? m_apxProjectilePalette[i]->ProjectileInfo() : nullptr;
    if (info && (int)info->type == i_eProjectileType) return i;
  }
  return -1;
}

void CProjectileManager::AddProjectileToPalette(CPropProjectile* i_pxProjectile) {
  const _TFEProjectilePSD* info = i_pxProjectile ? i_pxProjectile->ProjectileInfo() : nullptr;
  if (!info || m_nProjectilesTypes >= PROJECTILE_MAX_TYPES || SlotOfType((int)info->type) >= 0) return;
  // The limit and the template must land in the same slot. The count goes up only in the second
  // write, so swapping the two lines would store the limit one slot too far.
  m_anMaxProjectilesOfType[m_nProjectilesTypes] = info->maxActive;
  m_apxProjectilePalette[m_nProjectilesTypes++] = i_pxProjectile;
  i_pxProjectile->ExcludeFromSimulation(0);
}

void CProjectileManager::PostScriptParse() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  for (int slot = 0; slot < m_nProjectilesTypes; ++slot) {
    CPropProjectile* source = m_apxProjectilePalette[slot];
    const _TFEProjectilePSD* info = source->ProjectileInfo();
    for (TFAttachmentInfo* a = source->childAttachmentInfo; a; a = a->next == source->childAttachmentInfo ? nullptr : a->next)
      if (a->attachChild) a->attachChild->ShowNode(0), a->attachChild->EnableNode(0);
    // The total is shared by all kinds and served in slot order. With limits of 100 and 50, slot 0
    // gets 100 clones and slot 1 gets the 20 that are left of 120.
    for (int n = 0; n < m_anMaxProjectilesOfType[slot] && m_nProjectilesMade < PROJECTILE_MAX_PROJECTILES; ++n) {
      CPropProjectile* copy =
          level ? dynamic_cast<CPropProjectile*>(level->CloneNode(source, 1, nullptr, 0, nullptr, 0)) : nullptr;
      // A failed clone ends the pool of this kind only; the next slot is still tried.
      if (!copy) break;
      m_apxProjectiles[m_nProjectilesMade++] = copy;
      // DestroyProjectile finds the right free list through this number.
      copy->m_nLocalType = slot;
      CloneAttachedNodes(level, source, copy);
      if (info) {
        // Each clone has effect nodes of its own, because Create moves and switches on the launch
        // effect in place and a shared one would jump between projectiles.
        copy->m_pxImpactEffect = OwnEffect(level, info->impactEffect);
        copy->m_pxBigImpactEffect = OwnEffect(level, info->bigImpactEffect);
        copy->m_pxLaunchEffect = OwnEffect(level, info->launchEffect);
      }
      m_axFreeProjectiles[slot].AddEntry(copy, 1);
      copy->ShowNode(0);
      copy->EnableNode(0);
      copy->ExcludeFromSimulation(1);
      if (copy->simObjectType == EFSIMOBJECT_BODY && copy->body) {
        copy->body->collisionCallback = copy->BodyCollisionCallback();
        // Without projectile data the body gets no gravity, the same as when bGravity is clear.
        const bool gravity = info && info->flags.bGravity;
        copy->body->flags = gravity ? copy->body->flags & ~BBODYFLAG_NOGRAVITY : copy->body->flags | BBODYFLAG_NOGRAVITY;
      }
    }
  }
}

CPropProjectile* CProjectileManager::GetProjectile(int i_eProjectileType, int i_bAlwaysCreate) {
  const int slot = SlotOfType(i_eProjectileType);
  if (slot < 0) return nullptr;
  CPropProjectile* p = nullptr;
  // Below the limit the head of the free list is used. At the limit, say 3 active of 3, the call
  // gives null unless i_bAlwaysCreate is set, and then the first active one is reused.
  if (m_axActiveProjectiles[slot].GetNumEntries() < m_anMaxProjectilesOfType[slot])
    p = AsProjectile(m_axFreeProjectiles[slot].GetFirst());
  else if (i_bAlwaysCreate)
    p = AsProjectile(m_axActiveProjectiles[slot].GetFirst());  // the oldest restarts
  if (!p) return nullptr;
  // Needed before the projectile can be returned, since DestroyProjectile ignores one that is out
  // of the simulation.
  p->ExcludeFromSimulation(0);
  // Links at the tail and takes the entry out of its former place. A reused projectile thus
  // becomes the newest, and the next forced reuse picks a different one if there are others.
  m_axActiveProjectiles[slot].AddEntry(p, 1);
  p->EnableNode(1);
  const _TFEProjectilePSD* info = p->ProjectileInfo();
  if (!info || !info->flags.bDontDrawProp) p->ShowNode(1);
  if (p->actorResource) {
    p->actorResource->fActorAlpha = 1.0f;
    p->actorResource->RefreshRenderPassFlags();
  }
  // A reused active projectile has not passed through DestroyProjectile, so its running time and
  // destroy mark must be cleared here.
  p->m_fTimeRunningSeconds = 0.0f;
  p->m_bDestroy = 0;
  return p;
}

CPropProjectile* CProjectileManager::Create(int i_eProjectileType, CFWorldNodeRoom* i_pxRoom, const float* i_vPos,
                                            const float* i_qOrient, int i_bAlwaysCreate, int i_bPlayerProjectile,
                                            int i_eTarget, CFWorldNode* pxOwner) {
  // The switch blocks launches through Create and the attaching variant; GetProjectile itself does
  // not look at it.
  if (m_boDisableProjectileCreation) return nullptr;
  CPropProjectile* p = GetProjectile(i_eProjectileType, i_bAlwaysCreate);
  if (!p) return nullptr;
  // The attached nodes move to the room together with the projectile; without a room they all stay
  // where they are.
  if (i_pxRoom) {
    p->ReattachNode(i_pxRoom, nullptr);
    for (TFAttachmentInfo* a = p->childAttachmentInfo; a; a = a->next == p->childAttachmentInfo ? nullptr : a->next)
      if (a->attachChild) a->attachChild->ReattachNode(i_pxRoom, nullptr);
  }
  // Comes before the launch effect, which takes its orientation from nextTransform.
  p->SetProjectileMotion(i_vPos, i_qOrient);
  p->m_pxOwner = pxOwner;
  if (p->m_pxLaunchEffect && p->m_pxLaunchEffect->transform && i_vPos) {
    memcpy(p->m_pxLaunchEffect->transform->position, i_vPos, 3 * sizeof(float));
    if (p->nextTransform)
      memcpy(p->m_pxLaunchEffect->transform->orientation, p->nextTransform->orientation, 4 * sizeof(float));
    p->m_pxLaunchEffect->SwitchOn();
  }
  p->SetCollisionGroups(i_bPlayerProjectile);
  p->m_eTarget = (EPSEProjectileTarget)i_eTarget;
  const _TFEProjectilePSD* info = p->ProjectileInfo();
  // Set again on each launch, so a damage value from an earlier use does not carry over.
  p->m_fDamage = info ? info->damage : 0.0f;
  return p;
}

CPropProjectile* CProjectileManager::CreateAndActorAttachProjectile(int i_eProjectileType, int i_boDisableCollision,
                                                                    CFWorldNodeAdvanced* i_pxAttachNode,
                                                                    unsigned int i_nActorNodeCRC,
                                                                    unsigned int i_bPlayerProjectile) {
  if (m_boDisableProjectileCreation) return nullptr;
  // The start pose is only a placeholder, as the attachment below gives the projectile its place
  // on the bone.
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f}, identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CFWorldNodeRoom* room = i_pxAttachNode ? reinterpret_cast<CFWorldNode*>(i_pxAttachNode)->room : nullptr;
  CPropProjectile* p = Create(i_eProjectileType, room, origin, identity, 1, (int)i_bPlayerProjectile,
                              EPSEPROJECTILE_TARGET_NONE, nullptr);
  if (!p) return nullptr;
  // From here on DestroyProjectile leaves this projectile alone until it is put back into the
  // simulation.
  if (i_boDisableCollision) p->ExcludeFromSimulation(1);
  if (i_pxAttachNode) {
    const _TFEProjectilePSD* info = p->ProjectileInfo();
    CFTransform* offset = GAME_NEW CFTransform(FTRANSFORMFLAG_ORIENTATION);
    if (offset && info) memcpy(offset->position, info->attachmentOffset, 3 * sizeof(float));
    p->MakeAttachment(reinterpret_cast<CFWorldNode*>(i_pxAttachNode), i_nActorNodeCRC,
                      FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION, offset);
    // Gives up the reference held here, now that the attachment has been made.
    if (offset) offset->Release(EFREFTYPE_HARD);
  }
  return p;
}

void CProjectileManager::Update() {
  for (int slot = 0; slot < m_nProjectilesTypes; ++slot) {
    CPropProjectile* p = AsProjectile(m_axActiveProjectiles[slot].GetFirst());
    while (p) {
      p->Update();
      CPropProjectile* next = p->UpdateProjectile();
      // When UpdateProjectile returns p itself, the walk goes on from p's own link and stops at
      // the list head. Any other result is taken as the next one to visit, because a destroyed p
      // is already linked in the free list and its link would lead there.
      if (next == p) next = p->m_list && p->m_next != &p->m_list->m_head ? AsProjectile(p->m_next) : nullptr;
      p = next;
    }
  }
}

void CProjectileManager::DestroyProjectile(CPropProjectile* p) {
  if (!p || !p->InSimulation()) return;  // already back: a second call changes nothing
  p->BreakAttachment();
  const int slot = p->m_nLocalType;
  // The same call takes it off the active list. A slot outside 0 to 9 links nothing, yet the
  // projectile is still hidden and disabled.
  if (slot >= 0 && slot < PROJECTILE_MAX_TYPES) m_axFreeProjectiles[slot].AddEntry(p, 1);
  p->ShowNode(0);
  p->EnableNode(0);
  p->ExcludeFromSimulation(1);
  p->m_bDestroy = 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (p->m_pxMovementSound) {
    // The handle is dropped even when there is no level or sound manager left to stop the sound.
    if (level && level->m_pxSFXManager) level->m_pxSFXManager->StopSound(p->m_pxMovementSound);
    p->m_pxMovementSound = nullptr;
  }
}

void CProjectileManager::DestroyAllProjectiles() {
  for (int slot = 0; slot < m_nProjectilesTypes; ++slot) {
    // A projectile out of the simulation (riding with collision off) is sent back by its list alone.
    while (CPropProjectile* p = AsProjectile(m_axActiveProjectiles[slot].GetFirst())) {
      // The loop ends only because each pass moves the head to the free list. DestroyProjectile
      // would return early for one out of the simulation, and the same head would come up forever.
      if (!p->InSimulation()) p->ExcludeFromSimulation(0);
      DestroyProjectile(p);
    }
  }
}
