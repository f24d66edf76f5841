// Groups, data tables and cell arrays: their records, fix-up, point tests through groups, replication,
// and malformed records (bad counts, reversed ranges, cut data) that fail the load.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "condition_support.h"
#include "qexp_WorldNodeTextHolderRefPoint.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "node_support.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;
using namespace worldtest;

class SimpleKindsTest : public NodeTest {
 protected:
  /// Reads the kind's record after the common (and for advanced kinds the advanced) record.
  void ReadInto(CFWorldNode* node, const WorldScript& kind, bool binary, bool expectWhole = true) {
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    // The advanced part is written only for nodes of that kind, since a reader that does not
    // expect it would take it for its own data.
    if (dynamic_cast<CFWorldNodeAdvanced*>(node)) WriteAdvancedRecord(s, AdvancedRecordDesc());
    s.Append(kind);
    if (expectWhole) s.Word("next");
    // The world is given a pointer to these bytes, so they are kept in script, which outlives this
    // call, and not in a local.
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    // The status is set afresh for each record, so a failure seen afterwards belongs to this one
    // and not to an earlier case.
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    if (!expectWhole) return;
    char token[32];
    // If the next token is the marker, the node has read neither too little nor too much.
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
  }
  // Kind 1 gives each user a private instance, and 0 refers to the shared one. The values must be
  // written in the order of the layout that the CRC stands for: fov, then count.
  static EntityClassRecordDesc Values(float fov, int count, int kind = 1) {
    EntityClassRecordDesc d;
    d.name = "TestValues";
    d.kind = kind;
    d.contentsCRC = kValuesLayout;
    d.values.Float(fov).Int(count);
    return d;
  }
};

TEST_F(SimpleKindsTest, GroupsKeepTheirMembersWithinTheArray) {
  for (bool binary : {false, true}) {
    // Both rounds add to the same world, and members are found by the CRC of their name, so the
    // names differ between the rounds.
    TestNode* a = AddNode(binary ? "a1" : "a0");
    TestNode* b = AddNode(binary ? "b1" : "b0");
    CFWorldNodeGroup* g = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), binary ? "g1" : "g0");
    WorldScript r;
    // The middle CRC belongs to no node. It must keep its slot, so that b is still found at index
    // 2 and not moved down to 1.
    WriteGroupRecord(r, 8, {a->crc, 0xDEAD0002u, b->crc});
    ReadInto(g, r, binary);
    EXPECT_EQ(g->maxGroupItems, 8);
    EXPECT_EQ(g->firstFreeItem, 3);
    EXPECT_EQ(g->lastUsedItem, 2);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(g->nodeCRCs[i], 0u) << i;
    // Reading stores only the CRCs; the fix-up turns them into pointers, because a member may be
    // created after the group that names it.
    g->PostLoadFixup(world, 0);
    EXPECT_EQ(g->nodePtrs[0], a);
    EXPECT_EQ(g->nodePtrs[1], nullptr) << "an unresolved member";
    EXPECT_EQ(g->nodePtrs[2], b);
  }
  // More members than room: the rest are read and dropped; with no room no name is read at all.
  struct Case {
    int capacity, count;
    std::vector<uint32_t> names;
    int kept;
  } cases[] = {{2, 4, {1, 2, 3, 4}, 2}, {0, 3, {}, 0}, {1, 0, {}, 0}};
  for (const Case& c : cases) {
    CFWorldNodeGroup g;
    WorldScript r;
    WriteGroupRecord(r, c.capacity, c.names, c.count);
    ReadInto(&g, r, true);
    EXPECT_EQ(g.firstFreeItem, c.kept);
    // With nothing kept the last used index is -1, so a loop up to and including it does not run.
    EXPECT_EQ(g.lastUsedItem, c.kept - 1);
    g.PostLoadFixup(world, 0);
    float p[4] = {0, 0, 0, 1};
    // The kept CRCs match no node, so the pointers stay null and the point test has to step over
    // them.
    EXPECT_EQ(g.ContainsPoint(p), 0);
  }
}

TEST_F(SimpleKindsTest, AGroupOfTriggersAndGroupsContainsAPoint) {
  CFWorldNodeTriggerSphere* sphere = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerSphere(), "sphere");
  sphere->radius = 1;
  CFWorldNodeTriggerBox* box1 = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), "box1");
  CFWorldNodeTriggerBox* box2 = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerBox(), "box2");
  box1->xMin = 10, box1->xMax = 11;
  box2->xMin = 20, box2->xMax = 21;
  for (CFWorldNodeTriggerBox* b : {box1, box2}) b->yMin = b->zMin = -1, b->yMax = b->zMax = 1;
  CFWorldNodeTriggerPlane* plane = Add(new ("File", 0, 0x1001) CFWorldNodeTriggerPlane(), "plane");
  plane->plane = EFPLANEID_ZY;
  CFWorldNodeGroup* boxes = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), "boxes");
  CFWorldNodeGroup* all = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), "all");
  WorldScript r1, r2;
  WriteGroupRecord(r1, 2, {box1->crc, box2->crc});
  ReadInto(boxes, r1, false);
  // The group lists itself as its last member, so the point test must be able to stop when it
  // comes back to a group it is already asking.
  WriteGroupRecord(r2, 4, {sphere->crc, plane->crc, boxes->crc, all->crc});
  ReadInto(all, r2, false);
  // The members are resolved in both groups first, as the point test goes through the pointers and
  // not the CRCs.
  boxes->PostLoadFixup(world, 0);
  all->PostLoadFixup(world, 0);
  // The first point, at x = 20.5, lies in the box from 20 to 21 and is reached only through the
  // nested group. The last, at 5, is outside the sphere of radius 1 and short of the first box at
  // 10.
  float inSecondBox[4] = {20.5f, 0, 0, 1}, inSphere[4] = {0.5f, 0, 0, 1}, nowhere[4] = {5, 0, 0, 1};
  EXPECT_EQ(all->ContainsPoint(inSecondBox), 1);
  EXPECT_EQ(all->ContainsPoint(inSphere), 1);
  EXPECT_EQ(all->ContainsPoint(nowhere), 0) << "planes are not asked; the group holding itself ends";
}

TEST_F(SimpleKindsTest, DataTables) {
  for (bool binary : {false, true}) {
    CFWorldNodeDataTable empty;
    WorldScript r0;
    WriteDataTableRecord(r0, {});
    ReadInto(&empty, r0, binary);
    EXPECT_EQ(empty.noofRows, 0);
    EXPECT_EQ(empty.rows, nullptr);

    CFWorldNodeDataTable* table = new ("File", 0, 0x1001) CFWorldNodeDataTable();
    WorldScript r2;
    WriteDataTableRecord(r2, {Values(12.5f, 4), AdvancedRecordDesc::NoEntityClass()});
    ReadInto(table, r2, binary);
    ASSERT_EQ(table->noofRows, 2);
    ASSERT_NE(table->rows[0], nullptr);
    EXPECT_EQ(static_cast<CIECTestValues*>(table->rows[0])->fov, 12.5f);
    // A row without a class still counts, so the table has two rows and a null in the second.
    EXPECT_EQ(table->rows[1], nullptr);
    table->PostLoadFixup(world, 0);
    CFWorldNodeDataTable copy;
    table->fReplicateNodeData(&copy);
    ASSERT_EQ(copy.noofRows, 2);
    EXPECT_NE(copy.rows[0], table->rows[0]) << "a private row is copied";
    EXPECT_EQ(static_cast<CIECTestValues*>(copy.rows[0])->count, 4);
    // The table goes while the copy is still alive, and the copy frees its rows at the end of the
    // round. A row shared between them would be freed twice.
    delete table;
    const int count = 3;
    CFWorldNodeDataTable made;
    // The structure passed here is just a row count, and the rows it makes start out null.
    made.InitialiseFromStructure((void*)&count);
    EXPECT_EQ(made.noofRows, 3);
    EXPECT_EQ(made.rows[2], nullptr);
  }
}

TEST_F(SimpleKindsTest, CellArrays) {
  for (bool binary : {false, true}) {
    // No class: exactly nine integers per cell.
    CellArrayRecordDesc plain;
    // Both ends of a range are included: u from -1 to 1 is 3 cells and v from 0 to 3 is 4, which
    // gives the 12 below.
    plain.uCellMin = -1, plain.uCellMax = 1, plain.vCellMin = 0, plain.vCellMax = 3;
    plain.cells.resize(12);
    plain.cells[5].flags[3] = 1;
    // Index 8 is the last of the nine integers, and its value is 3, not 1. The checks below ask
    // only for truth.
    plain.cells[5].flags[8] = 3;
    CFWorldNodeCellArray a;
    WorldScript r;
    WriteCellArrayRecord(r, plain);
    ReadInto(&a, r, binary);
    ASSERT_EQ(a.noofCells, 12);
    EXPECT_TRUE(a.cells[5].valid && a.cells[5].eastValid && a.cells[5].northWestValid);
    EXPECT_FALSE(a.cells[5].pad || a.cells[5].northValid);
    EXPECT_EQ(a.cells[0].entityClass, nullptr);

    // A class that does not exist, with values: each cell's block is skipped by its count.
    CellArrayRecordDesc unknown;
    unknown.uCellMax = 1;
    unknown.header.none = false;
    unknown.header.name = "NoSuchClass";
    unknown.header.kind = 1;
    unknown.cells.resize(2);
    for (WsCell& c : unknown.cells) {
      // The reader cannot know the layout of a missing class, so it depends on the block's own
      // count to reach the second cell.
      c.valueBlock = true;
      c.values.Float(1).Str("x").Int(3);
    }
    CFWorldNodeCellArray b;
    WorldScript ru;
    WriteCellArrayRecord(ru, unknown);
    ReadInto(&b, ru, binary);
    EXPECT_EQ(b.noofCells, 2);
    EXPECT_EQ(b.cells[1].entityClass, nullptr);

    // Private instances: values read when the layout matches, defaults when not.
    CellArrayRecordDesc own = unknown;
    own.header = Values(0, 0);
    own.cells[0].contentsCRC = kValuesLayout;
    // The cells were copied from the case above, so the old values are cleared before the ones
    // that fit this layout are written.
    own.cells[0].values = WorldScript();
    own.cells[0].values.Float(7.5f).Int(2);
    // This layout CRC does not match the class, so the second cell's stored values are passed
    // over.
    own.cells[1].contentsCRC = 0x1234;
    CFWorldNodeCellArray* c = new ("File", 0, 0x1001) CFWorldNodeCellArray();
    WorldScript ro;
    WriteCellArrayRecord(ro, own);
    ReadInto(c, ro, binary);
    ASSERT_EQ(c->noofCells, 2);
    ASSERT_NE(c->cells[0].entityClass, nullptr);
    EXPECT_EQ(static_cast<CIECTestValues*>(c->cells[0].entityClass)->fov, 7.5f);
    EXPECT_EQ(static_cast<CIECTestValues*>(c->cells[1].entityClass)->count, 3) << "the defaults";
    CFWorldNodeCellArray copy;
    c->fReplicateNodeData(&copy);
    EXPECT_EQ(copy.noofCells, 2);
    EXPECT_EQ(copy.uCellMax, 1);
    EXPECT_EQ(copy.cells[0].allFlags, c->cells[0].allFlags);
    EXPECT_EQ(static_cast<CIECTestValues*>(copy.cells[0].entityClass)->fov, 7.5f);
    delete c;

    // A shared class: each cell holds a reference.
    CellArrayRecordDesc shared = plain;
    shared.header = Values(0, 0, 0);
    CFWorldNodeCellArray d;
    WorldScript rs;
    WriteCellArrayRecord(rs, shared);
    ReadInto(&d, rs, binary);
    // Cell 11 is the last of the 12, and it must point at the shared instance itself and not at a
    // copy.
    EXPECT_EQ(d.cells[11].entityClass, Shared());
  }
}

TEST_F(SimpleKindsTest, TextHolders) {
  CECWorldNodeTextHolderRefPoint* holderClass = new ("File", 0, 0x1001) CIECWorldNodeTextHolderRefPoint();
  strcpy(holderClass->text, "Press A");
  struct Case {
    const char* name;
    CFEntityClass* cls;
    int enabled;
    const char* text;
  } cases[] = {
      {"a disabled holder of a text-holder class", holderClass, 0, "Press A"},
      {"an enabled holder", holderClass, 1, "Press A"},
      {"another class has no text", Shared(), 1, ""},
      {"no class", nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    CFWorldNodeTextHolderRefPoint holder;
    EXPECT_TRUE(holder.pollFlags.renderMidground);
    EXPECT_EQ(holder.midgroundPriority, 1);
    // The holder has no data of its own beyond the advanced record, so the kind's part is empty.
    // It is read first, so that parsing cannot overwrite the flags set below.
    ReadInto(&holder, WorldScript(), false);
    holder.nodeFlags.enabled = c.enabled;
    // Visible is forced on, so in the disabled row the fix-up itself has to clear it.
    holder.nodeFlags.visible = 1;
    holder.entityClass = c.cls;
    holder.PostLoadFixup(world, 0);
    // The class is only lent to the holder. It is taken away before the holder is destroyed,
    // because other rows use the same instance.
    holder.entityClass = nullptr;
    EXPECT_EQ((int)holder.nodeFlags.visible, c.enabled) << c.name;
    EXPECT_EQ((int)holder.pollFlags.renderMidground, c.enabled) << c.name;
    std::string text;
    // The text is held as 16-bit characters ending in 0. Narrowing them is enough for the plain
    // ASCII used here.
    for (const unsigned short* p = holder.text; *p; ++p) text += (char)*p;
    EXPECT_EQ(text, c.text) << c.name;
  }
  EXPECT_EQ(CFWorldNodeTextHolderRefPoint::formatting.width, 400.0f);
  EXPECT_EQ(CFWorldNodeTextHolderRefPoint::formatting.horzFormat, EBFONTFORMATTING_CENTRE);
  delete holderClass;
}

TEST_F(SimpleKindsTest, MalformedRecordsFail) {
  struct Case {
    const char* name;
    // Each record is tried in both forms and each try needs its own node, so a row keeps a
    // function that makes one. The lambdas state their return type so that they convert to this
    // pointer type.
    CFWorldNode* (*make)();
    WorldScript record;
    int cut;
  };
  std::vector<Case> cases;
  auto group = []() -> CFWorldNode* { return new ("File", 0, 0x1001) CFWorldNodeGroup(); };
  auto table = []() -> CFWorldNode* { return new ("File", 0, 0x1001) CFWorldNodeDataTable(); };
  auto grid = []() -> CFWorldNode* { return new ("File", 0, 0x1001) CFWorldNodeCellArray(); };
  WorldScript s;
  WriteGroupRecord(s, -1, {});
  cases.push_back({"a negative group capacity", group, s, 0});
  s = WorldScript();
  // The last argument overrides the count that is written, so it can disagree with the names that
  // follow.
  WriteGroupRecord(s, 4, {}, -3);
  cases.push_back({"a negative member count", group, s, 0});
  s = WorldScript();
  WriteGroupRecord(s, 0x7FFFFFFF, {1});
  cases.push_back({"a capacity beyond the heap", group, s, 0});
  s = WorldScript();
  WriteGroupRecord(s, 4, {1, 2}, 3);
  cases.push_back({"fewer members than counted", group, s, 0});
  s = WorldScript();
  WriteDataTableRecord(s, {}, -1);
  cases.push_back({"a negative row count", table, s, 0});
  s = WorldScript();
  // With 4-byte pointers this count needs 2 to the power of 32 bytes, which wraps to 0 in 32-bit
  // arithmetic. The count has to be refused before such a size is trusted.
  WriteDataTableRecord(s, {}, 0x40000000);
  cases.push_back({"a row count beyond the data", table, s, 0});
  s = WorldScript();
  WriteDataTableRecord(s, {Values(1, 1)}, 3);
  cases.push_back({"fewer rows than counted", table, s, 0});
  CellArrayRecordDesc d;
  d.uCellMin = 2, d.uCellMax = 1;
  s = WorldScript();
  WriteCellArrayRecord(s, d);
  cases.push_back({"a reversed u range", grid, s, 0});
  d = CellArrayRecordDesc();
  // The u range alone spans 4,000,000,001 cells, already past 32 bits, and v multiplies it by
  // about 2 billion. The product, some 8 × 10^18, still fits in a signed 64-bit integer.
  d.uCellMin = -2000000000, d.uCellMax = 2000000000, d.vCellMax = 2000000000;
  s = WorldScript();
  WriteCellArrayRecord(s, d);
  cases.push_back({"a cell count past 32 bits", grid, s, 0});
  d = CellArrayRecordDesc();
  d.uCellMax = 3;
  d.cells.resize(4);
  s = WorldScript();
  WriteCellArrayRecord(s, d);
  // Four cells of nine integers make 36 tokens. Dropping 12 leaves 24, so the data ends inside the
  // third cell, after six of its integers.
  cases.push_back({"cells cut short", grid, s, 12});
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      CFWorldNode* node = c.make();
      ReadInto(node, DropLastTokens(c.record, c.cut), binary, false);
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      // A failed load still leaves a node behind, so the fix-up and the destructor must cope with
      // one that was read only in part.
      node->PostLoadFixup(world, 0);
      delete node;
    }
  }
}

}  // namespace
