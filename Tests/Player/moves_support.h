// The ground moves' fixture: a main character with a simulated body in a still simulation (gravity
// -10, 100 units a metre), a character controller, its animation system and a camera context, the
// first main-character slot, test enemies and props that note their hits, and a volume query that
// notes each cylinder it is asked about and answers with the props it is given.
#pragma once
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include <string>
#include <vector>

#include "recording_enemy.h"
#include "Game/CStringCRC.h"
#include "Game/SweptVolumeCollision.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFTransform.h"
#include "player_support.h"
#include "qfscriptcalllog.h"

namespace movestest {

/// A CRC as the call log writes it.
inline std::string Hex(unsigned int v) {
  char text[16];
  snprintf(text, sizeof text, "%08X", v);
  return text;
}

/// A camera context that notes each wobble.
class RecordingCameraContext : public CFCameraContext {
 public:
  RecordingCameraContext() : CFCameraContext("CFCameraContext") {}
  void Wobble(float amplitude, float duration, int style, float wobblesPerSec) override {
    g_scriptCallLog.Add("Wobble(%g, %g, %d, %g)", amplitude, duration, style, wobblesPerSec);
  }
};

/// A prop that notes every hit with its force's length.
class RecordingProp : public CPropGameObject {
 public:
  int Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float damage) override {
    const float length = force ? sqrtf(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]) : -1.0f;
    g_scriptCallLog.Add("RecordingProp::Hit(%08X, %d, %g, %g)", crc, (int)hitType, length, damage);
    return 1;
  }
};

/// The cylinders asked about and the props to answer with (each one result at the impact point).
struct VolumeQueries {
  struct Asked {
    float base[3], radius, height;
  };
  std::vector<Asked> asked;
  std::vector<CPropBase*> answer;
  float impact[3] = {100.0f, 0.0f, 0.0f};
};
inline VolumeQueries g_volumeQueries;

inline unsigned int RecordingVolumeQuery(EBBodyType type, const USweptVolumeData* volume, const float*,
                                         CSweptVolumeCollisioninfo* out, unsigned int max, unsigned int, _TBBody*, int,
                                         unsigned int, unsigned int) {
  if (type != EBBODY_AACYLINDER) return 0;
  const _TBCollisionAACylinder& c = volume->aacylinder;
  g_volumeQueries.asked.push_back({{c.base[0], c.base[1], c.base[2]}, c.radius, c.height});
  unsigned int n = 0;
  for (CPropBase* prop : g_volumeQueries.answer) {
    if (n >= max) break;
    memset(&out[n], 0, sizeof out[n]);
    out[n].pxSimObject = prop;
    for (int k = 0; k < 3; ++k) out[n].xCollisionInfo.impact[k] = g_volumeQueries.impact[k];
    out[n].xCollisionInfo.impact[3] = 1.0f;
    ++n;
  }
  return n;
}

class MovesTest : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    g_globalData.m_xStringCRCs.Init();
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    level->cameraContext = camera = new ("File", 0, 0x1001) RecordingCameraContext();
    c = NewMainCharacter();
    c->SetCharacter(1, 1, 1, 1);
    characterActor.Give(c);
    c->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
    memset(bodyBytes, 0, sizeof bodyBytes);
    memset(simBytes, 0, sizeof simBytes);
    memset(groundBytes, 0, sizeof groundBytes);
    sim()->gravity[1] = -10.0f;
    sim()->unitDistanceInWorldScale = 100.0f;
    body()->simulation = sim();
    body()->gravityMultiplier = 1.0f;
    body()->feSimulationObjectNode = static_cast<CFWorldNode*>(c);
    c->simObjectType = EFSIMOBJECT_BODY;
    c->body = body();
    g_globalData.m_axMainCharacters[0] = c;
    g_volumeQueries = VolumeQueries();
    g_pxPlayerVolumeQuery = RecordingVolumeQuery;
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    g_pxPlayerVolumeQuery = PlayerVolumeQueryIntoLevel;
    c->body = nullptr;
    level->cameraContext = nullptr;
    delete camera;
    PlayerTest::TearDown();
  }
  _TBBody* body() { return reinterpret_cast<_TBBody*>(bodyBytes); }
  _TBSimulation* sim() { return reinterpret_cast<_TBSimulation*>(simBytes); }
  void Ground(bool on) { c->character->groundContactBody = on ? reinterpret_cast<_TBBody*>(groundBytes) : nullptr; }
  void Enter(Util_CState* s) {
    c->m_xStateSystem.ChangeToState(s);
    Apply(c);
  }
  /// One frame of the state system: the current state's input, update and time, then a change applied.
  void Frame() {
    c->m_xStateSystem.Input();
    c->m_xStateSystem.Update();
    Apply(c);
  }
  float Time() const { return c->m_xStateSystem.m_timeInCurrentState60ths; }
  Util_CState* Current() const { return c->m_xStateSystem.m_currentState; }
  Util_CState* Next() const { return c->m_xStateSystem.m_nextState; }
  template <class T>
  T* NewProp(T* prop, const char* name) {
    prop->crc = bkStringLwrCRC(name, 0);
    prop->InitNode();
    made.push_back(prop);
    return prop;
  }
  /// A body owned by the prop.
  _TBBody* BodyOf(CPropBase* prop) {
    bodies.emplace_back(new unsigned char[sizeof(_TBBody)]());
    _TBBody* b = reinterpret_cast<_TBBody*>(bodies.back().get());
    b->feSimulationObjectNode = static_cast<CFWorldNode*>(prop);
    return b;
  }
  /// A contact between the two bodies with the normal's y (x the rest, towards the first body).
  static _TBSimulationContact Contact(_TBBody* first, _TBBody* second, float normalY, float normalX = 0.0f) {
    _TBSimulationContact contact;
    memset(&contact, 0, sizeof contact);
    contact.body1 = first, contact.body2 = second;
    contact.collision.normal[0] = normalX, contact.collision.normal[1] = normalY, contact.collision.normal[3] = 1.0f;
    contact.originalNormal[1] = normalY, contact.originalNormal[3] = 1.0f;
    contact.collision.impact[0] = 1.0f, contact.collision.impact[1] = 2.0f, contact.collision.impact[2] = 3.0f;
    contact.collision.impact[3] = 1.0f;
    return contact;
  }
  static int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& call : g_scriptCallLog.calls) n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  CPropMainCharacter* c = nullptr;
  RecordingCameraContext* camera = nullptr;
  std::vector<std::unique_ptr<unsigned char[]>> bodies;
  alignas(16) unsigned char bodyBytes[sizeof(_TBBody)];
  alignas(16) unsigned char simBytes[sizeof(_TBSimulation)];
  alignas(16) unsigned char groundBytes[sizeof(_TBBody)];
};

}  // namespace movestest
