// The music handler (see the header).
#include "CMusicHandler.h"

#include <string.h>

#include "CGameOptions.h"
#include "CGlobalData.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/CFSystem.h"

// --- Tuning ---
static const char kMusicGroup[] = "music";
static const char kMusicPackage[] = "m_music";
static const unsigned int kStaticStreamDataSize = 0x80000;
static const float kNonIntrusiveScale = 0.25f;
static const float kNonIntrusiveFadeSecs = 0.5f;
static const unsigned int kMusicStreamFlags = 2;

// One buffer shared through the class: the constructor allocates it when it is null, and the
// destructor frees it and sets it back to null so that a later handler gets a new one.
unsigned char* CMusicHandler::ms_pbStaticMusicStreamData = nullptr;

static unsigned int MusicGroupCRC() { return bkStringCRC(kMusicGroup, 0); }

static int OptionsMusicVolume() {
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  // Without options the group plays at 127, the same value the constructor pushes the group with.
  return options ? options->m_xCurrentOptions.m_nMusicVolume : 127;
}

CMusicHandler::CMusicHandler()
    : m_boUpdatePendingExcitement(0),
      m_boUseExcitement(1),
      m_boUseNonIntrusiveVolume(0),
      m_boPaused(0),
      m_nMusicToggle(1),
      m_pxCurrentStream(nullptr),
      m_unCurrentTrackCRC(0) {
  if (feStreamHandler) {
    // The group has to exist before its volume and its static data can be set, so the push comes
    // first.
    feStreamHandler->PushStreamGroup(kMusicGroup, 1.0f, 127);
    feStreamHandler->SetGroupVolume(MusicGroupCRC(), OptionsMusicVolume());
    if (!ms_pbStaticMusicStreamData)
      ms_pbStaticMusicStreamData = (unsigned char*)bkHeapAlloc(kStaticStreamDataSize, "File", 0, 0x1001);
    feStreamHandler->SetStreamGroupStaticData(kMusicGroup, ms_pbStaticMusicStreamData);
    feStreamHandler->LoadStreamPackage(kMusicPackage);
  }
  memset(m_fMaxSubStreamVolumes, 0, sizeof m_fMaxSubStreamVolumes);
  memset(m_fCurrentStreamVolumes, 0, sizeof m_fCurrentStreamVolumes);
  // Sub-stream 1 is the normal layer: it alone starts audible, and both the bored layer (0) and
  // the excited layer (2) fade back to it.
  m_fMaxSubStreamVolumes[1] = 1.0f;
  m_fCurrentStreamVolumes[1] = 1.0f;
  SetDefaultExcitementValues();
}

CMusicHandler::~CMusicHandler() {
  if (feStreamHandler) {
    // The group lets go of the static buffer before the buffer is freed below; the package goes
    // before the group that plays it.
    feStreamHandler->SetStreamGroupStaticData(kMusicGroup, nullptr);
    feStreamHandler->RemoveStreamPackage(kMusicPackage);
    feStreamHandler->PopStreamGroup(MusicGroupCRC(), 0.0f);
  }
  if (ms_pbStaticMusicStreamData) {
    bkHeapFree(ms_pbStaticMusicStreamData);
    ms_pbStaticMusicStreamData = nullptr;
  }
}

void CMusicHandler::SetDefaultExcitementValues() {
  CMusicExcitementValues& e = m_xExcitement;
  e.fExciteCurrentPlayTimeSecs = 0.0f;
  e.fBoredCurrentTimeSecs = 0.0f;
  e.fExciteDecayPerSec = 1.0f;
  e.fExciteMinPlayTimeSecs = 10.0f;
  e.fExciteFadeInTimeSecs = e.fExciteFadeOutTimeSecs = 2.0f;
  e.fBoredTimeSecs = 30.0f;
  e.fBoredMinPlayTimeSecs = 10.0f;
  e.fBoredFadeInTimeSecs = e.fBoredFadeOutTimeSecs = 2.0f;
  e.fExciteMinValue = 0.0f;
  e.fExciteMaxValue = 100.0f;
  e.fExciteThreshold = 50.0f;
  e.fExciteCurrentValue = 0.0f;
  // Excitement starts out DISABLED, so Update skips it until EnableExcitement(1) is called.
  e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_DISABLED;
  e.nCurrentFadingInSubstream = e.nCurrentFadingOutSubstream = -1;
  e.boRestartOnExcited = e.boRestartOnBored = 0;
  m_boUseExcitement = 1;
  m_boUpdatePendingExcitement = 0;
  memset(&m_xPendingExcitement, 0, sizeof m_xPendingExcitement);
  // Each type adds 3 per second, except enemy proximity with 20. Against the decay of 1 per
  // second, proximity reported on every frame gains about 19 per second and passes the threshold
  // of 50 after some 2.6 seconds.
  for (CExcitementEvent& event : m_axExcitementEvents) event = {1, 3.0f};
  m_axExcitementEvents[EMUSICEXCITEMENT_TYPE_ENEMYPROXIMITY].fExcitementPerSecond = 20.0f;
}

// --- Playing ---------------------------------------------------------------------------------------

void CMusicHandler::ApplyVolume(int subStream, float volume, float fadeTimeSecs) {
  if (!m_pxCurrentStream || !feStreamHandler) return;
  // The scale is applied on the way out and never stored: a stored volume of 0.8 plays at 0.2, and
  // goes back to 0.8 when the mode is switched off.
  if (m_boUseNonIntrusiveVolume) volume *= kNonIntrusiveScale;
  feStreamHandler->SetStreamVolume(m_pxCurrentStream, volume, subStream, fadeTimeSecs);
}

void CMusicHandler::PlayStream(unsigned int trackCRC, float fadeTimeSecs, float vol0, float fade0, float vol1,
                               float fade1, float vol2, float fade2, float vol3, float fade3) {
  // Asking for the current track again changes nothing at all: the volumes and fades passed with
  // it are ignored too.
  if (trackCRC == m_unCurrentTrackCRC) return;
  if (!trackCRC) {
    StopStream(fadeTimeSecs);
    return;
  }
  // The current stream can already carry this track although the stored CRC differs. It is then
  // kept running and only its sub-stream volumes change.
  const bool alreadyPlaying =
      m_pxCurrentStream && m_pxCurrentStream->audioStream && m_pxCurrentStream->audioStream->resInfo.crc == trackCRC;
  if (!alreadyPlaying && feStreamHandler)
    m_pxCurrentStream = feStreamHandler->PlayStream(trackCRC, MusicGroupCRC(), EFSTREAMPLAY_SIMPLEFADE,
                                                    kMusicStreamFlags, fadeTimeSecs, 1.0f, nullptr, nullptr, 0);
  if (m_pxCurrentStream) {
    // The volumes are stored as well as applied, so that SetNonIntrusiveVolumes can send them
    // again later.
    SetVolume(vol0, 0, fade0, 1);
    SetVolume(vol1, 1, fade1, 1);
    SetVolume(vol2, 2, fade2, 1);
    SetVolume(vol3, 3, fade3, 1);
  }
  // Recorded even when no stream was started, so the same request returns early until StopStream
  // or Restart clears the CRC.
  m_unCurrentTrackCRC = trackCRC;
}

void CMusicHandler::StopStream(float fadeTimeSecs) {
  if (m_pxCurrentStream && feStreamHandler) feStreamHandler->StopStream(m_pxCurrentStream, fadeTimeSecs);
  // Both fields are cleared together, with or without a stream handler, so the same track can be
  // asked for again.
  m_pxCurrentStream = nullptr;
  m_unCurrentTrackCRC = 0;
}

void CMusicHandler::Restart(float fadeInTime) {
  // The CRC is saved and then cleared, because PlayStream returns early for the track it holds as
  // current. With no track the saved CRC is 0, which equals the cleared one, and nothing is
  // played.
  const unsigned int track = m_unCurrentTrackCRC;
  m_pxCurrentStream = nullptr;
  m_unCurrentTrackCRC = 0;
  // A fade time of zero or less is replaced by one second.
  if (fadeInTime <= 0.0f) fadeInTime = 1.0f;
  PlayStream(track, fadeInTime, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
}

int CMusicHandler::LoadMusicGroup(const char* name) {
  // A null or empty name, or a missing stream handler, gives 0 without a load attempt.
  return name && name[0] && feStreamHandler ? feStreamHandler->LoadStreamPackage(name) : 0;
}

void CMusicHandler::UnloadMusicGroup(const char* name) {
  if (name && name[0] && feStreamHandler) feStreamHandler->RemoveStreamPackage(name);
}

void CMusicHandler::Pause() {
  // The flag follows the request even without a stream handler; Update corrects it when the group
  // turns out to be running again.
  m_boPaused = 1;
  if (feStreamHandler) feStreamHandler->PauseStreamGroup(kMusicGroup);
}

void CMusicHandler::Unpause() {
  m_boPaused = 0;
  if (feStreamHandler) feStreamHandler->UnpauseStreamGroup(kMusicGroup);
}

void CMusicHandler::SetVolume(float volume, int subStream, float fadeTimeSecs, int boStore) {
  if (subStream < 0 || subStream > 3) return;
  // Stored before the volume is applied, and also when there is no stream: ApplyVolume does
  // nothing then, but the value stays known.
  if (boStore) m_fCurrentStreamVolumes[subStream] = volume;
  ApplyVolume(subStream, volume, fadeTimeSecs);
}

void CMusicHandler::InitStreamVolumes(float max0, float max1, float max2, float max3, float cur0, float cur1,
                                      float cur2, float cur3) {
  const float maxima[4] = {max0, max1, max2, max3};
  for (int i = 0; i < 4; ++i) m_fMaxSubStreamVolumes[i] = maxima[i];
  // While excitement is in use it decides which layers are heard, so the cur values are ignored:
  // sub-streams 1 and 3 go to their maxima and 0 and 2 fall silent. While it is DISABLED the cur
  // values are only stored, not sent to the stream.
  if (m_xExcitement.eExciteCurrentState != EMUSICEXCITEMENT_STATE_DISABLED) {
    const float current[4] = {0.0f, max1, 0.0f, max3};
    for (int i = 0; i < 4; ++i) SetVolume(current[i], i, 0.0f, 1);
  } else {
    const float current[4] = {cur0, cur1, cur2, cur3};
    for (int i = 0; i < 4; ++i) m_fCurrentStreamVolumes[i] = current[i];
  }
}

void CMusicHandler::VolumeChanged() {
  // The volume is set on the group as a whole, so the sub-stream volumes and their fades keep
  // their own values.
  if (feStreamHandler) feStreamHandler->SetGroupVolume(MusicGroupCRC(), OptionsMusicVolume());
}

void CMusicHandler::SetNonIntrusiveVolumes(int on) {
  m_boUseNonIntrusiveVolume = on;
  // Sends the stored volumes again so that the changed flag takes effect, each over half a second.
  // The flag must be set first, since ApplyVolume reads it.
  for (int i = 0; i < 4; ++i) ApplyVolume(i, m_fCurrentStreamVolumes[i], kNonIntrusiveFadeSecs);
}

// --- Excitement ------------------------------------------------------------------------------------

void CMusicHandler::ClampValue() {
  CMusicExcitementValues& e = m_xExcitement;
  // The upper limit is applied last and therefore wins if the two limits cross.
  if (e.fExciteCurrentValue < e.fExciteMinValue) e.fExciteCurrentValue = e.fExciteMinValue;
  if (e.fExciteCurrentValue > e.fExciteMaxValue) e.fExciteCurrentValue = e.fExciteMaxValue;
}

void CMusicHandler::AddExcitement(float amount) {
  CMusicExcitementValues& e = m_xExcitement;
  // DISABLED and the three bored states take no excitement, so the bored layer has to end, through
  // InformOfMovement for example, before the value can rise again.
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_DISABLED:
    case EMUSICEXCITEMENT_STATE_BORED:
    case EMUSICEXCITEMENT_STATE_BOREDFADEIN:
    case EMUSICEXCITEMENT_STATE_BOREDFADEOUT:
      return;
    default:
      break;
  }
  e.fExciteCurrentValue += amount;
  ClampValue();
  // The value is clamped before this strict comparison, so a threshold equal to or above the
  // maximum can never be passed. During a fade or while already EXCITED, StartExcitement returns
  // and the value alone goes up.
  if (e.fExciteCurrentValue > e.fExciteThreshold) StartExcitement();
}

void CMusicHandler::AddExcitement(EMusicExcitementTypes type) {
  // The check keeps the type inside the event table, which it indexes directly.
  if (type < 0 || type >= EMUSICEXCITEMENT_TYPE_COUNT) return;
  const CExcitementEvent& event = m_axExcitementEvents[type];
  // The rate is per second and this call stands for one frame: 20 per second at a frame time of
  // 0.02 seconds adds 0.4.
  if (event.boAddsExcitement) AddExcitement(event.fExcitementPerSecond * CFSystem::deltaTSeconds);
}

void CMusicHandler::SetMaxMinExcitement(float a, float b) {
  // The two limits may come in either order; the smaller one becomes the minimum.
  m_xExcitement.fExciteMinValue = a < b ? a : b;
  m_xExcitement.fExciteMaxValue = a < b ? b : a;
  ClampValue();
}

void CMusicHandler::SetNewExcitementValues(float threshold, float decay, float fadeIn, float fadeOut,
                                           float minPlayTime, float maxValue, float minValue, float boredTime,
                                           float boredMinPlayTime, float boredFadeIn, float boredFadeOut,
                                           int restartOnExcited, int restartOnBored) {
  CMusicExcitementValues& e = m_xExcitement;
  e.fExciteThreshold = threshold;
  e.fExciteDecayPerSec = decay;
  e.fExciteFadeInTimeSecs = fadeIn;
  e.fExciteFadeOutTimeSecs = fadeOut;
  e.fExciteMinPlayTimeSecs = minPlayTime;
  e.fExciteMaxValue = maxValue;
  e.fExciteMinValue = minValue;
  e.fBoredTimeSecs = boredTime;
  e.fBoredMinPlayTimeSecs = boredMinPlayTime;
  e.fBoredFadeInTimeSecs = boredFadeIn;
  e.fBoredFadeOutTimeSecs = boredFadeOut;
  e.boRestartOnExcited = restartOnExcited;
  e.boRestartOnBored = restartOnBored;
  // New limits can leave the current value outside the range, so it is pulled in. The state, the
  // timers and the fades in progress are not touched.
  ClampValue();
}

void CMusicHandler::SetNewExcitementValues(const CMusicExcitementValues& v) {
  // Passes on the tuning values only. The state, timers and current value in v are ignored, which
  // lets a pending set be taken over without disturbing the running state.
  SetNewExcitementValues(v.fExciteThreshold, v.fExciteDecayPerSec, v.fExciteFadeInTimeSecs, v.fExciteFadeOutTimeSecs,
                         v.fExciteMinPlayTimeSecs, v.fExciteMaxValue, v.fExciteMinValue, v.fBoredTimeSecs,
                         v.fBoredMinPlayTimeSecs, v.fBoredFadeInTimeSecs, v.fBoredFadeOutTimeSecs,
                         v.boRestartOnExcited, v.boRestartOnBored);
}

void CMusicHandler::SetNextExcitementValues(float threshold, float decay, float fadeIn, float fadeOut,
                                            float minPlayTime, float maxValue, float minValue, float boredTime,
                                            float boredMinPlayTime, float boredFadeIn, float boredFadeOut,
                                            int restartOnExcited, int restartOnBored) {
  CMusicExcitementValues& e = m_xExcitement;
  // A set given while DISABLED is dropped, not kept for later.
  if (e.eExciteCurrentState == EMUSICEXCITEMENT_STATE_DISABLED) return;
  if (e.eExciteCurrentState == EMUSICEXCITEMENT_STATE_NOTEXCITED) {
    SetNewExcitementValues(threshold, decay, fadeIn, fadeOut, minPlayTime, maxValue, minValue, boredTime,
                           boredMinPlayTime, boredFadeIn, boredFadeOut, restartOnExcited, restartOnBored);
    return;
  }
  // A layer is moving: it finishes with the fade times it began with, and the whole set is taken over
  // on the next return to NOTEXCITED.
  SetNewExcitementValues(threshold, decay, e.fExciteFadeInTimeSecs, e.fExciteFadeOutTimeSecs, minPlayTime, maxValue,
                         minValue, boredTime, boredMinPlayTime, boredFadeIn, boredFadeOut, restartOnExcited,
                         restartOnBored);
  CMusicExcitementValues& p = m_xPendingExcitement;
  // Copied after the new values went in, then given the requested fade times: with 2 seconds
  // running and 5 requested, the live set keeps 2 and the pending one holds 5. UpdateExcitment
  // applies the pending set in NOTEXCITED.
  p = e;
  p.fExciteFadeInTimeSecs = fadeIn;
  p.fExciteFadeOutTimeSecs = fadeOut;
  m_boUpdatePendingExcitement = 1;
}

void CMusicHandler::EnableExcitement(int on) {
  CMusicExcitementValues& e = m_xExcitement;
  if (on) {
    // Switching on starts from NOTEXCITED with a zero value and zero timers, whatever the state
    // was. No volume changes here.
    e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_NOTEXCITED;
    e.fExciteCurrentValue = 0.0f;
    e.fBoredCurrentTimeSecs = 0.0f;
    e.fExciteCurrentPlayTimeSecs = 0.0f;
    return;
  }
  // Only NOTEXCITED can be disabled on the spot, since no other layer is up. EXCITED and BORED
  // first begin their fade back to sub-stream 1, and the states already in a fade are left alone.
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_NOTEXCITED:
      e.fExciteCurrentValue = e.fExciteMinValue;
      e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_DISABLED;
      e.fExciteCurrentPlayTimeSecs = 0.0f;
      break;
    case EMUSICEXCITEMENT_STATE_EXCITED:
      StopExcitement();
      break;
    case EMUSICEXCITEMENT_STATE_BORED:
      StopBoredom();
      break;
    default:
      break;
  }
}

void CMusicHandler::InformOfMovement() {
  CMusicExcitementValues& e = m_xExcitement;
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_BORED:
      // In BORED the timer counts how long the layer has played, so movement ends it only after
      // the minimum play time: with the defaults, at 8 seconds it plays on and at 11 it fades out.
      if (e.fBoredCurrentTimeSecs > e.fBoredMinPlayTimeSecs) StopBoredom();
      break;
    case EMUSICEXCITEMENT_STATE_BOREDFADEIN:
    case EMUSICEXCITEMENT_STATE_BOREDFADEOUT:
      break;
    default:
      // In the remaining states the timer measures the time without movement, and each report
      // starts that count again.
      e.fBoredCurrentTimeSecs = 0.0f;
      break;
  }
}

void CMusicHandler::StartExcitement() {
  CMusicExcitementValues& e = m_xExcitement;
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_NOTEXCITED:
    case EMUSICEXCITEMENT_STATE_BORED:
    case EMUSICEXCITEMENT_STATE_BOREDFADEIN:
    case EMUSICEXCITEMENT_STATE_BOREDFADEOUT:
      break;
    default:
      return;
  }
  // Crossfades from sub-stream 1 to 2 over the same time. Sub-stream 0 is set to zero with no
  // fade, in case the bored layer is still up.
  SetVolume(m_fMaxSubStreamVolumes[2], 2, e.fExciteFadeInTimeSecs, 1);
  SetVolume(0.0f, 1, e.fExciteFadeInTimeSecs, 1);
  SetVolume(0.0f, 0, 0.0f, 1);
  e.nCurrentFadingInSubstream = 2;
  e.nCurrentFadingOutSubstream = 1;
  // From here the play timer measures the fade; UpdateExcitment compares it with the fade-in time
  // and zeroes it again on reaching EXCITED.
  e.fExciteCurrentPlayTimeSecs = 0.0f;
  e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_FADEIN;
}

void CMusicHandler::StopExcitement() {
  CMusicExcitementValues& e = m_xExcitement;
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_EXCITED:
    case EMUSICEXCITEMENT_STATE_BORED:
    case EMUSICEXCITEMENT_STATE_BOREDFADEIN:
    case EMUSICEXCITEMENT_STATE_BOREDFADEOUT:
      break;
    default:
      return;
  }
  // The reverse crossfade, from sub-stream 2 back to the maximum of 1. The value is left to decay
  // on its own.
  SetVolume(0.0f, 2, e.fExciteFadeOutTimeSecs, 1);
  SetVolume(m_fMaxSubStreamVolumes[1], 1, e.fExciteFadeOutTimeSecs, 1);
  e.nCurrentFadingInSubstream = 1;
  e.nCurrentFadingOutSubstream = 2;
  e.fExciteCurrentPlayTimeSecs = 0.0f;
  e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_FADEOUT;
}

void CMusicHandler::StartBoredom() {
  CMusicExcitementValues& e = m_xExcitement;
  // Boredom starts only from the normal layer, never out of an excited one or a fade.
  if (e.eExciteCurrentState != EMUSICEXCITEMENT_STATE_NOTEXCITED) return;
  SetVolume(m_fMaxSubStreamVolumes[0], 0, e.fBoredFadeInTimeSecs, 1);
  SetVolume(0.0f, 1, e.fBoredFadeInTimeSecs, 1);
  SetVolume(0.0f, 2, 0.0f, 1);
  e.nCurrentFadingInSubstream = 0;
  e.nCurrentFadingOutSubstream = 1;
  // The timer has been counting the wait; from now on it counts the fade-in, so it must begin at
  // zero.
  e.fBoredCurrentTimeSecs = 0.0f;
  e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_BOREDFADEIN;
}

void CMusicHandler::StopBoredom() {
  CMusicExcitementValues& e = m_xExcitement;
  // Only a bored layer that has finished fading in can be stopped; during BOREDFADEIN the call
  // does nothing.
  if (e.eExciteCurrentState != EMUSICEXCITEMENT_STATE_BORED) return;
  SetVolume(0.0f, 0, e.fBoredFadeOutTimeSecs, 1);
  SetVolume(m_fMaxSubStreamVolumes[1], 1, e.fBoredFadeOutTimeSecs, 1);
  e.nCurrentFadingInSubstream = 1;
  e.nCurrentFadingOutSubstream = 0;
  e.fBoredCurrentTimeSecs = 0.0f;
  e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_BOREDFADEOUT;
}

void CMusicHandler::UpdateExcitment(float dt) {
  CMusicExcitementValues& e = m_xExcitement;
  if (e.eExciteCurrentState == EMUSICEXCITEMENT_STATE_DISABLED) return;
  // A set left by SetNextExcitementValues is taken over before the decay, so this step already
  // uses the new rate and limits.
  if (e.eExciteCurrentState == EMUSICEXCITEMENT_STATE_NOTEXCITED && m_boUpdatePendingExcitement) {
    SetNewExcitementValues(m_xPendingExcitement);
    m_boUpdatePendingExcitement = 0;
  }
  // The value falls in each enabled state, fades included, and the clamp stops it at the minimum.
  e.fExciteCurrentValue -= e.fExciteDecayPerSec * dt;
  ClampValue();
  // Ends a fade: enters the next state, zeroes the timer so that it can count that state's own
  // time, and marks both fading sub-streams as none with -1.
  const auto settle = [&e](EMusicExcitement_States next, float& timer) {
    e.eExciteCurrentState = next;
    timer = 0.0f;
    e.nCurrentFadingInSubstream = e.nCurrentFadingOutSubstream = -1;
  };
  switch (e.eExciteCurrentState) {
    case EMUSICEXCITEMENT_STATE_NOTEXCITED:
      // With excitement no longer wanted, NOTEXCITED is where it is turned off; EXCITED and BORED
      // below fade back first and get here afterwards.
      if (!m_boUseExcitement) {
        e.fExciteCurrentValue = e.fExciteMinValue;
        e.fExciteCurrentPlayTimeSecs = 0.0f;
        e.eExciteCurrentState = EMUSICEXCITEMENT_STATE_DISABLED;
        break;
      }
      e.fBoredCurrentTimeSecs += dt;
      // The comparison is strict: with the default of 30 seconds boredom starts on the first frame
      // past 30 without movement.
      if (e.fBoredCurrentTimeSecs > e.fBoredTimeSecs) StartBoredom();
      break;
    case EMUSICEXCITEMENT_STATE_FADEIN:
      e.fExciteCurrentPlayTimeSecs += dt;
      if (e.fExciteCurrentPlayTimeSecs > e.fExciteFadeInTimeSecs)
        settle(EMUSICEXCITEMENT_STATE_EXCITED, e.fExciteCurrentPlayTimeSecs);
      break;
    case EMUSICEXCITEMENT_STATE_EXCITED:
      e.fExciteCurrentPlayTimeSecs += dt;
      // Both must hold: the value is under the threshold and the layer has had its minimum time.
      // Starting at 100 and falling by 1 per second, it takes just over 50 seconds to drop below
      // 50, so the 10-second minimum matters only for short peaks.
      if (e.fExciteCurrentValue < e.fExciteThreshold && e.fExciteCurrentPlayTimeSecs > e.fExciteMinPlayTimeSecs)
        StopExcitement();
      else if (!m_boUseExcitement)
        StopExcitement();
      break;
    case EMUSICEXCITEMENT_STATE_FADEOUT:
      e.fExciteCurrentPlayTimeSecs += dt;
      if (e.fExciteCurrentPlayTimeSecs > e.fExciteFadeOutTimeSecs)
        settle(EMUSICEXCITEMENT_STATE_NOTEXCITED, e.fExciteCurrentPlayTimeSecs);
      break;
    case EMUSICEXCITEMENT_STATE_BOREDFADEIN:
      e.fBoredCurrentTimeSecs += dt;
      if (e.fBoredCurrentTimeSecs > e.fBoredFadeInTimeSecs) settle(EMUSICEXCITEMENT_STATE_BORED, e.fBoredCurrentTimeSecs);
      break;
    case EMUSICEXCITEMENT_STATE_BORED:
      e.fBoredCurrentTimeSecs += dt;
      // The time spent in BORED is not limited here; the layer stays until movement is reported or
      // excitement is switched off.
      if (!m_boUseExcitement) StopBoredom();
      break;
    case EMUSICEXCITEMENT_STATE_BOREDFADEOUT:
      e.fBoredCurrentTimeSecs += dt;
      // Returning to NOTEXCITED zeroes the bored timer, so a full new wait is needed before
      // boredom can start again.
      if (e.fBoredCurrentTimeSecs > e.fBoredFadeOutTimeSecs)
        settle(EMUSICEXCITEMENT_STATE_NOTEXCITED, e.fBoredCurrentTimeSecs);
      break;
    default:
      break;
  }
}

void CMusicHandler::Update() {
  if (m_boPaused && feStreamHandler) {
    // The group can be unpaused without going through Unpause; the flag is then brought into line
    // with the group's own state.
    const _TFStreamGroup* group = feStreamHandler->FindGroup(MusicGroupCRC());
    if (group && !group->pauseFlag) m_boPaused = 0;
  }
  // Runs on the frame time in seconds, the same unit as the fade, play and wait times it is
  // compared with.
  if (m_xExcitement.eExciteCurrentState != EMUSICEXCITEMENT_STATE_DISABLED) UpdateExcitment(CFSystem::deltaTSeconds);
}
