// The pile of leaves (see the header).
#include "CPropLeafPile.h"

#include "Effects/CLeafManager.h"
#include "Effects/CFallingLeaves.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"

const float CPropLeafPile::kNoticeDistance = 500.0f;

CPropLeafPile::CPropLeafPile() : m_pxLeavesEffect(nullptr) {}

CPropLeafPile::~CPropLeafPile() {
  // The effect it holds keeps the address of m_pxLeavesEffect to clear; a pile deleted first (a whole
  // world freed at once) must not leave it writing into freed memory.
  if (m_pxLeavesEffect && m_pxLeavesEffect->ptrToMe == &m_pxLeavesEffect) m_pxLeavesEffect->ptrToMe = nullptr;
}

void CPropLeafPile::Update() {
  CPropBase::Update();
  if (m_pxLeavesEffect) return;
  const CECLeafPile* info = entityClass ? dynamic_cast<const CECLeafPile*>(entityClass) : nullptr;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  CLeafManager* leaves = g_globalData.m_pxLeafManager;
  if (!info || !player || !player->transform || !transform || !leaves) return;
  const float* p = player->transform->position;
  const float* at = transform->position;
  if (p[1] - at[1] >= bounds.max[1] - bounds.min[1]) return;
  const float dx = p[0] - at[0], dz = p[2] - at[2];
  const float reach = info->radius + kNoticeDistance;
  if (dx * dx + dz * dz >= reach * reach) return;
  m_pxLeavesEffect = leaves->AssignLeafPile(info->type, this, &m_pxLeavesEffect, info->radius);
}

void CPropLeafPile::Destroy() {
  EnableNode(0);
  ShowNode(0);
}
