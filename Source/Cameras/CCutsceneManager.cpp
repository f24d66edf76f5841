// The cutscene manager.
#include "CCutsceneManager.h"

#include "CCameraActorResource.h"
#include "CCameraManager.h"
#include "CCutsceneCameraNode.h"
#include "CRefPointCutsceneActor.h"
#include "Effects/CBloomEffect.h"
#include "qexp_CutsceneCamera.h"
#include "qexp_RefPointCutsceneActor.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "Game/CConversation.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSFXManager.h"
#include "Game/LevelManagers.h"
#include "Game/UtilNodes.h"
#include "Props/CPropBase.h"
#include "bSound/audioStream.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeRoom.h"

// Every ended cutscene comes back through black over this time, as does a start without a black screen.
static const float kFadeInSeconds = 1.0f;

CCutsceneCameraNode* CutsceneCameraNodeOf(CFWorldNode* node) {
  return node ? dynamic_cast<CCutsceneCameraNode*>(node) : nullptr;
}

// In m_nInitialSFXVolume, -1 means that no volume is saved, so 0 remains a volume that can be
// restored.
CCutsceneManager::CCutsceneManager()
    : m_cutsceneState(ECUTSCENESTATE_INACTIVE),
      m_timeRunning(0.0f),
      m_requestedAudioStreamCRC(0),
      m_cutsceneAnimationCRC(0),
      m_unSpeechID(0),
      m_eSpeechGroup(EPSESPEECH_GROUP_NOOF),
      m_stringTableCRC(0),
      m_nInitialSFXVolume(-1),
      m_previousCameraNode(nullptr),
      m_cameraNode(nullptr),
      m_currentSpeaker(nullptr),
      m_queuedCutsceneCamera(nullptr),
      m_cutsceneConversation(nullptr),
      m_queuedSpeechCRC(0),
      m_queuedSpeechStream(nullptr),
      m_queuedHoldEarly(0),
      m_queuedTransitionAfter(0),
      m_pivotObject(nullptr) {
  m_cutsceneFlags.m_allFlags = 0;
}

CCutsceneManager::~CCutsceneManager() {
  if (m_queuedSpeechStream) bsStopAudioStream(m_queuedSpeechStream);
}

// --- Helpers ---

static CGameMode_ResidentData* Resident() { return g_globalData.m_pxResidentData; }
static CSpeechManager* Speech() { return Resident() ? Resident()->m_pxSpeechManager : nullptr; }
static CConversationManager* Conversations() { return Resident() ? Resident()->m_pxConversationManager : nullptr; }

static const CECCutsceneCamera* CameraSettings(CCutsceneCameraNode* node) {
  return node && node->entityClass ? dynamic_cast<const CECCutsceneCamera*>(node->entityClass) : nullptr;
}

static CCameraManager* CameraManagerOf(CGameMode_WorldBase* world) { return world ? world->m_pxCameraManager : nullptr; }

// Calls f for each child of the camera node that is a cutscene actor and skips the rest. The walk
// ends at a null link or on coming back to the first child, so it copes with open and circular
// lists. next is read after f returns, so f must not unlink or delete the node. Without a camera
// node f is never called.
template <class F>
void CCutsceneManager::ForEachActor(F f) {
  CFWorldNode* first = m_cameraNode ? m_cameraNode->children : nullptr;
  CFWorldNode* n = first;
  while (n) {
    if (CRefPointCutsceneActor* actor = dynamic_cast<CRefPointCutsceneActor*>(n)) f(actor);
    n = n->next;
    if (n == first) break;
  }
}

void CCutsceneManager::Fade(int fadeIn, float seconds) {
  if (CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade)
    fade->StartFade(fadeIn ? EFADETYPE_FADEIN : EFADETYPE_FADEOUT, seconds, nullptr, nullptr, 0, 0);
}

void CCutsceneManager::RestoreSFXVolume() {
  // Forgetting the saved value makes a second call harmless: it cannot overwrite a volume chosen
  // since.
  if (m_nInitialSFXVolume == -1) return;
  g_globalData.SetSFXVolume(m_nInitialSFXVolume);
  m_nInitialSFXVolume = -1;
}

CGameMode_WorldBase* CCutsceneManager::GetCurrentWorld() {
  // The credits run as a world of their own while they exist; a credits mode that carries no cameras
  // leaves the level's in use.
  if (CGameMode_Credits* credits = g_globalData.m_pxGameCredits)
    if (CGameMode_WorldBase* world = dynamic_cast<CGameMode_WorldBase*>((CFMode*)credits)) return world;
  return g_globalData.m_pxCurrentLevel;
}

// --- Starting ---

void CCutsceneManager::StartFullCutscene(CCutsceneCameraNode* camera, int holdEarly, int transitionAfter, int queue) {
  if (!camera) return;
  // There is a single queue slot, so a later request replaces a waiting one. With queue at 0 the
  // new cutscene takes over at once, even if another is running.
  if (m_cutsceneState != ECUTSCENESTATE_INACTIVE && queue) {
    m_queuedCutsceneCamera = camera;
    m_queuedHoldEarly = holdEarly;
    m_queuedTransitionAfter = transitionAfter;
    return;
  }
  TCutsceneFlags& f = m_cutsceneFlags;
  // boBlackScreen and boCutsceneContinued are not reset here: EndCutscene sets them just before it
  // starts a queued cutscene, and they have to survive into it.
  f.boBeenSetup = f.boMusicStopped = f.boSFXStopped = f.boGameHeld = 0;
  m_queuedSpeechStream = nullptr;
  m_timeRunning = 0.0f;
  // The slot has to be emptied now, or EndCutscene would take this same cutscene for a queued one
  // and start it again.
  m_queuedCutsceneCamera = nullptr;
  m_cameraNode = camera;
  camera->EnableNode(1);
  const CECCutsceneCamera* s = CameraSettings(camera);
  m_cutsceneAnimationCRC = s ? s->animName : 0;
  m_unSpeechID = s ? s->audioID.attributeCRC : 0;
  // The group indexes the speech manager's tables: a value outside them is no group.
  m_eSpeechGroup = s && s->audioGroup >= 0 && s->audioGroup < EPSESPEECH_GROUP_NOOF ? (EPSESpeechGroup)s->audioGroup
                                                                                     : EPSESPEECH_GROUP_NOOF;
  CFWorldNode* conversation = s ? s->cutsceneConversation.Node() : nullptr;
  m_cutsceneConversation = conversation ? dynamic_cast<CConversation*>(conversation) : nullptr;
  m_pivotObject = s ? s->pivotObject.Node() : nullptr;
  const int speechStarted = StartCutsceneConverstation();
  if (s && s->stopSFX) {
    // The volume is saved only if none is held. In a chain of cutscenes the second would otherwise
    // save the muted 0 over the real level: with 7 at the start, 7 is still what comes back at the
    // end.
    if (m_nInitialSFXVolume == -1) {
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      if (level && level->m_pxSFXManager) level->m_pxSFXManager->PauseSFX(1);
      m_nInitialSFXVolume = g_globalData.SetSFXVolume(0);
    }
    f.boSFXStopped = 1;
  } else {
    RestoreSFXVolume();
  }
  if (s && s->blackScreen && !f.boBlackScreen) {
    f.boBlackScreen = 1;
    Fade(0, 0.0f);
  }
  // With speech under way the cutscene waits in AUDIOSEEK and Update moves it on. Without speech
  // it plays immediately if everything is loaded, or else waits in PAKWAIT.
  m_cutsceneState = ECUTSCENESTATE_AUDIOSEEK;
  if (!speechStarted) {
    if (AllParticipentsInMemory()) {
      m_cutsceneState = ECUTSCENESTATE_PLAYING;
      PlayDelayedCutscene();
      f.boGameHeld = 1;
    } else {
      m_cutsceneState = ECUTSCENESTATE_PAKWAIT;
    }
  }
  // Reached with the flag clear only if the cutscene still has to wait. holdEarly stops the game
  // during that wait; otherwise the cleared flag leaves the matter to PlayDelayedCutscene.
  if (!f.boBeenSetup) {
    if (holdEarly) {
      g_globalData.SetHoldState(0);
      f.boGameHeld = 1;
    } else {
      f.boGameHeld = 0;
    }
  }
  f.boTransitionAfter = transitionAfter ? 1 : 0;
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (s && s->stopMusic) {
    if (music) music->Pause();
    f.boMusicStopped = 1;
  } else if (f.boMusicStopped) {
    f.boMusicStopped = 0;
    if (music) music->Unpause();
  }
}

int CCutsceneManager::StartCutsceneConverstation() {
  CConversationManager* conversations = Conversations();
  // Without a speech id nothing is started, even if a conversation node is set. The 0 tells
  // StartFullCutscene not to wait for audio.
  if (!conversations || !m_unSpeechID) return 0;
  if (m_cutsceneConversation) return conversations->StartConversation(m_cutsceneConversation, m_eSpeechGroup, 1, 1);
  return conversations->StartSimpleConversation(m_unSpeechID, nullptr, 100, EPSESPEAKER_TYPE_UNDEFINED, nullptr, 0,
                                                m_eSpeechGroup, 1, 1);
}

int CCutsceneManager::AllParticipentsInMemory() {
  int ready = 1;
  ForEachActor([&ready](CRefPointCutsceneActor* actor) {
    const CECRefPointCutsceneActor* s = actor->Settings();
    // ForEachActor cannot stop early, so once one actor is missing the remaining calls return
    // here. Hidden actors are not waited for.
    if (!ready || (s && s->hide)) return;
    CFWorldNode* node = s ? s->prop.Node() : nullptr;
    if (!node || node->type != EFWORLDNODETYPE_SIMULATIONOBJECT) return;
    CPropBase* prop = dynamic_cast<CPropBase*>(node);
    // A prop holds up the start only if it has an actor resource whose instance does not exist
    // yet. A prop without a resource has nothing to load.
    if (prop && prop->actorResource && !prop->actorResource->actorInstance) ready = 0;
  });
  if (!ready) return 0;
  CCameraActorResource* cameraActor = m_cameraNode ? m_cameraNode->m_pxCameraActor : nullptr;
  return cameraActor ? cameraActor->IsLoaded() : 1;
}

void CCutsceneManager::PlayDelayedCutscene() {
  TCutsceneFlags& f = m_cutsceneFlags;
  m_cutsceneState = ECUTSCENESTATE_PLAYING;
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // A black screen put up by the manager is lifted instantly, while a screen that is dark for
  // another reason comes back over a second. A clear screen gets no fade at all.
  if (f.boBlackScreen)
    Fade(1, 0.0f);
  else if (fade && fade->m_fFade > 0.0f)
    Fade(1, kFadeInSeconds);
  f.boBlackScreen = 0;
  if (CSpeechManager* speech = Speech()) speech->ActivatePreseekSpeech(m_unSpeechID);
  CFTransform* origin = m_pivotObject ? m_pivotObject->transform : nullptr;
  if (m_cameraNode && m_cameraNode->m_pxCameraActor) {
    m_cameraNode->StartCameraAnim(m_cutsceneAnimationCRC, origin);
    if (CCameraManager* cameras = CameraManagerOf(GetCurrentWorld())) {
      // Has to be read before the switch below replaces the active camera. Later cutscenes of a
      // chain skip it, so the end returns to the camera from before the first one and not to
      // another cutscene's camera.
      if (!f.boCutsceneContinued) m_previousCameraNode = cameras->m_pxActiveCamera;
      cameras->SwitchToCamera(m_cameraNode, EPSESWITCH_CAM_TYPE_CUT, (EPSEBlendMethod)0, 1.0f, 0, 0, 0, 0, 0);
    }
    f.boGameHeld = 1;
  }
  if (!f.boGameHeld) {
    g_globalData.SetHoldState(0);
    f.boGameHeld = 1;
  }
  const CECCutsceneCamera* s = CameraSettings(m_cameraNode);
  if (s && s->lockHoldState) g_globalData.LockHoldState(1);
  UtilClearFPSLock();
  const unsigned int animCRC = m_cutsceneAnimationCRC;
  CFWorldNodeRoom* room = m_cameraNode ? m_cameraNode->room : nullptr;
  // Actors get the same animation id and origin as the camera actor, so their movements line up
  // with the shot, and they are set up with the camera node's room.
  ForEachActor([animCRC, origin, room](CRefPointCutsceneActor* actor) {
    const CECRefPointCutsceneActor* a = actor->Settings();
    CFWorldNode* node = a ? a->prop.Node() : nullptr;
    if (!node || node->type != EFWORLDNODETYPE_SIMULATIONOBJECT) return;
    if (CPropBase* prop = dynamic_cast<CPropBase*>(node)) actor->SetupActor(prop, animCRC, origin, room);
  });
  // From here on there is something to undo: EndCutscene resets actors and camera only when this
  // is set.
  f.boBeenSetup = 1;
}

// --- The frame ---

void CCutsceneManager::Update() {
  g_levelServiceTrace.Add("Cutscenes");
  // The states are tested one after another without returning, so a cutscene whose speech and
  // actors are ready can pass from seeking to playing within one call. Without a speech manager it
  // goes on silently.
  if (m_cutsceneState == ECUTSCENESTATE_AUDIOSEEK) {
    CSpeechManager* speech = Speech();
    if (!speech) {
      m_cutsceneState = ECUTSCENESTATE_PAKWAIT;
    } else if (speech->SpeechReadyToPlay(m_unSpeechID)) {
      m_cutsceneState = ECUTSCENESTATE_PAKWAIT;
    } else if (speech->StreamStoppedDuringSeek(m_unSpeechID)) {
      // The stream stopped while seeking: start the line again from the beginning.
      if (CConversationManager* conversations = Conversations()) conversations->EndConversation(0);
      speech->UnStreamSpeech();
      // The state is INACTIVE only while the conversation is started again, after the old one has
      // been ended and its stream released. It then returns to AUDIOSEEK whatever the start
      // reported, and the next Update asks again.
      m_cutsceneState = ECUTSCENESTATE_INACTIVE;
      StartCutsceneConverstation();
      m_cutsceneState = ECUTSCENESTATE_AUDIOSEEK;
    }
  }
  if (m_cutsceneState == ECUTSCENESTATE_PAKWAIT && AllParticipentsInMemory()) PlayDelayedCutscene();
  if (m_cutsceneState != ECUTSCENESTATE_PLAYING) return;
  m_timeRunning += CFSystem::deltaTSeconds;
  if (CGameMode_ResidentData* resident = Resident()) resident->ShowCutsceneBars();
  // Leaves right after EndCutscene, because that call may have cleared the camera node or already
  // started the queued cutscene.
  if (m_cameraNode && m_cameraNode->HasAnimFinished()) {
    EndCutscene();
    return;
  }
  // With a camera actor its animation alone sets the length, and actors that run longer are cut
  // off.
  if (m_cameraNode && m_cameraNode->m_pxCameraActor) return;
  // Without a camera actor all the actors have to finish. If there are none the value stays 1, so
  // the cutscene ends on its first playing update.
  int finished = 1;
  ForEachActor([&finished](CRefPointCutsceneActor* actor) { finished = finished && actor->HasAnimFinished(); });
  if (finished) EndCutscene();
}

// --- Ending ---

void CCutsceneManager::EndCutscene() {
  TCutsceneFlags& f = m_cutsceneFlags;
  // Read once at the top, because StartFullCutscene empties the slot further down and the last
  // line still needs the answer.
  const bool queued = m_queuedCutsceneCamera != nullptr;
  if (queued) f.boCutsceneContinued = 1;
  // A cutscene ended while still waiting never touched its actors or the active camera, so there
  // is nothing to put back.
  if (f.boBeenSetup) {
    ForEachActor([](CRefPointCutsceneActor* actor) { actor->ResetActor(); });
    if (!queued) {
      g_globalData.ClearHoldState();
      CCameraManager* cameras = CameraManagerOf(GetCurrentWorld());
      // PlayDelayedCutscene switches cameras only when there is a camera actor, so the way back
      // depends on one too.
      if (cameras && m_cameraNode && m_cameraNode->m_pxCameraActor && m_previousCameraNode)
        cameras->SwitchToCamera(m_previousCameraNode, EPSESWITCH_CAM_TYPE_CUT, (EPSEBlendMethod)0, 1.0f, 0, 0, 0, 0, 0);
    }
    if (m_cameraNode) m_cameraNode->EndCameraAnim();
    m_cameraNode = nullptr;
  }
  if (CConversationManager* conversations = Conversations()) conversations->EndConversation(1);
  // Between chained cutscenes the effects stay muted and the saved volume is kept, so no sound
  // leaks through the join.
  if (f.boSFXStopped && !queued) RestoreSFXVolume();
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (f.boTransitionAfter) {
    if (f.boMusicStopped) {
      f.boMusicStopped = 0;
      if (music) {
        // The stream is stopped before the handler is unpaused, so the paused track is not heard
        // again on the way into the transition.
        music->StopStream(0.0f);
        music->Unpause();
      }
    }
    m_cutsceneState = ECUTSCENESTATE_INACTIVE;
    Fade(0, 0.0f);
    g_globalData.ActivateTransitionWorld(1, 0);
  } else {
    m_cutsceneState = ECUTSCENESTATE_INACTIVE;
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    if (!queued) {
      if (f.boMusicStopped) {
        f.boMusicStopped = 0;
        if (music) music->Unpause();
      }
      if (level) {
        if (f.boSFXStopped && level->m_pxSFXManager) level->m_pxSFXManager->PauseSFX(0);
        level->SetFPSLock();
      }
    }
    CSpeechManager* speech = Speech();
    if (speech && m_unSpeechID && speech->IsSpeechPlaying(m_unSpeechID)) speech->StopSpeech(m_unSpeechID);
    if (queued) {
      // The join is hidden behind black. As the flag is already set, StartFullCutscene does not
      // fade out again, and PlayDelayedCutscene lifts the black once the next cutscene is ready.
      f.boBlackScreen = 1;
      Fade(0, 0.0f);
      CCutsceneCameraNode* next = m_queuedCutsceneCamera;
      CGameMode_WorldBase* world = GetCurrentWorld();
      if (world && next->room) world->SetCurrentRoom(next->room);
      StartFullCutscene(next, m_queuedHoldEarly, m_queuedTransitionAfter, 0);
      // Runs the new cutscene's state checks at once, so one that is ready need not wait for the
      // next frame.
      Update();
    }
    if (CGameMode_ResidentData* resident = Resident())
      if (resident->m_pxBloomEffect) resident->m_pxBloomEffect->RevertToLevelBloom();
  }
  CGameMode_ScreenFade* fade = g_globalData.m_pxScreenFade;
  // Acts only on a fully clear screen: it is set to black and brought back over a second. A
  // fade-out, such as the one for a transition, is left alone, and so is a chained cutscene still
  // waiting behind black.
  if (!f.boBlackScreen && fade && fade->m_fFade <= 0.0f && fade->m_eFadeType != EFADETYPE_FADEOUT) {
    fade->m_fFade = 1.0f;
    Fade(1, kFadeInSeconds);
  }
  // Stays set for the length of a chain. Clearing it at the end lets the next separate cutscene
  // remember its own previous camera.
  if (!queued) f.boCutsceneContinued = 0;
}

// A running cutscene carries on, but with the previous camera forgotten EndCutscene makes no
// switch back.
void CCutsceneManager::ClearCutsceneQueue() {
  m_previousCameraNode = nullptr;
  m_queuedCutsceneCamera = nullptr;
  m_queuedSpeechCRC = 0;
  m_queuedSpeechStream = nullptr;
}

void CCutsceneManager::Event_CameraCut(float time) {
  // Cuts are ignored unless a cutscene with a camera actor is under way. Event_ActorCut makes no
  // such check and goes straight to the actor it is given.
  if (m_cutsceneState == ECUTSCENESTATE_INACTIVE || !m_cameraNode || !m_cameraNode->m_pxCameraActor) return;
  m_cameraNode->m_pxCameraActor->CameraCut(time);
}

void CCutsceneManager::Event_ActorCut(CRefPointCutsceneActor* actor, float time) {
  if (actor) actor->ActorCut(time);
}
