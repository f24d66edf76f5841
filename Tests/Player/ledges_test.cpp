// The ledge probes with scripted ray results: the grab's probes in order and what stops it (a rising
// character, a leaning wall, a wall that goes on, a steep top, no room to hang, an obstacle beside
// the hanging body), the kind of grab by the top's slope and the game type, the drop from a walked-to
// edge, and the ledge system switched off for the Move and Jump states.
#include <math.h>

#include <deque>
#include <vector>

#include "player_support.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"

namespace {

/// One scripted ray result, and the rays cast.
struct ScriptedHit {
  bool hit;
  float impact[3];
  float normal[3];
};
struct CastRay {
  float start[3], direction[3];
};
std::deque<ScriptedHit> g_script;
std::vector<CastRay> g_cast;

unsigned int ScriptedProbe(const float* start, const float* direction, float* impact, float* normal) {
  g_cast.push_back({{start[0], start[1], start[2]}, {direction[0], direction[1], direction[2]}});
  if (g_script.empty()) return 0;
  const ScriptedHit h = g_script.front();
  g_script.pop_front();
  if (!h.hit) return 0;
  for (int k = 0; k < 3; ++k) impact[k] = h.impact[k], normal[k] = h.normal[k];
  impact[3] = normal[3] = 1.0f;
  return 1;
}

const ScriptedHit kMiss = {false, {}, {}};

class PlayerLedges : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = NewMainCharacter();
    g_pxLedgeProbe = ScriptedProbe;
    g_script.clear();
    g_cast.clear();
  }
  void TearDown() override {
    g_pxLedgeProbe = LedgeProbeIntoLevel;
    PlayerTest::TearDown();
  }
  /// A grab test at the origin facing -Z, 100 above: the wall 50 ahead.
  TLEDGEGRABDATA GrabData() {
    TLEDGEGRABDATA d = {};
    d.vTestPosition[3] = 1.0f;
    d.qTestOrientation[3] = 1.0f;
    d.fHeightOffset = 100.0f;
    return d;
  }
  /// The wall hit of probe A, probe B's miss, the top of probe C with its normal, then D and the
  /// lateral probe.
  void ScriptGrab(const float* wallNormal, const float* topNormal, bool hangBlocked, bool sideBlocked) {
    g_script = {{true, {0.0f, 100.0f, -50.0f}, {wallNormal[0], wallNormal[1], wallNormal[2]}},
                kMiss,
                {true, {0.0f, 110.0f, -52.5f}, {topNormal[0], topNormal[1], topNormal[2]}},
                hangBlocked ? ScriptedHit{true, {0.0f, 60.0f, -40.0f}, {0.0f, 0.0f, 1.0f}} : kMiss,
                sideBlocked ? ScriptedHit{true, {10.0f, 40.0f, -32.5f}, {1.0f, 0.0f, 0.0f}} : kMiss};
  }
  CPropMainCharacter* c = nullptr;
};

const float kWall[3] = {0.0f, 0.0f, 1.0f};

/// A top normal tilted by the angle (degrees) along the edge (sideways) or across the wall.
static void Tilted(float* n, float degrees, bool across) {
  const float a = degrees * 3.14159265f / 180.0f;
  n[0] = across ? 0.0f : sinf(a), n[1] = cosf(a), n[2] = across ? sinf(a) : 0.0f;
}

TEST_F(PlayerLedges, TheKindOfGrabFollowsTheTopsSlopeAndTheGameType) {
  const struct Row {
    float degrees;
    bool across;
    int platform;
    int result;
    unsigned int type;
  } rows[] = {
      {0, false, 1, 1, ELEDGEGRABTYPE_SHIMMY},    {20, false, 1, 1, ELEDGEGRABTYPE_SHIMMY},
      {20, false, 0, 1, ELEDGEGRABTYPE_GRABONLY}, {40, false, 1, 1, ELEDGEGRABTYPE_GRABONLY},
      {50, false, 1, 0, ELEDGEGRABTYPE_NOGRAB},   {40, true, 1, 1, ELEDGEGRABTYPE_SHIMMY},
      {50, true, 1, 0, 99},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.degrees << (r.across ? " across" : " along") << " platform " << r.platform);
    c->m_eCurrentGameType = r.platform ? EPSEGAMETYPE_PLATFORM : EPSEGAMETYPE_2_5D_PLATFORM;
    float top[3];
    Tilted(top, r.degrees, r.across);
    ScriptGrab(kWall, top, false, false);
    TLEDGEGRABDATA d = GrabData();
    d.un32LedgeGrabType = 99;
    EXPECT_EQ(c->CheckForLedgeGrab(&d), r.result);
    EXPECT_EQ(d.un32LedgeGrabType, r.type);
    if (r.result) {
      EXPECT_FLOAT_EQ(d.vEdgePosition[1], 110.0f);
      EXPECT_FLOAT_EQ(d.vWallNormal[2], 1.0f);
    }
  }
}

TEST_F(PlayerLedges, TheGrabsProbesGoWhereTheLedgeShouldBe) {
  c->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  const float up[3] = {0.0f, 1.0f, 0.0f};
  ScriptGrab(kWall, up, false, false);
  TLEDGEGRABDATA d = GrabData();
  ASSERT_EQ(c->CheckForLedgeGrab(&d), 1);
  const CastRay expected[] = {
      {{0, 100, 0}, {0, 0, -80}},        // A: the wall ahead
      {{0, 120, 0}, {0, 0, -80}},        // B: no wall above
      {{0, 120, -52.5f}, {0, -20, 0}},   // C: the top, just in from the face
      {{0, 110, -42.5f}, {0, -120, 0}},  // D: room to hang
      {{30, 40, -32.5f}, {-60, 0, 0}},   // beside the hanging body
  };
  ASSERT_EQ(g_cast.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(g_cast[i].start[k], expected[i].start[k], 1e-4f) << i << " " << k;
      EXPECT_NEAR(g_cast[i].direction[k], expected[i].direction[k], 1e-4f) << i << " " << k;
    }
}

TEST_F(PlayerLedges, WhatStopsAGrab) {
  c->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  const float up[3] = {0.0f, 1.0f, 0.0f};
  const float leaning[3] = {0.0f, 0.03f, 0.99955f};
  const float barelyLeaning[3] = {0.0f, 0.02f, 0.9998f};
  const struct Row {
    const char* what;
    const float* wall;
    bool sameWallAbove, hangBlocked, sideBlocked, rising;
    int result;
  } rows[] = {
      {"a clear ledge", kWall, false, false, false, false, 1},
      {"a wall leaning up by 0.03", leaning, false, false, false, false, 0},
      {"a wall leaning up by 0.02", barelyLeaning, false, false, false, false, 1},
      {"the wall goes on above", kWall, true, false, false, false, 0},
      {"no room to hang", kWall, false, true, false, false, 0},
      {"an obstacle beside the hanging body", kWall, false, false, true, false, 0},
      {"rising", kWall, false, false, false, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ScriptGrab(r.wall, up, r.hangBlocked, r.sideBlocked);
    if (r.sameWallAbove) g_script[1] = {true, {0.0f, 120.0f, -50.0f}, {0.0f, 0.0f, 1.0f}};
    c->movingTransform->velocityPer60th[1] = r.rising ? 0.5f : 0.0f;
    TLEDGEGRABDATA d = GrabData();
    EXPECT_EQ(c->CheckForLedgeGrab(&d), r.result);
  }
  c->movingTransform->velocityPer60th[1] = 0.0f;
  // The lateral test on its own: the probe runs 60 across, 70 below and 20 out.
  g_cast.clear();
  g_script = {{true, {}, {}}};
  float edge[4] = {0.0f, 0.0f, 0.0f, 1.0f}, wall[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(c->CheckForLedgeGrabLateralCollision(edge, wall), 1);
  ASSERT_EQ(g_cast.size(), 1u);
  EXPECT_NEAR(g_cast[0].start[0], 20.0f, 1e-5f);
  EXPECT_NEAR(g_cast[0].start[1], -70.0f, 1e-5f);
  EXPECT_NEAR(g_cast[0].start[2], -30.0f, 1e-5f);
  EXPECT_NEAR(g_cast[0].direction[2], 60.0f, 1e-5f);
  EXPECT_EQ(c->CheckForLedgeGrabLateralCollision(edge, wall), 0) << "nothing there";
}

TEST_F(PlayerLedges, ADropNeedsGroundUnderfootNoneAheadAnOpenWayAndAnUprightEdge) {
  const ScriptedHit ground = {true, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  const ScriptedHit edge = {true, {0.0f, -10.0f, -5.0f}, {0.0f, 0.0f, -1.0f}};
  const ScriptedHit leaningEdge = {true, {0.0f, -10.0f, -5.0f}, {0.0f, 0.05f, -0.9987f}};
  const ScriptedHit something = {true, {0.0f, -60.0f, -25.0f}, {0.0f, 1.0f, 0.0f}};
  const struct Row {
    const char* what;
    std::deque<ScriptedHit> script;
    int result;
  } rows[] = {
      {"an edge to hang from", {ground, kMiss, kMiss, edge, kMiss}, 1},
      {"nothing underfoot", {kMiss}, 0},
      {"ground ahead below", {ground, something}, 0},
      {"the way blocked", {ground, kMiss, something}, 0},
      {"no edge face", {ground, kMiss, kMiss, kMiss}, 0},
      {"a leaning edge face", {ground, kMiss, kMiss, leaningEdge}, 0},
      {"an obstacle beside", {ground, kMiss, kMiss, edge, something}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_script = r.script;
    TLEDGEDROPDATA d = {};
    EXPECT_EQ(c->CheckForLedgeDrop(&d), r.result);
    if (r.result) {
      EXPECT_FLOAT_EQ(d.vEdgePosition[1], 0.0f);
      EXPECT_FLOAT_EQ(d.vEdgePosition[2], -5.0f);
      EXPECT_EQ(d.un32LedgeGrabType, (unsigned int)ELEDGEGRABTYPE_GRABONLY) << "not a platform level yet";
    }
  }
}

TEST_F(PlayerLedges, TheLedgeSystemIsOffSoNeitherMoveNorJumpCastsAProbe) {
  EXPECT_EQ(c->AllowLedgeSystem(), 0);
  c->m_eCurrentGameType = level->m_eGameType;
  for (Util_CState* state : {(Util_CState*)&c->m_xStates.xMove, (Util_CState*)&c->m_xStates.xJump}) {
    c->m_xStateSystem.ChangeToState(state);
    Apply(c);
    g_script = {{true, {0.0f, 100.0f, -50.0f}, {0.0f, 0.0f, 1.0f}}, kMiss, {true, {0.0f, 110.0f, -52.5f}, {0.0f, 1.0f, 0.0f}}};
    for (int frame = 0; frame < 10; ++frame) {
      c->Update();
      c->PostUpdate();
    }
    EXPECT_TRUE(g_cast.empty()) << state->m_name;
    EXPECT_NE(c->m_xStateSystem.m_currentState, &c->m_xStates.xGrab) << state->m_name;
  }
}

}  // namespace
