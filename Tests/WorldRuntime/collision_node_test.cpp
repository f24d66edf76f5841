// Collision nodes: the record's flags and where the collision node goes (the nearest simulation's
// space, under the nearest collision-node ancestor), collision trees by division when the sector loads
// and their removal when it unloads, and copies.
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "node_support.h"
#include "qfsimworld.h"
#include "worldScriptWriterPhysics.h"

using qftools::CollisionNodeRecordDesc;
using qftools::WorldScript;
using namespace worldtest;

namespace {

// Reads collision nodes from records written in memory and hangs bare collision nodes under them
// to divide. The bare ones belong to no world node, so the fixture keeps them in a list and
// deletes them itself.
class CollisionNodeTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    // A collision node without a simulation above it looks for one in the world sector, so the
    // test sector has to be that sector.
    world->worldSector = sector;
  }
  void TearDown() override {
    // Whatever a test leaves in the list is deleted here, before the base class takes the world
    // down.
    for (_TBCollisionNode* n : loose) bcCollisionNodeDelete(n);
    world->worldSector = nullptr;
    NodeTest::TearDown();
  }
  CFWorldNodeSimulation* Simulation(const char* name, CFWorldNode* parent = nullptr) {
    CFWorldNodeSimulation* s = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), name, parent);
    // An EXPECT, because the fatal ASSERT forms cannot be used in a function that returns a value.
    EXPECT_TRUE(qftest::MakeSimulation(s->Simulation()));
    return s;
  }
  // Parses one node from a general node record, the given kind record and a closing word. The
  // closing word shows whether the parser took too little or too much: it must be the next token
  // after a good read.
  CFWorldNodeCollisionNode* ReadScript(const WorldScript& kind, bool binary, const char* name, CFWorldNode* parent) {
    WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    s.Append(kind);
    s.Word("next");
    CFWorldNodeCollisionNode* node = Add(new ("File", 0, 0x1001) CFWorldNodeCollisionNode(), name, parent);
    // The bytes are kept in the fixture and not in a local, since the world is handed a pointer to
    // them.
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    // After a failure the reader may stand anywhere in the record, so the closing word is only
    // checked after a good read.
    if (world->parseStatus != EFPARSESTATUS_FAILED) {
      char token[32];
      world->fGetNextToken(token, sizeof token);
      EXPECT_STREQ(token, "next") << "the record was read whole";
    }
    return node;
  }
  CFWorldNodeCollisionNode* Read(const CollisionNodeRecordDesc& d, const char* name = "group",
                                 CFWorldNode* parent = nullptr, bool binary = false) {
    WorldScript kind;
    qftools::WriteCollisionNodeRecord(kind, d);
    return ReadScript(kind, binary, name, parent);
  }
  /// n bare children under the node, at the positions along the axis given (in that order).
  void Children(CFWorldNodeCollisionNode* node, const std::vector<float>& along, int axis) {
    for (float v : along) {
      _TBCollisionNode* c = bcCollisionNodeInit(nullptr, 0, nullptr, nullptr);
      float p[4] = {0, 0, 0, 1}, m[4] = {0, 0, 0, 1};
      p[axis] = v;
      bcCollisionNodePosition(c, p, m, 0);
      bcCollisionNodeAdd(node->cNode->space, c, node->cNode);
      loose.push_back(c);
    }
  }
  // Sets only x and z, the two axes that division chooses between; y is left as it is.
  static void SetBox(_TBCollisionNode* n, float dx, float dz) {
    n->aaBoundingBox->min[0] = 0, n->aaBoundingBox->max[0] = dx;
    n->aaBoundingBox->min[2] = 0, n->aaBoundingBox->max[2] = dz;
  }
  static std::vector<_TBCollisionNode*> Ring(_TBCollisionNode* n) {
    std::vector<_TBCollisionNode*> out;
    // spaceChild is the head of the ring and not a child itself, so the walk starts after it and
    // stops on reaching it. A null head or a head alone gives an empty list.
    if (n->spaceChild)
      for (_TBCollisionNode* c = n->spaceChild->spaceNext; c != n->spaceChild; c = c->spaceNext) out.push_back(c);
    return out;
  }
  /// The positions along the axis of each group's children, groups in ring order, each sorted.
  static std::vector<std::vector<float>> Groups(_TBCollisionNode* n, int axis) {
    std::vector<std::vector<float>> out;
    for (_TBCollisionNode* g : Ring(n)) {
      std::vector<float> v;
      for (_TBCollisionNode* c : Ring(g)) v.push_back(c->position[axis]);
      // The order inside a group is not part of the result, so it is sorted away. The order of the
      // groups is kept and compared.
      std::sort(v.begin(), v.end());
      out.push_back(v);
    }
    return out;
  }
  static std::vector<float> Shuffled(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; i++) v.push_back((float)i);
    // The seed is fixed, but the standard leaves the shuffle's exact order to the library. The
    // expected groups must therefore not depend on the order in which the children were added.
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
    return v;
  }
  std::vector<_TBCollisionNode*> loose;
};

}  // namespace

TEST_F(CollisionNodeTest, TheRecordGivesTheFlagsAndTheNodeJoinsTheNearestSimulation) {
  CFWorldNodeSimulation* top = Simulation("top");
  TestNode* holder = AddNode("holder");
  CFWorldNodeSimulation* inner = Simulation("inner", holder);
  // Each case turns on one switch and expects its one bit on top of 0x400, which is there even
  // with no switch set. The self-test switch is given as 5 to show that a nonzero value counts as
  // on: its bits are not copied, or the result would be 0x405 and not 0x404.
  const struct {
    const char* name;
    std::function<void(CollisionNodeRecordDesc&)> set;
    int flags;
  } cases[] = {
      {"none", [](CollisionNodeRecordDesc&) {}, 0x400},
      {"movable", [](CollisionNodeRecordDesc& d) { d.movable = 1; }, 0x401},
      {"bounds of the children", [](CollisionNodeRecordDesc& d) { d.autoBounds = 1; }, 0x440},
      {"no self test", [](CollisionNodeRecordDesc& d) { d.noSelfTest = 5; }, 0x404},
      {"excluded", [](CollisionNodeRecordDesc& d) { d.excluded = 1; }, 0x480},
      {"no sibling test", [](CollisionNodeRecordDesc& d) { d.noSiblingTest = 1; }, 0x500},
      {"no ring test", [](CollisionNodeRecordDesc& d) { d.noRingTest = 1; }, 0x600},
  };
  for (bool binary : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      CollisionNodeRecordDesc d;
      // A negative count must come through with its sign, in text and in binary.
      d.branchesPerLevel = -3;
      c.set(d);
      // A plain node sits between the collision node and the simulation, so the search has to
      // climb more than one step.
      CFWorldNodeCollisionNode* node = Read(d, "group", AddNode("under", inner), binary);
      ASSERT_NE(node->cNode, nullptr);
      // The mask 0x7C5 is the union of the bits in the table, so a bit set by the wrong switch
      // fails the case while flags outside the table are ignored.
      EXPECT_EQ(node->cNode->flags & 0x7C5, c.flags);
      EXPECT_EQ(node->branchesPerLevel, -3);
      EXPECT_EQ(node->cNode->feCollisionNode, node);
      EXPECT_EQ(node->cNode->space, inner->space) << "the nearest simulation ancestor's space";
      EXPECT_TRUE(node->pollFlags.sectorLoad);
      node->Delete();
    }
  // Without a simulation ancestor: the world sector's first simulation; with none at all, no space.
  CFWorldNodeCollisionNode* bare = Read(CollisionNodeRecordDesc(), "bare", holder);
  CFWorldNodeSimulation* first = frFindSimulationNode(bare);
  // Which of the two comes first is left open; the node only has to agree with what the search
  // returns.
  ASSERT_TRUE(first == top || first == inner);
  EXPECT_EQ(bare->cNode->space, first->space);
  bare->Delete();
  // A sector in another world, with no simulation in it. The record is parsed by hand here because
  // the helpers place their nodes in the default sector.
  CFWorldSector* empty = NewSector("Elsewhere", NewWorld());
  CFWorldNodeCollisionNode* lost = Add(new ("File", 0, 0x1001) CFWorldNodeCollisionNode(), "lost", nullptr, empty);
  WorldScript s;
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteCollisionNodeRecord(s, CollisionNodeRecordDesc());
  script = Form(s, false);
  world->fSetData(script.data(), (unsigned int)script.size());
  world->binaryFile = 0;
  lost->ParseNode(world);
  ASSERT_NE(lost->cNode, nullptr);
  // No space is not a failure: the collision node is still made and still waits for the sector
  // load.
  EXPECT_EQ(lost->cNode->space, nullptr);
  EXPECT_TRUE(lost->pollFlags.sectorLoad);
  lost->Delete();
}

TEST_F(CollisionNodeTest, MalformedRecordsFailTheLoadAndMakeNoCollisionNode) {
  // A good record is six switches and then the branch count, all integers. The first two cases run
  // out early, so the closing word turns up where a number is due. The others have seven values
  // with one of the wrong type or, for 300, too large for a byte.
  const struct {
    const char* name;
    std::function<void(WorldScript&)> write;
  } cases[] = {
      {"cut after three switches", [](WorldScript& s) { s.Int(1).Int(0).Int(1); }},
      {"no branches", [](WorldScript& s) { s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0); }},
      {"a word for a switch", [](WorldScript& s) { s.Int(0).Word("yes").Int(0).Int(0).Int(0).Int(0).Int(4); }},
      {"a float for the branches", [](WorldScript& s) { s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Float(4.5f); }},
      {"branches beyond a byte", [](WorldScript& s) { s.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(300); }},
  };
  // A simulation is present, so the missing collision node can only come from the record.
  Simulation("physics");
  for (bool binary : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      WorldScript kind;
      c.write(kind);
      // Only the parse runs between starting and ending the capture, so the message found below is
      // the parser's own.
      testing::internal::CaptureStderr();
      CFWorldNodeCollisionNode* node = ReadScript(kind, binary, "bad", nullptr);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      EXPECT_NE(log.find("collision node record"), std::string::npos) << log;
      EXPECT_EQ(node->cNode, nullptr);
      // Deleting must also work for a node that never got a collision node.
      node->Delete();
    }
}

// The tree is physics, outer, between, inner, nested, own, each under the one before. Fix-up links
// inner to outer across the plain node, but own stays at the top of its space because the nested
// simulation lies between it and inner.
TEST_F(CollisionNodeTest, AFixupHangsTheNodeUnderItsCollisionNodeAncestorWithinItsSimulation) {
  CFWorldNodeSimulation* physics = Simulation("physics");
  CFWorldNodeCollisionNode* outer = Read(CollisionNodeRecordDesc(), "outer", physics);
  TestNode* between = AddNode("between", outer);
  CFWorldNodeCollisionNode* inner = Read(CollisionNodeRecordDesc(), "inner", between);
  CFWorldNodeSimulation* nested = Simulation("nested", inner);
  CFWorldNodeCollisionNode* own = Read(CollisionNodeRecordDesc(), "own", nested);
  // The links are made in pass 0 and not while parsing, once every ancestor has its collision
  // node.
  for (CFWorldNodeCollisionNode* n : {outer, inner, own}) n->PostLoadFixup(world, 0);
  EXPECT_EQ(outer->cNode->spaceParent, nullptr);
  EXPECT_EQ(inner->cNode->spaceParent, outer->cNode);
  EXPECT_EQ(own->cNode->spaceParent, nullptr) << "a simulation in between ends the search";
  EXPECT_EQ(own->cNode->space, nested->space);
  physics->Delete();
}

TEST_F(CollisionNodeTest, ChildrenAreDividedIntoGroupsAlongTheLongerAxis) {
  Simulation("physics");
  // Neighbours along the axis share a group, and group i of k starts at i * n / k rounded down.
  // Ten children in four groups start at 0, 2, 5 and 7, which gives sizes 2, 3, 2 and 3. The
  // branch count is only an upper limit: 10 children with 5 branches make four groups, and 9 with
  // 8 make three.
  const struct {
    const char* name;
    int n, b;
    std::vector<std::vector<float>> groups;  // the positions of each group, in order
  } cases[] = {
      {"10 children, 5 branches", 10, 5, {{0, 1}, {2, 3, 4}, {5, 6}, {7, 8, 9}}},
      {"9 children, 8 branches", 9, 8, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}},
      {"6 children, 2 branches: k stays 2 with two each at least", 6, 2, {{0, 1, 2}, {3, 4, 5}}},
  };
  for (int axis : {0, 2})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (axis ? " along z" : " along x"));
      CollisionNodeRecordDesc d;
      d.branchesPerLevel = c.b;
      CFWorldNodeCollisionNode* node = Read(d);
      // The box is 50 long on the tested axis and 1 on the other, and the children are spread
      // along the same axis. Dividing along the wrong one would find them all at 0.
      SetBox(node->cNode, axis ? 1.0f : 50.0f, axis ? 50.0f : 1.0f);
      Children(node, Shuffled(c.n), axis);
      node->SectorLoaded();
      EXPECT_EQ(Groups(node->cNode, axis), c.groups);
      // These cases have a single level, so the tree nodes are just the groups.
      EXPECT_EQ(node->noofTreeNodes, (int)c.groups.size());
      for (_TBCollisionNode* g : Ring(node->cNode)) EXPECT_EQ(g->flags & FCOLLNODE_TREENODEFLAGS, FCOLLNODE_TREENODEFLAGS);
      // Unloading hands the children back.
      node->SectorUnloaded();
      EXPECT_EQ(node->noofTreeNodes, 0);
      // The children hang directly under the node again, with none lost along with the groups.
      EXPECT_EQ((int)Ring(node->cNode).size(), c.n);
      for (_TBCollisionNode* child : Ring(node->cNode)) EXPECT_TRUE(child->flags & FCOLLNODE_OWNCHILD);
      node->Delete();
      for (_TBCollisionNode* l : loose) bcCollisionNodeDelete(l);
      // The nodes were just deleted, so the list must be emptied or the next case and TearDown
      // would delete them again.
      loose.clear();
    }
}

// The first level splits 30 at 0, 7, 15 and 22 into 7, 8, 7 and 8. Each of these is more than four
// branches, so it is divided again into three: 7 becomes 2, 2, 3 and 8 becomes 2, 3, 3. Groups
// that small are not divided further.
TEST_F(CollisionNodeTest, ThirtyChildrenInFourBranchesAreDividedTwice) {
  Simulation("physics");
  CollisionNodeRecordDesc d;
  d.branchesPerLevel = 4;
  CFWorldNodeCollisionNode* node = Read(d);
  SetBox(node->cNode, 100, 1);
  Children(node, Shuffled(30), 0);
  node->SectorLoaded();
  std::vector<int> sizes, subGroups;
  for (_TBCollisionNode* g : Ring(node->cNode)) {
    int size = 0;
    for (_TBCollisionNode* sub : Ring(g)) {
      const int s = (int)Ring(sub).size();
      EXPECT_TRUE(s == 2 || s == 3) << s;
      size += s;
    }
    sizes.push_back(size);
    subGroups.push_back((int)Ring(g).size());
  }
  EXPECT_EQ(sizes, std::vector<int>({7, 8, 7, 8}));
  EXPECT_EQ(subGroups, std::vector<int>({3, 3, 3, 3}));
  // Four groups and their twelve subgroups; the 30 children are not counted.
  EXPECT_EQ(node->noofTreeNodes, 16);
  node->Delete();
}

TEST_F(CollisionNodeTest, FewChildrenOrFewBranchesAreNeverDivided) {
  Simulation("physics");
  // Three children stay together even with only two branches, five fit into five branches as they
  // are, and fewer than two branches cannot divide anything, however many children there are.
  const struct {
    int n, b;
  } cases[] = {{3, 2}, {3, 3}, {5, 5}, {20, 1}, {20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " children, " << c.b << " branches");
    CollisionNodeRecordDesc d;
    d.branchesPerLevel = c.b;
    CFWorldNodeCollisionNode* node = Read(d);
    Children(node, Shuffled(c.n), 0);
    node->SectorLoaded();
    EXPECT_EQ(node->noofTreeNodes, 0);
    EXPECT_EQ((int)Ring(node->cNode).size(), c.n);
    node->Delete();
    for (_TBCollisionNode* l : loose) bcCollisionNodeDelete(l);
    loose.clear();
  }
}

// A copy gets its own collision node and box with the source's values, points back to itself and
// belongs to no space, although the source is in the simulation's.
TEST_F(CollisionNodeTest, ACopyHasACollisionNodeOfItsOwnInNoSpace) {
  Simulation("physics");
  CollisionNodeRecordDesc d;
  d.movable = 1;
  d.branchesPerLevel = 6;
  CFWorldNodeCollisionNode* node = Read(d);
  SetBox(node->cNode, 4, 9);
  CFWorldNodeCollisionNode* copy = dynamic_cast<CFWorldNodeCollisionNode*>(
      node->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_copy", 0, 0));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->cNode, nullptr);
  EXPECT_NE(copy->cNode, node->cNode);
  EXPECT_EQ(copy->cNode->space, nullptr);
  EXPECT_EQ(copy->cNode->feCollisionNode, copy);
  // The record only sets movable, which gives 0x401 in the flags test. The copy is expected to
  // carry 0x40 as well.
  EXPECT_EQ(copy->cNode->flags & 0x441, 0x441);
  // A box of its own, so both nodes can be deleted and changing one leaves the other alone. The 9
  // below shows that the contents were copied.
  EXPECT_NE(copy->cNode->aaBoundingBox, node->cNode->aaBoundingBox);
  EXPECT_EQ(copy->cNode->aaBoundingBox->max[2], 9.0f);
  copy->Delete();
  node->Delete();
}

TEST_F(CollisionNodeTest, ANodeMadeByCodeTakesTheFlagsGiven) {
  CFWorldNodeCollisionNode* node = Add(new ("File", 0, 0x1001) CFWorldNodeCollisionNode(), "made");
  int flags = BCOLLNODE_OWNBOX | BCOLLNODE_MOVABLE;
  // The structure for this kind of node is a single int of flags, passed by address. No record is
  // parsed and no simulation exists, so the space stays null.
  node->InitialiseFromStructure(&flags);
  ASSERT_NE(node->cNode, nullptr);
  EXPECT_EQ(node->cNode->flags & 0x401, 0x401);
  EXPECT_EQ(node->cNode->space, nullptr);
  node->Delete();
}
