// The running world's frame: the passes in order and the sectors that take part, node and sector
// lookup by name, the current sector's and room's fog, the room's lists and the sector packages it
// needs, nodes made while the world runs, and the sound listener at the camera.
#include <string>
#include <vector>

#include "bKernel/heap.h"
#include "bSound/wave.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFPackage.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "load_support.h"

using namespace worldtest;

namespace {

// Drives a world frame by frame and compares what ran with an expected string. The node classes
// below append a letter and the current poll to one shared log as their passes are called, and
// Frame clears the log, updates the world and returns it. WorldFrameTest builds its sectors, nodes
// and lookup tree in code, so a test can change a single flag and look at the next frame; one
// further test goes through the real load. The later tests leave the log aside and check lookups,
// fog, rooms, node creation and the sound listener on the same world.
std::string& FrameLog() {
  static std::string log;
  return log;
}

/// Logs a pass with the world's current poll: "U0" is the update pass seen in poll 0.
void LogPass(CFWorldNode* node, char pass) {
  // A node outside any sector has no world to ask and is logged with poll -1.
  CFMode_World* world = node->sector ? node->sector->world : nullptr;
  FrameLog() += pass;
  FrameLog() += std::to_string(world ? world->currentPoll : -1);
  FrameLog() += ' ';
}

// Each override logs first and then calls the base class, so transforms and attachments are still
// processed as in a normal node.
class FrameProp : public CFWorldNodeAdvanced {
 public:
  FrameProp() : CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST) {
    nodeFlags.enabled = nodeFlags.visible = 1;
  }
  void Update() override {
    LogPass(this, 'U');
    CFWorldNodeAdvanced::Update();
  }
  void PostUpdate() override {
    LogPass(this, 'P');
    CFWorldNodeAdvanced::PostUpdate();
  }
};

// G for a global condition and C for a local one. Returning IDLE without calling the base Eval
// keeps actions out of the frame.
class FrameCondition : public CFWorldNodeCondition {
 public:
  explicit FrameCondition(int isGlobal) { global = isGlobal; }
  EFConditionEvalResult Eval() override {
    LogPass(this, global ? 'G' : 'C');
    return EFCONDITIONEVALRESULT_IDLE;
  }
};

// Has to be enabled to be stepped. E appears in the log when the world reaches its end-of-update
// pass.
class FrameSimulation : public CFWorldNodeSimulation {
 public:
  FrameSimulation() { nodeFlags.enabled = 1; }
  int SimulationStep() override {
    LogPass(this, 'E');
    return 0;
  }
};

/// A node kind made by CreateNode: it logs what it is given and its fix-up passes.
class MadeNode : public CFWorldNode {
 public:
  MadeNode() : CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST) {}
  // Keeps only the pointer, so a test can compare it with the one it passed in.
  void InitialiseFromStructure(void* params) override { given = params; }
  // Collects the pass numbers as text, so "01" means pass 0 and then pass 1.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override {
    passes += std::to_string(passNumber);
    CFWorldNode::PostLoadFixup(worldPtr, passNumber);
  }
  void* given = nullptr;
  std::string passes;
};
// Has the signature that frRegisterNodeFactory expects; CreateNode reaches it through the class
// crc.
CFWorldNode* NodeFactory_MadeNode() { return new ("File", 0, 0x1001) MadeNode(); }

/// A running world built in code: sectors "World", "S1", "S2" ... (all enabled) and nodes put in the
/// lookup tree as the load would.
class WorldFrameTest : public EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    FrameLog().clear();
    // The frame times are global, so they are saved here and put back in TearDown to keep one test
    // from changing the next.
    saved60ths = CFSystem::deltaT60ths;
    savedSeconds = CFSystem::deltaTSeconds;
    // One sixtieth of a second per frame, so timers kept in sixtieths move by exactly 1.
    CFSystem::deltaT60ths = 1.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
  }
  void TearDown() override {
    // A test may already have deleted the world and set the pointer to null, in which case this
    // does nothing.
    delete world;
    CFSystem::deltaT60ths = saved60ths;
    CFSystem::deltaTSeconds = savedSeconds;
    EntityClassTest::TearDown();
  }
  // Call this once, before Add or Populate, which index into the array made here. Index 0 becomes
  // the world sector.
  void MakeSectors(int count) {
    world->sectors = (CFWorldSector**)bkHeapCalloc((unsigned int)count * sizeof(CFWorldSector*), 0, "File", 0, 0x2001);
    world->noofSectors = count;
    for (int i = 0; i < count; ++i) {
      const std::string name = i ? "S" + std::to_string(i) : "World";
      CFWorldSector* s = new ("File", 0, 0x1001) CFWorldSector(name.c_str(), nullptr, world);
      s->sectorFlags.enabled = 1;
      world->sectors[i] = s;
    }
    world->worldSector = world->sectors[0];
    world->worldSector->sectorFlags.worldSector = world->worldSector->sectorFlags.alwaysLoaded = 1;
    // Nothing was parsed, so the status is set by hand to that of a completed load.
    world->parseStatus = EFPARSESTATUS_SUCCESS;
  }
  template <class T>
  T* Add(T* node, const char* name, int sectorIndex, CFWorldNode* parent = nullptr) {
    // Set before the node enters the search tree, because lookups go by the crc. The lower-case
    // form is used, so lookups by name can ignore case.
    node->crc = bkStringLwrCRC(name, 0);
    CFWorldSector* s = world->sectors[sectorIndex];
    if (parent)
      s->AttachChildNode(node, parent);
    else
      s->AttachSiblingNode(node, nullptr);
    // The first node becomes the root, and later ones are inserted below it.
    if (!world->bsTreeRoot)
      world->bsTreeRoot = node;
    else
      world->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  /// A prop that updates and post-updates, a global and a local condition and a simulation node.
  FrameProp* Populate(int sectorIndex) {
    const std::string tag = std::to_string(sectorIndex);
    FrameProp* prop = Add(new ("File", 0, 0x1001) FrameProp(), ("prop" + tag).c_str(), sectorIndex);
    // Gives the prop its transforms, which the movement checks need.
    prop->InitNode();
    // The prop is polled only for the passes it asks for. This gives it one U and one P in each
    // frame it takes part in.
    prop->SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_POSTUPDATE, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_POSTUPDATE);
    // The global condition is added first and the local one second, with 1 or 0 at the end of the
    // name to keep the two crcs apart.
    for (int global : {1, 0}) {
      FrameCondition* c = Add(new ("File", 0, 0x1001) FrameCondition(global), ("cond" + tag + std::to_string(global)).c_str(),
                              sectorIndex);
      c->nodeFlags.enabled = 1;
      c->SetPollingFlags(FWORLDPOLLFLAG_EVALCONDITIONS, FWORLDPOLLFLAG_EVALCONDITIONS);
    }
    Add(new ("File", 0, 0x1001) FrameSimulation(), ("sim" + tag).c_str(), sectorIndex);
    return prop;
  }
  /// One frame of the world (attachments follow once per flip).
  std::string Frame() {
    FrameLog().clear();
    // Attachments are processed once per flip, so without a new count the second frame of a test
    // would leave them behind.
    ++bFlipCount;
    world->Update();
    return FrameLog();
  }
  CFDisplayContext* GiveDisplay() {
    CFDisplayContext* display = new ("File", 0, 0x100D) CFDisplayContext("CFDisplayContext");
    // The display has to be in place before a sector or room is made current, or there is nothing
    // to fade.
    world->SetDisplayContext(display);
    return display;
  }

  CFMode_World* world = nullptr;
  float saved60ths = 1.0f, savedSeconds = 1.0f;
};

// Derives every value from base so that FadingTo can recompute them. Base 20 gives fog 20, 21, 22,
// clear colour 30 to 33, near 200 and far 2000.
void SetFog(CFWorldSector* s, int localFog, int fogEnabled, unsigned char base, float fadeSeconds) {
  s->sectorFlags.localFog = localFog;
  s->sectorFlags.fogEnabled = fogEnabled;
  for (int i = 0; i < 3; ++i) s->fogColour[i] = (unsigned char)(base + i);
  for (int i = 0; i < 4; ++i) s->clearColour[i] = (unsigned char)(base + 10 + i);
  s->fogNearDist = base * 10.0f;
  s->fogFarDist = base * 100.0f;
  s->fogFadeTimeSeconds = fadeSeconds;
}

/// The display context is fading, linearly over time60ths, to the fog and clear colour made from base.
::testing::AssertionResult FadingTo(const CFDisplayContext* d, unsigned char base, float time60ths, int fogFlag) {
  // Looks at the values being faded to, not the current ones, so it can be called directly after
  // the change. The caller passes the time in sixtieths: 0.5 seconds is 30.
  const int fog[3] = {d->rFogDesired, d->gFogDesired, d->bFogDesired};
  const int flip[4] = {d->rFlipDesired, d->gFlipDesired, d->bFlipDesired, d->aFlipDesired};
  for (int i = 0; i < 3; ++i)
    if (fog[i] != base + i) return ::testing::AssertionFailure() << "fog component " << i << " is " << fog[i];
  for (int i = 0; i < 4; ++i)
    if (flip[i] != base + 10 + i) return ::testing::AssertionFailure() << "clear component " << i << " is " << flip[i];
  if (d->fogNearDistDesired != base * 10.0f || d->fogFarDistDesired != base * 100.0f)
    return ::testing::AssertionFailure() << "fog distances " << d->fogNearDistDesired << " " << d->fogFarDistDesired;
  if (d->fogColourChangeType != EFCHANGETYPE_LINEAR || d->flipChangeType != EFCHANGETYPE_LINEAR ||
      d->fogDistChangeType != EFCHANGETYPE_LINEAR)
    return ::testing::AssertionFailure() << "not a linear fade";
  if (d->fogColourChangeTime60ths != time60ths || d->flipChangeTime60ths != time60ths || d->fogDistChangeTime60ths != time60ths)
    return ::testing::AssertionFailure() << "fade time " << d->fogColourChangeTime60ths;
  if ((int)d->flags.fog != fogFlag) return ::testing::AssertionFailure() << "fog flag " << d->flags.fog;
  return ::testing::AssertionSuccess();
}

}  // namespace

// --- The frame -----------------------------------------------------------------------------------

TEST_F(WorldFrameTest, PassesRunInOrderEachInItsPollThenAttachmentsFollowTheMovedParent) {
  MakeSectors(1);
  FrameProp* parent = Populate(0);
  FrameProp* child = Add(new ("File", 0, 0x1001) FrameProp(), "child", 0);
  child->InitNode();
  // The child asks for no polling itself, so it adds no U. The second P in the expected log is the
  // child's, which takes part as an attachment.
  child->MakeAttachment(parent, 0, FATTACHFLAG_POSITION, nullptr);
  // A move is written to nextTransform and reaches transform at the end of the update. The child
  // has offset 0, so it ends up at the same 4.
  parent->nextTransform->position[0] = 4.0f;
  // Update, then the global and the local condition, post-update (the child's too), end of update.
  const std::string log = Frame();
  // The digits identify polls and are not a running order: the conditions' poll 7 comes between
  // update (0) and post-update (1).
  EXPECT_EQ(log, "U0 G7 C7 P1 P1 E2 ");
  EXPECT_EQ(world->currentPoll, EFWORLDPOLL_NOOF);
  EXPECT_EQ(parent->transform->position[0], 4.0f) << "moved at the end of update";
  EXPECT_EQ(child->transform->position[0], 4.0f) << "the attachment ran after the parent moved";
  // One bit per sector, and sector 0 is bit 0.
  EXPECT_EQ(world->sectorEnabledFlags[0], 1u);
}

TEST_F(WorldFrameTest, WithDontUpdateNodesTheContextsRunButNoPass) {
  MakeSectors(1);
  Populate(0);
  CFDisplayContext* display = GiveDisplay();
  // A fade of ten sixtieths towards 100, which gives the display something that visibly advances
  // in one frame.
  display->SetFogColour(100, 100, 100, EFCHANGETYPE_LINEAR, 10.0f);
  world->worldFlags.dontUpdateNodes = 1;
  const float before = world->timeRunning60ths;
  EXPECT_EQ(Frame(), "");
  // The world's clock goes on while its nodes stand still.
  EXPECT_EQ(world->timeRunning60ths, before + 1.0f);
  EXPECT_LT(display->rFog, display->rFogInitial) << "the fog fade advanced";
  world->worldFlags.dontUpdateNodes = 0;
  EXPECT_EQ(Frame(), "U0 G7 C7 P1 E2 ");
}

TEST_F(WorldFrameTest, OnlyEnabledSectorsTakePartFromTheNextFrame) {
  // The enabled bits are held in words of 32, so 64 sectors fill exactly two.
  MakeSectors(64);
  for (int i = 0; i < 64; ++i) {
    Populate(i);
    world->sectors[i]->sectorFlags.enabled = i == 32;
  }
  // The only enabled one of 64 sits alone in the second word of the bit array.
  EXPECT_EQ(Frame(), "U0 G7 C7 P1 E2 ");
  EXPECT_EQ(world->sectorEnabledFlags[0], 0u);
  EXPECT_EQ(world->sectorEnabledFlags[1], 1u);
  // The bit array is rebuilt from the sector flags on each update, so a changed flag counts from
  // the next frame. Sector 63 is bit 31 of the second word, 0x80000000.
  world->sectors[32]->sectorFlags.enabled = 0;
  world->sectors[63]->sectorFlags.enabled = 1;
  EXPECT_EQ(Frame(), "U0 G7 C7 P1 E2 ");
  EXPECT_EQ(world->sectorEnabledFlags[1], 0x80000000u);
  world->sectors[63]->sectorFlags.enabled = 0;
  EXPECT_EQ(Frame(), "");
}

TEST_F(WorldFrameTest, ASectorPausedUntilLoadedKeepsOnlyItsGlobalConditions) {
  MakeSectors(2);
  Populate(1);
  world->sectors[0]->sectorFlags.enabled = 0;
  CFWorldSector* s = world->sectors[1];
  // Lets the sector's nodes run only while its package is loaded, except for global conditions,
  // which go on regardless.
  s->sectorFlags.pauseWhenNotLoaded = 1;
  CFPackage loaded;
  loaded.state = EFPACKAGESTATE_LOADED;
  // Without individual packages the sector's own pointer does not matter. With them, a null
  // package counts as not loaded and only the global condition still runs.
  const struct {
    const char* what;
    int individualPackages;
    CFPackage* package;
    const char* log;
  } cases[] = {
      {"one package for the world counts as loaded", 0, nullptr, "U0 G7 C7 P1 E2 "},
      {"its own package, not loaded", 1, nullptr, "G7 "},
      {"its own package, loaded", 1, &loaded, "U0 G7 C7 P1 E2 "},
  };
  for (const auto& c : cases) {
    world->worldFlags.individualPackages = c.individualPackages;
    s->package = c.package;
    EXPECT_EQ(Frame(), c.log) << c.what;
  }
  // The package is a local variable, while the sector lives on until TearDown, so the pointer is
  // taken back first.
  s->package = nullptr;
  world->worldFlags.individualPackages = 0;
}

TEST_F(LoadTest, ALoadedWorldStartsInTheWorldSectorsFogAndRunsItsEnabledSectors) {
  for (bool binary : {false, true}) {
    qftools::WsWorld w = SmallWorld();
    qftools::WsSector& main = w.sectors[0];
    main.fogEnabled = 1;
    main.fog[0] = 30, main.fog[1] = 31, main.fog[2] = 32;
    main.clear[0] = 40, main.clear[1] = 41, main.clear[2] = 42, main.clear[3] = 43;
    main.fogNear = 5.0f, main.fogFar = 50.0f, main.fogFade = 1.5f;
    // With the second sector off, the enabled bits must come out as 1, the world sector alone.
    w.sectors[1].enabled = 0;
    NewWorld(w, binary);
    CFDisplayContext* display = new ("File", 0, 0x100D) CFDisplayContext("CFDisplayContext");
    // Set before Load so that the starting fog has a display to go to.
    world->SetDisplayContext(display);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->currentSector, world->worldSector);
    EXPECT_EQ(display->rFogDesired, 30);
    EXPECT_EQ(display->aFlipDesired, 43);
    EXPECT_EQ(display->fogFarDistDesired, 50.0f);
    // The record gives 1.5 seconds, and the fade runs in sixtieths: 1.5 * 60 = 90.
    EXPECT_EQ(display->fogColourChangeTime60ths, 90.0f);
    EXPECT_TRUE(display->flags.fog);
    for (int i = 0; i < 3; ++i) world->Update();
    EXPECT_EQ(world->sectorEnabledFlags[0], 1u) << "only the world sector is enabled";
    EXPECT_EQ(world->currentPoll, EFWORLDPOLL_NOOF);
  }
}

// --- Lookup --------------------------------------------------------------------------------------

TEST_F(WorldFrameTest, LookupsFindNodesFirstAndSectorsOnlyWhenAllowedAndNeverAsNodes) {
  MakeSectors(3);
  CFWorldSector* east = world->sectors[1];
  // A sector whose name a node also has: the node wins.
  CFWorldNode* lamp = Add(new ("File", 0, 0x1001) TestNode(), "Lamp", 2);
  Add(new ("File", 0, 0x1001) TestNode(), "S2", 0);
  // Starts as a sector that none of the failing lookups should return, so a write to it would
  // show.
  CFWorldSector* untouched = world->sectors[0];
  CFWorldSector* where = untouched;

  // The last argument decides about sectors: 0 lets the search fall back to them and 1 restricts
  // it to nodes.
  TFNodeLookup found = world->FindNodeByCrc(bkStringLwrCRC("nobody", 0), &where, 0);
  EXPECT_EQ((CFWorldNode*)found, nullptr);
  EXPECT_FALSE(found.IsSector());
  EXPECT_EQ(where, untouched) << "sectorPtr is left as it was";

  found = world->FindNodeByCrc(bkStringLwrCRC("lamp", 0), &where, 0);
  EXPECT_EQ((CFWorldNode*)found, lamp);
  EXPECT_EQ(where, world->sectors[2]);

  // A sector's name with sectors allowed finds the sector, but as no node.
  where = untouched;
  found = world->FindNodeByCrc(east->crc, &where, 0);
  EXPECT_TRUE(found.IsSector());
  EXPECT_EQ(found.sector, east);
  // A lookup that found a sector converts to a null node, so code that only wants nodes need not
  // test for sectors.
  EXPECT_EQ((CFWorldNode*)found, nullptr);
  EXPECT_EQ(where, untouched);
  // The same crc as before, but with sectors excluded the search comes back empty.
  found = world->FindNodeByCrc(east->crc, nullptr, 1);
  EXPECT_FALSE(found.IsSector());
  EXPECT_EQ((CFWorldNode*)found, nullptr);

  // Sector 2 is called S2, and so is a node in sector 0. Nodes are searched first, so the sector
  // is hidden even where sectors are allowed.
  found = world->FindNodeByCrc(world->sectors[2]->crc, nullptr, 0);
  EXPECT_FALSE(found.IsSector()) << "a node of the name comes first";
  EXPECT_NE((CFWorldNode*)found, nullptr);

  // FindNode lower-cases the name before taking the crc, which matches the lower-case crc that Add
  // stored.
  for (const char* name : {"Lamp", "LAMP", "lamp"}) EXPECT_EQ((CFWorldNode*)world->FindNode(name, nullptr, 1), lamp) << name;
  EXPECT_EQ(world->FindNode("s1", nullptr, 0).sector, east);
  EXPECT_EQ(world->FindSectorByCrc(bkStringLwrCRC("s1", 0)), east);
  // Looks among sectors only, so a node's crc finds nothing.
  EXPECT_EQ(world->FindSectorByCrc(bkStringLwrCRC("lamp", 0)), nullptr);
  EXPECT_EQ(east->FindNode("lamp"), nullptr) << "the sector finds only its own nodes";
  EXPECT_EQ(world->sectors[2]->FindNode("lamp"), lamp);

  // A world with no nodes finds nothing, not even a sector.
  CFMode_World empty(0, "CFMode_World");
  // Borrows the first world's sectors, so the search fails for want of nodes and not of sectors.
  empty.sectors = world->sectors;
  empty.noofSectors = world->noofSectors;
  EXPECT_FALSE(empty.FindNodeByCrc(east->crc, nullptr, 0).IsSector());
  // Handed back before this world is destroyed, so the array keeps a single owner.
  empty.sectors = nullptr;
  empty.noofSectors = 0;
}

// --- The current sector and room -----------------------------------------------------------------

TEST_F(WorldFrameTest, TheCurrentSectorFadesToItsOwnFogOrTheWorldSectors) {
  MakeSectors(3);
  CFDisplayContext* display = GiveDisplay();
  // The three sectors differ in base colour and fade time, so the result shows whose values were
  // taken.
  SetFog(world->worldSector, 0, 1, 20, 2.0f);
  SetFog(world->sectors[1], 1, 0, 40, 0.5f);
  SetFog(world->sectors[2], 0, 0, 60, 0.25f);

  EXPECT_EQ(world->SetCurrentSector(world->sectors[1]), 1);
  // Sector 1 has local fog, so its own values apply: 0.5 seconds is 30 sixtieths, and its fog is
  // switched off.
  EXPECT_TRUE(FadingTo(display, 40, 30.0f, 0));
  EXPECT_EQ(world->currentSector, world->sectors[1]);
  // Runs the fade to its end. The change type is then NONE and would only differ again if the
  // repeated call started another fade.
  display->fUpdate(1000.0f);
  EXPECT_EQ(world->SetCurrentSector(world->sectors[1]), 0);
  EXPECT_EQ(display->fogColourChangeType, EFCHANGETYPE_NONE) << "no colour changes for the current sector";
  // Without local fog: the world sector's fog, clear colour (alpha too) and fade time.
  EXPECT_EQ(world->SetCurrentSector(world->sectors[2]), 1);
  // Everything comes from the world sector, the time included: 2 * 60 = 120, not the 15 that
  // sector 2's own 0.25 seconds would give.
  EXPECT_TRUE(FadingTo(display, 20, 120.0f, 1));
  display->fUpdate(1000.0f);
  // After the fade the current alpha is the target: 20 + 10 + 3 = 33.
  EXPECT_EQ(display->aFlip, 33);
}

TEST_F(WorldFrameTest, MovingBetweenRoomsRunsTheExitListThenTheEnterListForEachRoom) {
  MakeSectors(3);
  CFDisplayContext* display = GiveDisplay();
  SetFog(world->worldSector, 0, 1, 20, 1.0f);
  SetFog(world->sectors[2], 1, 0, 60, 1.0f);
  CFWorldNodeRoom* a = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "RoomA", 1);
  CFWorldNodeRoom* b = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "RoomB", 2);
  // Room B has fog of its own and sits in a sector that has some too, with other colours, so the
  // results tell which one wins.
  b->roomFlags.localFog = 1;
  b->roomFlags.fogEnabled = 1;
  for (int i = 0; i < 3; ++i) b->fogColour[i] = (unsigned char)(80 + i);
  for (int i = 0; i < 4; ++i) b->clearColour[i] = (unsigned char)(90 + i);
  b->fogNearDist = 800.0f;
  b->fogFarDist = 8000.0f;
  b->fogFadeTimeSeconds = 0.5f;

  // Each entry's handler logs its name and the node it runs for.
  static std::vector<std::string> ran;
  // A static outlives the test, so a repeated run would find the old entries. It is static because
  // the handler is a lambda without captures, which is what converts to a plain function pointer.
  ran.clear();
  // The action entries keep pointers into this table until the world is deleted in TearDown, after
  // this function has returned, so it cannot be a local array.
  static TFSimpleActionRegistryEntry rows[4];
  const char* names[4] = {"enterA", "exitA", "enterB", "exitB"};
  // Addresses of the list heads, so the loop can hang one entry on each list.
  CFActionListEntry** lists[4] = {&a->enterActions, &a->exitActions, &b->enterActions, &b->exitActions};
  for (int i = 0; i < 4; ++i) {
    rows[i] = {};
    rows[i].ident = names[i];
    rows[i].action = [](CFFunctionActionParms* parms) {
      // The handler is given the list entry itself as its parameters, which is how it finds the
      // registry row and its name.
      const CFActionListEntry* e = static_cast<CFActionListEntry*>(parms);
      ran.push_back(std::string(e->simpleAction->ident) + "@" + std::to_string(fCurrentActionNode ? fCurrentActionNode->crc : 0));
    };
    CFActionListEntry* entry = new ("File", 0, 0x1001) CFActionListEntry();
    entry->simpleAction = &rows[i];
    *lists[i] = entry;
  }
  const std::string atA = "@" + std::to_string(a->crc), atB = "@" + std::to_string(b->crc);

  EXPECT_EQ(world->SetCurrentRoom(a), 1);
  // There was no room before this one, so no exit list runs.
  EXPECT_EQ(ran, std::vector<std::string>({"enterA" + atA}));
  // Entering a room also makes the sector it belongs to current.
  EXPECT_EQ(world->currentSector, world->sectors[1]);
  EXPECT_TRUE(FadingTo(display, 20, 60.0f, 1)) << "room A's sector has no fog of its own";

  ran.clear();
  EXPECT_EQ(world->SetCurrentRoom(b), 1);
  // The old room's exit list runs first, with that room as the action node, and then the new
  // room's enter list with the new one.
  EXPECT_EQ(ran, std::vector<std::string>({"exitA" + atA, "enterB" + atB}));
  EXPECT_EQ(world->currentRoom, b);
  EXPECT_EQ(world->currentSector, world->sectors[2]);
  // The room's fog overrides its sector's.
  EXPECT_EQ(display->rFogDesired, 80);
  // Room B's own alpha, 90 + 3. Its sector's would have been 60 + 10 + 3 = 73.
  EXPECT_EQ(display->aFlipDesired, 93);
  EXPECT_EQ(display->fogFarDistDesired, 8000.0f);
  EXPECT_EQ(display->flipChangeTime60ths, 30.0f);
  EXPECT_TRUE(display->flags.fog);

  ran.clear();
  // Entering the current room again returns 0 and runs neither list.
  EXPECT_EQ(world->SetCurrentRoom(b), 0);
  EXPECT_EQ(world->SetCurrentRoom(nullptr), 1);
  EXPECT_TRUE(ran.empty()) << "leaving for no room runs no exit list";
  EXPECT_EQ(world->currentRoom, nullptr);
  // Leaving for no room keeps the last sector current, and no fog is looked up from a missing
  // room.
  EXPECT_EQ(world->currentSector, world->sectors[2]);
}

TEST_F(WorldFrameTest, ARoomNamingSectorsLowersEveryOtherSectorThatIsNotAlwaysLoaded) {
  MakeSectors(7);
  world->sectors[6]->sectorFlags.alwaysLoaded = 1;
  // All start as needed, so the result shows which ones the room lowered.
  for (int i = 0; i < 7; ++i) world->sectors[i]->sectorFlags.packageNeeded = 1;
  CFWorldNodeRoom* none = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "Open", 0);
  CFWorldNodeRoom* room = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "Vault", 2);
  room->sectorsNeeded[0] = world->sectors[2];
  room->sectorsNeeded[1] = world->sectors[5];
  // Only the first noofSectorsNeeded entries count; 0, as in the other room, means the room makes
  // no demands.
  room->noofSectorsNeeded = 2;

  world->SetCurrentRoom(none);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(world->sectors[i]->sectorFlags.packageNeeded) << "a room naming none changes nothing";
  world->SetCurrentRoom(room);
  std::string needed;
  for (int i = 0; i < 7; ++i) needed += world->sectors[i]->sectorFlags.packageNeeded ? '1' : '0';
  // One digit per sector: 2 and 5 are named by the room, 0 and 6 are always loaded, and 1, 3 and 4
  // are lowered.
  EXPECT_EQ(needed, "1010011");
}

// --- Nodes made while the world runs -------------------------------------------------------------

TEST_F(WorldFrameTest, CreateNodeMakesPlacesAndFixesUpUnlessToldNotTo) {
  MakeSectors(1);
  const unsigned int madeClass = bkStringCRC("TestMadeNode", 0);
  // The registry outlasts a single test, so a repeated run must not register the same name again.
  if (!frFindNodeFactory(madeClass)) {
    ASSERT_TRUE(frRegisterNodeFactory("TestMadeNode", NodeFactory_MadeNode));
  }
  CFWorldSector* s = world->worldSector;
  int params = 7;
  char name[] = "Made Node";

  MadeNode* made = static_cast<MadeNode*>(world->CreateNode(s, nullptr, 0, madeClass, 0, name, &params));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->given, &params);
  EXPECT_NE(made->transform, nullptr) << "placed by InitNode";
  // Both passes have run, and the stage holds the number of the next one.
  EXPECT_EQ(made->passes, "01");
  EXPECT_EQ(made->postLoadFixupStage, 2);
  // Add lower-cases names before the crc, so for a name with capitals this crc differs from the
  // one a loaded node would have.
  EXPECT_EQ(made->crc, bkStringCRC("Made Node", 0)) << "run-time names keep their case";
  EXPECT_EQ(made->sector, s);
  EXPECT_EQ(made->parent, nullptr);

  // A null name leaves the crc at 0, and the given parent receives the node as its child.
  MadeNode* bare =
      static_cast<MadeNode*>(world->CreateNode(s, made, 0, madeClass, FCREATENODE_NOINIT | 0x80000000u, nullptr, nullptr));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->transform, nullptr) << "no InitNode";
  EXPECT_EQ(bare->passes, "") << "no fix-up pass";
  EXPECT_EQ(bare->postLoadFixupStage, 0);
  EXPECT_EQ(bare->crc, 0u);
  EXPECT_EQ(bare->parent, made);
  EXPECT_EQ(made->children, bare);

  // With no node class the entity class's run-time class is made; a private instance on request (a
  // fresh one, whose run-time class is its default).
  CIECTestValues* shared = Shared();
  // Names the class to make when CreateNode is called with a node class of 0.
  shared->runtimeCRC = madeClass;
  // The baseline for the checks below: a node that uses the shared class adds one reference, and a
  // node with a private instance adds none.
  const int refs = shared->refCount;
  const unsigned int classCRC = bkStringLwrCRC("TestValues", 0);
  CFWorldNode* byClass = world->CreateNode(s, nullptr, classCRC, 0, FCREATENODE_NOINIT, nullptr, nullptr);
  ASSERT_NE(byClass, nullptr);
  EXPECT_EQ(byClass->entityClass, shared);
  EXPECT_EQ(shared->refCount, refs + 1);
  CFWorldNode* own =
      world->CreateNode(s, nullptr, classCRC, madeClass, FCREATENODE_NOINIT | FCREATENODE_PRIVATEENTITYCLASS, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->entityClass, nullptr);
  EXPECT_NE(own->entityClass, shared);

  // No factory for the class: nothing is made and the class reference is given back.
  EXPECT_EQ(world->CreateNode(s, nullptr, classCRC, bkStringCRC("NoSuchClass", 0), 0, nullptr, nullptr), nullptr);
  // Still only the reference held by byClass, so the failed call kept nothing.
  EXPECT_EQ(shared->refCount, refs + 1);
  // With neither an entity class nor a node class there is nothing to make, and without a sector
  // there is nowhere to put it. Both calls return null.
  EXPECT_EQ(world->CreateNode(s, nullptr, 0, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(world->CreateNode(nullptr, nullptr, 0, madeClass, 0, nullptr, nullptr), nullptr);
  // Taken back because the shared class was not made by this test and carries the change with it.
  shared->runtimeCRC = 0;
}

// --- The sound listener --------------------------------------------------------------------------

TEST_F(WorldFrameTest, TheSoundListenerFollowsTheActiveCameraUnlessTheWorldSaysNot) {
  MakeSectors(1);
  CFCameraContext* context = new ("File", 0, 0x100D) CFCameraContext("CFCameraContext");
  world->SetCameraContext(context);
  CFCamera* camera = new ("File", 0, 0x100D) CFCamera("CFCamera", 0);
  context->AddCamera(camera);
  // Drops the creator's reference. The context holds the camera from here on, which is why it can
  // still be used below.
  camera->Release();
  camera->cameraTransform.position[0] = 3.0f;
  camera->cameraTransform.position[1] = 4.0f;
  camera->cameraTransform.position[2] = 5.0f;
  const float away[4] = {-1.0f, -1.0f, -1.0f, 1.0f};

  // No active camera: the listener stays where it was.
  memcpy(bSoundListenerPosition, away, sizeof away);
  // The listener was put at -1 beforehand, so any write during this frame would show.
  Frame();
  EXPECT_EQ(bSoundListenerPosition[0], -1.0f);

  context->SetActiveCamera(camera, EFCHANGETYPE_NONE, 0.0f);
  world->worldFlags.dontSetListenerPos = 1;
  Frame();
  EXPECT_EQ(bSoundListenerPosition[0], -1.0f) << "dontSetListenerPos";
  world->worldFlags.dontSetListenerPos = 0;
  Frame();
  EXPECT_NEAR(bSoundListenerPosition[0], 3.0f, 1e-4f);
  EXPECT_NEAR(bSoundListenerPosition[1], 4.0f, 1e-4f);
  EXPECT_NEAR(bSoundListenerPosition[2], 5.0f, 1e-4f);
  // Placing the listener from the camera turns the automatic listener off.
  EXPECT_EQ(bAutoListener, 0);
  EXPECT_EQ(fCurrentCamera, camera) << "the view was set up after the listener";

  // While the current camera blends, the listener takes the blended view (as the last set-up left it).
  CFCamera* second = new ("File", 0, 0x100D) CFCamera("CFCamera", 0);
  context->AddCamera(second);
  second->Release();
  second->cameraTransform.position[0] = 103.0f;
  // The camera blend runs in seconds, while SetUp only sets the step in sixtieths.
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  context->SetActiveCamera(second, EFCHANGETYPE_LINEAR, 1.0f);
  // The listener is placed before the view is set up. In this frame the new camera is active but
  // not yet current, so its own x of 103 is used, and only afterwards does the view set-up make it
  // current and start the blend.
  Frame();
  EXPECT_NEAR(bSoundListenerPosition[0], 103.0f, 1e-3f) << "not yet the current camera: its own transform";
  ASSERT_EQ(fCurrentCamera, second);
  ASSERT_NE(second->blendType, EFCHANGETYPE_NONE);
  // Copied before the next frame, because the shared temporary transform is written again by each
  // view set-up. The blend lies between the old x of 3 and the new 103.
  const float blended = CFCamera::tempTransform.position[0];
  EXPECT_GT(blended, 3.0f);
  EXPECT_LT(blended, 103.0f);
  Frame();
  // The listener thus trails a blending view by one frame: it gets the value saved above, not the
  // one this frame computes.
  EXPECT_NEAR(bSoundListenerPosition[0], blended, 1e-3f);
  bsSetListener(nullptr);
  // Deleted here and not in TearDown so that the global camera pointer can be cleared once the
  // cameras are no longer in use; the null pointer makes TearDown's delete harmless.
  delete world;
  world = nullptr;
  fCurrentCamera = nullptr;
}
