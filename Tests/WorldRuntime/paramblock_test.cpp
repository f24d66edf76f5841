// Parameter blocks and the value types of world data: token forms, the two out-of-order blocks, fix-up
// of node and sector references, asset registration, nested lists and blending; and a "faShowNode"
// entry of a loaded world that shows its node after 1.5 seconds.
#include <gtest/gtest.h>

#include <string>

#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/FunctionAction.h"
#include "load_support.h"
#include "qexp_CompareLapNumber.h"
#include "qexp_FaAttachNode.h"
#include "qexp_FaCreateNode.h"
#include "qexp_FaLoadWorld.h"
#include "qexp_FaMoveNode.h"
#include "qexp_FaPushStreamGroup.h"
#include "qexp_FaSetLightColour.h"
#include "qexp_FaSetPropMesh.h"
#include "qexp_FaSetSectorsRequiredForRoom.h"
#include "qexp_FaShowNode.h"
#include "qexp_FfIsSectorLoaded.h"
#include "qexp_RevolutionControllerHelpAnimationList.h"
#include "qexp_SetRoomSectors.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;
using namespace worldtest;

/// The block of the named row read from the field values given, in the form given.
template <class Block>
Block* Read(const WsActionEntry& values, bool binary = false) {
  WorldScript s;
  EXPECT_TRUE(WriteBlockFields(s, values.action, values.values));
  // A marker after the block's own tokens. If Parse took one token too few or too many, the read
  // below would not give 4242.
  s.Int(4242);
  Reader r(Form(s, binary), binary);
  // The block is parsed on its own, with no world header ahead of it, so the version is set by
  // hand, and before Parse runs.
  r.parser.vwtVersion = 124;
  // The action name must have a row, because the row decides which table is searched and which
  // factory makes the block: actionFactory for actions, pbFactory for the others.
  const WsBlockRow* row = WsFindBlockRow(values.action);
  CFFunctionActionParms* b = row->isAction ? (CFFunctionActionParms*)fFindSimpleAction(WsActionKey(row->ident))->actionFactory()
                                           : fFindSimpleFunction(WsActionKey(row->ident))->pbFactory();
  b->Parse(&r.parser);
  EXPECT_EQ(r.parser.fGetNextInt(), 4242) << values.action << " read its tokens whole";
  // The cast is unchecked, so Block must be the class that belongs to values.action. The caller
  // owns the block and deletes it.
  return static_cast<Block*>(b);
}

class BlockValues : public HeapTest {};

TEST_F(BlockValues, TokenFormsOfTheValueTypes) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // Three numbers are written for a vector of four; the reader fills in the fourth itself.
    CFFaMoveNode* move = Read<CFFaMoveNode>(WsActionEntry("faMoveNode").Set("vector", {1, 2, 3}), binary);
    EXPECT_EQ(move->vector[0], 1.0f);
    EXPECT_EQ(move->vector[1], 2.0f);
    EXPECT_EQ(move->vector[2], 3.0f);
    EXPECT_EQ(move->vector[3], 1.0f) << "w is 1";
    delete move;

    CFFaSetLightColour* light = Read<CFFaSetLightColour>(WsActionEntry("faSetLightColour").Set("colour", {300, 64, 0, 255}), binary);
    // 300 is 256 + 44, so 44 is left in the byte.
    EXPECT_EQ(light->colour.r, 44) << "the low 8 bits of 300";
    EXPECT_EQ(light->colour.g, 64);
    EXPECT_EQ(light->colour.b, 0);
    EXPECT_EQ(light->colour.a, 255) << "values above 127 are kept";
    delete light;

    const std::string forty(40, 'q');
    CFFaPushStreamGroup* group = Read<CFFaPushStreamGroup>(WsActionEntry("faPushStreamGroup").Text("streamGroup_Name", forty), binary);
    // The last of the 32 bytes holds the terminating zero, so 9 of the 40 characters are dropped,
    // and the marker in Read shows that the whole token was still consumed.
    EXPECT_EQ(std::string(group->streamGroup_Name), std::string(31, 'q')) << "a 32-byte string keeps 31 characters";
    delete group;

    CFFaAttachNode* attach = Read<CFFaAttachNode>(WsActionEntry("faAttachNode").Set("attachFlags", {1, 0, 0, 3}), binary);
    // Flags fill the word from the top bit down: the first sets 0x80000000 and the fourth
    // 0x10000000, together 0x90000000. The 3 given for the fourth still sets just its one bit.
    EXPECT_EQ(attach->attachFlags.allBits, 0x90000000u) << "the first and the last flag";
    EXPECT_EQ(attach->attachFlags.inheritPosition, 1u);
    EXPECT_EQ(attach->attachFlags.keepTransform, 1u);
    delete attach;

    CFCompareLapNumber* lap = Read<CFCompareLapNumber>(WsActionEntry("CompareLapNumber").Set("compareType", {2}).Set("lapNumber", {70000}), binary);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(lap->lapNumber, 4464) << "70000 in 16 bits";
    EXPECT_EQ((int)lap->compareType, 2);
    delete lap;

    // Five entries of four values, then the flag.
    WsActionEntry help("Revolution Controller Help Animation List");
    // Each field gets a number of its own (entry 5 holds 5, 15, 25 and 35), so a swapped field or
    // a shifted entry gives a wrong value below.
    for (int i = 1; i <= 5; ++i) {
      const std::string a = "anim" + std::to_string(i);
      help.Set(a + ".animation", {(double)i}).Set(a + ".text", {(double)(10 + i)}).Set(a + ".duration", {(double)(20 + i)});
      help.Set(a + ".repetitions", {(double)(30 + i)});
    }
    help.Set("fullscreen", {1});
    CFRevolutionControllerHelpAnimationList* list = Read<CFRevolutionControllerHelpAnimationList>(help, binary);
    EXPECT_EQ((int)list->anim1.animation, 1);
    // Index 4 is the entry also named anim5: the named members and the array are two views of the
    // same memory.
    EXPECT_EQ(list->anims[4].repetitions, 35) << "the group's members overlay its array";
    EXPECT_EQ((int)list->anim5.text, 15);
    EXPECT_EQ(list->fullscreen, 1);
    delete list;
  }
}

TEST_F(BlockValues, LoadWorldReadsItsNameBetweenTheCrcAndTheDeployLocation) {
  WsActionEntry e("faLoadWorld");
  // The world field takes two values, a CRC and a deploy location, and they do not end up side by
  // side: the name string goes between them.
  e.Set("world", {0x1234, 1}).Text("worldStr", "level2");
  WorldScript s;
  ASSERT_TRUE(WriteBlockFields(s, "faLoadWorld", e.values));
  ASSERT_EQ(s.TokenCount(), 3);
  // The kinds differ at each place, so this pins the order CRC, name, location. A reader that took
  // the location second would meet the string instead.
  EXPECT_EQ(s.Tokens()[0].kind, WsKind::Hex);
  EXPECT_EQ(s.Tokens()[1].kind, WsKind::String);
  EXPECT_EQ(s.Tokens()[2].kind, WsKind::S32);
  CFFaLoadWorld* b = Read<CFFaLoadWorld>(e);
  EXPECT_EQ(b->world.resourceCrc, 0x1234u);
  EXPECT_STREQ(b->worldStr, "level2");
  EXPECT_EQ(b->world.deployLocation, EFDEPLOYLOCATION_WORLD);
  // Reading stores the CRC and the location only. A client appears later, when
  // RegisterResourceClients is called.
  EXPECT_EQ(b->world.clientPtr, nullptr);
  delete b;
}

class BlockFixup : public NodeTest {};

TEST_F(BlockFixup, NodeAndSectorReferencesResolve) {
  TestNode* lamp = AddNode("Lamp");
  CFWorldSector* east = NewSector("East");
  CFWorldSector* sectorList[2] = {east, sector};
  // The world borrows an array on this test's stack, which is why both fields are cleared again at
  // the end.
  world->sectors = sectorList;
  world->noofSectors = 2;
  const unsigned lampCrc = bkStringLwrCRC("Lamp", 0), eastCrc = east->crc;
  // The two expectations differ in one row: a node reference falls back to a sector of that name,
  // while a sector reference does not fall back to a node.
  struct Case {
    const char* what;
    unsigned crc;
    void* node;    // what a node reference resolves to
    void* sector;  // what a sector reference resolves to
  } cases[] = {
      {"a node's name", lampCrc, lamp, nullptr},
      {"a name only a sector has", eastCrc, east, east},
      {"no name", 0, nullptr, nullptr},
      {"a name nothing has", 0xDEAD, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The CRC travels as a double, which holds every 32-bit value exactly.
    CFFaShowNode* show = Read<CFFaShowNode>(WsActionEntry("faShowNode").Set("nodeName", {(double)c.crc}));
    show->PostLoadFixup(world);
    EXPECT_EQ((void*)show->nodeName.nodePtr, c.node);
    // nodePtr may hold a sector, so code that needs a real node has to go through Node(), which
    // gives null in that case; Sector() gives the other half.
    EXPECT_EQ((void*)show->nodeName.Node(), c.node == east ? nullptr : c.node) << "a sector is no node";
    EXPECT_EQ((void*)show->nodeName.Sector(), c.node == east ? c.node : nullptr);
    EXPECT_EQ(show->nodeName.nodeCrc, c.crc) << "the name stays";
    // A second fix-up replaces the result of the first, so a block does not keep a pointer into a
    // world it has left.
    show->PostLoadFixup(nullptr);
    EXPECT_EQ(show->nodeName.nodePtr, nullptr) << "no world, no node";
    delete show;
    CFFfIsSectorLoaded* loaded = Read<CFFfIsSectorLoaded>(WsActionEntry("ffIsSectorLoaded").Set("sector", {(double)c.crc}));
    loaded->PostLoadFixup(world);
    EXPECT_EQ((void*)loaded->sector.sectorPtr, c.sector);
    delete loaded;
  }
  // The blocks that name sectors resolve them as sectors; the others, as nodes.
  CFSetRoomSectors* room = Read<CFSetRoomSectors>(
      WsActionEntry("SetRoomSectors").Set("sector1", {(double)eastCrc}).Set("sector2", {(double)lampCrc}));
  room->PostLoadFixup(world);
  EXPECT_EQ(room->sector1.sectorPtr, east);
  // sectors[1] is the same reference as sector2, which was given the lamp's CRC.
  EXPECT_EQ(room->sectors[1].sectorPtr, nullptr) << "a node's name is no sector";
  delete room;
  CFFaSetSectorsRequiredForRoom* required = Read<CFFaSetSectorsRequiredForRoom>(
      WsActionEntry("faSetSectorsRequiredForRoom").Set("sector_4", {(double)eastCrc}));
  required->PostLoadFixup(world);
  // Although it is named a sector, this field is a node reference and reaches East by the fallback
  // to sectors.
  EXPECT_EQ((void*)required->sector_4.nodePtr, (void*)east);
  delete required;
  CFFaCreateNode* create = Read<CFFaCreateNode>(WsActionEntry("faCreateNode")
                                                    .Set("entityClass", {0x55})
                                                    .Set("parent", {(double)lampCrc})
                                                    .Set("sector", {(double)eastCrc}));
  create->PostLoadFixup(world);
  EXPECT_EQ(create->parent.nodePtr, lamp);
  EXPECT_EQ(create->sector.sectorPtr, east);
  EXPECT_EQ(create->entityClass.entityClassCRC, 0x55u);
  // The class CRC is kept and its pointer stays null after the fix-up, unlike the parent and the
  // sector, which resolve.
  EXPECT_EQ(create->entityClass.entityClassPtr, nullptr);
  delete create;
  // A "faShowNode" whose name resolved to a sector shows nothing and touches no sector.
  CFFaShowNode* show = Read<CFFaShowNode>(WsActionEntry("faShowNode").Set("nodeName", {(double)eastCrc}).Set("visible", {1}));
  // The action is called directly here, so the test sets the world pointer that a loaded entry
  // already has.
  show->world = world;
  show->PostLoadFixup(world);
  FaShowNode(show);
  delete show;
  // The array goes out of scope with this test, so the world must let go of it before the fixture
  // is torn down.
  world->sectors = nullptr;
  world->noofSectors = 0;
}

class BlockAssets : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    // The handler is made after the base set-up and belongs to one test. TearDown deletes it and
    // clears the global, so no test sees the handler of the one before.
    feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
  }
  void TearDown() override {
    delete feResourceHandler;
    feResourceHandler = nullptr;
  }
};

TEST_F(BlockAssets, PropMeshRegistersEachNamedAssetAndSharesClients) {
  // Both assets have deploy location 1, the world. Only the CRC differs in kind: 0 means that no
  // asset is named.
  CFFaSetPropMesh* a = Read<CFFaSetPropMesh>(WsActionEntry("faSetPropMesh").Set("mesh", {0, 1}).Set("animation", {0x77, 1}));
  a->RegisterResourceClients(nullptr, 0x100, 0x200);
  EXPECT_EQ(a->mesh.clientPtr, nullptr) << "a CRC of 0 registers nothing";
  ASSERT_NE(a->animation.clientPtr, nullptr);
  CFResourceClient* client = a->animation.clientPtr;
  EXPECT_EQ(client->nameCRC, 0x77u);
  EXPECT_EQ(client->clientType, EFRESCLIENT_ACTOR);
  EXPECT_EQ(client->packageCRC, 0x100u) << "the world's package";
  EXPECT_TRUE(client->clientFlags.registered);
  // A second holder of the same asset in the same package shares the client.
  CFFaSetPropMesh* b = Read<CFFaSetPropMesh>(WsActionEntry("faSetPropMesh").Set("animation", {0x77, 1}));
  b->RegisterResourceClients(nullptr, 0x100, 0x200);
  // The same name, type and package lead to one client, counted once for each holder: 1 after the
  // first block, 2 now.
  EXPECT_EQ(b->animation.clientPtr, client);
  EXPECT_EQ(client->refCount, 2);
  // Unregistering gives back this block's reference and clears its pointer. The count goes from 2
  // to 1, so the client stays registered for b.
  a->UnregisterResourceClients();
  EXPECT_EQ(a->animation.clientPtr, nullptr);
  EXPECT_EQ(client->refCount, 1);
  EXPECT_TRUE(client->clientFlags.registered) << "the other holder keeps it";
  // A copy of a registered block holds no client until it registers its own.
  CFFaSetPropMesh* copy = static_cast<CFFaSetPropMesh*>(PbfFaSetPropMesh());
  // The copy takes over the CRC but not the pointer. With the pointer it would hold a reference
  // that was never counted, and giving it back would take b's away.
  copy->CopyParameters(b);
  EXPECT_EQ(copy->animation.resourceCrc, 0x77u);
  EXPECT_EQ(copy->animation.clientPtr, nullptr);
  // This gives back the last counted reference, before the blocks are deleted.
  b->UnregisterResourceClients();
  delete copy;
  delete a;
  delete b;
  // Raw data: a world's script package.
  CFFaLoadWorld* w = Read<CFFaLoadWorld>(WsActionEntry("faLoadWorld").Set("world", {0x99, 4}).Text("worldStr", "x"));
  w->RegisterResourceClients(nullptr, 0x100, 0x200);
  ASSERT_NE(w->world.clientPtr, nullptr);
  EXPECT_EQ(w->world.clientPtr->clientFlags.basicResource, 0u) << "a data client";
  w->UnregisterResourceClients();
  EXPECT_EQ(w->world.clientPtr, nullptr);
  delete w;
}

TEST(ValueBlending, NumbersBlendAsFloatsAndTruncate) {
  // The blend is 1.5 and the fraction is cut off. In the same way 127 at one half is 63.5 and
  // gives 63.
  EXPECT_EQ(fBlendNumber(1, 2, 0.5f), 1);
  EXPECT_EQ(fBlendNumber((unsigned char)0, (unsigned char)127, 0.5f), 63);
  // The blend is -1.5. Rounding down would give -2, so this case tells truncation from a floor.
  EXPECT_EQ(fBlendNumber((short)-1, (short)-2, 0.5f), -1) << "towards zero";
  EXPECT_EQ(fBlendFloat(1.0f, 2.0f, 0.5f), 1.5f);
  // Each channel blends on its own, alpha included: r rises to 63.5, a falls to 63.5, b lands on
  // 15 exactly and g, equal at both ends, stays.
  const TFColour c = fBlendColour({0, 127, 10, 127}, {127, 127, 20, 0}, 0.5f);
  EXPECT_EQ(c.r, 63);
  EXPECT_EQ(c.g, 127);
  EXPECT_EQ(c.b, 15);
  EXPECT_EQ(c.a, 63);
}

class ShowNodeWorld : public LoadTest {};

TEST_F(ShowNodeWorld, AShowNodeEntryShowsItsNodeAfterOneAndAHalfSeconds) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    WsWorld w = SmallWorld();
    WsNode& room = w.sectors[0].nodes[0];
    // The lamp starts hidden, so its visible flag can only come from the action.
    room.children[0].record.visible = 0;  // the lamp
    NodeRecordDesc& chair = room.children[1].record;
    chair.actionListEnabled = 1;
    chair.actionCount = 1;
    WsActionEntry show("faShowNode");
    // The script holds the delay in milliseconds while the frame step below is in seconds: 1500 is
    // six steps of 0.25.
    show.delay = 1500;  // milliseconds
    // The CRC is taken of the lower-cased name, so "Lamp" here and "lamp" in the search below name
    // the same node.
    show.Set("nodeName", {(double)bkStringLwrCRC("Lamp", 0)}).Set("visible", {1});
    WriteActionEntry(chair.actions, show);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    CFWorldNode* lamp = world->FindNodeByCrc(bkStringLwrCRC("lamp", 0), nullptr, 1);
    CFWorldNode* chairNode = world->FindNodeByCrc(bkStringLwrCRC("chair", 0), nullptr, 1);
    ASSERT_TRUE(lamp && chairNode);
    ASSERT_NE(chairNode->nodeActions, nullptr);
    // The chair's list has one entry, so its head is the show action and can be cast to its block.
    EXPECT_EQ(static_cast<CFFaShowNode*>(chairNode->nodeActions)->nodeName.nodePtr, lamp) << "fixed up with the world";
    EXPECT_EQ(chairNode->nodeActions->world, world);
    // The frame step is global, so it is saved here and put back after the loop for the tests that
    // follow.
    const float saved = CFSystem::deltaTSeconds;
    // 0.25 has an exact binary form, so the steps add up to 1.5 without rounding and the frame in
    // which the lamp appears is certain.
    CFSystem::deltaTSeconds = 0.25f;
    for (int frame = 1; frame <= 6; ++frame) {
      chairNode->Update();
      // After frame 5 only 1.25 seconds have passed and the lamp is still hidden; frame 6 reaches
      // 1.5 and shows it in the same Update.
      EXPECT_EQ(lamp->nodeFlags.visible, frame == 6 ? 1u : 0u) << "frame " << frame;
    }
    CFSystem::deltaTSeconds = saved;
  }
}

/// A countdown holding a countdown... levels lists deep, the innermost holding one "faShowNode".
WsActionEntry Nested(int levels) {
  // The recursion ends at 1, so levels must be at least 1. Nested(3) is a countdown holding a
  // countdown holding the show action.
  if (levels == 1) return WsActionEntry("faShowNode");
  return WsActionEntry("PerformCountdown").List("completionActions", {Nested(levels - 1)});
}

TEST_F(ShowNodeWorld, ListsNestedDeeperThanSixteenLevelsFailTheLoad) {
  // 16 is the deepest nesting that still loads and 17 the first that fails, so the pair pins the
  // limit from both sides.
  for (int levels : {16, 17}) {
    WsWorld w = SmallWorld();
    NodeRecordDesc& chair = w.sectors[0].nodes[0].children[1].record;
    // The list is not enabled here, unlike in the test above: only the load matters and no action
    // has to run.
    chair.actionCount = 1;
    WriteActionEntry(chair.actions, Nested(levels));
    // The 16-level world is loaded as text and the 17-level one as binary.
    NewWorld(w, levels == 17);
    // The capture has to begin before Load, which writes the message, and it must be closed before
    // the log can be examined.
    testing::internal::CaptureStderr();
    Load();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(world->parseStatus, levels == 16 ? EFPARSESTATUS_SUCCESS : EFPARSESTATUS_FAILED) << levels;
    // The comparison works both ways: the message must be there at 17 levels and must be missing
    // at 16.
    EXPECT_EQ(log.find("nest deeper than 16") != std::string::npos, levels == 17) << log;
  }
}

}  // namespace
