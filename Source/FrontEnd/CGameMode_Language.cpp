// The language-choice mode (see the header).
#include "CGameMode_Language.h"

#include "CGameMode_HealthScreen.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGlobalData.h"
#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bInput/input.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeOverlay.h"

// Lets the player pick one of seven flags and makes the matching language the game's own. The last
// fix-up pass finds the nodes, preselects a flag and starts a fade-in. Update_Main watches the
// shared screen fade and moves the state on when it ends, so Input acts only in the one state
// between the two fades. Accepting starts the fade-out, at whose end the language is set and the
// mode leaves the stack. Names, languages and m_apxPALItems share one item index, so their orders
// must agree.
const char* const g_aszLanguageItemNames[LANGUAGE_NOOF_ITEMS] = {"PAL Flag UK", "PAL Flag FR", "PAL Flag GER",
                                                                 "PAL Flag SP", "PAL Flag IT", "PAL Flag SWE",
                                                                 "PAL Flag DUT"};
// Items 5 and 6 stand in the reverse order of their language numbers.
const int g_anLanguageItemLanguages[LANGUAGE_NOOF_ITEMS] = {BLANGUAGEID_UK, BLANGUAGEID_F,  BLANGUAGEID_D, BLANGUAGEID_E,
                                                            BLANGUAGEID_IT, BLANGUAGEID_SW, BLANGUAGEID_NL};

static const float LANGUAGE_FADE_IN_TIME = 1.5f;
static const float LANGUAGE_FADE_OUT_TIME = 0.5f;
static const float LANGUAGE_PULSE_TIME = 0.5f;
static const float LANGUAGE_PULSE_SCALE = 1.2f;

CGameMode_Language::CGameMode_Language(unsigned int flags, const char* name)
    : CGameMode_WorldBase(flags, name),
      m_pxController(nullptr),
      m_apxPALItems{},
      m_nCurrentLanguage(0),
      m_boCheckLanguageLoaded(0),
      m_eCurrentState(ELANGUAGESTATE_FADEIN) {}

void CGameMode_Language::PostLoadFixup(int pass, int sectorNum) {
  CGameMode_WorldBase::PostLoadFixup(pass, sectorNum);
  // Nodes are looked up once, when the last sector gets its last pass, so a flag in a later sector
  // is not missed.
  if (pass != fLastFixupPassNumber || sectorNum != noofSectors - 1) return;
  // A node that is missing or of another type leaves a null pointer, which Input and
  // SetSelectedItem test for.
  m_pxController = dynamic_cast<CFWorldNodeController*>(FindNode("Controller", nullptr, 1).node);
  for (int i = 0; i < LANGUAGE_NOOF_ITEMS; ++i)
    m_apxPALItems[i] = dynamic_cast<CFWorldNodeOverlay*>(FindNode(g_aszLanguageItemNames[i], nullptr, 1).node);
  SetSelectedItem(ItemForLanguage(bkGetSystemLanguage()));
  if (g_globalData.m_pxScreenFade)
    g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEIN, LANGUAGE_FADE_IN_TIME, nullptr, nullptr, 0, 0);
}

int CGameMode_Language::ItemForLanguage(int language) {
  // The search is by value because an item's index is not its language number: BLANGUAGEID_SW
  // gives 5 and BLANGUAGEID_NL gives 6.
  for (int item = 0; item < LANGUAGE_NOOF_ITEMS; ++item)
    if (g_anLanguageItemLanguages[item] == language) return item;
  return 0;
}

void CGameMode_Language::SetSelectedItem(int item) {
  // The old flag must shrink before m_nCurrentLanguage changes, as that index is the only record
  // of which flag is enlarged.
  if (CFWorldNodeOverlay* current = m_apxPALItems[m_nCurrentLanguage])
    current->AlterToScale(1.0f, 1.0f, LANGUAGE_PULSE_TIME, 0, 0);
  // Stepping past either end wraps round: from 6 the next item is 7, which becomes 0; from 0 the
  // previous is -1, which becomes 6.
  if (item >= LANGUAGE_NOOF_ITEMS) item = 0;
  if (item < 0) item = LANGUAGE_NOOF_ITEMS - 1;
  m_nCurrentLanguage = item;
  if (CFWorldNodeOverlay* next = m_apxPALItems[m_nCurrentLanguage])
    next->AlterScale(1.0f, 1.0f, LANGUAGE_PULSE_SCALE, LANGUAGE_PULSE_SCALE, LANGUAGE_PULSE_TIME, 0.0f, 0, 2, 0);
}

void CGameMode_Language::Input(int deviceStatus) {
  CGameMode_WorldBase::Input(deviceStatus);
  if (!m_pxController || m_eCurrentState != ELANGUAGESTATE_NORMAL) return;
  CFController* controller = m_pxController->controller;
  if (!controller || !controller->channels) return;
  // Each channel is read only if the controller has that many inputs; a missing one is null and
  // its action is skipped.
  _TBIInputChannel* move = controller->fNoofInputs > 0 ? controller->channels[0] : nullptr;
  _TBIInputChannel* accept = controller->fNoofInputs > 2 ? controller->channels[2] : nullptr;
  if (move && move->edge) {
    if (soundContext) soundContext->PlaySound(bkStringCRC("s_move.wav", 0), 255, 0);
    // Only the sign counts: a positive value goes to the next flag, anything else to the previous
    // one.
    SetSelectedItem(move->value > 0 ? m_nCurrentLanguage + 1 : m_nCurrentLanguage - 1);
  }
  // Tested after the move, so when both come in one call the flag just moved to is the one
  // accepted.
  if (accept && accept->edge) {
    if (soundContext) soundContext->PlaySound(bkStringCRC("s_select.wav", 0), 255, 0);
    if (g_globalData.m_pxScreenFade)
      g_globalData.m_pxScreenFade->StartFade(EFADETYPE_FADEOUT, LANGUAGE_FADE_OUT_TIME, nullptr, nullptr, 0, 0);
    // Leaving NORMAL stops further presses from moving the choice or restarting the fade.
    m_eCurrentState = ELANGUAGESTATE_FADEOUT;
  }
}

void CGameMode_Language::Update_Main() {
  CGameMode_WorldBase::Update_Main();
  const CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // With no fade object, or one whose type is neither in nor out, the wait counts as over and the
  // state moves on at once. Otherwise m_fFade runs to 1 for a fade-out and to 0 for a fade-in.
  int finished = 1;
  if (fade && fade->m_eFadeType == EFADETYPE_FADEOUT) finished = fade->m_fFade >= 1.0f;
  if (fade && fade->m_eFadeType == EFADETYPE_FADEIN) finished = fade->m_fFade <= 0.0f;
  if (!finished) return;
  if (m_eCurrentState == ELANGUAGESTATE_FADEIN) {
    m_eCurrentState = ELANGUAGESTATE_NORMAL;
  } else if (m_eCurrentState == ELANGUAGESTATE_FADEOUT) {
    bkSetLanguage((EBLanguageID)g_anLanguageItemLanguages[m_nCurrentLanguage]);
    // NOOF matches neither branch, so the language is set and the removal asked for once.
    m_eCurrentState = ELANGUAGESTATE_NOOF;
    if (feModeStack) feModeStack->ExtractMode(this, nullptr);
  }
}

void CGameMode_Language::PreShutdown(int pass) {
  CGameMode_WorldBase::PreShutdown(pass);
  // Only pass 0 pushes, so further passes do not stack up more health screens.
  if (pass == 0) g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_HealthScreen());
}

void CGameMode_Language::GlobalPackageLoaded() { CGameMode_WorldBase::GlobalPackageLoaded(); }

void CGameMode_Language::Render() {
  if (parseStatus == EFPARSESTATUS_NOTPARSED || parseStatus == EFPARSESTATUS_PARSING)
    Render_WaitingForScript();
  else if (parseStatus == EFPARSESTATUS_LOADINGPACKAGE)
    Render_WaitingForGlobalPackage();
  CGameMode_WorldBase::Render();
}

void CGameMode_Language::RenderLoading() {
  // Only a flag is raised here; the drawing is left to the screen fade object.
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->m_boRenderLoadingText = 1;
}
