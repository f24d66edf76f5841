// A character's footfalls: which footprint, footstep sound and camera wobble each gives on the
// ground, in the air, with a trail, muted, in the sprint state, and from footstep tables that lack
// the row or the entry asked for.
#include "qexp_FootStepSoundHeader.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "qexp_DecalSystemAdvanced.h"
#include "Game/CQFController.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "player_support.h"
#include "qfsimworld.h"
#include "qfscriptcalllog.h"

namespace {

using playertest::PlayerTest;

// The sound of a table row and material: row r, material m.
unsigned int Sound(int row, int material) { return 0x1000u * (row + 1) + (unsigned int)material; }

class Footfalls : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    level->cameraContext = camera = new ("File", 0, 0x1001) CQFCameraContext();
    decals = new ("File", 0, 0x1001) CDecalSystemAdvanced();
    CECDecalSystemAdvanced* footprints = new ("File", 0, 0x1001) CECDecalSystemAdvanced();
    footprints->InitEntityClass();
    footprints->numFrames = 8;
    footprints->numDecals = 1;
    decals->entityClass = footprints;
    table = MakeTable(4);
    walker = NewMainCharacter();
    CECMainCharacter* info = Info(walker);
    info->footprintDecalSystem.nodePtr = decals;
    info->footstepSoundDataTable.nodePtr = table;
    info->hasFootstepCameraWobble = 1;
    info->footprintFrame[0] = 3;   // DEFAULT
    info->footprintFrame[15] = 5;  // OILTRAIL
    info->footprintFrame[16] = 7;  // WATERTRAIL
    walker->m_pxWorld = level;
    walker->SetCharacter(1, 1, 1, 1);
    walker->character->groundContactBody = &ground;
  }
  void TearDown() override {
    decals->entityClass->Release();
    decals->entityClass = nullptr;
    delete decals;
    for (CFWorldNodeDataTable* t : tables) delete t;
    level->cameraContext = nullptr;
    delete camera;
    PlayerTest::TearDown();
  }
  /// A footstep table of n rows, each a sound for every material.
  CFWorldNodeDataTable* MakeTable(int n) {
    CFWorldNodeDataTable* t = new ("File", 0, 0x1001) CFWorldNodeDataTable();
    t->InitialiseFromStructure(&n);
    for (int r = 0; r < n; ++r) {
      CECFootStepSoundHeader* row = new ("File", 0, 0x1001) CIECFootStepSoundHeader();
      for (int m = 0; m < 15; ++m) row->sounds[m].attributeCRC = Sound(r, m);
      t->rows[r] = row;
    }
    tables.push_back(t);
    return t;
  }
  struct Result {
    int footprintFrame;  // -1: none
    unsigned int sound;  // 0: none
    float wobble;        // 0: none
  };
  /// One footfall at (1, 2, 3) and what came of it.
  Result Step(int strength, int alwaysShow) {
    g_scriptCallLog.Clear();
    decals->Initialise();  // the one record free again
    camera->Wobble(0.0f, 0.0f, 0, 0.0f);
    camera->wobbleAmplitude = 0.0f;
    float foot[4] = {1, 2, 3, 1};
    walker->FootDown(foot, 1, strength, alwaysShow);
    Result r = {-1, 0, camera->wobbleAmplitude};
    if (decals->m_aDecalArray[0].fLife60ths >= 0.0f) r.footprintFrame = decals->m_aDecalArray[0].nFrame;
    for (const std::string& call : Calls()) {
      unsigned int crc = 0;
      if (sscanf(call.c_str(), "PlaySoundPositional(%x", &crc) == 1) r.sound = crc;
    }
    return r;
  }

  CQFCameraContext* camera = nullptr;
  CDecalSystemAdvanced* decals = nullptr;
  CFWorldNodeDataTable* table = nullptr;
  std::vector<CFWorldNodeDataTable*> tables;
  CPropMainCharacter* walker = nullptr;
  _TBBody ground = {};
};

TEST_F(Footfalls, EachFootfallGivesItsFootprintSoundAndWobble) {
  struct {
    const char* what;
    bool onGround;
    int strength, alwaysShow;
    Result expected;
  } const rows[] = {
      {"a walk", true, 0, 0, {2, Sound(0, 0), 15.0f}},
      {"a run: a hard step", true, 1, 0, {2, Sound(1, 0), 30.0f}},
      {"a sprint", true, 2, 0, {2, Sound(2, 0), 30.0f}},
      {"strength 3", true, 3, 1, {-1, 0, 0.0f}},
      {"a negative strength", true, -1, 1, {-1, 0, 0.0f}},
      {"in the air", false, 0, 0, {-1, 0, 0.0f}},
      {"in the air, always shown", false, 0, 1, {2, Sound(0, 0), 15.0f}},
  };
  for (const auto& r : rows) {
    walker->character->groundContactBody = r.onGround ? &ground : nullptr;
    const Result got = Step(r.strength, r.alwaysShow);
    EXPECT_EQ(got.footprintFrame, r.expected.footprintFrame) << r.what;
    EXPECT_EQ(got.sound, r.expected.sound) << r.what;
    EXPECT_EQ(got.wobble, r.expected.wobble) << r.what;
  }
  // Without a world sector the footprint lies at the foot, lifted along the Y axis.
  walker->character->groundContactBody = &ground;
  Step(0, 0);
  const CAdvancedDecal& print = decals->m_aDecalArray[0];
  ASSERT_GE(print.fLife60ths, 0.0f);
  EXPECT_EQ((std::vector<float>(print.vPos, print.vPos + 3)), (std::vector<float>{1, 7, 3}));
  EXPECT_EQ((std::vector<float>(print.vNormal, print.vNormal + 3)), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(print.boFlip, 1);
  EXPECT_EQ(print.boHard, 0);
  EXPECT_EQ(print.fAngle, 0.0f);
}

TEST_F(Footfalls, OnGroundTooSteepForAFootprintTheStepStillSoundsAndWobbles) {
  // The level's collision: a ball of radius 10 whose surface lies under the foot (1, 2, 3) at height 0,
  // sloping there with a normal of the given height (y).
  CFWorldNodeSimulation* sim = new ("File", 0, 0x1001) CFWorldNodeSimulation();
  sim->crc = 0x51u;
  worldSector->AttachSiblingNode(sim, nullptr);
  ASSERT_TRUE(qftest::MakeSimulation(sim->Simulation()));
  const struct {
    float normalY;
    int footprintFrame;
  } rows[] = {{0.19f, -1}, {0.21f, 2}, {1.0f, 2}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.normalY);
    const float radius = 10.0f, across = radius * sqrtf(1.0f - r.normalY * r.normalY);
    // Each ball further along x than the last: the probe meets only its own.
    _TBBody* ball = qftest::AddStaticSphere(sim->Simulation(), 1.0f + across + 100.0f * n, -radius * r.normalY, 3.0f, radius);
    ASSERT_NE(ball, nullptr);
    float foot[4] = {1.0f + 100.0f * n, 2, 3, 1};
    g_scriptCallLog.Clear();
    decals->Initialise();
    camera->wobbleAmplitude = 0.0f;
    walker->FootDown(foot, 1, 0, 0);
    const CAdvancedDecal& print = decals->m_aDecalArray[0];
    EXPECT_EQ(print.fLife60ths >= 0.0f ? print.nFrame : -1, r.footprintFrame);
    if (r.footprintFrame >= 0) { EXPECT_NEAR(print.vNormal[1], r.normalY, 1e-3f) << "laid along the ground's normal"; }
    unsigned int sound = 0;
    for (const std::string& call : Calls()) sscanf(call.c_str(), "PlaySoundPositional(%x", &sound);
    EXPECT_EQ(sound, Sound(0, 0)) << "the step sounds";
    EXPECT_EQ(camera->wobbleAmplitude, 15.0f) << "and wobbles";
    ++n;
  }
}

TEST_F(Footfalls, ATrailLastsFiveSecondsAndAMuteSilencesOnlyFootsteps) {
  walker->SetTrail(EPSEFOOTPRINT_TYPE_WATER);
  EXPECT_EQ(Step(0, 0).footprintFrame, 6) << "the WATERTRAIL frame";
  walker->SetTrail(EPSEFOOTPRINT_TYPE_OIL);
  EXPECT_EQ(Step(0, 0).footprintFrame, 4) << "the OILTRAIL frame";
  for (int frame = 0; frame < 299; ++frame) walker->Update();
  EXPECT_EQ(Step(0, 0).footprintFrame, 4) << "still within 5 s";
  walker->Update();
  walker->Update();
  EXPECT_EQ(walker->m_fTrailDuration, 0.0f);
  EXPECT_EQ(Step(0, 0).footprintFrame, 2) << "the ground's frame again";
  // Muted: a silent step that still leaves its print and wobble; the landing still sounds.
  walker->DeactivateFootstepSounds(0.5f);
  const Result muted = Step(0, 0);
  EXPECT_EQ(muted.sound, 0u);
  EXPECT_EQ(muted.footprintFrame, 2);
  EXPECT_EQ(muted.wobble, 15.0f);
  g_scriptCallLog.Clear();
  walker->PlayLandSound();
  EXPECT_EQ(Calls(), std::vector<std::string>{"PlaySoundPositional(00004000, 255, 0 0 0, 300, 3000, 00000000)"});
  for (int frame = 0; frame < 30; ++frame) walker->Update();
  EXPECT_EQ(walker->m_boIgnoreFootstepSounds, 0);
  EXPECT_EQ(Step(0, 0).sound, Sound(0, 0)) << "the mute is over";
}

TEST_F(Footfalls, InTheSprintStateOnlySprintStrengthCounts) {
  walker->m_xStateSystem.ChangeToState(&walker->m_xStates.xSprint);
  Apply(walker);
  for (int strength : {0, 1}) {
    const Result r = Step(strength, 1);
    EXPECT_EQ(r.footprintFrame, -1) << strength;
    EXPECT_EQ(r.sound, 0u) << strength;
    EXPECT_EQ(r.wobble, 0.0f) << strength;
  }
  EXPECT_EQ(Step(2, 0).sound, Sound(2, 0));
}

TEST_F(Footfalls, ShortTablesAndUnknownMaterialsPlayNothing) {
  CECMainCharacter* info = Info(walker);
  // A table of one row has no run row; of three rows no landing row.
  info->footstepSoundDataTable.nodePtr = MakeTable(1);
  EXPECT_EQ(Step(0, 0).sound, Sound(0, 0));
  EXPECT_EQ(Step(1, 0).sound, 0u);
  info->footstepSoundDataTable.nodePtr = MakeTable(3);
  g_scriptCallLog.Clear();
  walker->PlayLandSound();
  EXPECT_TRUE(Calls().empty());
  // A row that is no footstep row gives nothing.
  CFWorldNodeDataTable* odd = MakeTable(1);
  odd->rows[0]->Release();
  odd->rows[0] = new ("File", 0, 0x1001) CIECCharacter();
  info->footstepSoundDataTable.nodePtr = odd;
  EXPECT_EQ(Step(0, 0).sound, 0u);
  // The body the character stands on has a material past the row's 15 sounds, then one within.
  info->footstepSoundDataTable.nodePtr = table;
  _TBBody own = {};
  _TBSimulationContact contact = {};
  _TBBody floor = {};
  contact.body2 = &floor;
  own.groundContact = &contact;
  walker->simObjectType = EFSIMOBJECT_BODY;
  walker->body = &own;
  for (const auto& m : {std::pair<int, unsigned int>{15, 0u}, {-1, 0u}, {14, Sound(0, 14)}, {3, Sound(0, 3)}}) {
    floor.material = m.first;
    EXPECT_EQ(Step(0, 0).sound, m.second) << m.first;
  }
  walker->body = nullptr;
  walker->simObjectType = EFSIMOBJECT_NONE;
  // A footprint frame past the decal system's frames adds no footprint.
  info->footprintFrame[0] = 9;
  EXPECT_EQ(Step(0, 0).footprintFrame, -1);
  info->footprintFrame[0] = 0;
  EXPECT_EQ(Step(0, 0).footprintFrame, -1) << "frame 0: no footprint on that material";
}

TEST_F(Footfalls, ACharacterWithoutItsNodesDoesNothing) {
  CECMainCharacter* info = Info(walker);
  info->footprintDecalSystem.nodePtr = nullptr;
  info->footstepSoundDataTable.nodePtr = nullptr;
  info->hasFootstepCameraWobble = 0;
  const Result r = Step(1, 1);
  EXPECT_EQ(r.footprintFrame, -1);
  EXPECT_EQ(r.sound, 0u);
  EXPECT_EQ(r.wobble, 0.0f);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
