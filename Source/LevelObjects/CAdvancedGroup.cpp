// The advanced group and its script action "Staggered Activate" (see the header).
#include "CAdvancedGroup.h"

#include "qexp_AdvancedGroup.h"
#include "qexp_PropPickup.h"
#include "qexp_SpritePickup.h"
#include "Effects/CEffectManager.h"
#include "Game/CGlobalData.h"
#include "Game/GameNode.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "feCore/CFSystem.h"
#include "qexp_StaggeredActivate.h"

// Switches the members of a node group on or off one slot at a time, with a fixed gap between
// slots. StartStaggeredActivate arms a run, Update steps it while it is armed and the group has
// members, and StaggeredActivateUpdate handles a slot whenever the countdown runs out, then
// disarms the run once it is past the last used slot. The script action at the end checks the node
// it is given and starts the run. UserFunction1 and UserFunction2 write and read the same six
// values in the same order through the shared save cursor, so a saved run can go on where it
// stood.
CAdvancedGroup::CAdvancedGroup()
    : m_bStaggeredActivate(0),
      m_bStaggeredActivateMakeVisible(0),
      m_nStaggeredActivateNextItem(0),
      m_fStaggeredActivateGapSecs(0.0f),
      m_fStaggeredActivateCountdownSecs(0.0f) {
  pollFlags.update = 1;
}

CAdvancedGroup::~CAdvancedGroup() {}

void CAdvancedGroup::StartStaggeredActivate(float i_fGapSecs, int i_bMakeVisible) {
  // The first member waits a full gap too: with a gap of 0.5 nothing changes until half a second
  // has passed.
  m_fStaggeredActivateCountdownSecs = i_fGapSecs;
  m_bStaggeredActivate = 1;
  nodeFlags.enabled = 1;
  m_bStaggeredActivateMakeVisible = i_bMakeVisible;
  m_nStaggeredActivateNextItem = 0;
  m_fStaggeredActivateGapSecs = i_fGapSecs;
}

void CAdvancedGroup::Update() {
  CFWorldNode::Update();
  // While the group is empty the run stays armed and its countdown stands still.
  if (m_bStaggeredActivate && lastUsedItem != -1) StaggeredActivateUpdate();
}

/// Whether the node is one of the pickup kinds, which bring themselves in.
static bool IsPickup(CFWorldNode* node) {
  const CFEntityClass* ec = node->entityClass;
  if (!ec) return false;
  for (int id : {EFENTITYCLASSID_PROP_PICKUP, EFENTITYCLASSID_SPRITE_PICKUP})
    if (ec->classEnum == id || ec->HasParentClass((EFEntityClassId)id)) return true;
  return false;
}

void CAdvancedGroup::StaggeredActivateUpdate() {
  // Tested before the countdown, so the run ends on the step after the last slot without waiting
  // out another gap.
  if (m_nStaggeredActivateNextItem > lastUsedItem) {
    m_bStaggeredActivate = 0;
    return;
  }
  m_fStaggeredActivateCountdownSecs -= CFSystem::deltaTSeconds;
  // At most one slot is handled per step, however long the frame was. With a gap of 0.5 and frames
  // of 0.2 the countdown goes 0.3, 0.1, -0.1, so the slot comes up on the third frame.
  if (m_fStaggeredActivateCountdownSecs > 0.0f) return;
  const int slot = m_nStaggeredActivateNextItem;
  // An empty slot gives null and still uses up its gap.
  CFWorldNode* member = nodePtrs && slot >= 0 && slot < maxGroupItems ? nodePtrs[slot] : nullptr;
  if (member) {
    if (!m_bStaggeredActivateMakeVisible) {
      member->EnableNode(0);
      member->ShowNode(0);
    } else if (CPickup* pickup = IsPickup(member) ? dynamic_cast<CPickup*>(member) : nullptr) {
      // A pickup gets neither the enable calls nor the generic effect below.
      pickup->Appear();
    } else {
      member->EnableNode(1);
      member->ShowNode(1);
      CEffectManager* effects = g_globalData.m_pxEffectManager;
      if (g_globalData.m_pxGenericAppearEffect && effects && member->transform)
        effects->StartEffect(g_globalData.m_pxGenericAppearEffect, member->transform->position,
                             member->transform->orientation, member, 0, 0, 0, 0);
    }
  }
  m_nStaggeredActivateNextItem += 1;
  m_fStaggeredActivateCountdownSecs = m_fStaggeredActivateGapSecs;
}

int CAdvancedGroup::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  UtilWriteUint32(c, nodeFlags.allFlags);
  UtilWriteInt(c, m_bStaggeredActivate);
  UtilWriteInt(c, m_bStaggeredActivateMakeVisible);
  UtilWriteInt(c, m_nStaggeredActivateNextItem);
  UtilWriteFloat(c, m_fStaggeredActivateGapSecs);
  UtilWriteFloat(c, m_fStaggeredActivateCountdownSecs);
  return 0;
}

int CAdvancedGroup::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  // The 24 bytes are the six four-byte values that UserFunction1 writes.
  if (!UtilSaveDataFits(c, 24, true)) {
    bkPrintf("CAdvancedGroup::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  char* start = *c;
  // Read into locals first, so that a refused record leaves the node as it was.
  unsigned int flags = 0;
  int running = 0, visible = 0, next = 0;
  float gap = 0.0f, countdown = 0.0f;
  UtilReadUint32(c, &flags);
  UtilReadInt(c, &running);
  UtilReadInt(c, &visible);
  UtilReadInt(c, &next);
  UtilReadFloat(c, &gap);
  UtilReadFloat(c, &countdown);
  // A running activation goes on from its next slot, which must be one of the group's (or just past
  // the last, where it ends).
  if (next < 0 || next > maxGroupItems) {
    bkPrintf("CAdvancedGroup::UserFunction2: node %08x: next member %d outside the group's %d slots; the record is not "
             "read\n",
             crc, next, maxGroupItems);
    *c = start;
    return 0;
  }
  nodeFlags.allFlags = flags;
  EnableNode(nodeFlags.enabled);
  m_bStaggeredActivate = running ? 1 : 0;
  m_bStaggeredActivateMakeVisible = visible ? 1 : 0;
  m_nStaggeredActivateNextItem = next;
  m_fStaggeredActivateGapSecs = gap;
  m_fStaggeredActivateCountdownSecs = countdown;
  return 1;
}

void StaggeredActivate(CFFunctionActionParms* parms) {
  CFStaggeredActivate* block = static_cast<CFStaggeredActivate*>(parms);
  CFWorldNode* node = block->group.Node();
  if (!node || !node->entityClass) return;
  if (node->entityClass->classEnum != EFENTITYCLASSID_ADVANCED_GROUP &&
      !node->entityClass->HasParentClass((EFEntityClassId)EFENTITYCLASSID_ADVANCED_GROUP))
    return;
  // The cast is still checked after the class id, and the block's active value chooses between
  // switching on and off.
  if (CAdvancedGroup* group = dynamic_cast<CAdvancedGroup*>(node)) group->StartStaggeredActivate(block->timeBetweenSecs, block->active);
}
