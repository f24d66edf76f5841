/*
 * Takes a window one way from whole to breaking to broken, with m_eState also serving as the index
 * of the animation to play. Break starts the change, Update waits for the breaking animation to
 * end, and FinishedBreakingState settles the result. The effect found in PostLoadFixup is
 * optional: without it the window breaks in the same steps, just without the shatter. The two user
 * functions write and read the state in a snapshot.
 */
#include "CPropRoofTopBreakableWindow.h"

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"

static const float kAnimBlend = 0.5f;
/// The shatter effect follows the window's place and orientation.
static const unsigned int kShatterAttachFlags = 0xE0000000u;

CPropRoofTopBreakableWindow::CPropRoofTopBreakableWindow()
    : m_eState(EROOFTOPBREAKABLEWINDOWSTATE_NORMAL),
      m_anAnimCRCS{bkStringCRC("breatheSource1", 0), bkStringCRC("destroy", 0), bkStringCRC("destroyed", 0)},
      m_pxGlassShatterEffect(nullptr) {}

CPropRoofTopBreakableWindow::~CPropRoofTopBreakableWindow() {}

void CPropRoofTopBreakableWindow::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  CFWorldSector* sector = i_pxWorld ? i_pxWorld->worldSector : nullptr;
  CFWorldNode* shatter = sector ? sector->FindNode("EFE_GlassShatter") : nullptr;
  // The node is looked up by a fixed name, so windows in the same sector share one effect; a
  // missing node or one of another type leaves this null.
  m_pxGlassShatterEffect = shatter ? dynamic_cast<CFWorldNodeEffect*>(shatter) : nullptr;
  PlayAnimOfType(m_anAnimCRCS[EROOFTOPBREAKABLEWINDOWSTATE_NORMAL], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                 kAnimBlend, 1.0f, 0.0f);
}

void CPropRoofTopBreakableWindow::Break() {
  // Repeated calls must not restart the animation or the effect.
  if (m_eState != EROOFTOPBREAKABLEWINDOWSTATE_NORMAL) return;
  PlayAnimOfType(m_anAnimCRCS[EROOFTOPBREAKABLEWINDOWSTATE_BREAKING], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                 kAnimBlend, 1.0f, 0.0f);
  if (m_pxGlassShatterEffect) {
    m_pxGlassShatterEffect->MakeAttachment(this, 0, kShatterAttachFlags, nullptr);
    m_pxGlassShatterEffect->SwitchOn();
  }
  m_eState = EROOFTOPBREAKABLEWINDOWSTATE_BREAKING;
}

void CPropRoofTopBreakableWindow::Update() {
  CPropGameObject::Update();
  // The end of the animation is the only timer, so a state restored as breaking also completes
  // here once "destroy" is not playing.
  if (m_eState == EROOFTOPBREAKABLEWINDOWSTATE_BREAKING && !IsAnimPlaying(m_anAnimCRCS[EROOFTOPBREAKABLEWINDOWSTATE_BREAKING]))
    FinishedBreakingState();
}

void CPropRoofTopBreakableWindow::FinishedBreakingState() {
  m_eState = EROOFTOPBREAKABLEWINDOWSTATE_BROKEN;
  if (m_pxGlassShatterEffect) {
    m_pxGlassShatterEffect->BreakAttachment();
    m_pxGlassShatterEffect->SwitchOff();
  }
  PlayAnimOfType(m_anAnimCRCS[EROOFTOPBREAKABLEWINDOWSTATE_BROKEN], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                 kAnimBlend, 1.0f, 0.0f);
  ExcludeFromSimulation(1);
}

int CPropRoofTopBreakableWindow::UserFunction1(void*) {
  SaveGraphicStatus(nullptr);
  // Must stay behind the graphic status, the order in which UserFunction2 reads.
  UtilWriteInt(g_ppSaveDataPos, (int)m_eState);
  return 0;
}

int CPropRoofTopBreakableWindow::UserFunction2(void*) {
  if (!LoadGraphicStatus(nullptr)) return 0;
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4, true)) {
    bkPrintf("CPropRoofTopBreakableWindow: the snapshot record of node %08x is cut short at its state; it is not read\n",
             crc);
    return 0;
  }
  int state = 0;
  UtilReadInt(c, &state);
  // Checked before the cast because the state indexes m_anAnimCRCS; a refused record leaves
  // m_eState unchanged.
  if (state < 0 || state >= EROOFTOPBREAKABLEWINDOWSTATE_NOOF) {
    bkPrintf("CPropRoofTopBreakableWindow: node %08x's snapshot record holds state %d, out of range; it is not read\n", crc,
             state);
    return 0;
  }
  m_eState = (ERoofTopBreakableWindowState)state;
  return 1;
}
