// Animation trees: the ring order by priority, blend set-up, per-actor-node weights, flushing,
// re-sorting, finding and the pool limit; then the update as tables of cases: repeats and loops,
// blending of children, partial-body weights, blend targets, fade-out, queued follow-ups, root motion,
// events and the out-of-view path.
#include <math.h>

#include <functional>
#include <vector>

#include "../Actors/actorfix.h"
#include "bActor/animTree.h"

namespace {

using namespace actorfix;

/// A segment of frames [0, frames] holding node 0 (and node 1 when given) at x = value.
ActorSegmentDesc Still(const std::string& name, float value, int frames = 60, float value1 = 0) {
  ActorSegmentDesc s;
  s.name = name;
  s.startFrame = 0;
  s.endFrame = frames;
  ActorAnim a, b;
  a.position = {Key(0, value, 0, 0), Key((uint16_t)frames, value, 0, 0)};
  b.position = {Key(0, value1, 0, 0), Key((uint16_t)frames, value1, 0, 0)};
  s.anims = {a, b};
  return s;
}

/// root > a > b; segments s0 (x 0), s1 (x 10), s2 (x 20) and a moving one, "run" (x 0 to 60).
ActorDesc TreeActor(const std::string& rootName = "root") {
  ActorDesc d;
  d.nodes.push_back(Node(rootName, -1));
  d.nodes.push_back(Node("a", 0));
  d.nodes.push_back(Node("b", 1));
  d.segments = {Still("s0", 0, 60, 0), Still("s1", 10, 60, 10), Still("s2", 20, 60, 20)};
  ActorSegmentDesc run;
  run.name = "run";
  run.endFrame = 60;
  ActorAnim a;
  a.position = {Key(0, 0, 0, 0), Key(60, 60, 0, 0)};
  run.anims = {a};
  d.segments.push_back(run);
  return d;
}

struct Report {
  int reason;
  int node;
};
std::vector<Report> gReports;
std::vector<int> gEventFrames;

s32 Record(int reason, _TBActorInstance*, _TBAnimTreeNode* node, void*) {
  gReports.push_back({reason, node->index});
  return 0;
}
int Count(int reason) {
  int n = 0;
  for (const Report& r : gReports) n += r.reason == reason;
  return n;
}
void OnPlay(_TBActorInstance*, _TBActorNodeInstance*, _TBActorAnimEvent* e, _TBActorAnimSegment*, int, int) {
  gEventFrames.push_back(e->frame);
}

class Tree : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    gReports.clear();
    gEventFrames.clear();
    bSetAnimEventCallbacks(nullptr, nullptr, OnPlay);
  }
  void TearDown() override {
    bSetAnimEventCallbacks(nullptr, nullptr, nullptr);
    for (_TBActorInstance* in : instances_) baFreeActorInstance(in);
    ActorTest::TearDown();
  }
  _TBActorInstance* Instance(_TBActor* actor, int pool = 16, unsigned flags = 0) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, pool, BACTORINSTFLAG_ANIMTREE | flags);
    EXPECT_NE(in, nullptr);
    if (in) instances_.push_back(in);
    return in;
  }
  _TBAnimTreeNode* Play(_TBActorInstance* in, _TBAnimTreeNode* parent, const char* seg, int repeat = -1) {
    _TBAnimTreeNode* n = baAnimTreeAttachNode(in, parent, 0);
    EXPECT_NE(n, nullptr);
    baAnimTreeSetNodeType_Animation(in, n, baFindAnimSegmentByCRC(in->actor, bkStringCRC(seg, 0)), 1.0f, 0.0f, 0,
                                    repeat);
    baAnimTreeSetNodeCallback(n, Record, nullptr, 0xFF);
    return n;
  }
  std::vector<_TBActorInstance*> instances_;
};

/// The ring of parent's children, forwards, as priorities; and whether prev mirrors next.
std::vector<int> Ring(_TBAnimTreeNode* parent, bool* consistent) {
  std::vector<int> out;
  *consistent = true;
  _TBAnimTreeNode* c = parent->children;
  if (!c) return out;
  do {
    out.push_back(c->forceWeightsPriority);
    if (c->next->prev != c || c->parent != parent) *consistent = false;
    c = c->next;
  } while (c != parent->children && out.size() < 20);
  return out;
}

TEST_F(Tree, AttachLinksByPriorityNewestFirstAndRefusesANinthChildAndAFullPool) {
  _TBActorInstance* in = Instance(Load(TreeActor()), 12);
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(in->animTreeRoot, in->animTreeNodes);
  EXPECT_EQ(in->animTreeRoot->type, BANIMTREENODETYPE_STATE);
  _TBAnimTreeNode* first = baAnimTreeAttachNode(in, nullptr, 0);
  _TBAnimTreeNode* five = baAnimTreeAttachNode(in, nullptr, 5);
  _TBAnimTreeNode* second = baAnimTreeAttachNode(in, nullptr, 0);
  ASSERT_TRUE(first && five && second);
  EXPECT_EQ(first->type, BANIMTREENODETYPE_INVALID);
  EXPECT_EQ(in->animTreeRoot->children, five);
  EXPECT_EQ(five->next, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->next, five);
  for (int i = 3; i < BANIMTREE_MAX_CHILDREN; ++i) ASSERT_NE(baAnimTreeAttachNode(in, nullptr, 0), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(baAnimTreeAttachNode(in, nullptr, 0), nullptr);  // a ninth child
  EXPECT_NE(testing::internal::GetCapturedStderr().find("at most 8 children"), std::string::npos);
  // The pool of 12 has the root and 8 in use: three more fit under another parent, then none.
  for (int i = 0; i < 3; ++i) EXPECT_NE(baAnimTreeAttachNode(in, first, 0), nullptr);
  EXPECT_EQ(baAnimTreeAttachNode(in, first, 0), nullptr);
  // A queue instance has no tree.
  _TBActorInstance* queue = baInitActorInstance(nullptr, in->actor, 4, 0);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(baAnimTreeAttachNode(queue, nullptr, 0), nullptr);
  baFreeActorInstance(queue);
}

TEST_F(Tree, BlendSetUpAsATable) {
  _TBActorInstance* in = Instance(Load(TreeActor()));
  _TBAnimTreeNode* n = baAnimTreeAttachNode(in, nullptr, 0);
  struct Case {
    float start, target, time, delta;
  } cases[] = {{0.0f, 1.0f, 0.1f, 1.0f / 6.0f}, {0.999f, 1.0f, 1.0f, 0.005f}, {1.0f, 0.0f, 100.0f, -0.005f},
               {1.0f, 1.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    baAnimTreeSetNodeBlend(n, c.target, c.time, c.start, BANIMTREEBLEND_NODE);
    EXPECT_NEAR(n->blendDelta, c.delta, 1e-6f) << c.start << " to " << c.target;
    EXPECT_EQ(n->blend, c.start);
  }
  // A negative start keeps the weight; blendTime 0 sets at once.
  n->blend = 0.25f;
  baAnimTreeSetNodeBlend(n, 1.0f, 1.0f, -1.0f, BANIMTREEBLEND_NODE);
  EXPECT_EQ(n->blend, 0.25f);
  baAnimTreeSetNodeBlend(n, 0.5f, 0.0f, 0.0f, BANIMTREEBLEND_NODE);
  EXPECT_EQ(n->blend, 0.5f);
  EXPECT_EQ(n->blendTarget, 0.5f);
  EXPECT_EQ(n->blendDelta, 0.0f);
  // CHILDREN reaches the whole subtree but not the node; an unknown scope does nothing.
  _TBAnimTreeNode* c = baAnimTreeAttachNode(in, n, 0);
  _TBAnimTreeNode* g = baAnimTreeAttachNode(in, c, 0);
  baAnimTreeSetNodeBlend(n, 0.75f, 0.0f, 0.0f, BANIMTREEBLEND_CHILDREN);
  EXPECT_EQ(n->blend, 0.5f);
  EXPECT_EQ(c->blend, 0.75f);
  EXPECT_EQ(g->blend, 0.75f);
  baAnimTreeSetNodeBlend(n, 0.1f, 0.0f, 0.0f, 0x4000);
  EXPECT_EQ(n->blend, 0.5f);
  // Actor-node weights.
  _TBActorNodeInstance* a = baFindNode(in->rootNodeInstance, "a");
  baAnimTreeSetActorNodeBlend(n, a, 0.5f, BANIMTREEBLEND_NODE);
  EXPECT_EQ(n->nodeBlends[a->nodeIndex], 127);
  EXPECT_FALSE(n->flags & BANIMTREEFLAG_UNIFORMWEIGHTS);
  baAnimTreeSetActorNodeBlend(n, a, -1.0f, BANIMTREEBLEND_NODE);
  EXPECT_EQ(n->nodeBlends[a->nodeIndex], 255);
  baAnimTreeSetActorNodeBlend(n, a, 1.0f, BANIMTREEBLEND_CHILDREN);
  EXPECT_EQ(c->nodeBlends[a->nodeIndex], 254);
  EXPECT_EQ(g->nodeBlends[a->nodeIndex], 254);
}

TEST_F(Tree, FlushResortFindAndRemove) {
  _TBActorInstance* in = Instance(Load(TreeActor()));
  _TBAnimTreeNode* p = baAnimTreeAttachNode(in, nullptr, 0);
  _TBAnimTreeNode* kids[3];
  for (int i = 0; i < 3; ++i) kids[i] = baAnimTreeAttachNode(in, p, 0);
  // Reverse the priorities and re-sort: both directions stay consistent.
  kids[0]->forceWeightsPriority = 3, kids[1]->forceWeightsPriority = 2, kids[2]->forceWeightsPriority = 1;
  bResortAnimTree(p);
  bool ok = false;
  EXPECT_EQ(Ring(p, &ok), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(p->children->prev, kids[2]);
  // Finding: a state by its identifier, a segment by its CRC, never an INVALID node.
  baAnimTreeSetNodeType_State(in, kids[0], 0x1234, 0);
  _TBAnimTreeNode* playing = Play(in, kids[1], "s1");
  EXPECT_EQ(baAnimTreeFindNode(in, 0x1234, nullptr), kids[0]);
  EXPECT_EQ(baAnimTreeFindNode(in, bkStringCRC("s1", 0), nullptr), playing);
  EXPECT_EQ(baAnimTreeFindNode(in, 0, kids[2]), nullptr);  // INVALID, though its field is 0
  // Remove with a queued node: it takes the place and the children.
  kids[1]->queuedAnimNode = kids[2]->index;
  _TBAnimTreeNode* took = baAnimTreeRemoveNode(in, kids[1]);
  EXPECT_EQ(took, kids[2]);
  EXPECT_EQ(kids[1]->type, BANIMTREENODETYPE_UNUSED);
  EXPECT_EQ(playing->parent, kids[2]);
  EXPECT_EQ(Ring(p, &ok).size(), 2u);
  EXPECT_TRUE(ok);
  // Flushing the root removes everything else and reports 0 (the root stays), with FLUSHED reports.
  baAnimTreeSetNodeCallback(p, Record, nullptr, 1 << BANIMTREEREASON_FLUSHED);
  EXPECT_EQ(baAnimTreeFlush(in, nullptr), 0);
  EXPECT_EQ(in->animTreeRoot->children, nullptr);
  for (int i = 1; i < in->queueSize; ++i) EXPECT_EQ(in->animTreeNodes[i].type, BANIMTREENODETYPE_UNUSED) << i;
  EXPECT_EQ(Count(BANIMTREEREASON_FLUSHED), 2);  // p and the playing node
}

TEST_F(Tree, RepeatsAndLoopsAsATable) {
  _TBActorInstance* in = Instance(Load(TreeActor()));
  struct Case {
    int repeat;
    float deltaT, step;
    int updates;
    std::vector<int> loopedIn;  // update numbers (from 1) that report LOOPED
    int completeIn;             // 0: never
  } cases[] = {
      {2, 0.5f, 1.0f, 6, {3}, 5},
      {-1, 0.5f, 1.0f, 8, {3, 5, 7}, 0},
      {4, 0.5f, 7.0f, 1, {1, 1, 1}, 0},  // one step past t = 1.0 three times: three wraps
  };
  for (const Case& c : cases) {
    baAnimTreeFlush(in, nullptr);
    gReports.clear();
    _TBAnimTreeNode* n = Play(in, nullptr, "s0", c.repeat);
    n->deltaT = c.deltaT;
    std::vector<int> looped;
    int complete = 0;
    for (int u = 1; u <= c.updates; ++u) {
      gReports.clear();
      baUpdateNodes(in, c.step, nullptr, nullptr);
      for (const Report& r : gReports) {
        if (r.reason == BANIMTREEREASON_LOOPED) looped.push_back(u);
        if (r.reason == BANIMTREEREASON_COMPLETE && !complete) complete = u;
      }
      if (complete) break;
    }
    EXPECT_EQ(looped, c.loopedIn) << "repeat " << c.repeat;
    EXPECT_EQ(complete, c.completeIn) << "repeat " << c.repeat;
  }
}

TEST_F(Tree, ChildrenBlendByWeightOverlaysAfterAndPartialWeightsHandOverSubtrees) {
  _TBActorInstance* in = Instance(Load(TreeActor()));
  _TBActorNodeInstance* root = in->rootNodeInstance;
  _TBActorNodeInstance* a = baFindNode(root, "a");
  _TBActorNodeInstance* b = baFindNode(root, "b");
  struct Case {
    const char* name;
    float w0, w1, overlay;  // overlay < 0: none
    float rootX;
  } cases[] = {
      {"equal weights blend 50/50", 1.0f, 1.0f, -1.0f, 5.0f},
      {"a zero weight has no effect", 1.0f, 0.0f, -1.0f, 0.0f},
      {"an overlay of 0.5 applies after", 1.0f, 1.0f, 0.5f, 12.5f},
  };
  for (const Case& c : cases) {
    baAnimTreeFlush(in, nullptr);
    _TBAnimTreeNode* n0 = Play(in, nullptr, "s0");
    _TBAnimTreeNode* n1 = Play(in, nullptr, "s1");
    baAnimTreeSetNodeBlend(n0, c.w0, 0, c.w0, BANIMTREEBLEND_NODE);
    baAnimTreeSetNodeBlend(n1, c.w1, 0, c.w1, BANIMTREEBLEND_NODE);
    if (c.overlay >= 0) {
      _TBAnimTreeNode* o = Play(in, nullptr, "s2");
      o->flags |= BANIMTREEFLAG_OVERLAY;
      baAnimTreeSetNodeBlend(o, c.overlay, 0, c.overlay, BANIMTREEBLEND_NODE);
    }
    baUpdateNodes(in, 1.0f, nullptr, nullptr);
    EXPECT_NEAR(root->animState.position[0], c.rootX, 1e-3f) << c.name;
  }
  // nodeBlends 0 on "a" and 255 below it: a and b come wholly from the other child.
  baAnimTreeFlush(in, nullptr);
  _TBAnimTreeNode* n0 = Play(in, nullptr, "s0");
  _TBAnimTreeNode* n1 = Play(in, nullptr, "s1");
  (void)n0;
  baAnimTreeSetActorNodeBlend(n1, a, 0.0f, BANIMTREEBLEND_NODE);
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_NEAR(root->animState.position[0], 5.0f, 1e-3f);
  EXPECT_NEAR(a->animState.position[0], 0.0f, 1e-3f);
  EXPECT_NEAR(b->animState.position[0], 0.0f, 1e-3f);  // b has no record: rest x 0 either way
}

TEST_F(Tree, BlendTargetFadeOutAndCrossFade) {
  _TBActorInstance* in = Instance(Load(TreeActor()), 6);
  // +0.1 from 0.95 toward 1.0: exactly 1.0, reported once.
  _TBAnimTreeNode* n = Play(in, nullptr, "s0");
  n->blend = 0.95f, n->blendTarget = 1.0f, n->blendDelta = 0.1f;
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(n->blend, 1.0f);
  EXPECT_EQ(Count(BANIMTREEREASON_BLENDTARGETREACHED), 1);
  // A finished node with blendOutTime 0.5 fades at 1/30 per sixtieth and goes at weight 0.
  baAnimTreeFlush(in, nullptr);
  n = Play(in, nullptr, "s0", 1);
  baAnimTreeSetNodeBlendOutTime(n, 0.5f);
  n->deltaT = 0.6f;
  gReports.clear();
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  baUpdateNodes(in, 1.0f, nullptr, nullptr);  // t 1.2: complete
  EXPECT_EQ(Count(BANIMTREEREASON_COMPLETE), 1);
  EXPECT_EQ(Count(BANIMTREEREASON_TYPECHANGED), 1);
  EXPECT_EQ(n->type, BANIMTREENODETYPE_STATE);
  EXPECT_NEAR(n->blendDelta, -1.0f / 30.0f, 1e-6f);
  int updates = 0;
  while (n->type != BANIMTREENODETYPE_UNUSED && updates < 100) {
    baUpdateNodes(in, 1.0f, nullptr, nullptr);
    ++updates;
  }
  EXPECT_GE(updates, 29);
  EXPECT_LE(updates, 31);
  EXPECT_EQ(in->animTreeRoot->children, nullptr);
  // A queued follow-up with a blend cross-fades through a new state node, which collapses into it.
  n = Play(in, nullptr, "s0", 1);
  _TBAnimTreeNode* q = Play(in, nullptr, "s1");
  q->blend = 0.0f, q->blendTarget = 1.0f, q->blendDelta = 0.25f;
  n->queuedAnimNode = q->index;
  n->deltaT = 0.6f;
  gReports.clear();
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(Count(BANIMTREEREASON_STARTED), 1);
  _TBAnimTreeNode* fade = q->parent;
  ASSERT_NE(fade, in->animTreeRoot);
  EXPECT_EQ(fade->type, BANIMTREENODETYPE_STATE);
  EXPECT_EQ(n->next, q);
  EXPECT_EQ(n->blendDelta, -0.25f);
  for (int i = 0; i < 8; ++i) baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(q->parent, in->animTreeRoot);
  EXPECT_EQ(q->blend, 1.0f);
  EXPECT_EQ(n->type, BANIMTREENODETYPE_UNUSED);
  EXPECT_EQ(fade->type, BANIMTREENODETYPE_UNUSED);
  // With no free pool entry for the cross-fade the follow-up takes over directly.
  baAnimTreeFlush(in, nullptr);
  n = Play(in, nullptr, "s0", 1);
  q = Play(in, nullptr, "s1");
  q->blendDelta = 0.25f;
  n->queuedAnimNode = q->index;
  n->deltaT = 0.6f;
  while (baAnimTreeAttachNode(in, in->animTreeRoot->children, 0)) {
  }
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(n->type, BANIMTREENODETYPE_UNUSED);
  EXPECT_EQ(q->parent, in->animTreeRoot);
  EXPECT_EQ(q->type, BANIMTREENODETYPE_PLAYANIM);
}

TEST_F(Tree, RootMotionEventsAndTheOffscreenPath) {
  // No motion bone: zero motion and the identity.
  _TBActorInstance* plain = Instance(Load(TreeActor()));
  Play(plain, nullptr, "run");
  float mv[4] = {9, 9, 9, 9}, mq[4] = {9, 9, 9, 9};
  baUpdateNodes(plain, 1.0f, mv, mq);
  EXPECT_EQ(mv[0], 0.0f);
  EXPECT_EQ(mv[1], 0.0f);
  EXPECT_EQ(mv[2], 0.0f);
  EXPECT_EQ(mq[3], 1.0f);
  // A "motion" bone moving 1 unit per frame gives 1 unit of motion per sixtieth.
  ActorDesc md = TreeActor("motion");
  ActorEventDesc e;
  e.type = EBANIMEVENTTYPE_ACTIONLIST;
  e.name = "e";
  for (int f = 0; f <= 10; ++f) {
    e.frame = f;
    md.nodes[0].events.push_back(e);
  }
  _TBActorInstance* in = Instance(Load(md));
  ASSERT_NE(in->motionBone, nullptr);
  _TBAnimTreeNode* n = Play(in, nullptr, "run");
  baUpdateNodes(in, 1.0f, mv, mq);
  EXPECT_NEAR(mv[0], 1.0f, 1e-3f);
  // Events keyed 0..10 fire at 3, 4 and 5 for a step from frame 3.4 to 5.6.
  gEventFrames.clear();
  baAnimTreeFlush(in, nullptr);
  n = Play(in, nullptr, "s0");
  n->segment = baFindAnimSegmentByCRC(in->actor, bkStringCRC("s0", 0));
  ASSERT_TRUE(n->segment->flags & BANIMSEGFLAG_HASEVENTS);
  n->t = 3.4f / 60.0f;
  n->deltaT = 2.2f / 60.0f;
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_EQ(gEventFrames, (std::vector<int>{3, 4, 5}));
  // Out of view with flag 0x2000: only the motion bone is evaluated, motion still flows.
  baAnimTreeFlush(in, nullptr);
  Play(in, nullptr, "s1");
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  _TBActorNodeInstance* a = baFindNode(in->rootNodeInstance, "a");
  EXPECT_NEAR(a->animState.position[0], 10.0f, 1e-3f);
  baAnimTreeFlush(in, nullptr);
  Play(in, nullptr, "run");
  Play(in, nullptr, "s2");
  in->flags |= BACTORINSTFLAG_SKIPINVISIBLE;
  in->bbVisible = 0;
  baUpdateNodes(in, 1.0f, mv, mq);
  EXPECT_NEAR(mv[0], 0.5f, 1e-3f);                      // half of the running child's step
  EXPECT_NEAR(a->animState.position[0], 10.0f, 1e-3f);  // the root keeps its last pose there, not s2's 20
}

TEST_F(Tree, ScaleLessInstancesUseTheFastPathAndFullOnesKeepScale) {
  for (unsigned flags : {0u, (unsigned)BACTORINSTFLAG_NOSCALE}) {
    _TBActorInstance* in = Instance(Load(TreeActor()), 8, flags);
    Play(in, nullptr, "s0");
    Play(in, nullptr, "s2");
    baUpdateNodes(in, 1.0f, nullptr, nullptr);
    EXPECT_NEAR(in->rootNodeInstance->animState.position[0], 10.0f, 1e-3f) << flags;
    EXPECT_NEAR(in->rootNodeInstance->animState.orientation[3], 1.0f, 1e-4f) << flags;
  }
}

// A locked node (flag 0x20, from the file or set at run time) and its subtree keep their pose while the
// tree poses the rest, wherever the node stands in list order: at the start (the whole actor), in the
// middle, or at the end, where skipping its subtree ends the list.
TEST_F(Tree, ALockedNodeKeepsItsSubtreesPoseAtTheStartMiddleAndEndOfTheList) {
  // root > a > b, root > c: list order root, a, b, c; "move" puts every node at x 10.
  ActorDesc d;
  d.nodes = {Node("root", -1), Node("a", 0), Node("b", 1), Node("c", 0)};
  ActorSegmentDesc move;
  move.name = "move";
  move.endFrame = 60;
  ActorAnim a;
  a.position = {Key(0, 10, 0, 0), Key(60, 10, 0, 0)};
  move.anims = {a, a, a, a};
  d.segments = {move};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  ActorDesc box;
  box.nodes = {Node("box", -1)};
  box.segments = {move};
  box.segments[0].anims = {a};
  _TBActor* boxActor = Load(box);
  ASSERT_NE(boxActor, nullptr);
  struct Case {
    const char* name;
    _TBActor* actor;
    const char* locked;
    std::vector<float> x;  // each node's x after the update, in list order
  } cases[] = {
      {"the root, at the start: nothing moves", actor, "root", {-7, -7, -7, -7}},
      {"a, in the middle: a and b keep theirs", actor, "a", {10, -7, -7, 10}},
      {"b, a leaf in the middle", actor, "b", {10, 10, -7, 10}},
      {"c, at the end of the list", actor, "c", {10, 10, 10, -7}},
      {"the one node of a one-node actor", boxActor, "box", {-7}},
  };
  for (const Case& c : cases) {
    for (unsigned flags : {0u, (unsigned)BACTORINSTFLAG_NOSCALE}) {
      _TBActorInstance* in = Instance(c.actor, 8, flags);
      baFindNode(in->rootNodeInstance, c.locked)->flags |= BNODEINSTFLAG_LOCKED;
      for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) ni->animState.position[0] = -7;
      Play(in, nullptr, "move");
      for (int frame = 0; frame < 3; ++frame) baUpdateNodes(in, 1.0f, nullptr, nullptr);
      std::vector<float> x;
      for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) x.push_back(ni->animState.position[0]);
      EXPECT_EQ(x, c.x) << c.name << (flags ? " (scale-less)" : "");
    }
  }
}

}  // namespace

namespace {

// An instance driven by a tree has no queue: every queue call on it does nothing and answers as an
// empty queue does, and the tree plays on untouched.
TEST_F(Tree, QueueCallsOnATreeInstanceDoNothingAndAnswerAsAnEmptyQueue) {
  _TBActor* actor = Load(TreeActor());
  _TBActorInstance* in = Instance(actor, 8);
  ASSERT_EQ(in->animQueue, nullptr);
  _TBActorAnimSegment* s1 = baFindAnimSegmentByCRC(actor, bkStringCRC("s1", 0));
  _TBAnimTreeNode* playing = Play(in, nullptr, "s1");
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  in->rootNodeInstance->savedPosition[0] = -3.0f;
  _TBActorAnimSegment* seen = s1;
  struct Case {
    const char* call;
    int answer;  // -1: none
    std::function<int()> run;
  } cases[] = {
      {"baQueueAnimNormal", 0, [&] { return baQueueAnimNormal(in, s1, 1024, -1, 0, nullptr, nullptr, -1); }},
      {"baQueueAnim (normal)", 0, [&] { return baQueueAnim(in, BANIMTYPE_NORMAL, s1, 1024, -1, 0.0f, 0, nullptr, nullptr, -1); }},
      {"baQueueAnim (blend state)", 0,
       [&] { return baQueueAnim(in, BANIMTYPE_BLENDSTATE, s1, 1024, -1, 0.1f, 0, nullptr, nullptr, -1); }},
      {"baFlushAnimQueue (all)", -1, [&] { return baFlushAnimQueue(in, 0), -1; }},
      {"baFlushAnimQueue (behind the current)", -1, [&] { return baFlushAnimQueue(in, 1), -1; }},
      {"baIsActorAnimPlaying", 0, [&] { return baIsActorAnimPlaying(in, &seen); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.answer) << c.call;
    EXPECT_EQ(in->animQueue, nullptr) << c.call;
    EXPECT_EQ(seen, s1) << c.call << " leaves the segment pointer alone";
    EXPECT_EQ(in->rootNodeInstance->savedPosition[0], -3.0f) << c.call << " saves no pose";
    EXPECT_EQ(baAnimTreeFindNode(in, bkStringCRC("s1", 0), nullptr), playing) << c.call << " leaves the tree alone";
  }
  baUpdateNodes(in, 1.0f, nullptr, nullptr);
  EXPECT_NEAR(in->rootNodeInstance->animState.position[0], 10.0f, 1e-3f) << "the tree plays on";
}

}  // namespace

namespace {

// A morph header without the weight-track flag keeps whatever its key field holds, unfixed and
// unchecked: a tree's update, as the queue's, leaves such a track alone and the morph weights as they
// are, while a header with the flag drives them.
TEST_F(Tree, AMorphHeaderWithoutItsWeightTrackFlagIsNotEvaluated) {
  for (bool flagged : {true, false}) {
    ActorDesc d = TreeActor();
    // The root a mesh of one quad with a morph header.
    d.nodes[0].type = BACTORNODETYPE_MESH;
    ActorMeshDesc& mesh = d.nodes[0].mesh;
    for (int i = 0; i < 4; ++i) {
      ActorVertex v;
      v.pos[0] = (float)(i & 1), v.pos[1] = (float)(i >> 1);
      mesh.vertices.push_back(v);
    }
    ActorPrim quad;
    quad.kind = 4;
    quad.noofVertices = 4;
    quad.indices = {0, 1, 2, 3};
    mesh.solid.push_back(ActorBatch());
    mesh.solid[0].prims.push_back(quad);
    d.nodes[0].morph = true;
    d.nodes[0].morphDesc.weightKeyTimes = {0, 30, 60};
    ActorLayout layout;
    std::vector<uint8_t> image = BuildActor(d, &layout);
    const uint32_t header = layout.morphs[0];
    ASSERT_NE(header, 0u);
    if (!flagged) {
      // The flags word cleared; the key count and the (now unconverted) key offset stay.
      for (int i = 0; i < 4; ++i) image[header + 8 + (size_t)i] = 0;
    }
    std::string log;
    _TBActor* actor = LoadAlone(image, &log);
    ASSERT_NE(actor, nullptr) << log;
    _TBActorInstance* in = Instance(actor, 8);
    _TBActorNodeInstance* a = in->rootNodeInstance;
    a->animState.morphWeights[0] = -5.0f;
    Play(in, nullptr, "run");
    for (int frame = 0; frame < 4; ++frame) baUpdateNodes(in, 1.0f, nullptr, nullptr);
    EXPECT_EQ(a->animState.morphWeights[0] != -5.0f, flagged)
        << (flagged ? "the weight track drives the weights" : "no weight track: the weights stay");
    baFreeActorInstance(in);
    instances_.pop_back();
    bDeleteActor(actor);
  }
}

}  // namespace
