// The boot-check and load/save modes of the boot chain.
#include "CGameMode_Bootcheck.h"

#include "CGlobalData.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"

namespace {
const unsigned int kPolled = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
const unsigned int kOpaque = kPolled | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);

void SetUpBootMode(CFMode* mode) {
  mode->inputPriority = mode->updatePriority = -10;
  mode->renderPriority = 70;
  mode->inputBehaviour = mode->updateBehaviour = mode->renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
}

// Input and update are polled, while the opaque mask covers render as well.
void PollAndCover(CFMode* mode) {
  mode->SetPollFlags(kPolled, FMODESTACKFOCUS_ALL);
  mode->SetOpaqueFlags(kOpaque, kOpaque);
}
}  // namespace

// --- Boot check ---

CGameMode_Bootcheck::CGameMode_Bootcheck() : CFMode("Bootcheck"), m_boPauseMenuLoaded(0), m_boPopMode(0) {
  SetUpBootMode(this);
}

CGameMode_Bootcheck::~CGameMode_Bootcheck() {}

void CGameMode_Bootcheck::Pushed(void* context) {
  CFMode::Pushed(context);
  PollAndCover(this);
  // Cleared on each push, so a mode pushed again waits for the pause menu and a fresh answer.
  m_boPauseMenuLoaded = m_boPopMode = 0;
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
}

void CGameMode_Bootcheck::Update() {
  CFMode::Update();
  if (!m_boPauseMenuLoaded) {
    CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
    if (pause && pause->IsWorldParsed()) {
      // Set once the menu's world is parsed, so the menu is activated a single time per push. The
      // return below leaves the answer to a later Update, even if the callback runs at once.
      m_boPauseMenuLoaded = 1;
      pause->ActivateBootcheckMenu(BootCheckCallback, this);
    }
    return;
  }
  if (m_boPopMode) feModeStack->ExtractMode(this, nullptr);
}

// Just a result of 1 lets the mode go; null or another value keeps it on the stack. The context
// must be the boot-check mode handed over in Update, still alive.
void CGameMode_Bootcheck::BootCheckCallback(const char*, void* result, void* context) {
  if (result && *static_cast<const int*>(result) == 1) static_cast<CGameMode_Bootcheck*>(context)->m_boPopMode = 1;
}

// Leaving the boot check pushes the load/save mode, unless a reset is in progress.
void CGameMode_Bootcheck::PostPop(void* context) {
  CFMode::PostPop(context);
  if (g_globalData.m_xResetFlags.m_boResetInProgress) return;
  g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_LoadSave());
}

// --- Load/save ---

CGameMode_LoadSave::CGameMode_LoadSave()
    : CFMode("LoadSave"), m_boPauseMenuLoaded(0), m_boFromFrontend(0), m_boPopMode(0), m_eSaveAction(ESAVEACTION_NOOF) {
  SetUpBootMode(this);
}

CGameMode_LoadSave::~CGameMode_LoadSave() {}

void CGameMode_LoadSave::Pushed(void* context) {
  CFMode::Pushed(context);
  PollAndCover(this);
  m_boPopMode = 0;
  m_eSaveAction = ESAVEACTION_NOOF;
  m_boPauseMenuLoaded = 0;
  // Starts the work whose status Update then watches.
  if (g_globalData.m_pxLoadSaveManager) g_globalData.m_pxLoadSaveManager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
}

void CGameMode_LoadSave::Update() {
  CFMode::Update();
  const CLoadSaveManager* manager = g_globalData.m_pxLoadSaveManager;
  // Without a manager the mode leaves at its first update, so the chain still moves on.
  if (!manager || manager->m_eCurrentStatus == ELOADSAVEDATASTATUS_UNLOADED) feModeStack->ExtractMode(this, nullptr);
}

void CGameMode_LoadSave::PostPop(void* context) {
  CFMode::PostPop(context);
  // m_boFromFrontend is not cleared by Pushed, unlike the other fields, so a value set before the
  // push still counts here and stops the frontend from being loaded.
  if (g_globalData.m_xResetFlags.m_boResetInProgress || m_boFromFrontend) return;
  g_globalData.LoadFullFrontend();
}
