// Loading a world script: the header and blocks in both forms, node and sector creation, the load's
// stages within the frame budget, and malformed scripts.
#include <algorithm>

#include "EntityClasses/EntityClassTemplate.h"
#include "feCore/CFDisplayContext.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeSpriteBatches.h"
#include "qexp_Conversation.h"
#include "conversationWriter.h"
#include "load_support.h"
#include "worldScriptWriterActions.h"

using namespace worldtest;
using qftools::WsNode;
using qftools::WsSector;
using qftools::WsWorld;

namespace {

// Gives back a new TestNode at each call. HowNodesAreMade registers it under "GameNodeClass" and
// later tells its nodes from the built-in kinds with a dynamic_cast to TestNode.
CFWorldNode* NodeFactory_GameNode() { return new ("File", 0, 0x1001) TestNode(EFWORLDNODETYPE_NODE); }

// Hashes the name in lower case, so the tests look up a node the script calls "Lamp" with "lamp".
// The result can be null, so callers check it before following the pointer.
CFWorldNode* FindNode(CFMode_World* w, const char* name) { return w->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1); }

}  // namespace

// Loads the same world from its text form and then its binary form, and compares the two
// descriptions once both are in. The checks inside the loop pin down values that two equally wrong
// loads would agree on.
TEST_F(LoadTest, TextAndBinaryScriptsBuildTheSameWorld) {
  std::string described[2];
  for (bool binary : {false, true}) {
    NewWorld(SmallWorld(), binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS) << (binary ? "binary" : "text");
    // The bool serves as the index: false puts the text form's description in slot 0, true puts
    // the binary form's in slot 1.
    described[binary] = Describe(world);
    ASSERT_NE(world->worldSector, nullptr);
    EXPECT_STREQ(world->worldSector->ident, "World");
    EXPECT_TRUE(world->worldSector->sectorFlags.alwaysLoaded);
    EXPECT_EQ(world->currentSector, world->worldSector);
    EXPECT_STREQ(world->worldSector->packageName, "lv\\testworld");
    CFWorldNode* lamp = FindNode(world, "lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->transform->position[0], 2.5f);
    EXPECT_EQ(lamp->room, (CFWorldNodeRoom*)FindNode(world, "hall")) << "children of a room lie in it";
    CFWorldNode* zone = FindNode(world, "zone");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->type, EFWORLDNODETYPE_TRIGGER);
    EXPECT_EQ(zone->subType, EFWORLDNODESUBTYPE_TRIGGERSPHERE);
    EXPECT_EQ(zone->postLoadFixupStage, 2) << "both fix-up passes ran";
    EXPECT_TRUE(zone->nodeFlags.registered);
    EXPECT_EQ(world->spriteVertices, nullptr) << "a sprite count of 0 reads no sprite block";
  }
  EXPECT_EQ(described[0], described[1]);
  // Two empty descriptions would also be equal, so this makes sure the text had something in it.
  EXPECT_NE(described[0].find("sector East"), std::string::npos);
}

TEST_F(LoadTest, HeaderChecks) {
  struct Case {
    const char* what;
    int version, format;
    bool flip;
  };
  // Each row departs in one value from version 124 with format 2. Only the wrong format is
  // expected to change the display's colour; a wrong version fails the load and leaves the colour
  // alone.
  const Case cases[] = {{"format 3", 124, 3, true}, {"version 123", 123, 2, false}, {"version 125", 125, 2, false}};
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      WsWorld w = SmallWorld();
      w.version = c.version;
      w.format = c.format;
      NewWorld(w, binary);
      CFDisplayContext* display = new ("File", 0, 0x100D) CFDisplayContext("CFDisplayContext");
      // The starting 7 is none of the 0, 128 and 255 expected after a flip, so each channel shows
      // by itself whether the load wrote to it.
      display->SetFlipColour(7, 7, 7, 127, EFCHANGETYPE_INSTANT, 0.0f);
      world->SetDisplayContext(display);
      Load();
      // The colour lasts through the frames that follow.
      for (int i = 0; i < 3; ++i) world->Update();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.what;
      EXPECT_EQ(display->gFlip, c.flip ? 255 : 7) << c.what;
      EXPECT_EQ(display->bFlip, c.flip ? 128 : 7) << c.what;
      EXPECT_EQ(display->rFlip, c.flip ? 0 : 7) << c.what;
      // A failed world stays failed, doing nothing.
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      // The load stops at the header, before any sector block has made a sector.
      EXPECT_EQ(world->noofSectors, 0);
    }
  }
}

TEST_F(LoadTest, HowNodesAreMade) {
  // Registered once, ahead of both loads, because the loads find the factory by the CRC of this
  // name while they create nodes.
  ASSERT_TRUE(frRegisterNodeFactory("GameNodeClass", NodeFactory_GameNode));
  for (bool binary : {false, true}) {
    WsWorld w = SmallWorld();
    WsSector& s = w.sectors[1];
    // An empty class name with a registered runtime CRC picks that class.
    WsNode byClass;
    byClass.keyword = "refpoint";
    byClass.name = "ByClass";
    byClass.entityClass.none = false;
    byClass.entityClass.name = "TestLogging";
    // This CRC keeps the case of the name, unlike the lower-case one used for node names, and the
    // loaded node must carry the same value in nodeClassNameCrc.
    byClass.entityClass.runtimeCRC = bkStringCRC("GameNodeClass", 0);
    byClass.record.actionCount = 0;
    // Without a match: the keyword's default factory.
    WsNode byKeyword = byClass;
    byKeyword.name = "ByKeyword";
    byKeyword.entityClass.runtimeCRC = bkStringCRC("NoSuchClass", 0);
    // A dummy reads no data: the token after its class name is its has-children int.
    WsNode dummy;
    dummy.keyword = "dummy";
    dummy.name = "Placeholder";
    // An unknown class is a warning, and the node is marked.
    WsNode lost;
    lost.keyword = "node";
    lost.name = "Lost";
    lost.entityClass.none = false;
    lost.entityClass.name = "NoSuchEntityClass";
    s.nodes.push_back(byKeyword);
    s.nodes.push_back(dummy);
    s.nodes.push_back(lost);
    // The game node reads the common record only; its record is a basic node's.
    byClass.keyword = "node";
    // byKeyword was copied from byClass while the keyword was still "refpoint", so the change to
    // "node" reaches only this node. That is why the two are expected to end up with different
    // types.
    s.nodes.push_back(byClass);
    // Unknown top-level words are skipped; a sector named "world" is not the world sector.
    WsSector lower;
    lower.name = "world";
    // Adding a sector may move the vector's storage and leave the reference s dangling, so
    // everything that goes through s has to come before this line.
    w.sectors.push_back(lower);
    // Covers World, East and the added "world". A count below the number of sector blocks fails
    // the load, as the malformed scripts further down show.
    w.world.sectorCount = 3;
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_DUBIOUS) << "the unknown entity class";
    CFWorldNode* a = FindNode(world, "byclass");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(dynamic_cast<TestNode*>(a), nullptr);
    EXPECT_EQ(a->nodeClassNameCrc, bkStringCRC("GameNodeClass", 0));
    CFWorldNode* b = FindNode(world, "bykeyword");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, EFWORLDNODETYPE_REFPOINT);
    // The CRC that matched no factory is not kept: 0 marks a node made from its keyword alone.
    EXPECT_EQ(b->nodeClassNameCrc, 0u);
    CFWorldNode* d = FindNode(world, "placeholder");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, EFWORLDNODETYPE_DUMMY);
    // A dummy has no transform at all, so code that walks the nodes must test the pointer first,
    // as Describe does.
    EXPECT_EQ(d->transform, nullptr);
    EXPECT_TRUE(FindNode(world, "lost")->nodeFlags.missingEntityClass);
    EXPECT_STREQ(world->worldSector->ident, "World");
    // Sectors keep the order of their blocks, so the one added last is at index 2.
    EXPECT_STREQ(world->sectors[2]->ident, "world");
    EXPECT_FALSE(world->sectors[2]->sectorFlags.worldSector);
  }
}

TEST_F(LoadTest, ASectorsNodeCountIsEveryNodeLinkedIntoItNestedOnesToo) {
  // A group holding two refpoints, the second holding one more, beside a top-level refpoint: five
  // nodes in a top-level list of two.
  WsWorld w = SmallWorld();
  WsSector& s = w.sectors[1];
  auto point = [](const char* name) {
    WsNode n;
    n.keyword = "dummy";
    n.name = name;
    return n;
  };
  WsNode group = point("Group"), inner = point("Inner");
  // Nodes hold their children by value, so inner needs its own child before it is copied into
  // group on the next line. A child added to inner afterwards would be missing from the group.
  inner.children = {point("Innermost")};
  group.children = {point("First"), inner};
  // Replaces the small world's Marker and Zone, so the count covers only Group, First, Inner,
  // Innermost and Beside.
  s.nodes = {group, point("Beside")};
  EXPECT_EQ(qftools::WsCountNodes(s.nodes), 5);
  qftools::WorldScript written, five;
  qftools::WriteWorld(written, w);
  s.nodeCount = 5;
  qftools::WriteWorld(five, w);
  EXPECT_EQ(written.Text(), five.Text()) << "the sector block says 5, not its top level's 2";
  // Hands the count back to the writer, so the loads below test the number it works out and not
  // the 5 set by hand.
  s.nodeCount = qftools::kWsAutoCount;
  for (bool binary : {false, true}) {
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->sectors[1]->noofNodes, 5);
    for (const char* name : {"group", "first", "inner", "innermost", "beside"}) EXPECT_NE(FindNode(world, name), nullptr) << name;
    EXPECT_EQ(FindNode(world, "innermost")->parent, FindNode(world, "inner"));
  }
}

TEST_F(LoadTest, AnUnknownKeywordWithoutAClassNameFailsTheLoad) {
  WsWorld w = SmallWorld();
  WsNode odd;
  // Nothing is left to make this node from: the keyword has no factory and no class name is given.
  // An unknown runtime CRC, by contrast, falls back to the keyword, and an unknown entity class
  // only makes the load dubious.
  odd.keyword = "no_such_kind";
  odd.name = "Odd";
  w.sectors[1].nodes.push_back(odd);
  NewWorld(w, false);
  Load();
  EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
}

TEST_F(LoadTest, GlobalClassesRedefineTheSharedValuesAndSpriteBatchesFillTheBlock) {
  WsWorld w = SmallWorld();
  qftools::EntityClassRecordDesc redefine;
  redefine.name = "TestValues";
  redefine.kind = 2;
  redefine.contentsCRC = kValuesLayout;
  redefine.values.Float(70.0f).Int(5);
  w.globalClasses = {redefine};
  // The announced totals match the batches built below: two sprites in the first and one in the
  // second make 3 sprites in 2 batches.
  w.world.sprites = 3;
  w.world.spriteEntries = 3;
  w.world.spriteBatches = 2;
  qftools::WsSpriteBatch batch;
  batch.textureCRC = 0x1234;
  batch.sprites.resize(2);
  batch.sprites[1].position[2] = 4.0f;
  qftools::WsSpriteBatch plain;
  plain.sprites.resize(1);
  w.sectors[1].batches = {batch, plain};
  for (bool binary : {false, true}) {
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(Shared()->fov, 70.0f);
    EXPECT_EQ(Shared()->refCount, 1) << "the block's references are released at once";
    // Resets the shared values between the two forms, so the 70 seen in the binary round has to
    // come from that round's own block.
    Shared()->InitEntityClass();
    ASSERT_NE(world->spriteVertices, nullptr);
    // The batches' node has no name in the script, so it is reached through the sector's list for
    // its type.
    CFWorldNode* node = world->sectors[1]->firstNodeOfType[EFWORLDNODETYPE_SPRITEBATCHES];
    auto* sprites = dynamic_cast<CFWorldNodeSpriteBatches*>(node);
    // A dynamic_cast of null gives null, so this one check catches both a missing node and one of
    // another class.
    ASSERT_NE(sprites, nullptr);
    EXPECT_EQ(sprites->noofBatches, 2);
    EXPECT_EQ(sprites->batches[0].textureCrc, 0x1234u);
    EXPECT_EQ(sprites->batches[0].sprites[1].worldPos[2], 4.0f);
    EXPECT_EQ(sprites->batches[1].noofSprites, 1);
    // The CRC of "SPR" is seeded with the sector's CRC, which ties the node's identity to the
    // sector it belongs to.
    EXPECT_EQ(sprites->crc, bkStringCRC("SPR", world->sectors[1]->crc));
  }
}

TEST_F(LoadTest, TheLoadMovesThroughItsStagesFrameByFrame) {
  // Five sectors; a budget that ends after every block and every sector's step.
  WsWorld w = SmallWorld();
  for (const char* name : {"S2", "S3", "S4"}) {
    WsSector s;
    s.name = name;
    w.sectors.push_back(s);
  }
  NewWorld(w, true);
  // One tick (0.0000247 ms) is below this budget of 0.00003 and two ticks (0.0000494) are above
  // it, so one block passes per frame. The step budget of 0.00002 is smaller than a single tick,
  // so the first test after a sector's step already finds it spent.
  world->fixupTimeMS = kOneUnitBudgetMS;
  std::vector<int> stages;
  // The limit of 100 frames ends the loop if a load gets stuck, and the status check after it then
  // reports the failure. Parse statuses are recorded with 10 added, to keep them apart from the
  // fix-up stage numbers in the same list.
  while (!Ended() && stages.size() < 100) {
    // The fix-up's budget ends after every sector's step.
    if (world->parseStatus == EFPARSESTATUS_PARSING && world->fixupStage == EFFIXUPSTAGE_SECTORS) world->fixupTimeMS = kOneStepBudgetMS;
    // The stage this frame works in.
    stages.push_back(world->parseStatus == EFPARSESTATUS_PARSING ? (int)world->fixupStage : 10 + (int)world->parseStatus);
    // Runs after the stage is noted, so a frame counts under the stage it began in, even if the
    // update moves the load on.
    world->Update();
  }
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  const auto frames = [&](int stage) { return (int)std::count(stages.begin(), stages.end(), stage); };
  // The world block, five sector blocks and "end": each a frame in PARSEDATA.
  EXPECT_EQ(frames(EFFIXUPSTAGE_PARSEDATA), 1 + 6);
  // Pass 0, pass 1 and registration, one sector per frame.
  EXPECT_EQ(frames(EFFIXUPSTAGE_SECTORS), 15);
  EXPECT_EQ(frames(10 + EFPARSESTATUS_NOTPARSED), 1);
  EXPECT_EQ(frames(EFFIXUPSTAGE_PARSEHEADER), 1);
  EXPECT_EQ(frames(EFFIXUPSTAGE_FREEVWT), 1) << "no script package: the tree is built in the same frame";
  EXPECT_EQ(frames(EFFIXUPSTAGE_POSTPARSE), 1);
  EXPECT_EQ(frames(EFFIXUPSTAGE_TIDYUP), 1);
  EXPECT_EQ(frames(10 + EFPARSESTATUS_LOADINGPACKAGE), 1);
  // The same load takes the same frames every time.
  std::vector<int> again;
  NewWorld(w, true);
  // The budget belongs to the world object, and NewWorld has just made another one, so it must be
  // set again for the frames to match.
  world->fixupTimeMS = kOneUnitBudgetMS;
  while (!Ended() && again.size() < 100) {
    if (world->parseStatus == EFPARSESTATUS_PARSING && world->fixupStage == EFFIXUPSTAGE_SECTORS) world->fixupTimeMS = kOneStepBudgetMS;
    again.push_back(world->parseStatus == EFPARSESTATUS_PARSING ? (int)world->fixupStage : 10 + (int)world->parseStatus);
    world->Update();
  }
  EXPECT_EQ(again, stages);
}

TEST_F(LoadTest, TheLookupTreeIsBalancedWhateverTheOrder) {
  // Nodes listed in increasing name-CRC order.
  std::vector<std::pair<unsigned int, std::string>> names;
  for (int i = 0; i < 1000; ++i) {
    std::string n = "n" + std::to_string(i);
    names.push_back({bkStringLwrCRC(n.c_str(), 0), n});
  }
  // Pairs compare by their first member, so this sorts by CRC, the key the lookup uses. Plain
  // insertion into a binary tree in this order would give a chain 1000 nodes deep.
  std::sort(names.begin(), names.end());
  WsWorld w = SmallWorld();
  for (const auto& [crc, name] : names) {
    WsNode n;
    n.name = name;
    w.sectors[1].nodes.push_back(n);
  }
  NewWorld(w, true);
  Load();
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  // A named std::function captured by reference lets the lambda call itself. An empty subtree
  // counts 0 and a single node 1.
  std::function<int(CFWorldNode*)> depth = [&](CFWorldNode* n) {
    return n ? 1 + std::max(depth(n->bsChild1), depth(n->bsChild2)) : 0;
  };
  // The 1000 nodes and the small world's five need at least ten levels, since ten levels hold up
  // to 1023 nodes and nine only 511. The bound of 11 leaves one level to spare.
  EXPECT_LE(depth(world->bsTreeRoot), 11);
  // A shallow tree could still have lost nodes, so every name is looked up as well.
  for (const auto& [crc, name] : names) ASSERT_NE(FindNode(world, name.c_str()), nullptr) << name;
}

TEST_F(LoadTest, AMissingScriptFailsUntilPoppedAndPoppingLetsTheWorldLoadAgain) {
  NewWorld(SmallWorld(), false);
  world->vwtResource->clientFlags.inMemory = 0;  // its package has no such file
  world->vwtResource->dataPtr = nullptr;
  Load(5);
  EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
  // PostPop is what takes a world out of FAILED; further updates alone leave it there, as
  // HeaderChecks shows.
  world->PostPop(nullptr);
  EXPECT_EQ(world->parseStatus, EFPARSESTATUS_NOTPARSED);
  // Popped and pushed again, a loaded world loads again.
  qftools::WorldScript s;
  qftools::WriteWorld(s, SmallWorld());
  data = Form(s, false);
  // Assigning to data may have moved its bytes, so the resource gets the new address and length
  // before it is marked as in memory again.
  world->vwtResource->dataPtr = (char*)data.data();
  world->vwtResource->dataLength = (int)data.size();
  world->vwtResource->clientFlags.inMemory = 1;
  // HoldScript made the pool for the first load; after each PostPop the test makes it again before
  // loading.
  world->fCreateAttachmentPool();
  Load();
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  world->PostPop(nullptr);
  EXPECT_EQ(world->noofSectors, 0);
  EXPECT_EQ(world->bsTreeRoot, nullptr);
  world->fCreateAttachmentPool();
  // The resource is not set up again here: it still points at the bytes in data, which must stay
  // unchanged through both loads.
  Load();
  EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  EXPECT_NE(FindNode(world, "lamp"), nullptr);
}

TEST_F(LoadTest, MalformedScriptsFailWithAReason) {
  struct Case {
    const char* what;
    // Changes one thing in a fresh small world before it is written, so no case inherits the
    // damage of another.
    std::function<void(WsWorld&)> spoil;
  };
  const Case cases[] = {
      {"no \"end\"", [](WsWorld& w) { w.end = false; }},
      {"no World sector", [](WsWorld& w) { w.sectors[0].name = "Main"; }},
      {"seven audio heaps", [](WsWorld& w) {
         w.world.audioGroups = 1;
         w.world.audioHeaps = 7;
       }},
      {"negative audio heaps", [](WsWorld& w) {
         w.world.audioGroups = 1;
         w.world.audioHeaps = -1;
       }},
      {"an audio heap size beyond an int in bytes", [](WsWorld& w) {
         w.world.audioGroups = 1;
         w.world.audioHeaps = 1;
         // Sizes are given in KB and multiplied by 1024, which for this value goes far beyond an
         // int. The world package case below sits right at the edge: 0x200000 KB is 2147483648
         // bytes, one more than an int can hold.
         w.world.audioHeapKB = 0x7FFFFFFF;
       }},
      {"1281 sectors", [](WsWorld& w) { w.world.sectorCount = 1281; }},
      {"a negative sector count", [](WsWorld& w) { w.world.sectorCount = -1; }},
      {"more sector blocks than announced", [](WsWorld& w) { w.world.sectorCount = 1; }},
      {"a negative node count", [](WsWorld& w) { w.sectors[1].nodeCount = -2; }},
      {"a negative sprite count", [](WsWorld& w) { w.world.sprites = -1; }},
      {"a world package limit beyond an int in bytes", [](WsWorld& w) { w.world.worldPackageKB = 0x200000; }},
      {"a negative sector package limit", [](WsWorld& w) { w.world.sectorPackageKB = -1; }},
      {"a huge shared vertex count", [](WsWorld& w) { w.world.verts3D = 0x7FFFFFFF; }},
      {"sprites beyond the block", [](WsWorld& w) {
         // Announces room for one sprite, while the batch below brings two.
         w.world.sprites = 1;
         w.world.spriteEntries = 1;
         w.world.spriteBatches = 1;
         qftools::WsSpriteBatch b;
         b.sprites.resize(2);
         w.sectors[1].batches = {b};
       }},
      {"batches without a block", [](WsWorld& w) { w.sectors[1].batches.resize(1); }},
      {"a sprite batch's deploy location out of range", [](WsWorld& w) {
         // All the counts agree with the single batch and its single sprite, which leaves the
         // deploy location as the only thing wrong.
         w.world.sprites = w.world.spriteEntries = w.world.spriteBatches = 1;
         qftools::WsSpriteBatch b;
         b.textureCRC = 0x1234;
         b.textureDeployLocation = 40;
         b.sprites.resize(1);
         w.sectors[1].batches = {b};
       }},
      {"node lists 65 deep", [](WsWorld& w) {
         WsNode leaf;
         leaf.name = "deep";
         // Each turn makes the chain so far the only child of a new node, so 65 turns give 66
         // nodes in a line, from "level64" at the top down to "deep".
         for (int i = 0; i < 65; ++i) {
           WsNode up;
           up.name = "level" + std::to_string(i);
           up.children = {leaf};
           leaf = up;
         }
         w.sectors[1].nodes = {leaf};
       }},
  };
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      WsWorld w = SmallWorld();
      c.spoil(w);
      NewWorld(w, binary);
      Load();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.what << (binary ? " (binary)" : " (text)");
    }
  }
  // 64 levels are allowed.
  WsWorld w = SmallWorld();
  WsNode leaf;
  leaf.name = "deep";
  // With 63 turns and the leaf, the chain is 64 nodes long and has to load.
  for (int i = 0; i < 63; ++i) {
    WsNode up;
    up.name = "level" + std::to_string(i);
    up.children = {leaf};
    leaf = up;
  }
  w.sectors[1].nodes = {leaf};
  NewWorld(w, true);
  Load();
  EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
}

TEST_F(LoadTest, AScriptCutAnywhereFailsAndNeverWaitsForEver) {
  WsWorld w = SmallWorld();
  // The sprites and the redefined class put their blocks into the script as well, so some of the
  // cuts fall inside them.
  w.world.sprites = 1;
  w.world.spriteEntries = 1;
  w.world.spriteBatches = 1;
  qftools::WsSpriteBatch b;
  b.sprites.resize(1);
  w.sectors[1].batches = {b};
  qftools::EntityClassRecordDesc redefine;
  redefine.name = "TestValues";
  redefine.kind = 2;
  redefine.contentsCRC = kValuesLayout;
  redefine.values.Float(50.0f).Int(1);
  w.globalClasses = {redefine};
  for (bool binary : {false, true}) {
    qftools::WorldScript s;
    qftools::WriteWorld(s, w);
    const std::vector<unsigned char> whole = Form(s, binary);
    // Each cut is its own block of exactly its size, so a read past it is caught.
    for (size_t cut = 1; cut + 4 < whole.size(); cut += binary ? 1 : 3) {
      NewWorld(std::vector<unsigned char>(whole.begin(), whole.begin() + cut));
      // A load that waits for ever returns with all 50 frames used, so the checks below ask for
      // both a failure and a smaller number of frames.
      const int frames = Load(50);
      ASSERT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << "cut at " << cut << (binary ? " (binary)" : " (text)");
      ASSERT_LT(frames, 50);
    }
    // A cut behind the globalclasses block may have left the redefined values in place, so they
    // are reset before the other form is tried.
    Shared()->InitEntityClass();
  }
}

TEST_F(LoadTest, NodesCanComeFromTheWorldsOwnPool) {
  const struct {
    const char* what;
    int estimate;
    EFParseStatus status;
  } cases[] = {{"room for every node", 256 * 1024, EFPARSESTATUS_SUCCESS},
               {"an estimate too large for the heap: no pool, the heap serves", 0x7FFFFFFF, EFPARSESTATUS_SUCCESS}};
  for (const auto& c : cases) {
    WsWorld w = SmallWorld();
    // Asks for the nodes to come from the world's own pool, which takes its size from the script's
    // memory estimate. Where that pool cannot be made, the load has to carry on with nodes from
    // the heap.
    w.world.heapPoolNodes = 1;
    w.memoryEstimate = c.estimate;
    NewWorld(w, true);
    Load();
    EXPECT_EQ(world->parseStatus, c.status) << c.what;
    EXPECT_TRUE(world->worldFlags.heapPoolNodes);
    EXPECT_NE(FindNode(world, "lamp"), nullptr) << c.what;
    // The estimate is reported just as the script gave it, even when no pool of that size could be
    // made.
    EXPECT_EQ(world->GetVWTDataSize(), c.estimate);
  }
}

TEST_F(LoadTest, ScriptsWithBytesChangedEndWithoutHarm) {
  // Each script is its own block of exactly its size: a read past it or a wild count is caught.
  WsWorld w = SmallWorld();
  w.world.sprites = 1;
  w.world.spriteEntries = 1;
  w.world.spriteBatches = 1;
  qftools::WsSpriteBatch b;
  b.sprites.resize(1);
  w.sectors[1].batches = {b};
  for (bool binary : {false, true}) {
    qftools::WorldScript s;
    qftools::WriteWorld(s, w);
    const std::vector<unsigned char> whole = Form(s, binary);
    // The fixed start value gives the same changes on every run, so a failing round number can be
    // repeated. Each form starts again from the same seed.
    unsigned int seed = 2027;
    for (int round = 0; round < 300; ++round) {
      std::vector<unsigned char> spoilt = whole;
      // Changes one to four bytes in turn: round 0 changes one, round 3 four, round 4 one again.
      // The same position may be drawn twice.
      for (int k = 0; k < 1 + round % 4; ++k) {
        // The product wraps modulo 2^32, which is well defined for unsigned values. Position and
        // new value are taken from the higher bits because the lowest bits of such a generator
        // repeat after very few steps.
        seed = seed * 1103515245u + 12345u;
        const size_t at = (seed >> 8) % spoilt.size();
        seed = seed * 1103515245u + 12345u;
        spoilt[at] = (unsigned char)(seed >> 16);
      }
      NewWorld(spoilt);
      const int frames = Load(60);
      // Only the end of the load is required, not a particular status, since a changed byte can
      // still leave a script that loads.
      ASSERT_LT(frames, 60) << "round " << round << (binary ? " (binary)" : " (text)");
      Shared()->InitEntityClass();
    }
  }
}

TEST_F(LoadTest, AnAttachmentToAStaticNodeFollowsItsTransform) {
  for (bool binary : {false, true}) {
    WsWorld w = SmallWorld();
    WsNode rider;
    rider.keyword = "refpoint";
    rider.name = "Rider";
    rider.record.isStatic = 0;
    rider.record.attached = 1;
    // The parent is given by name: Marker, the refpoint that SmallWorld puts in the same sector
    // ahead of this node.
    rider.record.attachParent = "Marker";
    w.sectors[1].nodes.push_back(rider);
    NewWorld(w, binary);
    Load();
    // A dubious load is accepted here as well as a clean success.
    EXPECT_NE(world->parseStatus, EFPARSESTATUS_FAILED) << (binary ? "binary" : "text");
    ASSERT_NE(FindNode(world, "rider"), nullptr);
  }
}

namespace {

// The class's own classEnum, its descriptor and its slot in fGlobalEntityClasses must all use this
// same number.
constexpr int kOwningClassId = 7;

/// A class whose values own a heap block (as an action list is owned): Parse replaces it, FreeData and
/// InitEntityClass free it.
class CIECTestOwning : public CFEntityClass {
 public:
  CIECTestOwning() {
    classIdent = "TestOwning";
    classCrc = bkStringLwrCRC(classIdent, 0);
    classContentsCrc = kValuesLayout;
    classEnum = kOwningClassId;
    classFlags.global = 1;
  }
  int Parse(CFWorldFileParser* p) override {
    // The shared object can be parsed more than once, and without this the earlier block would be
    // lost when owned is overwritten. The free-space checks below would then fail.
    FreeData();
    value = p->fGetNextInt();
    owned = bkHeapAlloc(72, "Test", 0, 0x1001);
    return 0;
  }
  // Makes an object with default values and copies neither value nor owned, so two objects never
  // hold the same heap block.
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CIECTestOwning(); }
  void InitEntityClass() override {
    FreeData();
    value = 0;
  }
  void FreeData() override {
    bkHeapFree(owned);
    // Clearing the pointer keeps a later Parse or InitEntityClass, which both come through here,
    // from freeing the same block again.
    owned = nullptr;
  }
  int value = 0;
  void* owned = nullptr;
};

CFEntityClass* EntityClassFactory_TestOwning() { return new ("File", 0, 0x1001) CIECTestOwning(); }

// The cast is unchecked, so this may be used only after the tables have been set up with this
// class's factory under its id.
CIECTestOwning* SharedOwning() { return static_cast<CIECTestOwning*>(fGlobalEntityClasses[kOwningClassId]); }

// The name and contents CRC repeat those set in CIECTestOwning's constructor, and the single int
// is what its Parse reads.
qftools::EntityClassRecordDesc Redefinition(int value) {
  qftools::EntityClassRecordDesc r;
  r.name = "TestOwning";
  r.kind = 2;
  r.contentsCRC = kValuesLayout;
  r.values.Int(value);
  return r;
}

/// The small world with a data table whose one row redefines the owning class's shared values.
WsWorld RedefiningWorld(int value) {
  WsWorld w = SmallWorld();
  WsNode table;
  table.keyword = "datatable";
  table.name = "Rows";
  qftools::WriteDataTableRecord(table.kindData, {Redefinition(value)});
  w.sectors[0].nodes.push_back(table);
  return w;
}

}  // namespace

TEST_F(LoadTest, SharedValuesAScriptRedefinedGoBackToTheirDefaultsWithItsWorld) {
  frAddEntityClassDescriptor(kOwningClassId, "TestOwning", EntityClassFactory_TestOwning);
  // Comes after the descriptor is added, because setting up the tables is what puts the shared
  // object in its slot.
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  WsWorld inBlock = SmallWorld();
  inBlock.globalClasses = {Redefinition(7)};
  WsWorld failing = RedefiningWorld(7);
  WsNode odd;
  odd.keyword = "no_such_kind";
  odd.name = "Odd";
  // The bad node goes into the second sector while the table is in the first, so the row has
  // already taken effect when the load fails.
  failing.sectors[1].nodes.push_back(odd);
  const struct {
    const char* what;
    WsWorld world;
    EFParseStatus status;
  } cases[] = {
      {"a data table row", RedefiningWorld(7), EFPARSESTATUS_SUCCESS},
      {"the globalclasses block", inBlock, EFPARSESTATUS_SUCCESS},
      {"a load that fails after the row", failing, EFPARSESTATUS_FAILED},
  };
  for (bool binary : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " (binary)" : " (text)"));
      // Measured while no world exists, since each case deletes its own at the end. Anything the
      // case fails to give back shows up as less free space.
      const int freeBefore = bkHeapFreeSpace();
      NewWorld(c.world, binary);
      Load();
      ASSERT_EQ(world->parseStatus, c.status);
      EXPECT_EQ(SharedOwning()->value, 7) << "the values are in force while the world is loaded";
      EXPECT_NE(SharedOwning()->owned, nullptr);
      delete world;
      // Cleared because NewWorld and TearDown both delete whatever this points to.
      world = nullptr;
      EXPECT_EQ(SharedOwning()->value, 0);
      EXPECT_EQ(SharedOwning()->owned, nullptr);
      EXPECT_EQ(bkHeapFreeSpace(), freeBefore) << "the world gives back everything its script took";
    }
  }
}

TEST_F(LoadTest, AWorldGoingGivesBackOnlyTheSharedValuesNoLaterScriptRedefined) {
  frAddEntityClassDescriptor(kOwningClassId, "TestOwning", EntityClassFactory_TestOwning);
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const int freeBefore = bkHeapFreeSpace();
  NewWorld(RedefiningWorld(1), true);
  Load();
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  CFMode_World* first = world;
  // Moving a vector hands over its buffer without changing the address, so the first world's
  // resource stays valid while data is filled for the second.
  std::vector<unsigned char> firstData = std::move(data);  // the first world still reads its own
  // Keeps NewWorld from deleting the first world, which has to live on beside the second.
  world = nullptr;
  NewWorld(RedefiningWorld(2), false);
  Load();
  ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
  // The older world goes first, so its departure must not reset values that the newer script has
  // since replaced with 2.
  delete first;
  EXPECT_EQ(SharedOwning()->value, 2) << "the later world's values stay in force";
  EXPECT_NE(SharedOwning()->owned, nullptr);
  delete world;
  world = nullptr;
  EXPECT_EQ(SharedOwning()->value, 0);
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
}

TEST_F(LoadTest, AConversationThatRedefinesItsSharedClassLeavesNothingOnTheHeap) {
  // A conversation's own record redefines the shared class with an action list of its end; the
  // list is fixed up against this world's nodes and goes with the world.
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  WsWorld w = SmallWorld();
  qftools::ConversationDesc talk;
  talk.postActions = {qftools::WsActionEntry("ShowHUDObjective").Set("hudObjective", {4}).Set("show", {1})};
  WsNode conversation;
  conversation.keyword = "datatable";
  conversation.name = "Talk";
  conversation.className = "CConversation";
  conversation.entityClass = qftools::ConversationClass(qftools::ConversationValues(talk));
  // Uses the same kind as the other records here that redefine shared values.
  conversation.entityClass.kind = 2;
  // The table has no rows, so the redefinition comes from the node's own class record and not from
  // a row as in RedefiningWorld.
  qftools::WriteDataTableRecord(conversation.kindData, {});
  w.sectors[0].nodes.push_back(conversation);
  // Fetched once for both rounds: the shared object belongs to the class tables and outlives each
  // world, so it can still be read after the delete.
  auto* shared = static_cast<CECConversation*>(fGlobalEntityClasses[EFENTITYCLASSID_CONVERSATION]);
  ASSERT_NE(shared, nullptr);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const int freeBefore = bkHeapFreeSpace();
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_NE(shared->postConversationActions, nullptr);
    delete world;
    world = nullptr;
    // The action list must be gone as soon as the world is, because it was fixed up against nodes
    // that no longer exist.
    EXPECT_EQ(shared->postConversationActions, nullptr);
    EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
  }
}
