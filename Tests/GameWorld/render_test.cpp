// The world modes' part in the engine's drawing: the game's pre-render pass and the render states of a
// level, the ambient light of the character-light batch, the character-light callbacks and a camera
// crossing a portal.
#include <gtest/gtest.h>

#include "Effects/FxHalo.h"
#include "Effects/FxTintVolume.h"
#include "Effects/FxZipatone.h"
#include "FrontEnd/COverlayManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CPropSkyDome.h"
#include "bKernel/heap.h"
#include "bMaths/dataArray.h"
#include "feCore/CFLightingContext.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "qftest.h"

namespace {

struct PreRenderNode : CFWorldNodeAdvanced {
  explicit PreRenderNode(EFWorldNodeType type) : CFWorldNodeAdvanced(type, EFWORLDNODESUBTYPE_FIRST) {}
  int UserFunction3(void*) override {
    ++preRenders;
    return 0;
  }
  int preRenders = 0;
};

class WorldRender : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(8u * 1024u * 1024u);
    g_globalData = CGlobalData();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  }
  void TearDown() override {
    if (level->visibleNodeList) level->visibleNodeList->noofElements = 0;
    level->Release();
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  /// The nodes as this frame's visible list, drawn in no pass of their own.
  void SetVisible(std::initializer_list<CFWorldNode*> nodes) {
    if (!level->visibleNodeList) level->visibleNodeList = bmDataArrayCreateWide(8, 0);
    TBDataArrayWide* list = level->visibleNodeList;
    list->noofElements = 0;
    for (CFWorldNode* n : nodes) {
      TBDataElementWide& e = list->array[list->noofElements++];
      e = {};
      e.context.ptr = n;
      e.context2.ui = (unsigned int)EFRENDERPASS_DEBUG << 16;
    }
  }
  CGameMode_World* level = nullptr;
};

}  // namespace

TEST_F(WorldRender, ThePreRenderPassRunsOncePerFrameForNodesThatAskAndNothingWhileHidden) {
  // On the game heap: the visible list holds image pointers.
  PreRenderNode& asks = *new ("File", 0, 0x1001) PreRenderNode(EFWORLDNODETYPE_PROP);
  PreRenderNode& quiet = *new ("File", 0, 0x1001) PreRenderNode(EFWORLDNODETYPE_PROP);
  PreRenderNode& refpoint = *new ("File", 0, 0x1001) PreRenderNode(EFWORLDNODETYPE_REFPOINT);
  asks.pollFlags.preRender = 1;
  refpoint.pollFlags.preRender = 1;
  SetVisible({&asks, &quiet, &refpoint, &asks});  // drawn in two passes: pre-rendered once
  level->RenderNodes();
  EXPECT_EQ(asks.preRenders, 1);
  EXPECT_EQ(quiet.preRenders, 0);
  EXPECT_EQ(refpoint.preRenders, 1);
  EXPECT_EQ(asks.nodeFlags.preRendered, 1u);
  // The next frame clears the mark first, so the pass runs again.
  level->RenderNodes();
  EXPECT_EQ(asks.preRenders, 2);
  level->m_boHidden = 1;
  level->RenderNodes();
  EXPECT_EQ(asks.preRenders, 2) << "a hidden level draws nothing";
  level->visibleNodeList->noofElements = 0;
  for (PreRenderNode* n : {&asks, &quiet, &refpoint}) delete n;
}

TEST_F(WorldRender, OnlyCharacterBatchNodesTakeTheEngineAmbientAndOnlyWhileNotOverridden) {
  level->m_xAmbientCol[0] = 11, level->m_xAmbientCol[1] = 22, level->m_xAmbientCol[2] = 33;
  const struct {
    const char* name;
    EFWorldNodeType type;
    int priority;
    int override_;
    bool engine;
  } cases[] = {
      {"prop at -11", EFWORLDNODETYPE_PROP, -11, 0, true},
      {"simulation object at -10", EFWORLDNODETYPE_SIMULATIONOBJECT, -10, 0, true},
      {"prop at -12", EFWORLDNODETYPE_PROP, -12, 0, false},
      {"prop at -9", EFWORLDNODETYPE_PROP, -9, 0, false},
      {"refpoint at -11", EFWORLDNODETYPE_REFPOINT, -11, 0, false},
      {"prop at -11 while overriding", EFWORLDNODETYPE_PROP, -11, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreRenderNode node(c.type);
    node.midgroundPriority = (signed char)c.priority;
    level->m_boOverrideAmbient = c.override_;
    TFColour engine = {200, 201, 202, 7}, got = {200, 201, 202, 7};
    level->CFMode_World::GetAmbientLight(&node, &engine, nullptr);
    level->GetAmbientLight(&node, &got, nullptr);
    if (c.engine) {
      EXPECT_EQ(got.r, engine.r);
      EXPECT_EQ(got.g, engine.g);
      EXPECT_EQ(got.b, engine.b);
    } else {
      EXPECT_EQ(got.r, 11);
      EXPECT_EQ(got.g, 22);
      EXPECT_EQ(got.b, 33);
    }
  }
  // Without a node the mode's colour answers too.
  TFColour none = {0, 0, 0, 0};
  level->m_boOverrideAmbient = 0;
  level->GetAmbientLight(nullptr, &none, nullptr);
  EXPECT_EQ(none.r, 11);
}

TEST_F(WorldRender, PushingRegistersTheCharacterLightAndDisplayCallbacksWithTheWorld) {
  level->Pushed(nullptr);
  // The sky dome's, the character light's, the tint volumes', the halos' and the effects-level halftone's
  // batches and the display effects', in priority order; the dome, tint, halo and halftone batches run
  // only where nodes of their priority are drawn.
  const struct {
    int priority;
    TFWorldRenderCallback callback;
    void* context;
    int flags;
  } expected[] = {
      {-96, &CPropSkyDome::RenderCallback_StartBatch, nullptr, 5},
      {-96, &CPropSkyDome::RenderCallback_EndBatch, nullptr, 6},
      {-11, &CGameMode_WorldBase::CharacterLightCallback_StartBatch, level, 1},
      {-10, &CGameMode_WorldBase::CharacterLightCallback_EndBatch, level, 2},
      {19, &CGameMode_WorldBase::CharacterLightCallback_StartBatch, level, 1},
      {20, &CGameMode_WorldBase::CharacterLightCallback_EndBatch, level, 2},
      {72, &CFxTintVolume::RenderCallback_StartBatch, nullptr, 5},
      {72, &CFxTintVolume::RenderCallback_EndBatch, nullptr, 6},
      {80, &CFxHalo::RenderCallback_StartBatch, nullptr, 5},
      {80, &CFxHalo::RenderCallback_EndBatch, nullptr, 6},
      {92, &CFxZipatone::RenderCallback_StartBatch, (void*)-1, 5},
      {92, &CFxZipatone::RenderCallback_EndBatch, (void*)-1, 6},
      {99, nullptr, level, 2},
  };
  ASSERT_EQ(level->noofRenderCallbacks, (int)(sizeof expected / sizeof expected[0]));
  for (int i = 0; i < level->noofRenderCallbacks; ++i) {
    EXPECT_EQ(level->renderCallbacks[i].priority, expected[i].priority) << i;
    EXPECT_EQ(level->renderCallbacks[i].context, expected[i].context) << i;
    EXPECT_EQ(level->renderCallbacks[i].flags, expected[i].flags) << i;
    if (expected[i].callback) {
      EXPECT_EQ(level->renderCallbacks[i].callback, expected[i].callback) << i;
    }
  }
  TFWorldRenderCallback start = level->renderCallbacks[2].callback, end = level->renderCallbacks[3].callback;

  // Without a character light the batches change nothing.
  start(level, level);
  EXPECT_EQ(level->worldFlags.usingWorldLighting, 0u);
  EXPECT_EQ(level->m_boCharacterLightOn, 0);
  // With one, the first start switches world lighting on; each batch turns the light on, then off.
  CFWorldNodeLight light;
  level->m_pxCharacterLight = &light;
  start(level, level);
  EXPECT_EQ(level->worldFlags.usingWorldLighting, 1u);
  EXPECT_EQ(level->m_boCharacterLightRigApplied, 1);
  EXPECT_EQ(level->m_boCharacterLightOn, 1);
  end(level, level);
  EXPECT_EQ(level->m_boCharacterLightOn, 0);
  level->m_pxCharacterLight = nullptr;
  level->PostPop(nullptr);
}

TEST_F(WorldRender, ACameraThroughAPortalTellsTheCameraManagerItsRoom) {
  CFWorldNodeRoom room;
  CCameraBaseNode node;
  node.InitialiseFromStructure(nullptr);
  ASSERT_NE(node.m_pxCamera, nullptr);
  node.m_pxCamera->m_pxCameraNode = nullptr;  // a camera of no node in the world: only its room changes
  ASSERT_NE(level->m_pxCameraManager, nullptr);
  level->m_pxCameraManager->m_pxActiveCamera = &node;
  level->CameraMovedThroughPortal(node.camera, nullptr, &room);
  EXPECT_EQ(node.m_pxCamera->m_pxRoom, nullptr) << "without its node the camera is not told";
  node.m_pxCamera->m_pxCameraNode = &node;
  level->CameraMovedThroughPortal(node.camera, nullptr, &room);
  EXPECT_EQ(node.m_pxCamera->m_pxRoom, &room);
  level->m_pxCameraManager->m_pxActiveCamera = nullptr;
}

TEST_F(WorldRender, TheCharacterBatchesSwitchTheCharacterLightInTheModesLightingContext) {
  CFLightingContext* context = new ("File", 0, 0x100D) CFLightingContext("CFLightingContext");
  level->SetLightingContext(context);  // the mode deletes it
  CFWorldNodeLight light;
  light.light = context->AddLight(nullptr, 0, 1);
  ASSERT_NE(light.light, nullptr);
  level->m_pxCharacterLight = &light;
  for (int batch = 0; batch < 2; ++batch) {
    CGameMode_WorldBase::CharacterLightCallback_StartBatch(level, level);
    EXPECT_EQ(light.light->lightFlags.enabled, 1u) << batch;
    EXPECT_EQ(context->activeList.contextNext, light.light) << batch;
    CGameMode_WorldBase::CharacterLightCallback_EndBatch(level, level);
    EXPECT_EQ(light.light->lightFlags.enabled, 0u) << batch;
    EXPECT_EQ(context->inactiveList.contextNext, light.light) << batch;
  }
  // A light node without a light source (a world that manages no lights) switches nothing.
  CFWorldNodeLight bare;
  level->m_pxCharacterLight = &bare;
  CGameMode_WorldBase::CharacterLightCallback_StartBatch(level, level);
  EXPECT_EQ(level->m_boCharacterLightOn, 1);
  EXPECT_EQ(context->activeList.contextNext, &context->activeList);
  level->m_pxCharacterLight = nullptr;
}

TEST_F(WorldRender, TheShadowRigHoldsTheShadowLightAloneAndIsMadeAfreshEachTime) {
  CFWorldNodeLight character, shadow;
  level->SetupCharacterLightAndShadow(&character, &shadow);
  TFLightingRig* rig = level->m_pxShadowLightingRig;
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(level->m_pxCharacterLight, &character);
  EXPECT_EQ(rig->maxLights, 1);
  EXPECT_EQ(rig->fadeSpeed, 0);
  EXPECT_EQ(rig->noofLights, 1);
  EXPECT_EQ(rig->lights[0].lightPtr, &shadow);
  EXPECT_EQ(rig->lights[0].fade, 256) << "at full strength";
  const int withRig = bkHeapFreeSpace();
  // Again without a shadow light: the old rig goes, the new one holds no light.
  level->SetupCharacterLightAndShadow(nullptr, nullptr);
  ASSERT_NE(level->m_pxShadowLightingRig, nullptr);
  EXPECT_EQ(level->m_pxShadowLightingRig->noofLights, 0);
  EXPECT_EQ(level->m_pxCharacterLight, nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), withRig) << "one rig at a time";
  // The mode frees its rig with itself.
  CGameMode_World* other = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  const int beforeOther = bkHeapFreeSpace();
  other->SetupCharacterLightAndShadow(nullptr, &shadow);
  EXPECT_LT(bkHeapFreeSpace(), beforeOther);
  other->Release();
  EXPECT_EQ(bkHeapFreeSpace(), withRig);
}

TEST_F(WorldRender, OverlaysTakeWidescreenOnlyWhenTheModeAllowsIt) {
  COverlayManager overlays;
  g_globalData.m_pxOverlayManager = &overlays;
  const struct {
    int widescreen, allow, x, y;
  } rows[] = {{0, 1, 4, 3}, {1, 1, 16, 9}, {1, 0, 4, 3}};
  for (const auto& r : rows) {
    g_globalData.m_boWidescreen = r.widescreen;
    level->m_boAllowWidescreenOverlays = r.allow;
    level->RenderNodes();
    EXPECT_EQ(overlays.m_nHorizontalAspect, r.x) << r.widescreen << r.allow;
    EXPECT_EQ(overlays.m_nVerticalAspect, r.y) << r.widescreen << r.allow;
  }
  g_globalData.m_pxOverlayManager = nullptr;
}

