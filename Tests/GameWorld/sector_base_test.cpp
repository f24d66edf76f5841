// The game's sector: its sound package follows the sector's need unless the world's audio packages are
// unlimited, and the tree of a root collision node leaves collision, its simulation objects paused,
// while the sector is not loaded.
#include <gtest/gtest.h>

#include "../WorldRuntime/node_support.h"
#include "Game/CSectorBase.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "qfsimworld.h"
#include "worldScriptWriterPhysics.h"

using namespace worldtest;

namespace {

// Each test runs on a world whose own sector is flagged as the world sector and holds the one
// simulation; the game sectors under test are built beside it, filled with nodes by the helpers
// and then put through Fixup.
class SectorBaseTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    world->worldSector = sector;
    sector->sectorFlags.worldSector = 1;
    physics = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "physics");
    qftest::MakeSimulation(physics->Simulation());
  }
  void TearDown() override {
    // The sectors were built on world, so they go before the base class takes that world down.
    for (CSectorBase* s : sectors) delete s;
    world->worldSector = nullptr;
    NodeTest::TearDown();
  }
  // The package name decides the sound package's name: "east" gives "lv\level_east", and the
  // fix-up is expected to put "s_" in front of that. The fixture owns the sector and deletes it in
  // TearDown.
  CSectorBase* GameSector(const char* name) {
    sectors.push_back(new ("File", 0, 0x1001) CSectorBase(name, nullptr, world));
    snprintf(sectors.back()->packageName, sizeof sectors.back()->packageName, "lv\\level_%s", name);
    return sectors.back();
  }
  /// A collision node of the sector in the world sector's simulation, of the root class when asked.
  CFWorldNodeCollisionNode* Collision(const char* name, CFWorldSector* in, bool root) {
    CFWorldNodeCollisionNode* n = Add(new ("File", 0, 0x1001) CFWorldNodeCollisionNode(), name, nullptr, in);
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    qftools::WriteCollisionNodeRecord(s, qftools::CollisionNodeRecordDesc());
    // The bytes go into a variable that outlives this call, because the world is handed a pointer
    // to them; the next Collision call replaces them.
    script = Form(s, false);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = 0;
    n->ParseNode(world);
    // The class number is all that tells a root from the other collision nodes here, and it must
    // be set before Fixup looks for it.
    if (root) {
      n->entityClass = new ("File", 0, 0x1001) CECEntityClassNULL();
      n->entityClass->classEnum = 125;
    }
    return n;
  }
  /// A simulation object with a ball body whose collision node hangs under parent.
  CFWorldNodeSimulationObject* Object(const char* name, CFWorldSector* in, _TBCollisionNode* parent) {
    CFWorldNodeSimulationObject* o = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), name, nullptr, in);
    o->pauseType = EFSIMOBJECTPAUSE_PERMDISABLE;
    _TBBody* ball = qftest::AddStaticSphere(physics->Simulation(), 0, 0, 0, 1);
    // Body and object point at each other, so a walk over collision nodes that meets the ball can
    // reach the object to pause it.
    ball->feSimulationObjectNode = o;
    o->body = ball;  // the object's own (of no body kind, so the fix-up leaves it where it is)
    bcCollisionNodeMove(ball->cNode, parent);
    return o;
  }
  // Both end passes are included. The sound package's name and the root collision node are read by
  // the tests only after this has run.
  void Fixup(CSectorBase* s) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(pass);
  }
  CFWorldNodeSimulation* physics = nullptr;
  std::vector<CSectorBase*> sectors;
};

}  // namespace

TEST_F(SectorBaseTest, TheSoundPackageFollowsTheSectorUnlessAudioPackagesAreUnlimited) {
  fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
  fePackageHandler->fInitialise();
  CSectorBase* east = GameSector("east");
  EXPECT_STREQ(east->m_szAudioPackage, "");
  Fixup(east);
  EXPECT_STREQ(east->m_szAudioPackage, "s_lv\\level_east");
  world->audioPackageAllocation = EFWORLDALLOCATION_UNLIMITED;
  east->SetPackageNeeded(1);
  // The handle may or may not exist at this point; what matters is that nobody has raised its
  // priority.
  if (CFPackage* never = fePackageHandler->GetPackageHandle("s_lv\\level_east")) {
    EXPECT_EQ(never->fGetHighestPriority(), EFPACKAGEPRIORITY_NOTNEEDED) << "never asked for";
  }
  EXPECT_TRUE(east->sectorFlags.packageNeeded) << "the engine's part still runs";
  // One past UNLIMITED is simply a value that is not UNLIMITED, which lets the sound package
  // follow the sector.
  world->audioPackageAllocation = (EFWorldPackageAllocation)(EFWORLDALLOCATION_UNLIMITED + 1);
  // The sector is already flagged as needed from the call above, so a repeated request must still
  // reach the sound package.
  east->SetPackageNeeded(1);
  CFPackage* sound = fePackageHandler->GetPackageHandle("s_lv\\level_east");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->fGetHighestPriority(), EFPACKAGEPRIORITY_NEEDED);
  east->SetPackageNeeded(0);
  EXPECT_EQ(sound->fGetHighestPriority(), EFPACKAGEPRIORITY_NOTNEEDED);
  EXPECT_FALSE(east->sectorFlags.packageNeeded);
  world->audioPackageAllocation = EFWORLDALLOCATION_UNLIMITED;
  // The sectors outlive the handler: TearDown deletes them after this pointer is null.
  fePackageHandler->fShutdown();
  delete fePackageHandler;
  fePackageHandler = nullptr;
}

TEST_F(SectorBaseTest, ARootCollisionNodesTreeIsParkedWhileTheSectorIsNotLoaded) {
  CSectorBase* east = GameSector("east");
  CFWorldNodeCollisionNode* root = Collision("root", east, true);
  CFWorldNodeSimulationObject* crate = Object("crate", east, root->cNode);
  _TBCollisionSpace* space = physics->space;
  Fixup(east);
  ASSERT_EQ(east->m_pxRootCollisionNode, root);
  EXPECT_EQ(root->cNode->spaceParent, &space->noCollisionNode) << "out of collision from the start";
  EXPECT_EQ(crate->simObjectFlags.paused, 1u);
  // Resuming the crate by hand before the load means the 0 checked afterwards is not Load's doing;
  // it also gives Unload a running object to pause.
  crate->Pause(0, crate->pauseType);
  EXPECT_EQ(east->Load(nullptr), 1);
  EXPECT_EQ(root->cNode->spaceParent, nullptr) << "back where it was";
  EXPECT_EQ(crate->simObjectFlags.paused, 0u) << "objects resume by themselves";
  east->Unload();
  EXPECT_EQ(root->cNode->spaceParent, &space->noCollisionNode);
  EXPECT_EQ(crate->simObjectFlags.paused, 1u);
}

TEST_F(SectorBaseTest, OnlyTheFirstCollisionNodeOfASectorOtherThanTheWorldSectorCanBeTheRoot) {
  // The first of the sector's collision nodes is not of the root class, a later one is.
  CSectorBase* east = GameSector("east");
  CFWorldNodeCollisionNode* a = Collision("a", east, false);
  CFWorldNodeCollisionNode* b = Collision("b", east, false);
  // The test reads the head of the sector's list instead of assuming that the node added first
  // stands there, then gives the root class to the other one.
  CFWorldNode* first = east->firstNodeOfType[EFWORLDNODETYPE_COLLISIONNODE];
  CFWorldNodeCollisionNode* later = first == a ? b : a;
  later->entityClass = new ("File", 0, 0x1001) CECEntityClassNULL();
  later->entityClass->classEnum = 125;
  Fixup(east);
  EXPECT_EQ(east->m_pxRootCollisionNode, nullptr);
  EXPECT_EQ(later->cNode->spaceParent, nullptr) << "left in collision";
  // The world sector never has one.
  CSectorBase* main = GameSector("main");
  // The sector's only collision node is of the root class this time, so the world sector flag
  // alone keeps it from being taken.
  main->sectorFlags.worldSector = 1;
  Collision("root", main, true);
  Fixup(main);
  EXPECT_EQ(main->m_pxRootCollisionNode, nullptr);
}
