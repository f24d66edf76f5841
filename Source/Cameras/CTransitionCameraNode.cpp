// The transition camera node.
#include "CTransitionCameraNode.h"

#include "CCameraManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bKernel/heap.h"

// Ties a transition camera's node to the current level's camera manager, registering it in the
// first fixup pass and removing it at shutdown. Both steps are skipped when there is no level or
// manager.
static CCameraManager* LevelCameraManager() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxCameraManager : nullptr;
}

void CTransitionCameraNode::ParseNode(CFMode_World* world) {
  CCameraBaseNode::ParseNode(world);
  // Cleared after the base's parse, so nothing the base sets there can leave the node enabled.
  nodeFlags.enabled = 0;
}

CFCamera* CTransitionCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CTransitionCamera(); }

void CTransitionCameraNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CCameraBaseNode::PostLoadFixup(world, passNumber);
  // Fixup runs in several passes; this keeps registration to one.
  if (passNumber != fFirstFixupPassNumber) return;
  if (CCameraManager* cameras = LevelCameraManager()) cameras->RegisterTransitionCamera(this);
}

void CTransitionCameraNode::PreShutdown(int passNumber) {
  CCameraBaseNode::PreShutdown(passNumber);
  if (CCameraManager* cameras = LevelCameraManager()) cameras->UnRegisterTransitionCamera(this);
}

CFWorldNode* NodeFactory_CTransitionCameraNode() { return new ("File", 0, 0x1001) CTransitionCameraNode(); }
