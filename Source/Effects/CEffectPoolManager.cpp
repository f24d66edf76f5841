/*
 * Turns the rows of a data table into pools of ready-made effect nodes and hands them out by CRC.
 * The first fix-up pass registers the node with the effect manager and builds one pool per row,
 * with the template in entry 0 and its copies behind it. A start request finds the pool by the
 * template's CRC, then takes a hidden entry or, at high priority, a visible one far from the
 * viewpoint. Visibility is the one record of whether an entry is in use, so hiding an entry gives
 * it back to its pool.
 */
#include "CEffectPoolManager.h"

#include <stdio.h>

#include "Graphics.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "Game/CGlobalData.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"

namespace {

// The squared distance is enough for comparing and saves the square root; what it is compared with
// must be squared too.
float SquaredDistanceToViewpoint(const float* point) {
  const float dx = point[0] - bViewInfo.position[0];
  const float dy = point[1] - bViewInfo.position[1];
  const float dz = point[2] - bViewInfo.position[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

CEffectPoolManager::CEffectPoolManager() : m_axEffectPools(nullptr) {}

CEffectPoolManager::~CEffectPoolManager() {
  // The effect manager holds a bare pointer to this node, so it has to drop it before the node's
  // memory goes.
  if (g_globalData.m_pxEffectManager) g_globalData.m_pxEffectManager->RemovePoolManager(this);
  if (!m_axEffectPools) return;
  for (int i = noofRows - 1; i >= 0; --i)
    if (m_axEffectPools[i].m_apxEffects) bkHeapFree(m_axEffectPools[i].m_apxEffects);
  bkHeapFree(m_axEffectPools);
}

void CEffectPoolManager::PostLoadFixup(CFMode_World* i_pxWorld, int i_nPassNumber) {
  CFWorldNodeDataTable::PostLoadFixup(i_pxWorld, i_nPassNumber);
  // The fix-up runs once per pass; without this test the node would be registered again on later
  // passes.
  if (i_nPassNumber != fFirstFixupPassNumber) return;
  if (g_globalData.m_pxEffectManager) g_globalData.m_pxEffectManager->AddPoolManager(this);
  BuildPools();
}

void CEffectPoolManager::BuildPools() {
  if (noofRows <= 0 || m_axEffectPools) return;
  m_axEffectPools = (CEffectPool*)bkHeapAlloc((unsigned int)(noofRows * sizeof(CEffectPool)), "File", 0, 0x1001);
  if (!m_axEffectPools) {
    bkPrintf("CEffectPoolManager::PostLoadFixup - could not allocate %d pools\n", noofRows);
    return;
  }
  // Every row is cleared before the first is built, because BuildPool can return early and a null
  // entry array is how the start search and the destructor recognise a row without a pool.
  for (int i = 0; i < noofRows; ++i) m_axEffectPools[i] = CEffectPool{nullptr, 0};
  for (int i = 0; i < noofRows; ++i) BuildPool(i);
}

void CEffectPoolManager::BuildPool(int row) {
  CEffectPool& pool = m_axEffectPools[row];
  const CECEffectPoolManagerHeader* header = dynamic_cast<const CECEffectPoolManagerHeader*>(rows[row]);
  CFWorldNodeEffect* templ = header ? dynamic_cast<CFWorldNodeEffect*>(header->effect.Node()) : nullptr;
  if (!templ) {
    // Without its template effect the row has nothing to start: it is skipped.
    bkPrintf("CEffectPoolManager::PostLoadFixup - row %d names no effect node (%08X), skipped\n", row,
             header ? header->effect.nodeCrc : 0u);
    return;
  }
  // A pool size of 0 still keeps the template in entry 0, so the array has room for one pointer.
  const unsigned int size = header->poolSize;
  // With a size of 0 the CRC still matches entry 0, but m_nNumEffects is 0, so the start loop
  // finds no entry and returns null.
  const unsigned int slots = size ? size : 1u;
  if (size > 0x10000u) {
    bkPrintf("CEffectPoolManager::PostLoadFixup - row %d asks for %u entries, refused\n", row, size);
    return;
  }
  pool.m_apxEffects = (CFWorldNodeEffect**)bkHeapAlloc(slots * (unsigned int)sizeof(CFWorldNodeEffect*), "File", 0, 0x2001);
  if (!pool.m_apxEffects) {
    bkPrintf("CEffectPoolManager::PostLoadFixup - could not allocate the %u entries of row %d, refused\n", size, row);
    return;
  }
  for (unsigned int k = 0; k < slots; ++k) pool.m_apxEffects[k] = nullptr;
  pool.m_apxEffects[0] = templ;
  pool.m_nNumEffects = (int)size;

  if (templ->Flag(FEFFECTFLAG_NEVERENDING) && header->saveInfo) templ->nodeFlags.effectPoolSavedMember = 1;
  // StartEffectByCRC takes a hidden entry for a free one, so the template must be hidden before it
  // can be handed out.
  UtilDisableAndHideRecursive(templ);
  // The pool keeps bare pointers to its entries, so a finished effect has to stay in existence for
  // its next start.
  UtilSetDeleteWhenFinishedRecursive(templ, 0);

  for (unsigned int k = 1; k < size; ++k) {
    char suffix[16];
    snprintf(suffix, sizeof suffix, "Copy%u", k);
    CFWorldNodeEffect* copy = dynamic_cast<CFWorldNodeEffect*>(
        templ->ReplicateNode(templ, templ->sector, EFWORLDNODEATTACH_SIBLING, suffix, 1, 0));
    if (!copy) {
      // The entries made so far stay usable; the pool ends there.
      bkPrintf("CEffectPoolManager::PostLoadFixup - could not copy the template of row %d (%u of %u made)\n", row, k,
               size);
      pool.m_nNumEffects = (int)k;
      return;
    }
    pool.m_apxEffects[k] = copy;
    UtilSetFinishedRecursive(copy, 1);
  }
}

CFWorldNodeEffect* CEffectPoolManager::StartEffectByCRC(unsigned int i_nEffectCRC, const float* i_vPos,
                                                        const float* i_qOrient, CFWorldNode* i_pxParentNode,
                                                        int i_boMaintainRelativePositions,
                                                        int i_boMaintainRelativeOrientations, int i_boHighPriority,
                                                        int i_boOnlyHighPriorityIfNearer) {
  if (!m_axEffectPools) return nullptr;
  CEffectPool* pool = nullptr;
  // The CRC is compared with entry 0, the template, and the first match ends the search: a later
  // row with the same template is not reached, even when this pool is exhausted.
  for (int i = 0; i < noofRows && !pool; ++i)
    if (m_axEffectPools[i].m_apxEffects && m_axEffectPools[i].m_apxEffects[0]->crc == i_nEffectCRC)
      pool = &m_axEffectPools[i];
  if (!pool) return nullptr;

  CFWorldNodeEffect* candidate = nullptr;
  float candidateDistance = 0.0f;
  for (int k = 0; k < pool->m_nNumEffects; ++k) {
    CFWorldNodeEffect* entry = pool->m_apxEffects[k];
    if (!UtilIsNodeVisibleRecursive(entry)) {
      UtilSwitchOnEffectRecursive(entry, i_vPos, i_qOrient, 0, i_boMaintainRelativePositions, nullptr,
                                  i_boMaintainRelativeOrientations, nullptr, 0, 0, 0);
      Attach(entry, i_pxParentNode);
      return entry;
    }
    // While looking for a hidden entry, the loop also remembers the farthest visible one; a hidden
    // entry found later still wins.
    if (i_boHighPriority && entry->transform) {
      const float distance = SquaredDistanceToViewpoint(entry->transform->position);
      if (distance > candidateDistance) candidate = entry, candidateDistance = distance;
    }
  }
  if (!candidate) return nullptr;
  // Both distances are squared: with the candidate 20 away (400), a request 15 away (225) takes it
  // over and one 25 away (625) gets null. A request without a position gets null as well.
  if (i_boOnlyHighPriorityIfNearer && !(i_vPos && SquaredDistanceToViewpoint(i_vPos) < candidateDistance))
    return nullptr;
  UtilSwitchOnEffectRecursive(candidate, i_vPos, i_qOrient, 0, i_boMaintainRelativePositions, nullptr,
                              i_boMaintainRelativeOrientations, nullptr, 1, 0, 0);
  Attach(candidate, i_pxParentNode);
  return candidate;
}

void CEffectPoolManager::Attach(CFWorldNodeEffect* entry, CFWorldNode* parent) {
  if (parent) {
    entry->ReattachNode(parent, nullptr);
    return;
  }
  // Without a parent the entry goes under the world's own sector, so it does not stay in the
  // sector it was last attached in. An entry already in that sector is left where it hangs.
  CFMode_World* world = sector ? sector->world : nullptr;
  CFWorldSector* global = world ? world->worldSector : nullptr;
  if (global && entry->sector != global && global->nodes) entry->ReattachNode(global->nodes, nullptr);
}
