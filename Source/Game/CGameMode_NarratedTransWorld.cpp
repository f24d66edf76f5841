// The narrated transition worlds' common course (see the header).
#include "CGameMode_NarratedTransWorld.h"

#include "CGameMode_World.h"
#include "CGlobalData.h"
#include "CMusicHandler.h"
#include "CConversationManager.h"
#include "CSpeechManager.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeOverlay.h"

namespace {
/// Seconds on the loading screen at least, once the next level has fixed up.
const float kStartWaitSeconds = 2.0f;
const float kLoadingIconFadeSeconds = 0.5f;
}  // namespace

CGameMode_NarratedTransWorld::CGameMode_NarratedTransWorld(const char* world, const char* nextWorld,
                                                           EPSETransitionType type, int fromFrontEnd)
    : CGameMode_TransitionWorld(world, nextWorld, type, fromFrontEnd),
      m_pxSettings(nullptr),
      m_pxController(nullptr),
      m_pxContinueString(nullptr),
      m_pxLoadingIcon(nullptr),
      m_boSpeechLoading(0),
      m_boSpeechCompleted(0),
      m_boContinuePressed(0),
      m_boCanStart(0),
      m_boStartTransworld(0),
      m_boSpeechGroupLoaded(0),
      m_boCheckLoadingIconFade(0),
      m_fStartTimer(0.0f) {}

// Node pointers may come in null. The controller is kept only when the node really is a
// CFWorldNodeController; otherwise the cast gives null and Input falls back to
// ContinueWithoutPrompt.
void CGameMode_NarratedTransWorld::TakeCommonNodes(CECTransitionSector* settings, CFWorldNode* controller,
                                                   CFWorldNode* continueString) {
  m_pxSettings = settings;
  m_pxController = dynamic_cast<CFWorldNodeController*>(controller);
  m_pxContinueString = continueString;
  // Update shows the prompt only while it finds it hidden, so it has to start out hidden.
  if (m_pxContinueString) m_pxContinueString->ShowNode(0);
  m_pxLoadingIcon = FindNodeByCrc(bkStringLwrCRC("loading icon", 0), nullptr, 1);
  // Arms the one-shot fade of the loading icon at the end of Update.
  m_boCheckLoadingIconFade = 1;
}

// With the start fade held, the fade in comes from the SetupFadeIn call in Update, made when the
// narration is ready.
void CGameMode_NarratedTransWorld::InitBeforeTransition() {
  m_uFlags.boStart = 1;
  m_uFlags.boHoldStartFade = 1;
}

void CGameMode_NarratedTransWorld::SetupTransition() {
  CGameMode_TransitionWorld::SetupTransition();
  // Balanced by the Unpause in DeactivateAndRunNextWorld.
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->Pause();
  // Clearing these flags sends Update through its stages from the start: wait, load the speech
  // group, start the conversation, wait for the seek.
  m_boSpeechGroupLoaded = 0;
  m_fStartTimer = kStartWaitSeconds;
  m_boSpeechLoading = 0;
  m_boCanStart = 0;
}

void CGameMode_NarratedTransWorld::GainedVisibility(TFModeStackFocusFlags flags) {
  CGameMode_TransitionWorld::GainedVisibility(flags);
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  // The input poll bit doubles as the mark that the debounce has been done, so a later gain of
  // visibility does not debounce again while input is still polled.
  if (!(flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER)) || (pollFlags.allFlags & input)) return;
  if (m_pxController && m_pxController->controller) m_pxController->controller->ForceDebounce();
  SetPollFlags(input, input);
}

void CGameMode_NarratedTransWorld::Input(int deviceStatus) {
  CFMode::Input(deviceStatus);
  // Cleared on each call, so TransitionFinished sees only a press from the latest input and an
  // early press is not remembered.
  m_boContinuePressed = 0;
  if (!m_boSpeechCompleted || !m_uFlags.boCanUnload) return;
  // Both are needed: the controller to read a button and the string to ask for it. If either is
  // absent the variant decides.
  if (m_pxController && m_pxContinueString) {
    const CFController* c = m_pxController->controller;
    // The tests run left to right, so channels[0] is read only once the array exists and has at
    // least one input. The edge is taken rather than the held value.
    m_boContinuePressed = c && c->channels && c->fNoofInputs > 0 && c->channels[0] && c->channels[0]->edge != 0;
  } else {
    m_boContinuePressed = ContinueWithoutPrompt();
  }
}

// Runs as a chain of stages, each returning early until it is done, so one call may pass several
// finished stages but stops at the first unfinished one.
void CGameMode_NarratedTransWorld::Update() {
  CGameMode_TransitionWorld::Update();
  if (!m_uFlags.boActive) return;
  CGlobalData& g = g_globalData;
  // The loading screen, until the next level has fixed up and the start wait has run out. Without a
  // next world to come (none named, or a name that was refused) there is nothing to wait for once
  // the load would have started, so the transition can still end in the front end.
  bool waiting = m_pxNextWorld ? m_pxNextWorld->fixupStage < EFFIXUPSTAGE_TIDYUP : m_uFlags.boLoadLevel != 0;
  // The timer runs only after the next level is ready, and the frame that brings it to zero goes
  // straight on. With 0.5 second frames, 2.0 becomes 1.5, 1.0 and 0.5 while waiting, and the
  // fourth frame continues.
  if (!waiting && m_fStartTimer > 0.0f) {
    m_fStartTimer -= CFSystem::deltaTSeconds;
    if (m_fStartTimer > 0.0f)
      waiting = true;
    else
      m_fStartTimer = 0.0f;
  }
  if (waiting) {
    // Asked for again on each waiting frame, because the screen fade's Render clears the flag once
    // it has drawn the text.
    if (g.m_pxScreenFade) g.m_pxScreenFade->m_boRenderLoadingText = 1;
    return;
  }
  if (!m_boSpeechGroupLoaded) {
    // The speech group is loaded only after the old levels are gone; until then this stage is
    // tried again each frame.
    if (!m_uFlags.boLevelsUnloaded) return;
    LoadSpeechGroup();
    m_boSpeechGroupLoaded = 1;
  }
  CGameMode_ResidentData* resident = g.m_pxResidentData;
  CConversationManager* conversations = resident ? resident->m_pxConversationManager : nullptr;
  CSpeechManager* speech = resident ? resident->m_pxSpeechManager : nullptr;
  const unsigned int narration = NarrationCRC();
  if (!m_boSpeechLoading) {
    // The narration: one line without a speaker, pre-seeked so that it starts with the fade in.
    if (conversations && m_pxSettings)
      m_boSpeechLoading = conversations->StartSimpleConversation(narration, nullptr, 100, EPSESPEAKER_TYPE_UNDEFINED,
                                                                 nullptr, 0, (EPSESpeechGroup)m_pxSettings->speechGroup,
                                                                 1, 0);
    // A conversation that did not start, or a missing manager or settings, leaves the flag at 0
    // and the start is tried again next frame.
    if (!m_boSpeechLoading) return;
  }
  if (!m_boCanStart) {
    if (speech && m_pxSettings) {
      if (speech->SpeechReadyToPlay(narration)) {
        // m_boCanStart stays set and keeps this stage closed, while m_boStartTransworld is used up
        // by the start block below.
        m_boCanStart = m_boStartTransworld = 1;
      } else if (speech->StreamStoppedDuringSeek(narration)) {
        // Started again on a later frame.
        if (conversations) conversations->EndConversation(0);
        speech->UnStreamSpeech();
        // Back to 0 so that the next frame asks for the conversation again.
        m_boSpeechLoading = 0;
      }
    }
    return;
  }
  // Worked out afresh each frame. A missing speech manager counts as completed, so it cannot hold
  // back the prompt.
  m_boSpeechCompleted = !m_boSpeechLoading || !(speech && speech->IsSpeechPlaying(narration));
  // Runs once, when the fade out has finished: fade in, narration and animation all start on the
  // same frame.
  if (m_boStartTransworld && m_uFlags.boStartFadeComplete) {
    SetupFadeIn();
    if (speech) speech->ActivatePreseekSpeech(narration);
    m_boStartTransworld = 0;
    StartAnimation();
  }
  UpdateAnimation();
  // The visibility test makes this a single ShowNode call, and a running animation can still delay
  // it.
  if (m_pxContinueString && !m_pxContinueString->nodeFlags.visible && m_boSpeechCompleted && m_uFlags.boCanUnload &&
      !AnimationHoldsPrompt())
    m_pxContinueString->ShowNode(1);
  // Does not ask AnimationHoldsPrompt, so the icon can fade before the prompt shows. The flag is
  // cleared even when the node is missing or no overlay, so the cast is tried once.
  if (m_boCheckLoadingIconFade && m_boSpeechCompleted && m_uFlags.boCanUnload) {
    if (CFWorldNodeOverlay* icon = dynamic_cast<CFWorldNodeOverlay*>(m_pxLoadingIcon))
      icon->AlterToAlpha(0, kLoadingIconFadeSeconds, 0);
    m_boCheckLoadingIconFade = 0;
  }
}

void CGameMode_NarratedTransWorld::DeactivateAndRunNextWorld() {
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->Unpause();
  CGameMode_TransitionWorld::DeactivateAndRunNextWorld();
}
