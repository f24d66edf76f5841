// The death box.
#include "CTriggerBoxDeathbox.h"

#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "qexp_TriggerBoxDeathbox.h"

// Delays the base class's inside report by a countdown that the caller keeps and that GetTimer
// supplies from the entity class. With 0.05 s left and frames of 0.02 s, three tests answer
// WAITING and the fourth PERFORMACTION. A null timer, or a time to die of zero, acts on the first
// test.
void CTriggerBoxDeathbox::PostLoadFixup(CFMode_World* world, int passNumber) {
  CTriggerBoxBase::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  if (const CECTriggerBoxDeathbox* s = entityClass ? dynamic_cast<const CECTriggerBoxDeathbox*>(entityClass) : nullptr)
    m_fDeathTime = s->timeToDie;
}

ETriggerState CTriggerBoxDeathbox::IsNodeInTriggerBox(CFWorldNode* node, float* pfTimer) {
  if (CTriggerBoxBase::IsNodeInTriggerBox(node, pfTimer) != ETRIGGERSTATE_INBOX_PERFORMACTION)
    return ETRIGGERSTATE_NOTINBOX;
  if (!pfTimer) return ETRIGGERSTATE_INBOX_PERFORMACTION;
  if (*pfTimer > 0.0f) {
    *pfTimer -= CFSystem::deltaTSeconds;
    return ETRIGGERSTATE_INBOX_WAITING;
  }
  if (*pfTimer < 0.0f) *pfTimer = 0.0f;
  return ETRIGGERSTATE_INBOX_PERFORMACTION;
}

CFWorldNode* NodeFactory_CTriggerBoxDeathbox() { return new ("File", 0, 0x1001) CTriggerBoxDeathbox(); }
