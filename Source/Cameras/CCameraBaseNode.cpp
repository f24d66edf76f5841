// The camera base node: the camera it carries and the settings it gives it.
#include "CCameraBaseNode.h"

#include "qexp_CameraBase.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeController.h"

// Expands to the three extra arguments of the heap's placement new, so it only makes sense inside
// the parentheses after new.
#define CAMERA_NODE_TAG "File", 0, 0x1001

CCameraBaseNode::CCameraBaseNode() : m_pxEntityInfo(nullptr), m_pxCamera(nullptr) {
  // The node starts without update polling; the manager's EnableCamera turns it on when the camera
  // becomes active.
  pollFlags.update = 0;
  pollFlags.renderMidground = 1;
  pollFlags.renderForeground = 1;
  pollFlags.testVisibility = 0;
  pollFlags.visibleThisFrame = 0;
}

CCameraBaseNode::~CCameraBaseNode() { m_pxCamera = nullptr; }

// Camera kinds override this to supply their own class. It must derive from CCameraBase, or the
// casts that fill m_pxCamera give null.
CFCamera* CCameraBaseNode::CreateCamera() { return new (CAMERA_NODE_TAG) CCameraBase("CameraBase"); }

void CCameraBaseNode::ParseNode(CFMode_World* world) {
  CFWorldNodeCamera::ParseNode(world);
  nodeFlags.enabled = 0;
  m_pxCamera = dynamic_cast<CCameraBase*>(camera);
}

void CCameraBaseNode::InitialiseFromStructure(void* params) {
  CFWorldNodeCamera::InitialiseFromStructure(params);
  m_pxCamera = dynamic_cast<CCameraBase*>(camera);
  if (!m_pxCamera) return;
  // The link back to the node lets the camera enable it, move it and read its settings.
  m_pxCamera->m_pxCameraNode = this;
  if (transform) m_pxCamera->SetTransform(transform);
}

void CCameraBaseNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeCamera::PostLoadFixup(world, passNumber);
  m_pxCamera = dynamic_cast<CCameraBase*>(camera);
  // Settings are copied in one pass only, so later passes do not overwrite what the camera has
  // changed since.
  if (passNumber == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECCameraBase*>(entityClass);
    if (transform && nextTransform != transform) SetNextTransform(transform);
    if (CCameraBase* c = m_pxCamera) {
      c->m_pxCameraNode = this;
      // The zero leaves the level's current room alone while nodes are still being fixed up.
      c->SetRoom(room, sector, 0);
      if (const CECCameraBase* e = m_pxEntityInfo) {
        // The flags are one bit wide and would keep only the lowest bit of a number: a setting of
        // 2 would be stored as 0. Each is therefore reduced to 0 or 1 first.
        c->m_pxCameraFlags.boTrack = e->track ? 1 : 0;
        c->m_pxCameraFlags.boFlipTrackOrientation = e->flipTrackingOrientation ? 1 : 0;
        c->m_pxCameraFlags.boSupressRoomSectorLoading = e->supressRoomSectorLoading ? 1 : 0;
        c->m_pxCameraFlags.boDontAdjustTransform = e->dontAdjustTransform ? 1 : 0;
        c->m_pxCameraFlags.boUpdateNodeTransform = e->updateNodePosition ? 1 : 0;
        c->m_pxHoldStateFlags.boHoldGameObjects = e->holdGameObjects ? 1 : 0;
        c->m_pxHoldStateFlags.boHoldObjects = e->holdObjects ? 1 : 0;
        c->m_pxHoldStateFlags.boHoldPlayer = e->holdPlayer ? 1 : 0;
        c->m_pxHoldStateFlags.boHoldEnemies = e->holdEnemies ? 1 : 0;
        c->m_pxHoldStateFlags.boHoldSplineManager = e->holdSplineManager ? 1 : 0;
      }
      c->SetNextFoV(c->hFov);
      // Loads the next state from the transform, so the first view update does not move the
      // camera.
      c->InitialiseTransform();
      if (const CECCameraBase* e = m_pxEntityInfo) {
        if (CFWorldNode* node = e->controller.Node())
          if (CFWorldNodeController* controller = dynamic_cast<CFWorldNodeController*>(node)) c->m_pxController = controller;
        c->SetTarget(e->target.Node());
      }
    }
  }
  // Runs after the node's own work, so the camera's fixup finds its settings, room and target in
  // place.
  if (m_pxCamera) m_pxCamera->PostLoadFixup(world, passNumber);
}

void CCameraBaseNode::PreShutdown(int passNumber) {
  // The camera goes first, while the node still has it. If the base class has let go of the camera
  // by the end, the typed pointer is dropped too, so it cannot dangle.
  if (m_pxCamera) m_pxCamera->PreShutdown(passNumber);
  CFWorldNodeCamera::PreShutdown(passNumber);
  if (!camera) m_pxCamera = nullptr;
}

CFWorldNode* NodeFactory_CCameraBaseNode() { return new (CAMERA_NODE_TAG) CCameraBaseNode(); }
