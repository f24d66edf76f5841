// The show-floor transition world (see the header).
#include "CGameMode_RevE3TransWorld.h"

#include "bInput/input.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldSector.h"

void CGameMode_RevE3TransWorld::PostLoadFixup(int passNumber, int sectorNum) {
  CGameMode_TransitionWorld::PostLoadFixup(passNumber, sectorNum);
  // A sector of another class gives null, and then there is no controller either and Input leaves
  // m_boContinuePressed at 0.
  m_pxEntityInfo = worldSector ? dynamic_cast<CECRevE3TransitionSector*>(worldSector->entityClass) : nullptr;
  m_pxController = m_pxEntityInfo ? SectorNode<CFWorldNodeController>(m_pxEntityInfo->controller) : nullptr;
  m_pxStrapString = FindNodeByCrc(bkStringLwrCRC("Continue", 0), nullptr, 0);
  // Hidden again on each pass; Update shows it when the next level is ready.
  if (m_pxStrapString) m_pxStrapString->ShowNode(0);
}

void CGameMode_RevE3TransWorld::GainedVisibility(TFModeStackFocusFlags flags) {
  CGameMode_TransitionWorld::GainedVisibility(flags);
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  // Input already being polled means the debounce was done on an earlier gain, so it is not
  // repeated.
  if (!(flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER)) || (pollFlags.allFlags & input)) return;
  if (m_pxController && m_pxController->controller) m_pxController->controller->ForceDebounce();
  SetPollFlags(input, input);
}

void CGameMode_RevE3TransWorld::Input(int deviceStatus) {
  CFMode::Input(deviceStatus);
  m_boContinuePressed = 0;
  const CFController* c = m_pxController ? m_pxController->controller : nullptr;
  // Reads the held values, not the edges, so the buttons need not go down on the same frame but
  // must be down together. More than one input is required before channels[1] is touched.
  if (c && c->channels && c->fNoofInputs > 1 && c->channels[0] && c->channels[1])
    m_boContinuePressed = c->channels[0]->value > 0 && c->channels[1]->value > 0;
}

void CGameMode_RevE3TransWorld::Update() {
  CGameMode_TransitionWorld::Update();
  // The base Update has run first, so boCanUnload is current. The visibility test keeps this to
  // one call.
  if (m_uFlags.boCanUnload && m_pxStrapString && !m_pxStrapString->nodeFlags.visible) m_pxStrapString->ShowNode(1);
}
