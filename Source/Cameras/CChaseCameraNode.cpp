// The chase camera node.
#include "CChaseCameraNode.h"

#include "qexp_ChaseCamera.h"
#include "bKernel/heap.h"

// Makes the chase camera for its world node and, on the first fix-up pass, copies the entity
// class's tuning into it. The base fix-up runs afterwards on every pass, so it finds those values
// in place. Without a chase camera or a matching entity class the copy is skipped.
CFCamera* CChaseCameraNode::CreateCamera() { return new ("File", 0, 0x1001) CChaseCamera(); }

void CChaseCameraNode::PostLoadFixup(CFMode_World* world, int passNumber) {
  CChaseCamera* camera = dynamic_cast<CChaseCamera*>(this->camera);
  if (passNumber == fFirstFixupPassNumber && camera)
    if (const CECChaseCamera* s = entityClass ? dynamic_cast<const CECChaseCamera*>(entityClass) : nullptr) {
      camera->m_pxChaseCamFlags.boAlwaysRotateBehind = s->alwaysRotateBehind ? 1 : 0;
      camera->m_fDefaultDistance = s->defaultDistance;
      camera->m_fTargetHeightOffset = s->heightOffset;
      camera->SetupAngleValues(s->defaultXAngle, s->minXAngle, s->maxXAngle, s->minYAngle, s->maxYAngle);
      camera->m_fTargetOrientOffset = s->targetOrientationOffset;
    }
  CCameraBaseNode::PostLoadFixup(world, passNumber);
}

CFWorldNode* NodeFactory_CChaseCameraNode() { return new ("File", 0, 0x1001) CChaseCameraNode(); }
