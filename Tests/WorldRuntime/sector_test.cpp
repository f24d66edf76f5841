// World sectors: the passes and their pause tests, poll-flag unions, the fix-up sweep, condition
// priorities, the sector's package and its ray test.
#include "bDisplay/display.h"
#include "feCore/CFPackage.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"
#include "node_support.h"

using namespace worldtest;

namespace {

/// A moving advanced node that logs the passes it takes part in.
class PassNode : public TestAdvancedNode {
 public:
  // Both bits start set so that a pass is lost only when a test clears one of them: the end of
  // update asks for enabled, and the visibility pause test reads visible.
  PassNode() {
    nodeFlags.enabled = 1;
    nodeFlags.visible = 1;
  }
  // The letter is logged before the base class does the real work, so the order of letters in the
  // log is the order of the passes.
  void Update() override {
    log += 'U';
    TestAdvancedNode::Update();
  }
  void PostUpdate() override {
    log += 'P';
    TestAdvancedNode::PostUpdate();
  }
  void SectorLoaded() override { log += 'L'; }
  void SectorUnloaded() override { log += 'X'; }
  std::string log;
};

// Evaluating the node appends its priority to a vector shared by several nodes, so the vector ends
// up holding the order of evaluation. The vector is borrowed and has to outlive the node's last
// evaluation.
class LoggedCondition : public CFWorldNodeCondition {
 public:
  explicit LoggedCondition(std::vector<int>* order) : order(order) {}
  EFConditionEvalResult Eval() override {
    order->push_back(priority);
    return EFCONDITIONEVALRESULT_IDLE;
  }
  std::vector<int>* order;
};

class SectorTest : public NodeTest {
 protected:
  // The second argument of SetPollingFlags is a mask: bits named there take their value from the
  // first, so passing 0 with the same mask clears them. Update is asked for here, while
  // post-update is already on for these nodes, which is why a plain frame logs "UP".
  PassNode* AddPass(const char* name) {
    PassNode* n = Add(new ("File", 0, 0x1001) PassNode(), name);
    n->InitNode();
    n->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
    return n;
  }
  /// The update, post-update and end-of-update passes of one frame.
  void Passes() {
    // Validation has to come first, because the passes below consult the unions per node type, and
    // SetPollingFlags only takes effect on them once they are rebuilt.
    sector->ValidatePollFlags();
    sector->UpdateNodes();
    sector->PostUpdateNodes();
    sector->EndUpdate();
  }
};

}  // namespace

TEST_F(SectorTest, SectorFlagsAndConstruction) {
  TFSectorFlags f;
  f.allFlags = 0;
  f.worldSector = 1;
  // The flags are laid out from the top bit down. worldSector is the fourth bit, 0x10000000, and a
  // 1 in customReservedBlock gives 0x00010000. Moving a field in the structure breaks these
  // values.
  EXPECT_EQ(f.allFlags, 0x80000000u >> 3);
  f.allFlags = 0;
  f.customReservedBlock = 1;
  EXPECT_EQ(f.allFlags, 0x80000000u >> 15);
  EXPECT_EQ(sector->clientType, EFRESCLIENT_SECTOR);
  EXPECT_TRUE(sector->clientFlags.loadLast);
  EXPECT_TRUE(sector->sectorFlags.foundVisible);
  EXPECT_TRUE(sector->sectorFlags.useReservedBlock);
  EXPECT_EQ(sector->lastPoll, EFWORLDPOLL_NOOF);
  // All ones mark the node types as dirty from the start, so the first validation builds their
  // unions.
  EXPECT_EQ(sector->dirtyNodePolls, 0xFFFFFFFFu);
  EXPECT_EQ(sector->crc, bkStringLwrCRC("world", 0));
}

TEST_F(SectorTest, PassesRunInOrderOverNodesWithTheirPolls) {
  PassNode* node = AddPass("mover");
  node->movingTransform->velocityPer60th[0] = 1.0f;
  Passes();
  EXPECT_EQ(node->log, "UP");
  EXPECT_EQ(sector->lastPoll, EFWORLDPOLL_ENDUPDATE);
  EXPECT_EQ(sector->nextNode, nullptr);
  EXPECT_FLOAT_EQ(node->transform->position[0], CFSystem::deltaT60ths) << "the end of update made the move current";
  // A pass skips a whole type whose union lacks its flag: a flag set behind SetPollingFlags's back
  // is not seen until the type is marked dirty.
  node->SetPollingFlags(0, FWORLDPOLLFLAG_UPDATE);
  node->log.clear();
  Passes();
  EXPECT_EQ(node->log, "P");
  node->pollFlags.update = 1;
  node->log.clear();
  Passes();
  EXPECT_EQ(node->log, "P") << "the type's union still lacks update";
  // The bit is already set on the node by the direct write above, yet this call still has to bring
  // the union up to date. It must not return early when the value is unchanged.
  node->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  node->log.clear();
  Passes();
  EXPECT_EQ(node->log, "UP");
  node->SetPollingFlags(0, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_POSTUPDATE);
  node->log.clear();
  Passes();
  EXPECT_EQ(node->log, "");
  EXPECT_EQ(sector->nodePollFlags[EFWORLDNODETYPE_PROP].allFlags & FWORLDPOLLFLAG_UPDATE, 0u);
  // The world's union over its sectors.
  CFWorldSector* list[1] = {sector};
  // The world borrows an array on the stack, so the pointer and the count are put back before the
  // test ends.
  world->sectors = list;
  world->noofSectors = 1;
  node->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
  // One call carries the flag from the node up through the sector to the world. Update was cleared
  // on the node earlier, so it has to be absent here as well.
  world->ValidatePollFlags();
  EXPECT_TRUE(world->sectorPollFlags.evalConditions);
  EXPECT_FALSE(world->sectorPollFlags.update);
  EXPECT_EQ(world->dirtySectorPolls, 0);
  world->sectors = nullptr;
  world->noofSectors = 0;
}

// Each row gives a fresh node one reason to pause, or the same setting with the reason absent, and
// runs one frame. A paused node misses both the update and the post-update pass.
TEST_F(SectorTest, PauseTests) {
  CFWorldNodeRoom* hall = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  CFPackage loading;
  loading.state = EFPACKAGESTATE_LOADING;
  struct Case {
    const char* what;
    std::function<void(PassNode*)> setUp;
    bool handled;
  };
  const Case cases[] = {
      {"enabled", [](PassNode*) {}, true},
      {"disabled", [](PassNode* n) { n->nodeFlags.enabled = 0; }, false},
      {"not visible this frame", [](PassNode* n) {
         n->nodeFlags.pauseWhenNotVisible = 1;
         n->pollFlags.visibleThisFrame = 0;
       }, false},
      {"visible again", [](PassNode* n) { n->nodeFlags.pauseWhenNotVisible = 1; }, true},
      {"hidden", [](PassNode* n) {
         n->nodeFlags.pauseWhenNotVisible = 1;
         n->nodeFlags.visible = 0;
       }, false},
      {"sector not current", [this](PassNode* n) {
         n->nodeFlags.pauseWhenSectorNotCurrent = 1;
         world->currentSector = nullptr;
       }, false},
      {"sector current", [this](PassNode* n) {
         n->nodeFlags.pauseWhenSectorNotCurrent = 1;
         world->currentSector = sector;
       }, true},
      {"room not current", [](PassNode* n) { n->nodeFlags.pauseWhenRoomNotCurrent = 1; }, false},
      {"room current", [this, hall](PassNode* n) {
         n->nodeFlags.pauseWhenRoomNotCurrent = 1;
         world->currentRoom = hall;
       }, true},
      {"room not found visible", [hall](PassNode* n) {
         n->nodeFlags.pauseWhenRoomNotVisible = 1;
         hall->roomFlags.foundVisible = 0;
       }, false},
      {"sector not found visible", [this](PassNode* n) {
         n->nodeFlags.pauseWhenSectorNotVisible = 1;
         // visible is set while foundVisible is cleared, which shows that the pause test goes by
         // foundVisible.
         sector->sectorFlags.visible = 1;
         sector->sectorFlags.foundVisible = 0;
       }, false},
      {"not loaded, one package for the world", [this](PassNode* n) {
         n->nodeFlags.pauseWhenNotLoaded = 1;
         // A null package does not pause the node here, since without individualPackages the
         // sector counts as loaded whatever its package pointer holds.
         sector->package = nullptr;
       }, true},
      {"not loaded, per-sector packages", [this, &loading](PassNode* n) {
         n->nodeFlags.pauseWhenNotLoaded = 1;
         world->worldFlags.individualPackages = 1;
         sector->package = &loading;
       }, false},
  };
  for (const Case& c : cases) {
    PassNode* node = Add(new ("File", 0, 0x1001) PassNode(), "paused", hall);
    node->InitNode();
    node->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
    c.setUp(node);
    // The value goes into the next transform. It reaches the current one only through the end of
    // update, so 5 or 0 below tells whether that pass handled the node.
    node->nextTransform->position[1] = 5.0f;
    Passes();
    EXPECT_EQ(node->log, c.handled ? "UP" : "") << c.what;
    // The end of update applies no pause test, only enabled.
    EXPECT_EQ(node->transform->position[1], node->nodeFlags.enabled ? 5.0f : 0.0f) << c.what;
    node->Delete();
    // The setups also write to the world, the hall and the sector, which outlive the row. The
    // values the pause tests read are put back here, or one row's reason would pause the next
    // row's node.
    world->currentSector = nullptr;
    world->currentRoom = nullptr;
    world->worldFlags.individualPackages = 0;
    hall->roomFlags.foundVisible = 1;
    sector->sectorFlags.foundVisible = 1;
    sector->package = nullptr;
  }
}

TEST_F(SectorTest, AttachedMovingNodesAreFinishedByTheirAttachment) {
  PassNode* parent = AddPass("parent");
  PassNode* child = AddPass("child");
  child->MakeAttachment(parent, 0, FATTACHFLAG_POSITION, nullptr);
  // This value is overruled: the child follows its parent's position, and the parent still stands
  // at 0.
  child->nextTransform->position[2] = 3.0f;
  Passes();
  EXPECT_EQ(child->transform->position[2], 0.0f) << "skipped by the sector's end of update";
  // The flip count steps on before the attachment is updated, as it would between two frames.
  ++bFlipCount;
  child->UpdateAttachment();
  EXPECT_EQ(child->transform->position[2], 0.0f) << "the attachment placed it at its parent";
  parent->nextTransform->position[2] = 7.0f;
  // The parent's 7 has to become current before the child is updated. With no offset given, the
  // child then lands on exactly 7.
  Passes();
  ++bFlipCount;
  child->UpdateAttachment();
  EXPECT_EQ(child->transform->position[2], 7.0f);
}

TEST_F(SectorTest, NodesMadeDuringAFixupPassCatchUpAndEveryPassRunsOnce) {
  struct Maker : TestNode {
    void PostLoadFixup(CFMode_World* w, int pass) override {
      passes.push_back(pass);
      // The new node joins the sector while pass 0 is walking it. It has canMake left at false, so
      // it makes no sibling of its own and the chain stops at one.
      if (pass == 0 && canMake && !made) {
        made = new ("File", 0, 0x1001) Maker();
        sector->AttachSiblingNode(made, this);
      }
      TestNode::PostLoadFixup(w, pass);
    }
    std::vector<int> passes;
    Maker* made = nullptr;
    bool canMake = false;
  };
  Maker* first = Add(new ("File", 0, 0x1001) Maker(), "first");
  first->canMake = true;
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) sector->PostLoadFixup(pass);
  EXPECT_EQ(first->passes, (std::vector<int>{0, 1}));
  ASSERT_NE(first->made, nullptr);
  EXPECT_EQ(first->made->passes, (std::vector<int>{0, 1}));
  // The stage stands one past the last pass done: 2 after passes 0 and 1, for the late node too.
  EXPECT_EQ(first->made->postLoadFixupStage, 2);
}

TEST_F(SectorTest, ConditionNodesAreEvaluatedByPriority) {
  std::vector<int> order;
  // The nodes are added as 5, 9, 1, so neither the order of adding nor its reverse could give the
  // expected 9, 5, 1.
  for (int priority : {5, 9, 1}) {
    LoggedCondition* c = Add(new ("File", 0, 0x1001) LoggedCondition(&order), "cond");
    c->priority = priority;
    c->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
  }
  LoggedCondition* local = Add(new ("File", 0, 0x1001) LoggedCondition(&order), "local");
  local->priority = 7;
  // The argument of EvalConditions chooses between global and other conditions. Priority 7 would
  // show up between 9 and 5 if this node leaked into the global pass.
  local->global = 0;
  local->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
  // The sort reads the priorities as they stand now, so it has to follow the assignments above.
  sector->PrioritiseConditionNodes();
  sector->EvalConditions(1);
  EXPECT_EQ(order, (std::vector<int>{9, 5, 1}));
  EXPECT_EQ(sector->lastPoll, EFWORLDPOLL_EVALCONDITIONS);
  order.clear();
  sector->EvalConditions(0);
  EXPECT_EQ(order, (std::vector<int>{7}));
}

TEST_F(SectorTest, ManyConditionNodesSortTheSameInAndBeyondTheScratchRegion) {
  // More nodes than the 16 KB scratch region holds are sorted in a heap array.
  static unsigned char scratch[16 * 1024];
  void* saved = bLockedCache;
  // If an entry is an 8-byte pointer, 100 nodes need 800 bytes and fit in the region, while 3000
  // need 24,000 and exceed its 16,384.
  for (int count : {100, 3000}) {
    for (bool withCache : {true, false}) {
      bLockedCache = withCache ? scratch : nullptr;
      std::vector<int> order;
      std::vector<CFWorldNode*> made;
      for (int i = 0; i < count; ++i) {
        LoggedCondition* c = Add(new ("File", 0, 0x1001) LoggedCondition(&order), "c");
        // This scatters the priorities: 0, 919, 838, 757 and so on. They repeat after 1000 nodes,
        // so the larger count also sorts groups of three equal priorities.
        c->priority = (i * 7919) % 1000;
        c->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
        made.push_back(c);
      }
      sector->PrioritiseConditionNodes();
      sector->EvalConditions(1);
      ASSERT_EQ((int)order.size(), count);
      // Reading the list backwards must give a rising order, so it falls from front to back, and
      // equal neighbours are accepted.
      EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend())) << count << (withCache ? " with" : " without");
      // The nodes hold a pointer to this round's vector and would also add to the next round's
      // count, so they go before the vector does.
      for (CFWorldNode* n : made) n->Delete();
    }
  }
  bLockedCache = saved;
}

TEST_F(SectorTest, PackageNamesAndLoading) {
  world->SetRootPath("LV");
  snprintf(world->worldName, sizeof world->worldName, "TestWorld");
  CFWorldSector* east = NewSector("East");
  east->fGeneratePackageName();
  // With one package for the world the sector's name is left out, and the root path and world name
  // are lowered from "LV" and "TestWorld".
  EXPECT_STREQ(east->packageName, "lv\\testworld");
  EXPECT_EQ(east->IsLoaded(), 1) << "one package for the world: always loaded";
  world->worldFlags.individualPackages = 1;
  east->fGeneratePackageName();
  EXPECT_STREQ(east->packageName, "lv\\testworld_east");
  EXPECT_EQ(east->packageCRC, bkStringLwrCRC("lv\\testworld_east", 0));
  // With a package per sector, having no package means not loaded.
  EXPECT_EQ(east->IsLoaded(), 0);
  CFPackage package;
  package.state = EFPACKAGESTATE_LOADED;
  east->package = &package;
  EXPECT_EQ(east->IsLoaded(), 1);
  package.state = EFPACKAGESTATE_NOTLOADED;
  package.flags.empty = 1;
  // An empty package has nothing to load, so the sector counts as loaded even in the not-loaded
  // state.
  EXPECT_EQ(east->IsLoaded(), 1);
  // The package is a local, so the sector lets go of it before going on.
  east->package = nullptr;
  world->worldFlags.individualPackages = 0;
  // Loading and unloading tell the nodes that ask.
  PassNode* listener = Add(new ("File", 0, 0x1001) PassNode(), "ears", nullptr, east);
  listener->SetPollingFlags(FWORLDPOLLFLAG_SECTORLOAD, FWORLDPOLLFLAG_SECTORLOAD);
  Add(new ("File", 0, 0x1001) PassNode(), "deaf", nullptr, east);
  EXPECT_EQ(east->Load(nullptr), 1);
  east->Unload();
  EXPECT_EQ(listener->log, "LX");
}

TEST_F(SectorTest, AlwaysLoadedAndTheCameraRoom) {
  CFWorldSector* east = NewSector("east");
  CFWorldNodeRoom* room = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "room");
  struct Case {
    const char* what;
    bool withRoom;
    bool roomNeedsIt;
    bool current;
    bool stillNeeded;
  };
  const Case cases[] = {
      {"the camera's room needs it", true, true, false, true},
      {"the camera's room needs others", true, false, false, false},
      {"no room, the current sector", false, false, true, true},
      {"no room, another sector", false, false, false, false},
  };
  for (const Case& c : cases) {
    room->noofSectorsNeeded = 1;
    room->sectorsNeeded[0] = c.roomNeedsIt ? east : sector;
    world->currentRoom = c.withRoom ? room : nullptr;
    // In the first two rows the other sector is current, so a need for east can come from the room
    // alone.
    world->currentSector = c.current ? east : sector;
    east->SetAlwaysLoaded(1);
    EXPECT_TRUE(east->sectorFlags.packageNeeded) << c.what;
    // Clearing the flag works the need out again. With a current room its list of sectors decides;
    // without one, being the current sector does.
    east->SetAlwaysLoaded(0);
    EXPECT_FALSE(east->sectorFlags.alwaysLoaded) << c.what;
    EXPECT_EQ((bool)east->sectorFlags.packageNeeded, c.stillNeeded) << c.what;
  }
  world->currentRoom = nullptr;
}

TEST_F(SectorTest, ARayThroughTwoSimulationsGivesTheNearerHitOverTheWholeRay) {
  // The direction carries the length of the ray, 100 units here, and hit times are fractions of
  // that length.
  float start[4] = {0, 0, 0, 1}, dir[4] = {0, 0, 100, 0};
  TBSimRayTestParams params = {};
  EXPECT_EQ(sector->CheckRayCollisions(start, dir, &params, nullptr, nullptr, nullptr), 0) << "no simulation";
  // One ball in each of two simulations, the nearer one in either of them.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near ball in the first simulation" : "near ball in the second");
    CFWorldNodeSimulation* first = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "one");
    CFWorldNodeSimulation* second = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "two");
    ASSERT_TRUE(qftest::MakeSimulation(first->Simulation()));
    ASSERT_TRUE(qftest::MakeSimulation(second->Simulation()));
    _TBBody* nearBall = qftest::AddStaticSphere((nearFirst ? first : second)->Simulation(), 0, 0, 40, 1);
    qftest::AddStaticSphere((nearFirst ? second : first)->Simulation(), 0, 0, 80, 1);
    _TBCollision hit = {};
    params.flags = BSIMRAYTEST_NEAREST;
    params.collisionInfo = &hit;
    EXPECT_EQ(sector->CheckRayCollisions(start, dir, &params, nullptr, nullptr, nullptr), 1);
    // The near ball's surface is at 40 - 1 = 39, and 39 / 100 is 0.39. If the far ball is met
    // first, at 79, a time measured on a ray cut there would be 39 / 79, about 0.494, so the
    // result must refer to the full ray.
    EXPECT_NEAR(hit.time, 0.39f, 1e-5);
    EXPECT_NEAR(hit.impact[2], 39.0f, 1e-4);
    EXPECT_EQ(params.excludeGroups, 0u) << "the exclusion is for the call only";
    EXPECT_EQ(dir[2], 100.0f) << "the caller's direction is left alone";
    EXPECT_EQ(params.body, nearBall);
    // A ray that ends before the nearer ball reaches neither.
    float shortDir[4] = {0, 0, 30, 0};
    EXPECT_EQ(sector->CheckRayCollisions(start, shortDir, &params, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(params.body, nullptr);
    first->Delete();
    second->Delete();
  }
}
