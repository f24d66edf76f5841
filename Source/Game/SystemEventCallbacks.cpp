// The game's reactions to the kernel's disc-error and reset events.
#include "Cameras/CCutsceneManager.h"
#include "SystemEventCallbacks.h"

#include <string.h>
#include "FrontEnd/CGameMode_LegalScreens.h"
#include "CGlobalData.h"
#include "CQFController.h"
#include "Player/CPropMainCharacter.h"
#include "bDisplay/display.h"
#include "bDisplay/font.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFMode_World.h"
#include "sdk/os.h"
#include "sdk/vi.h"

namespace {
// Codes count from 1 and rows from 0, so code 4 is row 3. A new code needs a row in every table,
// as a missing row would hold null pointers.
const int kDiskErrorCodes = 5, kLinesPerError = 3;
// A disc error refuses a soft reset for this long.
const float kSoftResetRefusedMs = 8000.0f;
const float kResetFadeSeconds = 0.25f;

typedef const char* TErrorTable[kDiskErrorCodes][kLinesPerError];

// The 8-bit texts are Latin-1, as the ROM font draws them.
const TErrorTable kEnglish = {
    {"The Disc Cover is open. If you would like to continue the", "game, please close the Disc Cover.", ""},
    {"Please insert the Quillfin Frondtail:", "Harbour Of Lanterns Game Disc.", ""},
    {"Please insert the Quillfin Frondtail:", "Harbour Of Lanterns Game Disc.", ""},
    {"The Game Disc could not be read. Please read the", "Nintendo GameCube Instruction Booklet for more",
     "information."},
    {"An error has occurred. Turn the power off and refer", "to the Nintendo GameCube Instruction Booklet for",
     "further instructions."},
};
// A hex escape takes in all the hex digits that follow it, so literals are split before such
// letters: without the split before "chou", the c would become part of the \xE9 escape.
const TErrorTable kFrench = {
    {"Le couvercle est ouvert. Pour continuer \xE0 jouer,", "fermer le couvercle.", ""},
    {"Ins\xE9" "rer le disque Pimpernaud :", "Le Port aux Lanternes.", ""},
    {"Ins\xE9" "rer le disque Pimpernaud :", "Le Port aux Lanternes.", ""},
    {"La lecture du disque a \xE9" "chou\xE9. Se r\xE9" "f\xE9rer au manuel",
     "d'instructions Nintendo GameCube pour de plus amples", "informations."},
    {"Une erreur est survenue. \xC9teindre la console et se", "r\xE9" "f\xE9rer au manuel d'instructions Nintendo GameCube",
     "pour de plus amples informations."},
};
const TErrorTable kGerman = {
    {"Der Disc-Deckel ist ge\xF6" "ffnet. Bitte den Disc-Deckel", "schlie\xDF" "en, um mit dem Spiel fortzufahren.", ""},
    {"Bitte lege die Quillfin Frondling:", "Die Laternenhafen-Disc ein.", ""},
    {"Bitte lege die Quillfin Frondling:", "Die Laternenhafen-Disc ein.", ""},
    {"Diese Game Disc kann nicht gelesen werden.", "Bitte lies die Bedienungsanleitung des Nintendo GameCube,",
     "um weitere Informationen zu erhalten."},
    {"Ein Fehler ist aufgetreten. Bitte schalte den", "Nintendo GameCube aus und lies die Bedienungsanleitung,",
     "um weitere Informationen zu erhalten."},
};
const TErrorTable kDutch = {
    {"De disc-deksel is open. Sluit de disc-deksel als", "je verder wilt spelen.", ""},
    {"Plaats de disc van Quillfin Frondtail:", "Lantaarnhaven.", ""},
    {"Plaats de disc van Quillfin Frondtail:", "Lantaarnhaven.", ""},
    {"De disc kon niet worden gelezen. Lees de handleiding", "van de Nintendo GameCube voor meer informatie.", ""},
    {"Er is een fout opgetreden. Zet de Nintendo GameCube", "uit en raadpleeg de handleiding van de",
     "Nintendo GameCube voor verdere instructies."},
};
// The languages whose texts are not written yet draw empty lines.
const TErrorTable kEmpty = {{"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}};

const TErrorTable& TableOf(int language) {
  switch (language) {
    case BLANGUAGEID_F: return kFrench;
    case BLANGUAGEID_D: return kGerman;
    case BLANGUAGEID_NL: return kDutch;
    case BLANGUAGEID_E:
    case BLANGUAGEID_IT:
    case BLANGUAGEID_SW:
    case BLANGUAGEID_DK:
    case BLANGUAGEID_KR:
    case BLANGUAGEID_JP: return kEmpty;
    default: return kEnglish;
  }
}

void StopMainCharacterRumble() {
  for (CPropMainCharacter* character : g_globalData.m_axMainCharacters)
    if (character)
      if (CQFController* controller = dynamic_cast<CQFController*>(character->Controller()))
        controller->StopAllRumbles();
}

// A stored time of 0 means that no recent disc error stands in the way; DiskErrorUpdate puts it
// back to 0. The game must also have raised m_boCanISoftResetYet.
bool SoftResetAllowed() {
  return g_globalData.m_nDiskErrorStoppingSoftResetTimeStart == 0 && g_globalData.m_xResetFlags.m_boCanISoftResetYet;
}

// 1 while a world mode on the stack is still reading its script.
bool WorldStillParsing() {
  for (int i = feModeStack->stackSize - 1; i >= 0; --i) {
    CFMode* mode = feModeStack->stack[i];
    if (!mode || !mode->modeFlags.isWorld) continue;
    CFMode_World* world = dynamic_cast<CFMode_World*>(mode);
    if (world && world->parseStatus == EFPARSESTATUS_PARSING) {
      bkPrintf("\nWaiting for mode %s to stop parsing\n", mode->className);
      return true;
    }
  }
  return false;
}
}  // namespace

// Returns a pointer into the static tables, which the caller must not free. The range test comes
// first because code - 1 indexes the table directly.
const char* const* DiskErrorLines(int language, int code) {
  if (code < 1 || code > kDiskErrorCodes) return nullptr;
  return TableOf(language)[code - 1];
}

// --- Disc errors ---

void DiskErrorCallback(const char*, const char* params, void*, void*) {
  CGlobalData& g = g_globalData;
  const int code = params ? (unsigned char)params[0] : 0;
  // The callback can come again while one error lasts. The flag limits the pausing to the first
  // call, until DiskErrorUpdate clears it.
  if (!g.m_xErrorFlags.boDiskErrorDetected) {
    bkPrintf("DiskErrorCallback: disc error %d: sound and rumble paused\n", code);
    StopMainCharacterRumble();
    if (g.m_pxMusicHandler) g.m_pxMusicHandler->Pause();
    bsPauseAllChannels(1);
    bsPauseAllSoundPatches(1);
  }
  g.m_xErrorFlags.boDiskErrorDetected = 1;
  // Stamped on every call, so the time in which a soft reset is refused runs from the last report,
  // not the first.
  g.m_nDiskErrorStoppingSoftResetTimeStart = bkTimerRead();
  // A later call with another code does not lower these flags: a cover opened and then closed on a
  // wrong disc keeps boCoverOpenDetected until DiskErrorUpdate clears all three.
  if (code == 5) g.m_xErrorFlags.boFatalErrorDetected = 1;
  if (code == 1) g.m_xErrorFlags.boCoverOpenDetected = 1;
  DisplayDiskError(code);
}

void DisplayDiskError(int code) {
  const char* const* lines = DiskErrorLines(bLanguage, code);
  // An unknown code goes on with a row of empty strings, so the loop below has valid text and the
  // frame is still flipped.
  if (!lines) {
    bkPrintf("DisplayDiskError: no message for disc error %d\n", code);
    lines = kEmpty[0];
  }
  // The projection and the two render states pushed here are popped in reverse order after the
  // text is drawn.
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdSetIdentityObjectMatrix();
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  for (int i = 0; i < kLinesPerError; ++i) {
    unsigned short text[128];
    char narrow[128];
    // The size given limits the line to 128 places, as many as text has, so the widened copy fits
    // as well.
    bkStringNPrintf(narrow, sizeof narrow, "%s", lines[i]);
    bkString8to16(text, narrow);
    bdPrintROMFont(text, bkStringLength16(text), -200, 16 - 16 * i, 127, 127, 0, 127, 16, nullptr);
  }
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopProjectionMode();
  bdFreeROMFont();
  bdFlip(0, 0, 0, 128, 1);
}

void DiskErrorUpdate() {
  CGlobalData& g = g_globalData;
  // Undoes the pausing once. The stored time is kept, so later calls take the second branch and
  // soft resets stay refused until it runs out.
  if (g.m_xErrorFlags.boDiskErrorDetected) {
    // The kernel's loop has ended: the drive is fine again.
    bkPrintf("DiskErrorUpdate: the disc error is over: sound resumed\n");
    if (g.m_pxMusicHandler) g.m_pxMusicHandler->Restart(0.0f);
    bsPauseAllChannels(0);
    bsPauseAllSoundPatches(0);
    g.m_xErrorFlags.boDiskErrorDetected = g.m_xErrorFlags.boFatalErrorDetected = g.m_xErrorFlags.boCoverOpenDetected = 0;
  } else if (g.m_nDiskErrorStoppingSoftResetTimeStart &&
             bkTimerToMilliseconds(bkTimerDelta(g.m_nDiskErrorStoppingSoftResetTimeStart, bkTimerRead())) >
                 kSoftResetRefusedMs) {
    // The comparison is strict: at exactly 8000 ms a soft reset is still refused, at 8001 ms the
    // time is forgotten.
    g.m_nDiskErrorStoppingSoftResetTimeStart = 0;
  }
}

// --- Reset ---

void ClientResetCallback(const char*, const char*, void*, void*) {
  TGlobalResetFlags& flags = g_globalData.m_xResetFlags;
  if (SoftResetAllowed()) {
    // Another press while a soft reset is requested or running changes nothing, so ResetUpdate
    // does not start over.
    if (!flags.m_boRequestReset && !flags.m_boResetInProgress) flags.m_boRequestReset = flags.m_boEverReset = 1;
    return;
  }
  // The video interface takes up new settings at a retrace after VIFlush, so the wait makes the
  // picture black before the console resets.
  VISetBlack(1);
  VIFlush();
  VIWaitForRetrace();
  bDisplayInfo.firstFrame = 1;
  // A reset refused only because of a recent disc error is a hot reset; before the game has got that far, a restart.
  OSResetSystem(flags.m_boCanISoftResetYet ? 1 : 0, 0, 0);
}

// Works in two stages over several frames. A request fades out, waits for world scripts and takes
// the old modes down; m_boResetInProgress then sends later calls to the upper branch, which pushes
// the new modes. Each wait returns with both flags unchanged, so the next frame tries again.
void ResetUpdate() {
  CGlobalData& g = g_globalData;
  if (g.m_xResetFlags.m_boResetInProgress) {
    // Actions still queued on the mode stack must finish first, or the new modes would be pushed
    // in among them.
    if (feModeStack->actionQueueSize > 0) return;
    if (g.m_pxGameProgress) g.m_pxGameProgress->m_unLastMenuCRC = 0;
    g.m_pxPauseMenu = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    // The pause menu is pushed first, so that the legal screens come to lie above it.
    g.PushMode(g.m_pxPauseMenu);
    g.PushMode(new ("File", 0, 0x1001) CGameMode_LegalScreens());
    g.m_xResetFlags.m_boResetInProgress = 0;
    return;
  }
  if (!g.m_xResetFlags.m_boRequestReset) return;
  if (CGameMode_ScreenFade* fade = g.m_pxScreenFade) {
    // A fade-out that is already running is left alone. Starting it anew each frame would keep
    // m_fFade from reaching 1.
    if (fade->m_eFadeType != EFADETYPE_FADEOUT) {
      fade->m_pxCallback = nullptr;
      fade->StartFade(EFADETYPE_FADEOUT, kResetFadeSeconds, nullptr, nullptr, 0, 0);
    }
    if (fade->m_fFade < 1.0f) return;
  }
  if (WorldStillParsing()) return;
  g.m_xResetFlags.m_boRequestReset = 0;
  g.m_xResetFlags.m_boResetInProgress = 1;
  if (g.m_pxLoadSaveManager) g.m_pxLoadSaveManager->InitManager();
  if (CGameMode_PauseMenu* pause = g.m_pxPauseMenu) {
    pause->Deactivate(0);
    pause->m_boQuittingGame = pause->m_boRestoreInfoScreen = pause->m_boDeferredInfoTextDuringQuit = 0;
    pause->m_boRestoreObjectiveScreen = pause->m_boDeferredObjectiveTextDuringQuit = 0;
  }
  if (g.m_pxResidentData && g.m_pxResidentData->m_pxCutsceneManager) {
    // The queue is emptied before the running cutscene is ended, so that no queued one is left to
    // follow it.
    g.m_pxResidentData->m_pxCutsceneManager->ClearCutsceneQueue();
    g.m_pxResidentData->m_pxCutsceneManager->EndCutscene();
  }
  if (g.m_pxGameProgress) g.m_pxGameProgress->ClearCurrentObjectiveText();
  if (g.m_pxTransitionWorld) {
    feModeStack->ExtractMode(g.m_pxTransitionWorld, nullptr);
    g.m_pxTransitionWorld = nullptr;
  }
  if (CFMode* resident = feModeStack->FindEntry("CGameMode_ResidentData", 0))
    feModeStack->PopDownTo(resident, 0, nullptr);
  // The upper branch creates a new menu in a later call. Until then this pointer is null, so users
  // of it must test it.
  g.m_pxPauseMenu = nullptr;
}

void PadRemovalCheck() {}
