// The global data's level services: the level's shared nodes found at its start, a node's room and
// sector, and the first texture of an actor.
#include <gtest/gtest.h>
#include <string.h>

#include "Game/CGlobalData.h"
#include "bActor/actor.h"
#include "bKernel/crc.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "qftest.h"

namespace {

class LevelServices : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    worldSector = new ("File", 0, 0x1001) CFWorldSector("Level", nullptr, level);
    level->worldSector = worldSector;
    g_globalData.m_pxCurrentLevel = level;
  }
  void TearDown() override {
    level->worldSector = nullptr;  // the test's own
    delete worldSector;
    level->Release();
    bShutdownHeap();
  }
  /// A node of that name in the sector and in the world's lookup tree.
  void Place(CFWorldNode* node, const char* name, CFWorldSector* sector) {
    node->crc = bkStringLwrCRC(name, 0);
    node->fAttachToSector(sector);
    if (!level->bsTreeRoot)
      level->bsTreeRoot = node;
    else
      level->bsTreeRoot->fAddBSTreeNode(node);
  }
  CGameMode_World* level = nullptr;
  CFWorldSector* worldSector = nullptr;
};

}  // namespace

TEST_F(LevelServices, TheLevelsSharedNodesAreFoundInItsWorldSectorAtItsStart) {
  CFWorldSector otherSector("Other", nullptr, level);
  {
    CFWorldNode generic(EFWORLDNODETYPE_EFFECT, EFWORLDNODESUBTYPE_FIRST), slider(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_TEXTUREOVERLAY),
        elsewhere(EFWORLDNODETYPE_EFFECT, EFWORLDNODESUBTYPE_FIRST);
    Place(&generic, "General Warp In Effect", worldSector);
    Place(&slider, "Fuel Pipe Slider", worldSector);
    Place(&elsewhere, "Warp In Effect", &otherSector);  // not in the world sector: not taken
    g_globalData.m_nCurrentSubtitle = 3;
    g_globalData.InitAtLevelStart();
    EXPECT_EQ(g_globalData.m_pxGenericAppearEffect, &generic);
    EXPECT_EQ(g_globalData.m_pxPickupAppearEffect, nullptr);
    EXPECT_EQ(g_globalData.m_pxFuelSliderTexture, &slider);
    EXPECT_EQ(slider.viewportFlags, 0xFFFFFFFDu) << "only the second visibility bit is cleared";
    EXPECT_EQ(g_globalData.m_nCurrentSubtitle, 0);
    // The level's end forgets them.
    g_globalData.ShutdownAtLevelEnd();
    EXPECT_EQ(g_globalData.m_pxGenericAppearEffect, nullptr);
    EXPECT_EQ(g_globalData.m_pxFuelSliderTexture, nullptr);
    g_globalData.m_pxCurrentLevel = level;
  }
  // Without a level (or a world sector) nothing is found and nothing fails.
  level->worldSector = nullptr;
  g_globalData.InitAtLevelStart();
  EXPECT_EQ(g_globalData.m_pxGenericAppearEffect, nullptr);
  level->worldSector = worldSector;
}

TEST_F(LevelServices, ANodesRoomAndSectorAreItsOwn) {
  CFWorldNodeRoom room;
  CFWorldNode node(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST);
  node.fAttachToSector(worldSector);
  node.room = &room;
  const float offset[4] = {0.0f, 0.0f, 10.0f, 0.0f};
  CFWorldNodeRoom* foundRoom = nullptr;
  CFWorldSector* foundSector = nullptr;
  g_globalData.FindRoomAndSectorFromNodeAndOffset(&node, offset, &foundRoom, &foundSector);
  EXPECT_EQ(foundRoom, &room);
  EXPECT_EQ(foundSector, worldSector);
  g_globalData.FindRoomAndSectorFromNodeAndOffset(nullptr, offset, &foundRoom, &foundSector);
  EXPECT_EQ(foundRoom, nullptr);
  EXPECT_EQ(foundSector, nullptr);
  node.room = nullptr;
}

namespace {
// Image records hold 32-bit addresses: the actor lives in static storage.
_TBActor gActor;
_TBActorNode gNodes[4];
_TBMeshBatch gBatches[4];
_TBSoftSkinBatch gSkinBatches[2];
_TBTexture gTextures[3];

void Ring(std::initializer_list<_TBActorNode*> siblings, _TBActorNode* parent) {
  std::vector<_TBActorNode*> v(siblings);
  for (size_t i = 0; i < v.size(); ++i) {
    v[i]->next = v[(i + 1) % v.size()];
    v[i]->prev = v[(i + v.size() - 1) % v.size()];
    v[i]->parent = parent;
  }
  if (parent) parent->children = v[0];
}
}  // namespace

TEST_F(LevelServices, TheFirstActorTextureIsTheFirstOfAMeshNodeDepthFirstThenTheSkins) {
  memset((void*)&gActor, 0, sizeof gActor);
  memset((void*)gNodes, 0, sizeof gNodes);
  memset((void*)gBatches, 0, sizeof gBatches);
  memset((void*)gSkinBatches, 0, sizeof gSkinBatches);
  // root (a bone) with children [A (child C), B]; A's batch has no texture, C's has the first, B's the
  // second.
  gActor.rootNode = &gNodes[0];
  Ring({&gNodes[0]}, nullptr);
  Ring({&gNodes[1], &gNodes[2]}, &gNodes[0]);
  Ring({&gNodes[3]}, &gNodes[1]);
  gNodes[0].type = BACTORNODETYPE_SOFTBONE;
  for (int i = 1; i < 4; ++i) {
    gNodes[i].type = BACTORNODETYPE_MESH;
    gNodes[i].mesh.mesh.noofBatches = 1;
    gNodes[i].mesh.mesh.batches = &gBatches[i];
  }
  gBatches[2].texture1 = &gTextures[1];
  gBatches[3].texture1 = &gTextures[0];
  EXPECT_EQ(g_globalData.GetFirstActorTexture(&gActor), &gTextures[0]);
  gBatches[3].texture1 = nullptr;
  EXPECT_EQ(g_globalData.GetFirstActorTexture(&gActor), &gTextures[1]);
  // A texture on a node that is no mesh is not looked at.
  gNodes[2].type = BACTORNODETYPE_SOFTBONE;
  EXPECT_EQ(g_globalData.GetFirstActorTexture(&gActor), nullptr);
  // Failing the meshes, the actor's own materials.
  gActor.softSkin.noofBatches = 2;
  gActor.softSkin.batches = gSkinBatches;
  gSkinBatches[0].texture1 = &gTextures[2];
  EXPECT_EQ(g_globalData.GetFirstActorTexture(&gActor), &gTextures[2]);
  EXPECT_EQ(g_globalData.GetFirstActorTexture(nullptr), nullptr);
}
