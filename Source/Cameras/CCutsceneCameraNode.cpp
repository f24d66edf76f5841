// The cutscene camera node.
#include "CCutsceneCameraNode.h"

#include "CCameraActorResource.h"
#include "qexp_CutsceneCamera.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"

// Finds the cutscene's camera actor through the entity class and hands the same pointer to the
// node and its actor camera. Registration has to come before StartCameraAnim, which does nothing
// without an actor. From then on Update advances the actor after the base node, by the frame's
// time in sixtieths. A missing actor is tolerated throughout, but HasAnimFinished then stays 0.
void CCutsceneCameraNode::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                  unsigned int localPackageCRC) {
  CCameraBaseNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  const CECCutsceneCamera* s = entityClass ? dynamic_cast<const CECCutsceneCamera*>(entityClass) : nullptr;
  CFResourceClient* client = s ? s->cameraAsset.clientPtr : nullptr;
  m_pxCameraActor = client ? dynamic_cast<CCameraActorResource*>(client) : nullptr;
  // Assigned even when null, so the camera keeps no actor from an earlier registration.
  if (CActorCamera* c = camera ? dynamic_cast<CActorCamera*>(camera) : nullptr) c->m_cameraActor = m_pxCameraActor;
}

void CCutsceneCameraNode::Update() {
  CCameraBaseNode::Update();
  if (m_pxCameraActor) m_pxCameraActor->Update(CFSystem::deltaT60ths);
}

CFCamera* CCutsceneCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CActorCamera(); }

void CCutsceneCameraNode::StartCameraAnim(unsigned int crc, CFTransform* origin) {
  if (!m_pxCameraActor) return;
  static const float kOrigin[4] = {0, 0, 0, 1}, kIdentity[4] = {0, 0, 0, 1};
  m_pxCameraActor->SetPositionAndOrientation(origin ? origin->position : kOrigin,
                                             origin ? origin->orientation : kIdentity);
  m_pxCameraActor->PlayCameraAnim(crc);
  // A tiny step advances the new animation at once instead of leaving it until the next Update.
  m_pxCameraActor->Update(0.001f);
}

int CCutsceneCameraNode::HasAnimFinished() { return m_pxCameraActor ? m_pxCameraActor->AnimEnded() : 0; }

CFWorldNode* NodeFactory_CCutsceneCameraNode() { return new ("File", 0, 0x1001) CCutsceneCameraNode(); }
