// The flying level's fixture: the player level with a spline camera carrying the player's spline
// manager (a straight spline along z), the level's game type flying, a sound context that notes the
// sounds started through the level's sound-effect manager, and effect nodes for the attributes.
#pragma once
#include <string>
#include <vector>

#include "Cameras/CCameraManager.h"
#include "Cameras/CSplineCamera.h"
#include "qexp_SplineCamera.h"
#include "Player/FlightMessages.h"
#include "Game/CSFXManager.h"
#include "LevelObjects/CSplineManager.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "player_level_support.h"
#include "qfscriptcalllog.h"

namespace flighttest {

/// Notes the tracked sounds started and the sounds stopped, besides the flat and positional ones.
class FlightSounds : public gametest::RecordingSounds {
 public:
  CFSoundResource* StartSoundPositional(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                        CFTransform* transform, int volume, unsigned int flags) override {
    (void)pakCRC, (void)soundID, (void)transform, (void)flags;
    g_scriptCallLog.Add("StartSoundPositional(%08X, %d)", soundCRC, volume);
    return nullptr;
  }
  int StopSound(unsigned int soundCRC) override {
    g_scriptCallLog.Add("StopSound(%08X)", soundCRC);
    return 1;
  }
  /// A sound known to the context as playing (or finished).
  void AddPlaying(unsigned int soundCRC, bool playing) {
    CFSoundResource* s = new ("File", 0, 0x1001) CFSoundResource(0, soundCRC);
    s->soundFlags.playing = playing ? 1 : 0;
    s->contextNext = soundList.contextNext;
    s->contextPrev = &soundList;
    soundList.contextNext->contextPrev = s;
    soundList.contextNext = s;
    owned.push_back(s);
  }
  void SetPlaying(bool playing) {
    for (CFSoundResource* s : owned) s->soundFlags.playing = playing ? 1 : 0;
  }
  ~FlightSounds() override {
    for (CFSoundResource* s : owned) {
      s->Unlink();
      delete s;
    }
  }
  std::vector<CFSoundResource*> owned;
};

class FlightLevel : public playertest::PlayerLevel {
 protected:
  void SetUp() override {
    PlayerLevel::SetUp();
    savedTime = CFSystem::timeRunningSeconds;
    savedSounds = level->soundContext;
    level->soundContext = sounds = new ("File", 0, 0x1001) FlightSounds();
    camera = AddBare(new ("File", 0, 0x1001) CSplineCamera(), "splinecam");
    camera->m_pxSplineManager = travel;
    CECSplineCamera* settings = new ("File", 0, 0x1001) CIECSplineCamera();
    settings->targetSpline.nodePtr = travel;
    settings->targetSpline.nodeCrc = travel->crc;
    camera->entityClass = settings;
    level->m_pxCameraManager->m_pxActiveCamera = camera;
    level->m_eGameType = EPSEGAMETYPE_FLYING;
    player->m_eCurrentGameType = EPSEGAMETYPE_FLYING;
    playerClass->controlType = (EPSEMainCharacterControlType)3;
    GiveBody(0);
  }
  void TearDown() override {
    level->m_pxCameraManager->m_pxActiveCamera = nullptr;
    level->soundContext = savedSounds;
    delete sounds;
    CFSystem::timeRunningSeconds = savedTime;
    PlayerLevel::TearDown();
  }
  /// A switched-off effect node for an attribute.
  CFWorldNodeEffect* NewEffect(const char* name) {
    CFWorldNodeEffect* e = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(), name);
    return e;
  }
  /// The state entered at once (its focus gained).
  void Enter(Util_CState* s) {
    player->m_xStateSystem.ChangeToState(s);
    player->m_xStateSystem.CheckForStateChange();
  }
  Util_CState* Current() { return player->m_xStateSystem.m_currentState; }
  Util_CState* Next() { return player->m_xStateSystem.m_nextState; }
  static int Count(const std::string& text) {
    int n = 0;
    for (const std::string& c : g_scriptCallLog.calls)
      if (c.find(text) != std::string::npos) ++n;
    return n;
  }
  static std::string Hex(unsigned int v) { return gametest::F("%08X", v); }
  static void SetVector(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f; }
  /// One frame of the given length.
  static void Step(float seconds) {
    CFSystem::deltaTSeconds = seconds;
    CFSystem::deltaT60ths = seconds * 60.0f;
    CFSystem::timeRunningSeconds += seconds;
  }

  FlightSounds* sounds = nullptr;
  CFSoundContext* savedSounds = nullptr;
  CSplineCamera* camera = nullptr;
  float savedTime = 0.0f;
};

}  // namespace flighttest
