// Long rings of a collision space: the pairs reported, and their order, are those of testing every node
// against every later one, whatever the mix of boxes, spheres, planes, unbounded and excluded nodes.
#include <math.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bCollision/colSpace.h"
#include "bKernel/heap.h"
#include "qftest.h"

namespace {

typedef std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> PairList;

int Collect(_TBCollisionSpace*, _TBCollisionNode* a, _TBCollisionNode* b, void* context) {
  static_cast<PairList*>(context)->push_back({a, b});
  return 1;
}

int gOwner;  // the stand-in body of every node

/// A seeded layout of nodes, each kind of node mixed in by its index.
class LongRings : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    free_ = bkHeapFreeSpace();
    space_ = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
  }
  void TearDown() override {
    bCollisionSpaceDelete(space_);
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    EXPECT_EQ(bkHeapFreeSpace(), free_) << "blocks left allocated";
  }
  float Next() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return (float)(seed_ >> 8) / 16777216.0f;
  }
  /// A node at p with half size h: a box, or with sphereOnly a bounding sphere of radius h alone.
  _TBCollisionNode* Node(int flags, const float* p, float h, _TBCollisionNode* parent, bool sphereOnly = false,
                         bool body = true, const float* motion = nullptr) {
    boxes_.push_back(std::make_unique<_TBCollisionAABox>());
    _TBCollisionAABox* box = boxes_.back().get();
    *box = {{p[0] - h, p[1] - h, p[2] - h, 1}, {p[0] + h, p[1] + h, p[2] + h, 1}};
    _TBCollisionNode* n = bcCollisionNodeInit(nullptr, flags, body ? &gOwner : nullptr, sphereOnly ? nullptr : box);
    bcCollisionNodeSetBounds(n, sphereOnly ? h : h * 1.7320508f, sphereOnly ? nullptr : box, nullptr);
    const float still[4] = {0, 0, 0, 1};
    bcCollisionNodePosition(n, p, motion ? motion : still, 0);
    nodes_.push_back(n);
    bcCollisionNodeAdd(space_, n, parent);
    return n;
  }
  /// count nodes of every kind scattered over a strip along x, each moving a little; some sit on a grid
  /// so that their boxes just touch.
  void Scatter(int count, float length, _TBCollisionNode* parent) {
    for (int i = 0; i < count; i++) {
      float p[4] = {Next() * length, Next() * 3, Next() * 3, 1};
      float h = 0.2f + Next() * 0.6f;
      if (i % 5 == 0) p[0] = floorf(p[0]), p[1] = p[2] = 0, h = 0.5f;
      int flags = BCOLLNODE_MOVABLE;
      if (i % 7 == 3) flags = 0;  // fixed: never paired with another fixed node
      if (i % 11 == 4) flags |= BCOLLNODE_NOBOUNDSCHECK;
      if (i % 13 == 6) flags |= BCOLLNODE_NOSIBLINGTEST;
      if (i % 19 == 8) flags |= BCOLLNODE_EXCLUDED;
      const float motion[4] = {Next() - 0.5f, Next() - 0.5f, 0, 1};
      Node(flags, p, h, parent, i % 9 == 2, i % 23 != 10, motion);
    }
  }
  /// A plane node, unbounded or bounded by a box of half size h about p.
  _TBCollisionNode* Plane(const _TBCollisionPlane* plane, const float* p = nullptr, float h = 0) {
    const float origin[4] = {0, 0, 0, 1};
    _TBCollisionNode* n = Node(0, p ? p : origin, p ? h : 1, nullptr);
    bcCollisionNodeSetBounds(n, BCOLLNODE_UNBOUNDED_RADIUS, p ? n->aaBoundingBox : nullptr,
                             const_cast<_TBCollisionPlane*>(plane));
    return n;
  }
  std::vector<_TBCollisionNode*> Ring(_TBCollisionNode* head) {
    std::vector<_TBCollisionNode*> out;
    for (_TBCollisionNode* n = head->spaceNext; n != head; n = n->spaceNext) out.push_back(n);
    return out;
  }

  /// The pairs of testing every node of the top ring against every later one, the groups read as
  /// each pair comes; afterReport is told how many pairs have been reported after each.
  PairList NodeByNode(const std::function<void(size_t)>& afterReport = nullptr) {
    PairList out;
    const std::vector<_TBCollisionNode*> ring = Ring(space_->head);
    const int lone = BCOLLNODE_NOSIBLINGTEST | BCOLLNODE_EXCLUDED;
    for (size_t i = 0; i < ring.size(); i++)
      for (size_t j = i + 1; j < ring.size(); j++) {
        _TBCollisionNode *a = ring[i], *b = ring[j];
        if (a->noofBodies <= 0 || b->noofBodies <= 0 || ((a->flags | b->flags) & lone)) continue;
        if ((a->collisionGroups & b->excludeGroups) || (b->collisionGroups & a->excludeGroups)) continue;
        if (((a->flags | b->flags) & BCOLLNODE_NOBOUNDSCHECK) || bCollisionSpaceBoundsCheck(space_, a, b)) {
          out.push_back({a, b});
          if (afterReport) afterReport(out.size());
        }
      }
    return out;
  }
  /// Puts a node to sleep or wakes it, as a body does its node.
  static void Sleep(_TBCollisionNode* n, bool asleep) {
    bcCollisionNodeSetCollisionGroups(n, 0x10, asleep ? 0x10 : 0, 0x10, asleep ? 0x10 : 0, 1, 1);
  }

  _TBCollisionSpace* space_ = nullptr;
  std::vector<_TBCollisionNode*> nodes_;
  std::vector<std::unique_ptr<_TBCollisionAABox>> boxes_;
  unsigned int seed_ = 12345;
  int free_ = 0;
};

TEST_F(LongRings, AFlatRingReportsEveryPairThatPassesItsBoundsInRingOrder) {
  const _TBCollisionPlane floor = {{0, 1, 0, 0.5f}}, wall = {{1, 0, 0, 4}};
  const float wallAt[4] = {4, 1, 1, 1};
  struct Case {
    const char* name;
    int count;
    float length;
    bool plane;
  } cases[] = {
      {"dense", 40, 6, false},
      {"sparse", 150, 60, false},
      {"with a plane", 80, 20, true},
  };
  for (const Case& c : cases) {
    bCollisionSpaceDelete(space_);
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    nodes_.clear();
    space_ = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
    Scatter(c.count / 2, c.length, nullptr);
    if (c.plane) {
      Plane(&floor), Plane(&wall, wallAt, 2);
      // A plane meets a ball where it will be: this one only reaches the wall's box by its motion.
      const float above[4] = {4, 3.5f, 1, 1}, down[4] = {0, -0.5f, 0, 1};
      Node(BCOLLNODE_MOVABLE, above, 0.3f, nullptr, true, true, down);
    }
    Scatter(c.count - c.count / 2, c.length, nullptr);
    // A box whose corner is not a number passes no bounds check, and is no reason to drop another pair.
    const float lost[4] = {NAN, 0, 0, 1};
    Node(BCOLLNODE_MOVABLE, lost, 0.5f, nullptr);

    const PairList expected = NodeByNode();
    PairList seen;
    EXPECT_EQ(bCollisionSpaceCheck(space_, Collect, &seen), 0);
    EXPECT_EQ(seen, expected) << c.name;
    EXPECT_GT(expected.size(), 10u) << c.name;
  }
}

TEST_F(LongRings, ColumnsOfStackedBoxesAcrossZPairAsTheNodeByNodeWalkDoes) {
  // Stacks of boxes on a grid in x and z (long runs of nodes sharing their x), the rows either apart or
  // touching, on a floor box wider than all of them; with a box reaching to infinity in z the span
  // across z is no length to split. Either way the pairs are those of the node-by-node walk.
  struct Case {
    const char* name;
    float spacing;  // between the centres of neighbouring stacks, boxes of size 1.04
    bool endless;
  } cases[] = {
      {"stacks apart", 1.5f, false},
      {"stacks touching", 1.0f, false},
      {"stacks overlapping", 0.75f, false},
      {"a box without end in z", 1.5f, true},
  };
  for (const Case& c : cases) {
    bCollisionSpaceDelete(space_);
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    nodes_.clear();
    space_ = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
    const float floorAt[4] = {3 * c.spacing, -10.0f, 3 * c.spacing, 1};
    Node(BCOLLNODE_MOVABLE, floorAt, 10.0f, nullptr);
    for (int s = 0; s < 36; s++)
      for (int h = 0; h < 4; h++) {
        // A little more than half the spacing up the stack, so that each box sinks into the next.
        const float p[4] = {(s % 6) * c.spacing, 0.5f + h, (s / 6) * c.spacing, 1};
        Node(BCOLLNODE_MOVABLE, p, 0.52f, nullptr);
      }
    if (c.endless) {
      const float at[4] = {2, 1, 2, 1};
      _TBCollisionNode* n = Node(BCOLLNODE_MOVABLE, at, 0.5f, nullptr);
      n->aaBoundingBox->max[2] = INFINITY;
    }
    const PairList expected = NodeByNode();
    PairList seen;
    EXPECT_EQ(bCollisionSpaceCheck(space_, Collect, &seen), 0);
    EXPECT_EQ(seen, expected) << c.name;
    EXPECT_GE(expected.size(), 144u) << c.name;  // at least each box on the one below or the floor
  }
}

TEST_F(LongRings, GroupsOfLongRingsReportThePairsOfTheNodeByNodeWalk) {
  // Two grouping nodes of 30 children each, one of them holding a group of 20 more, among 40 loose
  // nodes. A node that carries a swept mark has its ring walked node by node (its first bounds test
  // clears the mark), so the two checks compare the sweep with that walk.
  const int f = BCOLLNODE_AUTOBOUNDS | BCOLLNODE_MOVABLE;
  _TBCollisionNode* g1 = bcCollisionNodeInit(nullptr, f, nullptr, nullptr);
  _TBCollisionNode* g2 = bcCollisionNodeInit(nullptr, f, nullptr, nullptr);
  _TBCollisionNode* inner = bcCollisionNodeInit(nullptr, f, nullptr, nullptr);
  nodes_.insert(nodes_.end(), {g1, g2, inner});
  Scatter(20, 30, nullptr);
  bcCollisionNodeAdd(space_, g1, nullptr);
  Scatter(30, 12, g1);
  bcCollisionNodeAdd(space_, g2, nullptr);
  Scatter(10, 12, g2);
  bcCollisionNodeAdd(space_, inner, g2);
  Scatter(20, 10, inner);
  Scatter(20, 12, g2);
  Scatter(20, 30, nullptr);
  bCollisionSpaceAutoUpdate(space_);
  _TBCollisionNode* marked = Ring(g1->spaceChild)[1];
  marked->flags |= BCOLLNODE_SWEPTCHECKED;
  PairList byNode, swept;
  bCollisionSpaceCheck(space_, Collect, &byNode);
  ASSERT_EQ(marked->flags & BCOLLNODE_SWEPTCHECKED, 0);
  bCollisionSpaceCheck(space_, Collect, &swept);
  EXPECT_EQ(swept, byNode);
  EXPECT_GT(byNode.size(), 50u);
}

TEST_F(LongRings, ACheckStartedFromAPairCallbackLeavesTheOuterWalkAsItWas) {
  // The callback checks another space, of a longer ring, in the middle of the walk.
  _TBCollisionSpace* outerSpace = space_;
  _TBCollisionSpace* other = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
  space_ = other;
  Scatter(90, 20, nullptr);
  space_ = outerSpace;
  Scatter(60, 12, nullptr);
  PairList plain, otherPlain;
  bCollisionSpaceCheck(space_, Collect, &plain);
  bCollisionSpaceCheck(other, Collect, &otherPlain);
  ASSERT_GT(plain.size(), 2u);
  struct Nested {
    _TBCollisionSpace* space;
    PairList outer, inner;
  } nested = {other, {}, {}};
  auto callback = [](_TBCollisionSpace*, _TBCollisionNode* a, _TBCollisionNode* b, void* context) {
    Nested* n = static_cast<Nested*>(context);
    n->outer.push_back({a, b});
    if (n->outer.size() == 2) bCollisionSpaceCheck(n->space, Collect, &n->inner);
    return 1;
  };
  bCollisionSpaceCheck(space_, callback, &nested);
  EXPECT_EQ(nested.outer, plain);
  EXPECT_EQ(nested.inner, otherPlain);
  bCollisionSpaceDelete(other);
}

TEST_F(LongRings, NodesAsleepOrFixedAndNodesOfManyGroupsPairAsTheNodeByNodeWalkDoes) {
  // Asleep nodes meet only awake movable ones, and fixed nodes meet no asleep or fixed one: the sweep
  // leaves out what the groups forbid and nothing more, whatever share of the ring sleeps.
  struct Case {
    const char* name;
    int count, asleepEvery, ownGroupEvery;
    bool pairs;  // whether any pair is left to report
  } cases[] = {
      {"a few asleep", 80, 5, 0, true},
      {"half asleep", 80, 2, 0, true},
      {"all asleep", 80, 1, 0, false},
      {"all but two asleep", 60, -1, 0, true},
      {"more sets of groups than the sweep keeps apart", 80, 4, 2, true},
  };
  for (const Case& c : cases) {
    bCollisionSpaceDelete(space_);
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    nodes_.clear();
    space_ = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
    Scatter(c.count, 8, nullptr);
    const std::vector<_TBCollisionNode*> ring = Ring(space_->head);
    int awake = 0;
    for (size_t i = 0; i < ring.size(); i++) {
      _TBCollisionNode* n = ring[i];
      if (!(n->flags & BCOLLNODE_MOVABLE)) continue;
      const bool asleep = c.asleepEvery < 0 ? awake >= 2 : i % (size_t)c.asleepEvery == 0;
      if (asleep) Sleep(n, true);
      else awake++;
      // Groups of their own that exclude nothing: up to forty sets of groups in one ring.
      if (c.ownGroupEvery && i % (size_t)c.ownGroupEvery == 0)
        bcCollisionNodeSetCollisionGroups(n, 0x1FF00, 0x100 << (i % 7) | 0x1000 << (i % 5), 0, 0, 1, 1);
    }
    const PairList expected = NodeByNode();
    PairList seen;
    EXPECT_EQ(bCollisionSpaceCheck(space_, Collect, &seen), 0);
    EXPECT_EQ(seen, expected) << c.name;
    EXPECT_EQ(!expected.empty(), c.pairs) << c.name;
  }
}

TEST_F(LongRings, ACallbackThatWakesOrPutsToSleepANodeSeesTheNodeByNodeWalk) {
  // Half the movable nodes asleep; the callback, at its fifth pair, wakes a node that slept and puts
  // an awake one to sleep, both later in the ring: the pairs from then on follow the new groups.
  Scatter(120, 10, nullptr);
  const std::vector<_TBCollisionNode*> ring = Ring(space_->head);
  std::vector<_TBCollisionNode*> asleep, awake;
  for (size_t i = 0; i < ring.size(); i++) {
    _TBCollisionNode* n = ring[i];
    if (!(n->flags & BCOLLNODE_MOVABLE) || n->noofBodies <= 0 || (n->flags & BCOLLNODE_EXCLUDED)) continue;
    if (i % 2) Sleep(n, true), asleep.push_back(n);
    else awake.push_back(n);
  }
  ASSERT_GT(asleep.size(), 20u);
  ASSERT_GT(awake.size(), 20u);
  // The nodes whose groups change: of the second half of the ring, so that pairs of both are still to come.
  _TBCollisionNode* waking = asleep[asleep.size() * 2 / 3];
  _TBCollisionNode* sleeping = awake[awake.size() * 2 / 3];
  auto change = [&](size_t reported) {
    if (reported == 5) Sleep(waking, false), Sleep(sleeping, true);
  };
  const PairList expected = NodeByNode(change);
  Sleep(waking, true), Sleep(sleeping, false);
  struct Context {
    PairList seen;
    std::function<void(size_t)> change;
  } context = {{}, change};
  auto callback = [](_TBCollisionSpace*, _TBCollisionNode* a, _TBCollisionNode* b, void* c) {
    Context* k = static_cast<Context*>(c);
    k->seen.push_back({a, b});
    k->change(k->seen.size());
    return 1;
  };
  EXPECT_EQ(bCollisionSpaceCheck(space_, callback, &context), 0);
  EXPECT_EQ(context.seen, expected);
  // The walk met pairs of the woken node that the groups it started with forbade.
  bool wokenMetSleeper = false;
  for (const auto& p : expected)
    for (_TBCollisionNode* s : asleep)
      wokenMetSleeper = wokenMetSleeper || (s != waking && ((p.first == waking && p.second == s) ||
                                                            (p.second == waking && p.first == s)));
  EXPECT_TRUE(wokenMetSleeper);
}

TEST_F(LongRings, PassAfterPassOverRestingAndMovingNodesPairsAsTheNodeByNodeWalk) {
  // Stacks of boxes sunk a little into each other and into a floor box, checked pass after pass as a
  // world steps them: the boxes jitter a little, one slides until it meets the next stack, one is lifted
  // clear, nodes fall asleep and wake, a box is lost, a node leaves the ring and comes back, and the ring
  // is swept with and without its plane. Each pass reports the pairs of the node-by-node walk of that pass.
  const float floorAt[4] = {3, -9.98f, 3, 1};
  Node(BCOLLNODE_MOVABLE, floorAt, 10.0f, nullptr);
  std::vector<_TBCollisionNode*> stacked;
  for (int s = 0; s < 16; s++)
    for (int h = 0; h < 4; h++) {
      const float p[4] = {(s % 4) * 1.5f, 0.5f + h, (s / 4) * 1.5f, 1};
      stacked.push_back(Node(BCOLLNODE_MOVABLE, p, 0.52f, nullptr));
    }
  // Shifts a node and its box.
  auto move = [](_TBCollisionNode* n, float dx, float dy, float dz) {
    const float d[3] = {dx, dy, dz};
    float p[4] = {n->position[0], n->position[1], n->position[2], 1};
    for (int k = 0; k < 3; k++) p[k] += d[k], n->aaBoundingBox->min[k] += d[k], n->aaBoundingBox->max[k] += d[k];
    bcCollisionNodePosition(n, p, n->motion, 0);
  };
  _TBCollisionNode* slider = stacked[5];  // second stack, second box
  _TBCollisionNode* lifted = stacked[19];
  _TBCollisionNode* sleeper = stacked[40];
  _TBCollisionNode* leaver = stacked[33];
  float lostMin = 0;
  const _TBCollisionPlane wall = {{1, 0, 0, 20}};
  _TBCollisionNode* plane = nullptr;
  struct Pass {
    const char* name;
    std::function<void()> change;
  } passes[] = {
      {"first pass", [] {}},
      {"unchanged", [] {}},
      {"every box jitters",
       [&] {
         for (size_t i = 0; i < stacked.size(); i++) move(stacked[i], (Next() - 0.5f) * 0.004f, -0.001f, (Next() - 0.5f) * 0.004f);
       }},
      {"a box slides towards the next stack", [&] { move(slider, 0.2f, 0, 0); }},
      {"and on until it just touches it", [&] { move(slider, 0.26f, 0, 0); }},
      {"and into it", [&] { move(slider, 0.01f, 0, 0); }},
      {"a box lifted clear of its stack", [&] { move(lifted, 0, 0.02f, 0); }},
      {"and further", [&] { move(lifted, 0, 3.0f, 0); }},
      {"a node falls asleep", [&] { Sleep(sleeper, true); }},
      {"and wakes", [&] { Sleep(sleeper, false); }},
      {"a box is lost",
       [&] {
         lostMin = stacked[10]->aaBoundingBox->min[1];
         stacked[10]->aaBoundingBox->min[1] = NAN;
       }},
      {"and found again", [&] { stacked[10]->aaBoundingBox->min[1] = lostMin; }},
      {"a box skips the bounds check", [&] { bcCollisionNodeSetFlags(stacked[22], BCOLLNODE_NOBOUNDSCHECK, BCOLLNODE_NOBOUNDSCHECK); }},
      {"and takes it again", [&] { bcCollisionNodeSetFlags(stacked[22], BCOLLNODE_NOBOUNDSCHECK, 0); }},
      {"a box takes no sibling test", [&] { bcCollisionNodeSetFlags(stacked[27], BCOLLNODE_NOSIBLINGTEST, BCOLLNODE_NOSIBLINGTEST); }},
      {"and takes them again", [&] { bcCollisionNodeSetFlags(stacked[27], BCOLLNODE_NOSIBLINGTEST, 0); }},
      {"a node leaves the ring", [&] { bcCollisionNodeRemove(space_, leaver, 0); }},
      {"and comes back", [&] { bcCollisionNodeAdd(space_, leaver, nullptr); }},
      {"a plane joins", [&] { plane = Plane(&wall); }},
      {"every box jitters again",
       [&] {
         for (size_t i = 0; i < stacked.size(); i++) move(stacked[i], 0, (Next() - 0.5f) * 0.002f, 0);
       }},
      {"the plane leaves", [&] { bcCollisionNodeRemove(space_, plane, 0); }},
  };
  for (const Pass& pass : passes) {
    pass.change();
    const PairList expected = NodeByNode();
    PairList seen;
    EXPECT_EQ(bCollisionSpaceCheck(space_, Collect, &seen), 0);
    EXPECT_EQ(seen, expected) << pass.name;
    EXPECT_GE(expected.size(), 60u) << pass.name;
  }
}

}  // namespace
