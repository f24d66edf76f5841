// The burst effects' tests (captions, super-novas, teleports, flashes): the effect world of the
// effect tests seen through a camera at (0, 2, 0) looking down +z, the power table filled, the
// captions' shared lighting context made, and readers of the draws the effects send.
#pragma once
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "../Effects/effect_support.h"
#include "qexp_FlashEffect.h"
#include "qexp_SuperNovaEffect.h"
#include "qexp_TextEffect.h"
#include "qexp_TeleportEffect.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/PowLookUpTables.h"
#include "Effects/CTextEffect.h"
#include "bDisplay/renderState.h"
#include "qfdrawstream.h"

namespace bursttest {

/// The stream vertex of source vertex i of a quad list (sent re-ordered 1, 3, 2, 0).
inline const qftest::StreamVertex& QuadSource(const qftest::StreamPrim& p, int i) {
  static const int kSlot[4] = {3, 0, 2, 1};
  return p.verts[(size_t)((i & ~3) + kSlot[i & 3])];
}

class BurstTest : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    g_globalData = CGlobalData();
    InitPowLookUpTables();
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CTextEffect::GlobalInit();
    world->worldSector = sector;
  }
  void TearDown() override {
    if (level) {
      level->worldSector = nullptr;
      level->Release();
    }
    g_globalData = CGlobalData();
    CTextEffect::GlobalShutdown();
    world->worldSector = nullptr;
    EffectTest::TearDown();
  }
  /// The primitives sent while f runs.
  template <class F>
  std::vector<qftest::StreamPrim> Drawn(F f) {
    world->sharedVerts3D.Flip();
    qftest::Stream s;
    f();
    return s.Prims();
  }
  /// A current level whose world sector is the test's sector.
  void Level() {
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    level->worldSector = sector;
    g_globalData.m_pxCurrentLevel = level;
  }
  /// Frames of the node's update at a frame time of dt seconds (dt x 60 sixtieths).
  void Run(CFWorldNode* node, int frames, float dt = 1.0f / 60.0f) {
    CFSystem::deltaTSeconds = dt;
    CFSystem::deltaT60ths = dt * 60.0f;
    for (int i = 0; i < frames; ++i) node->Update();
  }
  static std::string Log(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
  CGameMode_World* level = nullptr;
};

}  // namespace bursttest
