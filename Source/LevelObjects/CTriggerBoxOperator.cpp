// The operator box.
#include "CTriggerBoxOperator.h"

#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_TriggerBoxOperator.h"

// Looks up, on the first pass, the two nodes an operator needs. The mover may be a node of any
// type, while the activation point stays null unless it is a reference point. The inside test is
// the base class's own.
void CTriggerBoxOperator::PostLoadFixup(CFMode_World* world, int passNumber) {
  CTriggerBoxBase::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECTriggerBoxOperator* s = entityClass ? dynamic_cast<const CECTriggerBoxOperator*>(entityClass) : nullptr;
  if (!s) return;
  m_pxObjectMover = s->objectMover.Node();
  CFWorldNode* point = s->activationPosition.Node();
  m_pxActivationPoint = point ? dynamic_cast<CFWorldNodeRefPoint*>(point) : nullptr;
}

CFWorldNode* NodeFactory_CTriggerBoxOperator() { return new ("File", 0, 0x1001) CTriggerBoxOperator(); }
