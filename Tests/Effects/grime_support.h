// The effect world with a player for the ground and hazard effects: a main character with one body
// (its collision radius and its ground contact set by the test) whose hits are kept, not taken.
#pragma once
#include <vector>

#include "effect_support.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bCollision/simulationContact.h"

namespace effecttest {

/// A main character that keeps each hit it is given.
class HitRecordingPlayer : public CPropMainCharacter {
 public:
  struct HitCall {
    EPSEHitType type;
    float impact[3];
    float damage;
  };
  int Hit(EPSEHitType type, CPropBase*, float*, float* impact, float damage) override {
    HitCall c = {type, {0.0f, 0.0f, 0.0f}, damage};
    if (impact)
      for (int i = 0; i < 3; ++i) c.impact[i] = impact[i];
    hits.push_back(c);
    return 0;
  }
  std::vector<HitCall> hits;
};

class GrimeTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    CFSystem::deltaT60ths = 1.0f;
    player = Add(new ("File", 0, 0x1001) HitRecordingPlayer(), "player");
    geometry.boundingRadius = 10.0f;
    body.collision = &geometry;
    player->simObjectType = EFSIMOBJECT_BODY;
    player->body = &body;
    g_globalData.m_axMainCharacters[0] = player;
    PlacePlayer(0.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    g_globalData.m_axMainCharacters[0] = nullptr;
    player->body = nullptr;
    player->simObjectType = EFSIMOBJECT_NONE;
    EffectTest::TearDown();
  }
  /// The player's node and body at (x, y, z).
  void PlacePlayer(float x, float y, float z) {
    const float at[4] = {x, y, z, 1.0f};
    for (int i = 0; i < 4; ++i) player->transform->position[i] = body.position[i] = at[i];
  }
  /// The player stands on the ground at (x, y, z), or is off the ground.
  void StandOn(bool on, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    contact = _TBSimulationContact{};
    contact.body2 = &ground;
    contact.collision.impact[0] = x, contact.collision.impact[1] = y, contact.collision.impact[2] = z;
    contact.collision.impact[3] = 1.0f;
    body.groundContact = on ? &contact : nullptr;
  }

  HitRecordingPlayer* player = nullptr;
  _TBBody body = {};
  _TBBody ground = {};
  _TBCollisionGeometry geometry = {};
  _TBSimulationContact contact = {};
};

}  // namespace effecttest
