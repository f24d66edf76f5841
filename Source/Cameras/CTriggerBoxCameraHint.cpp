// The camera-hint box.
#include "CTriggerBoxCameraHint.h"

#include "bKernel/heap.h"
#include "qexp_TriggerBoxCameraHint.h"

// Copies the box's camera hint out of its entity class once, in the first fixup pass, and can mute
// the box until it is left. Without matching settings the hint keeps its earlier values.
void CTriggerBoxCameraHint::PostLoadFixup(CFMode_World* world, int passNumber) {
  CTriggerBoxBase::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = entityClass ? dynamic_cast<CECTriggerBoxCameraHint*>(entityClass) : nullptr;
  const CECTriggerBoxCameraHint* s = m_pxEntityInfo;
  if (!s) return;
  m_xHintInfo.boSpecifyNodeOrientation = s->specifyNodeOrientation ? 1 : 0;
  m_xHintInfo.pxOrientationNode = s->orientationNode.Node();
  m_xHintInfo.eOrientationSpeed = s->orientationSpeed;
  m_xHintInfo.boSetDistance = s->setDistance ? 1 : 0;
  m_xHintInfo.fDistance = s->distance;
  m_xHintInfo.eHintMode = s->hintMode;
}

ETriggerState CTriggerBoxCameraHint::IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) {
  ETriggerState r = CTriggerBoxBase::IsNodeInTriggerBox(node, pfTimer);
  // While muted, a node inside is reported as outside. The first call that really finds a node
  // outside lifts the mute, so the next entry counts again.
  if (m_boWhileInTriggerSupress) {
    if (r != ETRIGGERSTATE_NOTINBOX)
      r = ETRIGGERSTATE_NOTINBOX;
    else
      m_boWhileInTriggerSupress = 0;
  }
  return r;
}

CFWorldNode* NodeFactory_CTriggerBoxCameraHint() { return new ("File", 0, 0x1001) CTriggerBoxCameraHint(); }
