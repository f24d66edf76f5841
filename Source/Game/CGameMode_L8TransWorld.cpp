// The narrated transition world with its own camera (see the header).
#include "CGameMode_L8TransWorld.h"

#include "feCore/CFCameraContext.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldSector.h"

void CGameMode_L8TransWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_NarratedTransWorld::PostLoadFixup(passNumber, sectorNum);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = worldSector ? dynamic_cast<CECL8TransitionSector*>(worldSector->entityClass) : nullptr;
  const CECL8TransitionSector* info = m_pxEntityInfo;
  TakeCommonNodes(m_pxEntityInfo, info ? SectorNode(info->controller) : nullptr,
                  info ? SectorNode(info->continueString) : nullptr);
  // Assigned even when there are no settings, so that SetupTransition finds either this sector's
  // node or null.
  m_pxCamera = info ? SectorNode(info->camera) : nullptr;
}

// The base setup runs first, and the camera is switched after it, so this choice is the one that
// stands when the method returns. It relies on PostLoadFixup having found the camera node.
void CGameMode_L8TransWorld::SetupTransition() {
  CGameMode_NarratedTransWorld::SetupTransition();
  const CFWorldNodeCamera* node = dynamic_cast<CFWorldNodeCamera*>(m_pxCamera);
  CFCameraContext* context = cameraContext;
  // If the node is missing or is no camera node, the cast gives null and the active camera is left
  // as it was.
  if (node && node->camera && context) context->SetActiveCamera(node->camera, EFCHANGETYPE_NONE, 1.0f);
}
