// The resident cutscene manager: it plays full cutscenes, a cutscene camera node whose children are
// cutscene actors, with an optional pre-seeked speech line or scripted conversation. While one plays the
// world is held, the cutscene bars shown, sound effects and music may be stopped and the actors' props
// taken over; at the end everything is given back, the previous camera restored, and either a queued
// cutscene follows, the game fades back in, or the level hands over to its transition world. States:
// INACTIVE, AUDIOSEEK (the speech line is getting ready), PAKWAIT (the participants are not all in
// memory yet), PLAYING.
#pragma once
#include "Game/CSpeechManager.h"  // EPSESpeechGroup

class CCameraBaseNode;
class CCutsceneCameraNode;
class CRefPointCutsceneActor;
class CConversation;
class CPropCharacter;
class CFWorldNode;
class CGameMode_WorldBase;
struct _TBAudioStream;

enum ECutsceneState {
  ECUTSCENESTATE_INACTIVE = 0,
  ECUTSCENESTATE_AUDIOSEEK = 1,
  ECUTSCENESTATE_PAKWAIT = 2,
  ECUTSCENESTATE_PLAYING = 3,
};

/// The manager's flags, the first the most significant bit.
union TCutsceneFlags {
  unsigned int m_allFlags;
  struct {
    unsigned int : 25;
    unsigned int boCutsceneContinued : 1;
    unsigned int boTransitionAfter : 1;
    unsigned int boGameHeld : 1;
    unsigned int boSFXStopped : 1;
    unsigned int boMusicStopped : 1;
    unsigned int boBlackScreen : 1;
    unsigned int boBeenSetup : 1;  // 0x80000000
  };
};

/// The node as a cutscene camera node, or null.
CCutsceneCameraNode* CutsceneCameraNodeOf(CFWorldNode* node);

class CCutsceneManager {
 public:
  CCutsceneManager();
  ~CCutsceneManager();

  /// Starts the cutscene, or queues it (replacing a queued one) when one runs and i_boQueue is set.
  void StartFullCutscene(CCutsceneCameraNode* i_camera, int i_boHoldEarly, int i_boTransitionAfter, int i_boQueue);
  void Update();
  /// Ends the running cutscene (also to skip one).
  void EndCutscene();
  /// Forgets the previous camera, the queued cutscene and the queued speech.
  void ClearCutsceneQueue();
  /// A camera cut of the running cutscene's camera actor, in sixtieths.
  void Event_CameraCut(float i_fTime);
  void Event_ActorCut(CRefPointCutsceneActor* i_pxActorToCut, float i_fTime);
  /// Starts the cutscene's speech; whether it started.
  int StartCutsceneConverstation();
  /// Whether every actor's prop and the camera actor are loaded.
  int AllParticipentsInMemory();
  void PlayDelayedCutscene();
  /// The world whose camera manager the cutscene uses: the credits while they run, else the level.
  CGameMode_WorldBase* GetCurrentWorld();
  void Render() {}

  TCutsceneFlags m_cutsceneFlags;
  ECutsceneState m_cutsceneState;
  float m_timeRunning;
  unsigned int m_requestedAudioStreamCRC;
  unsigned int m_cutsceneAnimationCRC;
  unsigned int m_unSpeechID;
  EPSESpeechGroup m_eSpeechGroup;
  unsigned int m_stringTableCRC;
  int m_nInitialSFXVolume;
  CCameraBaseNode* m_previousCameraNode;
  CCutsceneCameraNode* m_cameraNode;
  CPropCharacter* m_currentSpeaker;
  CCutsceneCameraNode* m_queuedCutsceneCamera;
  CConversation* m_cutsceneConversation;
  unsigned int m_queuedSpeechCRC;
  _TBAudioStream* m_queuedSpeechStream;
  int m_queuedHoldEarly, m_queuedTransitionAfter;
  CFWorldNode* m_pivotObject;

 private:
  /// Calls f on every cutscene actor among the camera node's children.
  template <class F>
  void ForEachActor(F f);
  void RestoreSFXVolume();
  void Fade(int fadeIn, float seconds);
};
