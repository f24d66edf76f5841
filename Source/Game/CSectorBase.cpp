// The game's sector (see the header).
#include "CSectorBase.h"

#include <stdio.h>

#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

CSectorBase::CSectorBase(const char* name, CFEntityClass* entityClass, CFMode_World* world)
    : CFWorldSector(name, entityClass, world), m_pxRootCollisionNode(nullptr) {
  // An empty name means that no sound package is named yet, and SetPackageNeeded then leaves that
  // package alone.
  m_szAudioPackage[0] = 0;
}

CSectorBase::~CSectorBase() {}

void CSectorBase::CollNodePauseBody(_TBCollisionSpace*, _TBCollisionNode* node, void*) {
  _TBBody* body = node ? node->body : nullptr;
  CFWorldNode* owner = body ? (CFWorldNode*)body->feSimulationObjectNode : nullptr;
  // A node without a body, or whose body belongs to another kind of node, is passed over.
  if (!owner || owner->type != EFWORLDNODETYPE_SIMULATIONOBJECT) return;
  if (CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(owner))
    object->Pause(1, object->pauseType);
}

// Does nothing unless the root's collision node is in a space, since the walk needs that space.
void CSectorBase::ParkRootTree() {
  _TBCollisionNode* root = m_pxRootCollisionNode ? m_pxRootCollisionNode->cNode : nullptr;
  if (!root || !root->space) return;
  bcCollisionNodeMoveToNoCollisionArea(root);
  // The walk goes over the root's own ring of children (a ring head is what it walks), all the way down.
  if (root->spaceChild)
    bCollSpaceTraverseTreeTopDown(root->space, root->spaceChild, CollNodePauseBody, nullptr, 0, 0, 1);
}

void CSectorBase::PostLoadFixup(int passNumber) {
  CFWorldSector::PostLoadFixup(passNumber);
  // A package called "abc" gives "s_abc"; a name longer than 73 characters is cut to fit.
  if (passNumber == fFirstFixupPassNumber) snprintf(m_szAudioPackage, sizeof m_szAudioPackage, "s_%s", packageName);
  if (passNumber != fLastFixupPassNumber || sectorFlags.worldSector || (world && world->worldSector == this)) return;
  // The root is looked for only at the head of the sector's collision nodes, so it has to be the
  // first of them.
  CFWorldNode* first = firstNodeOfType[EFWORLDNODETYPE_COLLISIONNODE];
  if (first && first->IsNodeOfEntityClass(EFENTITYCLASSID_ROOT_COLLISION_NODE, false))
    m_pxRootCollisionNode = dynamic_cast<CFWorldNodeCollisionNode*>(first);
  if (m_pxRootCollisionNode) ParkRootTree();
}

void CSectorBase::SetPackageNeeded(int needed) {
  // Whether or not this applies, the engine's own call below still runs.
  if (world && world->audioPackageAllocation != EFWORLDALLOCATION_UNLIMITED && fePackageHandler && m_szAudioPackage[0])
    fePackageHandler->SetPackagePriority(m_szAudioPackage, needed ? EFPACKAGEPRIORITY_NEEDED : EFPACKAGEPRIORITY_NOTNEEDED,
                                         world, 0);
  CFWorldSector::SetPackageNeeded(needed);
}

int CSectorBase::Load(_TBPackageIndex* pakIndex) {
  // The tree is back in collision before the engine's load begins.
  if (m_pxRootCollisionNode && m_pxRootCollisionNode->cNode)
    bcCollisionNodeReturnFromNoCollisionArea(m_pxRootCollisionNode->cNode);
  return CFWorldSector::Load(pakIndex);
}

void CSectorBase::Unload() {
  // Parked first, before the engine's unload can touch the nodes that the walk visits.
  if (m_pxRootCollisionNode) ParkRootTree();
  CFWorldSector::Unload();
}
