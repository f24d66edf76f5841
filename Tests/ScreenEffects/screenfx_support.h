// The screen effects' tests: the effect world of the effect tests (the display open, a sector, the
// shared vertex buffer) seen through a camera at (0, 2, 0) looking down +z, with the resident data
// mode made over it, so that the wibble's capture and the bloom requests are the game's own; and
// readers of the render states the effects leave behind.
#pragma once
#include "../Effects/effect_support.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CWibbleEffect.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "bDisplay/renderState.h"
#include "qfdrawstream.h"

namespace screenfxtest {

class ScreenFxTest : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    g_globalData = CGlobalData();
    CFSystem::deltaT60ths = 1.0f;
    resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
    g_globalData.m_pxResidentData = resident;
    wibble = resident->m_pxWibbleEffect;
    bloom = resident->m_pxBloomEffect;
  }
  void TearDown() override {
    delete resident;
    g_globalData = CGlobalData();
    bInitDisplayEffects();
    EffectTest::TearDown();
  }
  /// The primitives sent while f runs.
  template <class F>
  std::vector<qftest::StreamPrim> Drawn(F f) {
    qftest::Stream s;
    f();
    return s.Prims();
  }
  static unsigned int State(unsigned int state) { return bdGetRenderState(state, nullptr); }

  CGameMode_ResidentData* resident = nullptr;
  CWibbleEffect* wibble = nullptr;
  CBloomEffect* bloom = nullptr;
};

}  // namespace screenfxtest
