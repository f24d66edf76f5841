// Collision spaces: pair order and pruning, the hierarchy's add, remove, move and parking, the
// auto-update, the bounds checks against spheres, boxes and planes, and the ray checks.
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bCollision/colSpace.h"
#include "bKernel/heap.h"
#include "qftest.h"

namespace {

struct Pairs {
  std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> seen;
  int answer = 1;
  int stopAfter = -1;
};

int Collect(_TBCollisionSpace*, _TBCollisionNode* a, _TBCollisionNode* b, void* context) {
  Pairs* p = (Pairs*)context;
  p->seen.push_back({a, b});
  if (p->stopAfter >= 0 && (int)p->seen.size() > p->stopAfter) return -1;
  return p->answer;
}

int gBody[16];  // stand-in owners

class Spaces : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    free_ = bkHeapFreeSpace();
  }
  void TearDown() override {
    if (space_) bCollisionSpaceDelete(space_);
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    EXPECT_EQ(bkHeapFreeSpace(), free_) << "blocks left allocated";
  }
  _TBCollisionSpace* Make(EBCollisionSpaceType type, int flags = 0) {
    return space_ = bCollisionSpaceCreate(nullptr, type, flags, nullptr);
  }
  /// A node with a body and a unit box at x (radius 1), added under parent.
  _TBCollisionNode* Node(int flags, float x, _TBCollisionNode* parent = nullptr, bool body = true) {
    _TBCollisionAABox* box = &boxes_[nodes_.size()];
    *box = {{x - 0.5f, -0.5f, -0.5f, 1}, {x + 0.5f, 0.5f, 0.5f, 1}};
    _TBCollisionNode* n = bcCollisionNodeInit(nullptr, flags, body ? &gBody[nodes_.size()] : nullptr, box);
    const float pos[4] = {x, 0, 0, 1}, still[4] = {0, 0, 0, 1};
    bcCollisionNodeSetBounds(n, 1.0f, box, nullptr);
    bcCollisionNodePosition(n, pos, still, 0);
    nodes_.push_back(n);
    if (space_) bcCollisionNodeAdd(space_, n, parent);
    return n;
  }
  /// A grouping node without body whose box follows its children.
  _TBCollisionNode* Group(_TBCollisionNode* parent = nullptr, int flags = 0) {
    _TBCollisionNode* n = bcCollisionNodeInit(nullptr, BCOLLNODE_AUTOBOUNDS | BCOLLNODE_MOVABLE | flags, nullptr, nullptr);
    nodes_.push_back(n);
    bcCollisionNodeAdd(space_, n, parent);
    return n;
  }
  std::vector<_TBCollisionNode*> Children(_TBCollisionNode* n) {
    std::vector<_TBCollisionNode*> out;
    if (n->spaceChild)
      for (_TBCollisionNode* c = n->spaceChild->spaceNext; c != n->spaceChild; c = c->spaceNext) out.push_back(c);
    return out;
  }
  _TBCollisionSpace* space_ = nullptr;
  std::vector<_TBCollisionNode*> nodes_;
  _TBCollisionAABox boxes_[16];
  int free_ = 0;
};

TEST_F(Spaces, PairsComeInRingOrderAndCallbacksSteerTheWalk) {
  for (EBCollisionSpaceType type : {BCOLLSPACETYPE_TREE, BCOLLSPACETYPE_LIST}) {
    _TBCollisionSpace* s = Make(type);
    const int f = BCOLLNODE_MOVABLE | BCOLLNODE_NOBOUNDSCHECK;
    _TBCollisionNode *a = Node(f, 0), *b = Node(f, 10), *c = Node(f, 20);
    Pairs p;
    EXPECT_EQ(bCollisionSpaceCheck(s, Collect, &p), 0);
    const std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> order = {{a, b}, {a, c}, {b, c}};
    EXPECT_EQ(p.seen, order) << type;
    // -1 on the first pair ends the check there
    Pairs stop;
    stop.stopAfter = 0;
    EXPECT_EQ(bCollisionSpaceCheck(s, Collect, &stop), -1);
    EXPECT_EQ(stop.seen.size(), 1u);
    bCollisionSpaceDelete(space_);
    space_ = nullptr;
    for (_TBCollisionNode* n : nodes_) bcCollisionNodeDelete(n);
    nodes_.clear();
  }
}

TEST_F(Spaces, StaticNodesAreNeverPairedAndBoundsPrune) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE);
  _TBCollisionNode* still1 = Node(0, 0);
  _TBCollisionNode* still2 = Node(0, 0.5f);
  _TBCollisionNode* mover = Node(BCOLLNODE_MOVABLE, 0.9f);
  Node(BCOLLNODE_MOVABLE, 50.0f);  // far from everything
  Pairs p;
  bCollisionSpaceCheck(s, Collect, &p);
  const std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> expected = {{still1, mover}, {still2, mover}};
  EXPECT_EQ(p.seen, expected);
}

TEST_F(Spaces, GroupingNodesPassTheirChildrenOnAndZeroStopsTheDescent) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE);
  _TBCollisionNode* g1 = Group();
  _TBCollisionNode* g2 = Group();
  const int f = BCOLLNODE_MOVABLE | BCOLLNODE_NOBOUNDSCHECK;
  _TBCollisionNode *a = Node(f, 0, g1), *b = Node(f, 1, g1), *c = Node(f, 1.8f, g2);
  bCollisionSpaceAutoUpdate(s);
  Pairs p;
  bCollisionSpaceCheck(s, Collect, &p);
  // g1's inner pair, then g1 against g2 without a callback: its children are paired in its place
  const std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> expected = {{a, b}, {a, c}, {b, c}};
  EXPECT_EQ(p.seen, expected);
  // A callback answering 0 on a pair keeps the walk out of the two nodes' children.
  _TBCollisionNode* d = Node(f, 3, c);
  bCollisionSpaceAutoUpdate(s);
  Pairs zero;
  zero.answer = 0;
  bCollisionSpaceCheck(s, Collect, &zero);
  for (const auto& pr : zero.seen) EXPECT_TRUE(pr.first != d && pr.second != d);
  Pairs all;
  bCollisionSpaceCheck(s, Collect, &all);
  bool reached = false;
  for (const auto& pr : all.seen) reached |= pr.second == d;
  EXPECT_TRUE(reached);
}

TEST_F(Spaces, AddRemoveAndMoveKeepTheRingsAndCounts) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE, BCOLLSPACE_STATICPARENT);
  EXPECT_EQ(s->noofNodes, 2);
  EXPECT_EQ(s->head->spaceNext, s->staticParent);  // the two fixed nodes stand at the top
  EXPECT_EQ(s->head->spaceNext->spaceNext, &s->noCollisionNode);
  _TBCollisionNode* still = Node(0, 0);
  EXPECT_EQ(still->spaceParent, s->staticParent);
  _TBCollisionNode* top = Group();
  EXPECT_EQ(top->spaceParent, nullptr);
  _TBCollisionNode* mid = Node(BCOLLNODE_MOVABLE, 1, top);
  _TBCollisionNode *x = Node(BCOLLNODE_MOVABLE, 2, mid), *y = Node(BCOLLNODE_MOVABLE, 3, mid);
  _TBCollisionNode* after = Node(BCOLLNODE_MOVABLE, 4, top);
  EXPECT_EQ(top->noofBodies, 4);
  // Removing a parent without its children splices them in its place, under its parent.
  bcCollisionNodeRemove(s, mid, 0);
  EXPECT_EQ(Children(top), (std::vector<_TBCollisionNode*>{x, y, after}));
  EXPECT_EQ(x->spaceParent, top);
  EXPECT_EQ(top->noofBodies, 3);
  EXPECT_EQ(mid->space, nullptr);
  EXPECT_EQ(mid->spaceParent, top);  // kept, to be added back
  // Removing the only child clears the link; adding again makes a fresh ring.
  _TBCollisionNode* lone = Group();
  _TBCollisionNode* only = Node(BCOLLNODE_MOVABLE, 5, lone);
  bcCollisionNodeRemove(s, only, 0);
  EXPECT_EQ(lone->spaceChild, nullptr);
  bcCollisionNodeAdd(s, only, lone);
  EXPECT_EQ(Children(lone), (std::vector<_TBCollisionNode*>{only}));
  // A removed parent's children lose their link to it.
  bcCollisionNodeRemove(s, only, 0);
  bcCollisionNodeRemove(s, lone, 0);
  EXPECT_EQ(only->spaceParent, nullptr);
  // Move takes the subtree along and the counts follow.
  bcCollisionNodeAdd(s, mid, top);
  bcCollisionNodeMove(x, mid);
  bcCollisionNodeMove(y, mid);
  EXPECT_EQ(mid->noofBodies, 3);
  bcCollisionNodeMove(mid, nullptr);
  EXPECT_EQ(top->noofBodies, 1);
  EXPECT_EQ(mid->spaceParent, nullptr);
  EXPECT_EQ(Children(mid), (std::vector<_TBCollisionNode*>{x, y}));
  // Parked in the no-collision area: never paired; back under its old parent afterwards.
  bcCollisionNodeMove(mid, top);
  bcCollisionNodeMoveToNoCollisionArea(mid);
  EXPECT_EQ(mid->spaceParent, &s->noCollisionNode);
  Pairs p;
  bCollisionSpaceCheck(s, Collect, &p);
  for (const auto& pr : p.seen) EXPECT_TRUE(pr.first != x && pr.second != x && pr.first != mid);
  bcCollisionNodeReturnFromNoCollisionArea(mid);
  EXPECT_EQ(mid->spaceParent, top);
  EXPECT_EQ(mid->storedParent, nullptr);
  EXPECT_EQ(top->noofBodies, 4);
}

TEST_F(Spaces, FlagsAndGroups) {
  _TBCollisionNode* n = bcCollisionNodeInit(nullptr, 0, &gBody[0], nullptr);
  nodes_.push_back(n);
  EXPECT_EQ(n->collisionGroups & 3, 1);
  EXPECT_EQ(n->excludeGroups & 0x51, 0x11);
  bcCollisionNodeSetFlags(n, BCOLLNODE_MOVABLE, 0);  // already not movable: keeps its own exclusion in 0x40
  EXPECT_EQ(n->excludeGroups & 0x51, 0x51);
  bcCollisionNodeSetFlags(n, BCOLLNODE_MOVABLE, BCOLLNODE_MOVABLE);
  EXPECT_EQ(n->collisionGroups & 3, 2);
  EXPECT_EQ(n->excludeGroups & 0x51, 0x1);
  _TBCollisionNode* m = bcCollisionNodeInit(nullptr, BCOLLNODE_MOVABLE, &gBody[1], nullptr);
  nodes_.push_back(m);
  EXPECT_EQ(m->excludeGroups & 0x51, 0);
  EXPECT_EQ(m->flags & BCOLLNODE_NOBODY, 0);
  _TBCollisionNode* none = bcCollisionNodeInit(nullptr, 0, nullptr, nullptr);
  nodes_.push_back(none);
  EXPECT_NE(none->flags & BCOLLNODE_NOBODY, 0);
  EXPECT_EQ(none->noofBodies, 0);
}

TEST_F(Spaces, AutoUpdateOfAGroupingNode) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE);
  _TBCollisionNode* g = Group();
  _TBCollisionNode* child = Node(BCOLLNODE_MOVABLE | BCOLLNODE_SWEPT, 0.5f, g);
  child->aaBoundingBox->min[0] = 0, child->aaBoundingBox->max[0] = 1;
  *child->aaBoundingBox = {{0, 0, 0, 1}, {1, 1, 1, 1}};
  const float pos[4] = {0.5f, 0.5f, 0.5f, 1}, motion[4] = {2, 0, -1, 1};
  bcCollisionNodePosition(child, pos, motion, sqrtf(5));
  bCollisionSpaceAutoUpdate(s);
  const _TBCollisionAABox& box = *g->aaBoundingBox;
  const float min[3] = {0, 0, -1}, max[3] = {3, 1, 1};
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(box.min[k], min[k]);
    EXPECT_FLOAT_EQ(box.max[k], max[k]);
  }
  EXPECT_FLOAT_EQ(g->position[0], 1.5f);
  EXPECT_FLOAT_EQ(g->position[2], 0.0f);
  EXPECT_FLOAT_EQ(g->radius, 1.5f * 1.7320508f);
  EXPECT_EQ(g->collisionGroups, child->collisionGroups);
  // With the last body gone the grouping node is closed to everything.
  bcCollisionNodeRemove(s, child, 0);
  EXPECT_EQ(g->collisionGroups, 0x11);
  EXPECT_EQ(g->excludeGroups, (int)0xFFFFFFFF);
  EXPECT_EQ(g->radius, 0.0f);
  EXPECT_EQ(g->aaBoundingBox->max[0], 0.0f);
}

TEST_F(Spaces, BoundsChecks) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE);
  _TBCollisionNode* a = Node(BCOLLNODE_MOVABLE | BCOLLNODE_SWEPT, 0);
  _TBCollisionNode* b = Node(BCOLLNODE_MOVABLE, 0.9f);
  // A swept node whose motion is below 0.0002 is tested at rest, and the swept mark is cleared.
  const float pos[4] = {0, 0, 0, 1}, tiny[4] = {0.0001f, 0, 0, 1};
  bcCollisionNodePosition(a, pos, tiny, 0.0001f);
  a->flags |= BCOLLNODE_SWEPTCHECKED;
  b->flags |= BCOLLNODE_SWEPTCHECKED;
  EXPECT_EQ(bCollisionSpaceBoundsCheck(s, a, b), 1);
  EXPECT_EQ(a->flags & BCOLLNODE_SWEPTCHECKED, 0);
  EXPECT_EQ(b->flags & BCOLLNODE_SWEPTCHECKED, 0);
  // A real sweep decides by the swept sphere and marks both.
  const float far[4] = {-20, 0, 0, 1}, big[4] = {20, 0, 0, 1};
  bcCollisionNodePosition(a, far, big, 20);
  EXPECT_EQ(bCollisionSpaceBoundsCheck(s, a, b), 1);
  EXPECT_NE(b->flags & BCOLLNODE_SWEPTCHECKED, 0);
  // Planes: just touching from in front fails, behind passes whatever the depth.
  _TBCollisionPlane floor = {{0, 1, 0, 0}};
  _TBCollisionNode* plane = Node(0, 0);
  bcCollisionNodeSetBounds(plane, BCOLLNODE_UNBOUNDED_RADIUS, nullptr, &floor);
  const struct {
    float y;
    int pass;
  } cases[] = {{1.0f, 0}, {0.999f, 1}, {-100.0f, 1}, {5.0f, 0}};
  const float still[4] = {0, 0, 0, 1};
  for (const auto& c : cases) {
    const float p[4] = {0, c.y, 0, 1};
    bcCollisionNodePosition(b, p, still, 0);
    EXPECT_EQ(bCollisionSpaceBoundsCheck(s, plane, b), c.pass) << c.y;
  }
}

TEST_F(Spaces, RayChecks) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_LIST);
  auto ray = [](float sx, float sy, float ex, float ey) {
    _TBCollRay r = {};
    const float d[3] = {ex - sx, ey - sy, 0};
    const float len = sqrtf(d[0] * d[0] + d[1] * d[1]);
    r.start[0] = sx, r.start[1] = sy, r.start[3] = 1;
    for (int k = 0; k < 3; k++) {
      r.unitDir[k] = len > 0 ? d[k] / len : 0;
      r.invDir[k] = d[k] != 0 ? 1.0f / d[k] : 0;
    }
    r.unitDir[3] = len;
    r.shortenFactor = 1;
    r.aabox = {{fminf(sx, ex), fminf(sy, ey), 0, 1}, {fmaxf(sx, ex), fmaxf(sy, ey), 0, 1}};
    r.collisionGroups = 0x80;
    return r;
  };
  const _TBCollisionAABox box = {{0, 0, -1, 1}, {1, 1, 1, 1}};
  _TBCollRay touching = ray(-1, 0.5f, 0, 0.5f), inside = ray(0.5f, 0.5f, 3, 0.5f), through = ray(-1, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(bcFastRayAABoxCheck(&touching, &box), 0);
  EXPECT_EQ(bcFastRayAABoxCheck(&inside, &box), 1);
  EXPECT_EQ(bcFastRayAABoxCheck(&through, &box), 1);
  const float centre[4] = {5, 0, 0, 1};
  _TBCollRay away = ray(3, 0, 0, 0), endsInside = ray(0, 0, 4.5f, 0);
  EXPECT_EQ(bcFastRaySphereCheck(&away, centre, 1.0f), 0);
  EXPECT_EQ(bcFastRaySphereCheck(&endsInside, centre, 1.0f), 1);
  // Plane nodes: in front all the way is rejected; starting behind one without a box passes.
  _TBCollisionPlane floor = {{0, 1, 0, 0}};
  _TBCollisionNode* plane = Node(BCOLLNODE_MOVABLE, 0);
  bcCollisionNodeSetBounds(plane, BCOLLNODE_UNBOUNDED_RADIUS, nullptr, &floor);
  const float origin[4] = {0, 0, 0, 1};
  bcCollisionNodePosition(plane, origin, origin, 0);
  _TBCollRay above = ray(0, 2, 3, 1), below = ray(0, -2, 3, -1);
  EXPECT_EQ(bCollisionSpaceRayBoundsCheck(plane, &above), 0);
  EXPECT_EQ(bCollisionSpaceRayBoundsCheck(plane, &below), 1);
  // A LIST space counts the hits before a -1 and returns that count.
  Node(BCOLLNODE_MOVABLE, 0.5f);
  Node(BCOLLNODE_MOVABLE, 0.5f);
  static int calls;
  calls = 0;
  _TBCollRay hit = ray(-3, -1, 3, 0.2f);
  auto cb = [](_TBCollisionSpace*, _TBCollisionNode*, _TBCollRay*, void*) { return ++calls == 3 ? -1 : 1; };
  EXPECT_EQ(bCollisionSpaceCheckRay(s, &hit, cb, nullptr), 2);
}

TEST_F(Spaces, NodeCheckOfANodeOutsideTheSpace) {
  _TBCollisionSpace* s = Make(BCOLLSPACETYPE_TREE);
  _TBCollisionNode* g = Group();
  _TBCollisionNode* near = Node(BCOLLNODE_MOVABLE, 0, g);
  Node(BCOLLNODE_MOVABLE, 40, g);
  bCollisionSpaceAutoUpdate(s);
  _TBCollisionNode* query = bcCollisionNodeInit(nullptr, BCOLLNODE_MOVABLE, &gBody[9], &boxes_[15]);
  nodes_.push_back(query);
  boxes_[15] = {{-0.5f, -0.5f, -0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}};
  bcCollisionNodeSetBounds(query, 1.0f, &boxes_[15], nullptr);
  const float at[4] = {0.2f, 0, 0, 1}, still[4] = {0, 0, 0, 1};
  bcCollisionNodePosition(query, at, still, 0);
  query->collisionGroups |= 0x80;
  Pairs p;
  EXPECT_EQ(bCollisionSpaceCheckNode(s, query, Collect, &p), 0);
  const std::vector<std::pair<_TBCollisionNode*, _TBCollisionNode*>> expected = {{query, near}};
  EXPECT_EQ(p.seen, expected);
}

TEST_F(Spaces, ASpaceInCallerStorageAndItsStaticParentGoWithoutALeak) {
  static _TBCollisionSpaceStorage storage;
  _TBCollisionSpace* s = bCollisionSpaceCreate(&storage.space, BCOLLSPACETYPE_TREE, BCOLLSPACE_STATICPARENT, nullptr);
  ASSERT_EQ(s, &storage.space);
  _TBCollisionNode* n = bcCollisionNodeInit(nullptr, 0, &gBody[0], nullptr);
  bcCollisionNodeAdd(s, n, nullptr);
  bCollisionSpaceDelete(s);  // the static parent is freed; the node is detached and stays
  EXPECT_EQ(n->space, nullptr);
  EXPECT_EQ(n->spaceNext, nullptr);
  bcCollisionNodeDelete(n);
}

}  // namespace
