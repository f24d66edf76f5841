// The leaf manager (see the header).
#include "CLeafManager.h"

#include "CFallingLeaves.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"
#include "feCore/CFSystem.h"

namespace {

/// The pool row of a pile type, or -1 for a type outside 1..3 (which world data can hold).
int PileRow(int type) { return type >= EPSELEAF_PILE_TYPE_1 && type <= EPSELEAF_PILE_TYPE_3 ? type - 1 : -1; }

}  // namespace

CLeafManager::CLeafManager() : m_nNumSpheres(0), m_apxCheckSpheres{}, m_apxLeafPiles{} {}

void CLeafManager::GlobalShutdownAtLevelEnd() {
  m_nNumSpheres = 0;
  for (CLeafCheckSphere*& s : m_apxCheckSpheres) s = nullptr;
  for (auto& row : m_apxLeafPiles)
    for (CFallingLeaves*& e : row) e = nullptr;
}

void CLeafManager::AddCheckSphere(CLeafCheckSphere* i_pxSphere) {
  if (!i_pxSphere || i_pxSphere->m_nIndex != -1 || m_nNumSpheres >= MAX_SPHERES) return;
  i_pxSphere->m_nIndex = m_nNumSpheres;
  m_apxCheckSpheres[m_nNumSpheres++] = i_pxSphere;
}

void CLeafManager::RemoveCheckSphere(CLeafCheckSphere* i_pxSphere) {
  if (!i_pxSphere) return;
  const int slot = i_pxSphere->m_nIndex;
  if (slot < 0 || slot >= m_nNumSpheres || m_apxCheckSpheres[slot] != i_pxSphere) return;
  CLeafCheckSphere* last = m_apxCheckSpheres[--m_nNumSpheres];
  m_apxCheckSpheres[slot] = last;
  last->m_nIndex = slot;
  m_apxCheckSpheres[m_nNumSpheres] = nullptr;
  i_pxSphere->m_nIndex = -1;
}

void CLeafManager::Update() {
  const float dt = CFSystem::deltaT60ths;
  for (int i = 0; i < m_nNumSpheres;) {
    CLeafCheckSphere* s = m_apxCheckSpheres[i];
    if (s->m_fLifetime != 0.0f) {
      s->m_fLifetime -= dt;
      if (s->m_fLifetime <= 0.0f) {
        RemoveCheckSphere(s);
        s->m_fRadius = 0.0f;
        continue;  // the slot now holds the sphere moved in from the end
      }
      s->m_fRadius += s->m_fSpeed * dt;
    }
    ++i;
  }
}

void CLeafManager::CreateLeafPilePool(CFallingLeaves* i_pxNode) {
  if (!i_pxNode) return;
  const int type = i_pxNode->LeafPileType();
  const int row = PileRow(type);
  if (row < 0) {
    bkPrintf("Falling leaves: leaf pile type %d is not 1 to 3; the node serves no pool\n", type);
    return;
  }
  CFallingLeaves** pool = m_apxLeafPiles[row];
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  for (int place = 0; place < PILES_PER_TYPE; ++place) {
    if (pool[place] && pool[place] != i_pxNode) pool[place]->Delete();
    pool[place] = nullptr;
  }
  pool[0] = i_pxNode;
  for (int place = 1; place < PILES_PER_TYPE; ++place) {
    CFallingLeaves* copy = level ? dynamic_cast<CFallingLeaves*>(level->CloneNode(i_pxNode, 1, nullptr, 0, nullptr, 0)) : nullptr;
    // A copy made during the last fix-up pass catches up only with the passes before it: its leaves
    // are set up here (a later pass over the sector sets them up afresh, which does no harm).
    if (copy && !copy->m_axLeaves && level) copy->PostLoadFixup(level, fLastFixupPassNumber);
    pool[place] = copy;
  }
  for (CFallingLeaves* e : m_apxLeafPiles[row]) {
    if (!e) continue;
    e->nodeFlags.enabled = 0;
    e->nodeFlags.visible = 0;
  }
}

CFallingLeaves* CLeafManager::AssignLeafPile(EPSELeafPileType i_eType, CFWorldNode* i_pxNode,
                                             CFWorldNode** i_ptrToLeafPile, float i_fRadius) {
  const int row = PileRow(i_eType);
  if (row < 0) {
    bkPrintf("Falling leaves: no leaf pile pool of type %d\n", (int)i_eType);
    return nullptr;
  }
  CFallingLeaves* best = nullptr;
  int fewest = 1000000;
  // Free effects first; a held one then wins only with strictly fewer active leaves.
  for (CFallingLeaves* e : m_apxLeafPiles[row])
    if (e && !e->ptrToMe && e->m_nNumActive < fewest) fewest = e->m_nNumActive, best = e;
  for (CFallingLeaves* e : m_apxLeafPiles[row])
    if (e && e->m_nNumActive < fewest) fewest = e->m_nNumActive, best = e;
  if (!best) return nullptr;
  if (best->ptrToMe) *best->ptrToMe = nullptr;
  best->AssignToNode(i_pxNode, i_fRadius);
  best->ptrToMe = i_ptrToLeafPile;
  return best;
}
