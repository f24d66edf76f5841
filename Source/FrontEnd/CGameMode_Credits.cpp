// The credits mode (see the header).
#include "CGameMode_Credits.h"

#include "CGameCreditsOverlay.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Effects/CBloomEffect.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CSpeechManager.h"
#include "Game/CStringTableManager.h"
#include "Game/UtilLoadingText.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFResourceClient.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float CREDITS_FADE_TIME = 1.0f;
// Handed to the music handler when the track starts and again when it stops, so one value sets
// both ends.
static const float CREDITS_MUSIC_FADE_TIME = 1.0f;
static const char* const CREDITS_MUSIC_GROUP = "m_crd";
static const char* const CREDITS_MUSIC_TRACK = "mu_credits.wav";

// The state starts as NOOF, which Update_Main ignores, so nothing fades until PostLoadFixup has
// finished sector 0.
CGameMode_Credits::CGameMode_Credits(unsigned int nFlags, const char* szName, int i_boFromFrontend)
    : CGameMode_WorldBase(nFlags, szName),
      m_eCurrentState(ECREDITSSTATE_NOOF),
      m_pxGameCreditsOverlay(nullptr),
      m_pxStringTableResource(nullptr),
      m_pxBackgroundOverlay(nullptr),
      m_boFromFrontend(i_boFromFrontend) {
  g_globalData.m_pxGameCredits = this;
}

CGameMode_Credits::~CGameMode_Credits() {
  // Cleared just when it still points here, so a newer credits mode that has registered itself
  // keeps its entry.
  if (g_globalData.m_pxGameCredits == this) g_globalData.m_pxGameCredits = nullptr;
}

// Gives null without a world sector or when its entity class is of another type; callers have to
// test the result.
const CECCreditsWorldSector* CGameMode_Credits::Settings() const {
  return worldSector ? dynamic_cast<const CECCreditsWorldSector*>(worldSector->entityClass) : nullptr;
}

void CGameMode_Credits::PostLoadFixup(int i_nFixupPass, int i_nSectorNum) {
  CGameMode_WorldBase::PostLoadFixup(i_nFixupPass, i_nSectorNum);
  // The nodes used here are all named by sector 0's class, so the other sectors need no more than
  // the base fix-up.
  if (i_nSectorNum != 0) return;
  const CECCreditsWorldSector* s = Settings();
  if (i_nFixupPass == fFirstFixupPassNumber && s)
    SetupCharacterLightAndShadow(dynamic_cast<CFWorldNodeLight*>(s->characterLight.Node()),
                                 dynamic_cast<CFWorldNodeLight*>(s->shadowLight.Node()));
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // A fade-out of 0 seconds makes the screen black at once. The fade back in waits for the first
  // Update_Main, through the FADING_IN state set below.
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade) fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
  m_eCurrentState = ECREDITSSTATE_FADING_IN;
  m_pxGameCreditsOverlay = s ? dynamic_cast<CGameCreditsOverlay*>(s->gameCreditsOverlay.Node()) : nullptr;
  m_pxBackgroundOverlay = s ? dynamic_cast<CFWorldNodeOverlaySet*>(s->backgroundOverlay.Node()) : nullptr;
  if (!m_pxGameCreditsOverlay) bkPrintf("CGameMode_Credits: *** WARNING the world has no credits overlay\n");
  if (feResourceHandler) {
    // The table is only registered here. GlobalPackageLoaded hands it to the overlay later, when
    // the package is in.
    CLocalStringTableResource* table = new ("File", 0, 0x1001) CLocalStringTableResource(FRESOURCE_ANYPACKAGE, CREDITS_STRING_TABLE);
    m_pxStringTableResource = table ? static_cast<CFStringTableResource*>(feResourceHandler->RegisterClient(table, this, 1)) : nullptr;
  }
}

void CGameMode_Credits::PostScriptParse() {
  CGameMode_WorldBase::PostScriptParse();
  const CECCreditsWorldSector* s = Settings();
  if (!s) return;
  if (CFWorldNodeRoom* room = dynamic_cast<CFWorldNodeRoom*>(s->startingRoom.Node())) SetCurrentRoom(room);
  CSpeechManager* speech = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
  if (speech)
    speech->LoadGroup(s->speechGroup, dynamic_cast<CFStringTableResource*>(s->worldSpeechTable.clientPtr), 0);
}

void CGameMode_Credits::GlobalPackageLoaded() {
  CGameMode_WorldBase::GlobalPackageLoaded();
  // The order matters: the overlay needs its table before Start reads the first entry and header,
  // and Init has to fill the rings that Start parks.
  if (m_pxGameCreditsOverlay) {
    m_pxGameCreditsOverlay->m_pxStringTable = m_pxStringTableResource;
    m_pxGameCreditsOverlay->Init();
    m_pxGameCreditsOverlay->Start();
  }
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  // The result is stored as well as tested: PreShutdown unloads the group only if this load
  // succeeded.
  if (music && (m_boMusicGroupLoaded = music->LoadMusicGroup(CREDITS_MUSIC_GROUP)) != 0)
    music->PlayStream(bkStringCRC(CREDITS_MUSIC_TRACK, 0), CREDITS_MUSIC_FADE_TIME, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f,
                      1.0f, 0.0f);
}

void CGameMode_Credits::PreShutdown(int i_nPassNumber) {
  CGameMode_WorldBase::PreShutdown(i_nPassNumber);
  // All releases belong to pass 0, so later passes do not unload the speech or music group a
  // second time.
  if (i_nPassNumber != 0) return;
  const CECCreditsWorldSector* s = Settings();
  CSpeechManager* speech = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxSpeechManager : nullptr;
  if (speech && s) speech->UnloadGroup(s->speechGroup);
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) {
    // The stream is stopped before its group is unloaded, since the track comes from that group.
    music->StopStream(CREDITS_MUSIC_FADE_TIME);
    if (m_boMusicGroupLoaded) music->UnloadMusicGroup(CREDITS_MUSIC_GROUP);
    m_boMusicGroupLoaded = 0;
  }
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  if (resident && resident->m_pxBloomEffect) resident->m_pxBloomEffect->RemoveAllBlooms();
}

void CGameMode_Credits::Render() {
  // These three states cover the time before the world is ready. The base Render follows in every
  // case, with or without the loading text.
  if (parseStatus == EFPARSESTATUS_NOTPARSED || parseStatus == EFPARSESTATUS_PARSING)
    Render_WaitingForScript();
  else if (parseStatus == EFPARSESTATUS_LOADINGPACKAGE)
    Render_WaitingForGlobalPackage();
  CGameMode_WorldBase::Render();
}

// Draws nothing itself but sets a flag on the screen fade; without a screen fade there is no
// loading text.
void CGameMode_Credits::RenderLoading() {
  if (g_globalData.m_pxScreenFade) g_globalData.m_pxScreenFade->m_boRenderLoadingText = 1;
}

// --- The frame ---

void CGameMode_Credits::Update_Main() {
  CGameMode_WorldBase::Update_Main();
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // FADING_IN and FADING_OUT each last one update: they start a fade and move on, so the fade is
  // not restarted every frame.
  switch (m_eCurrentState) {
    case ECREDITSSTATE_FADING_IN:
      if (fade) fade->StartFade(EFADETYPE_FADEIN, CREDITS_FADE_TIME, nullptr, nullptr, 0, 0);
      m_eCurrentState = ECREDITSSTATE_IDLE;
      break;
    case ECREDITSSTATE_FADING_OUT:
      // Set before the fade starts because the callback may change the state. Without a screen
      // fade it runs right here and can set OUTRO_CUTSCENE, which a later assignment would
      // overwrite.
      m_eCurrentState = ECREDITSSTATE_NOOF;
      if (fade)
        fade->StartFade(EFADETYPE_FADEOUT, CREDITS_FADE_TIME, CreditsFadeOutCallback, this, 0, 0);
      else
        CreditsFadeOutCallback(ESCREENFADEREASON_COMPLETED, this);
      break;
    case ECREDITSSTATE_OUTRO_CUTSCENE: {
      CCutsceneManager* cutscenes = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
      // Waits while the cutscene manager is busy. Without a manager there is nothing to wait for
      // and the mode leaves at once.
      if (cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE) break;
      LeaveForFrontEnd();
      break;
    }
    default: break;
  }
}

// Only requests the exit: the next Update_Main starts the fade, while the music begins to fade
// immediately.
void CGameMode_Credits::ReturnToFrontEnd() {
  m_eCurrentState = ECREDITSSTATE_FADING_OUT;
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->StopStream(CREDITS_MUSIC_FADE_TIME);
}

void CGameMode_Credits::LeaveForFrontEnd() {
  m_eCurrentState = ECREDITSSTATE_NOOF;
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
  g_globalData.LoadFullFrontend();
}

void CGameMode_Credits::CreditsFadeOutCallback(EScreenFadeReason reason, void* i_pxContext) {
  // Any reason but completion is ignored, so a fade that ends otherwise does not leave the mode.
  if (reason != ESCREENFADEREASON_COMPLETED || !i_pxContext) return;
  CGameMode_Credits* self = static_cast<CGameMode_Credits*>(i_pxContext);
  const CECCreditsWorldSector* s = self->Settings();
  CCutsceneCameraNode* outro = s ? dynamic_cast<CCutsceneCameraNode*>(s->outroCutscene.Node()) : nullptr;
  CCutsceneManager* cutscenes = g_globalData.m_pxResidentData ? g_globalData.m_pxResidentData->m_pxCutsceneManager : nullptr;
  // The outro needs a camera node, a manager and a start from the game. If one is lacking, the
  // mode goes straight to the front end.
  if (outro && cutscenes && !self->m_boFromFrontend) {
    // Both overlays are hidden first so that they do not lie over the cutscene. Update_Main then
    // watches for its end through the state set below.
    if (self->m_pxGameCreditsOverlay) self->m_pxGameCreditsOverlay->ShowNode(0);
    if (self->m_pxBackgroundOverlay) self->m_pxBackgroundOverlay->ShowNode(0);
    cutscenes->StartFullCutscene(outro, 0, 0, 0);
    self->m_eCurrentState = ECREDITSSTATE_OUTRO_CUTSCENE;
    return;
  }
  self->LeaveForFrontEnd();
}
