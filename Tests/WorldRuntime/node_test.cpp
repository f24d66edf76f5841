// The world node base: flag words, the common node record in both forms, transforms, the timer, the
// sector's rings, the lookup tree, teleports and the sectors a node needs.
#include <math.h>

#include "feCore/CFPackage.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "node_support.h"

using qftools::NodeRecordDesc;
using namespace worldtest;

// Each setter raises one bit field in a zeroed flags union, and the whole word is then compared,
// so a field that has moved or shares a bit with a neighbour fails. Flag n must equal 0x80000000
// >> n: visible is flag 8, which gives 0x00800000.
TEST(WorldNodeFlags, FlagNIsTheNthBitFromTheTop) {
  struct Flag {
    const char* name;
    int n;
    std::function<void(TFWorldNodeFlags&)> set;
  };
  const Flag nodeFlags[] = {
      {"cloned", 0, [](TFWorldNodeFlags& f) { f.cloned = 1; }},
      {"saveStatus", 1, [](TFWorldNodeFlags& f) { f.saveStatus = 1; }},
      {"effectPoolSavedMember", 3, [](TFWorldNodeFlags& f) { f.effectPoolSavedMember = 1; }},
      {"userFlag8", 7, [](TFWorldNodeFlags& f) { f.userFlag8 = 1; }},
      {"visible", 8, [](TFWorldNodeFlags& f) { f.visible = 1; }},
      {"enabled", 9, [](TFWorldNodeFlags& f) { f.enabled = 1; }},
      {"isStatic", 10, [](TFWorldNodeFlags& f) { f.isStatic = 1; }},
      {"pauseWhenNotLoaded", 17, [](TFWorldNodeFlags& f) { f.pauseWhenNotLoaded = 1; }},
      {"advanced", 19, [](TFWorldNodeFlags& f) { f.advanced = 1; }},
      {"timerActive", 21, [](TFWorldNodeFlags& f) { f.timerActive = 1; }},
      {"registered", 22, [](TFWorldNodeFlags& f) { f.registered = 1; }},
      {"useBoundingBoxCentre", 27, [](TFWorldNodeFlags& f) { f.useBoundingBoxCentre = 1; }},
      {"justReplicated", 28, [](TFWorldNodeFlags& f) { f.justReplicated = 1; }},
  };
  for (const Flag& f : nodeFlags) {
    // A fresh, zeroed word for each entry keeps one setter's bit from hiding a mistake in the
    // next.
    TFWorldNodeFlags flags;
    flags.allFlags = 0;
    f.set(flags);
    EXPECT_EQ(flags.allFlags, 0x80000000u >> f.n) << f.name;
  }
  struct Poll {
    const char* name;
    int n;
    std::function<void(TFWorldPollFlags&)> set;
  };
  const Poll polls[] = {
      {"update", 0, [](TFWorldPollFlags& f) { f.update = 1; }},
      {"postUpdate", 1, [](TFWorldPollFlags& f) { f.postUpdate = 1; }},
      {"renderBackground", 3, [](TFWorldPollFlags& f) { f.renderBackground = 1; }},
      {"evalConditions", 7, [](TFWorldPollFlags& f) { f.evalConditions = 1; }},
      {"visibleThisFrame", 9, [](TFWorldPollFlags& f) { f.visibleThisFrame = 1; }},
      {"secondRoomInOtherSector", 12, [](TFWorldPollFlags& f) { f.secondRoomInOtherSector = 1; }},
      {"hasDonePreRender", 14, [](TFWorldPollFlags& f) { f.hasDonePreRender = 1; }},
  };
  for (const Poll& f : polls) {
    TFWorldPollFlags flags;
    flags.allFlags = 0;
    f.set(flags);
    EXPECT_EQ(flags.allFlags, 0x80000000u >> f.n) << f.name;
  }
}

TEST_F(NodeTest, ConstructionAndSetPollingFlags) {
  TestNode* node = AddNode("a");
  EXPECT_EQ(node->pollFlags.allFlags, FWORLDPOLLFLAG_TESTVISIBILITY | FWORLDPOLLFLAG_VISIBLETHISFRAME);
  EXPECT_EQ(node->viewportFlags, 0xFFFFFFFFu);
  EXPECT_EQ(node->nodeFlags.allFlags, 0u);
  EXPECT_EQ(node->postLoadFixupStage, 0);
  // Both dirty marks are cleared first so that the values checked below can only come from
  // SetPollingFlags.
  sector->dirtyNodePolls = 0;
  world->dirtySectorPolls = 0;
  // The second argument is a mask of the bits to replace and the first gives their new values.
  // Update is in both, so it is set; TestVisibility is only in the mask, so it is cleared;
  // VisibleThisFrame is outside the mask and survives.
  node->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_TESTVISIBILITY);
  EXPECT_EQ(node->pollFlags.allFlags, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_VISIBLETHISFRAME);
  // The sector keeps one dirty bit for each node type, counted from the top of the word like the
  // flags, and the world is told that some sector has polls to refresh.
  EXPECT_EQ(sector->dirtyNodePolls, 0x80000000u >> EFWORLDNODETYPE_NODE);
  EXPECT_EQ(world->dirtySectorPolls, 1);
}

// Every kind is parsed in both the text and the binary form. Each block deletes its nodes, so the
// second pass starts with an empty sector and no leftover node of the same name in the lookup
// tree.
TEST_F(NodeTest, TransformKindsAndTheBoundingRadius) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    {
      NodeRecordDesc r;
      r.transformKind = 0;
      TestNode* node = AddNode("none");
      Parse(node, r, binary);
      EXPECT_EQ(node->transform, nullptr);
      EXPECT_EQ(node->boundingRadius, 1.0f);
      node->Delete();
    }
    {
      NodeRecordDesc r;
      r.placement = {{1, 2, 3}, {2, 1, 1}, {0, 0.6f, 0, 0.8f}};
      const float bounds[6] = {-1, -2, 0, 3, 1, 0};
      std::copy(bounds, bounds + 6, r.bounds);
      TestNode* node = AddNode("placed");
      Parse(node, r, binary);
      ASSERT_NE(node->transform, nullptr);
      EXPECT_EQ(node->transform, node->nextTransform);
      // A node that does not move uses one object for both transform and nextTransform, and each
      // pointer holds its own reference.
      EXPECT_EQ(node->transform->hardRefCount, 2);
      EXPECT_FALSE(node->transform->flags.moving);
      EXPECT_TRUE(node->transform->flags.scale);
      EXPECT_TRUE(node->transform->flags.orientation);
      EXPECT_EQ(node->transform->position[2], 3.0f);
      EXPECT_EQ(node->transform->position[3], 1.0f);
      EXPECT_EQ(node->transform->orientation[3], 0.8f);
      // The radius reaches from the node's origin to the farthest corner of the bounds, times the
      // largest scale. With x from -1 to 3 and y from -2 to 1, that corner is (3, -2, 0): sqrt(9 +
      // 4) = 3.6056, doubled by the x scale of 2 to 7.2111.
      EXPECT_NEAR(node->boundingRadius, sqrtf(13.0f) * 2.0f, 1e-5);
      EXPECT_NEAR(node->boundingRadius, 7.2111f, 1e-4);
      EXPECT_EQ(node->bounds.yMin, -2.0f);
      node->Delete();
    }
    {
      // A spline transform holds the spline's name until fix-up pass 0 finds a spline node.
      CFWorldNodeSpline* spline = Add(new ("File", 0, 0x1001) CFWorldNodeSpline(), "track");
      NodeRecordDesc r;
      r.transformKind = 2;
      // The case differs from the "track" the spline was added under on purpose: names are
      // lower-cased before the CRC is taken, so both give the same value.
      r.splineCRC = bkStringLwrCRC("Track", 0);
      r.splineInitialT = 0.25f;
      TestNode* node = AddNode("rider");
      Parse(node, r, binary);
      ASSERT_NE(node->nextTransform, nullptr);
      ASSERT_TRUE(node->nextTransform->flags.splineTransform);
      CFSplineTransform* st = static_cast<CFSplineTransform*>(node->nextTransform);
      EXPECT_EQ(node->transform, node->nextTransform);
      EXPECT_EQ(st->splineCRC, r.splineCRC);
      EXPECT_EQ(st->spline, nullptr);
      EXPECT_EQ(st->t, 0.25f);
      node->PostLoadFixup(world, 0);
      // Once the pointer is resolved the stored CRC is cleared, so a non-zero splineCRC means that
      // the spline is still to be looked up.
      EXPECT_EQ(st->splineCRC, 0u);
      EXPECT_EQ(st->spline, spline);
      node->Delete();
      spline->Delete();
    }
    {
      // Any other kind means no transform and nothing more read.
      NodeRecordDesc r;
      // The marker word that Parse expects after the record is what shows that nothing beyond the
      // kind is consumed.
      r.transformKind = 7;
      TestNode* node = AddNode("other");
      Parse(node, r, binary);
      EXPECT_EQ(node->transform, nullptr);
      node->Delete();
    }
  }
}

TEST_F(NodeTest, OnlyAdvancedNodesMove) {
  for (bool binary : {false, true}) {
    NodeRecordDesc r;
    // The record asks for a moving node in both cases. The plain node ignores that and is made
    // static, while the advanced node obeys it.
    r.isStatic = 0;
    TestNode* basic = AddNode("basic");
    Parse(basic, r, binary);
    EXPECT_TRUE(basic->nodeFlags.isStatic);
    EXPECT_FALSE(basic->transform->flags.moving);
    EXPECT_EQ(basic->transform, basic->nextTransform);
    EXPECT_FALSE(basic->pollFlags.postUpdate);

    TestAdvancedNode* advanced = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "advanced");
    Parse(advanced, r, binary);
    EXPECT_FALSE(advanced->nodeFlags.isStatic);
    // A moving node has two separate objects: nextTransform takes the placement for the coming
    // frame and transform holds the current one. The postUpdate poll is switched on along with
    // them.
    ASSERT_NE(advanced->transform, advanced->nextTransform);
    EXPECT_TRUE(advanced->transform->flags.moving);
    EXPECT_NE(dynamic_cast<CFMovingTransform*>(advanced->transform), nullptr);
    EXPECT_TRUE(advanced->pollFlags.postUpdate);
    // Each object is held by one pointer here, unlike the shared transform of a static node, which
    // counts two.
    EXPECT_EQ(advanced->nextTransform->hardRefCount, 1);
    EXPECT_EQ(advanced->transform->hardRefCount, 1);
    EXPECT_EQ(advanced->transform->position[0], advanced->nextTransform->position[0]);

    // A run-time node gets the same placement from InitNode.
    TestAdvancedNode* made = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "made");
    made->InitNode();
    EXPECT_TRUE(made->transform->flags.moving);
    EXPECT_FALSE(made->nextTransform->flags.moving);
    basic->Delete();
    advanced->Delete();
    made->Delete();
  }
}

// The word in the record numbers its bits from the bottom and the flags in memory are numbered
// from the top, so bit n has to be mirrored. Word 0x00000200 is bit 9 and becomes enabled,
// 0x00400000 in allFlags. Bits that belong to the class or to the runtime are dropped, and the
// others are kept.
TEST_F(NodeTest, FurtherFlagsWord) {
  struct Case {
    const char* what;
    unsigned int word;  // bit n sets flag n
    int enabledItem, timerItem;
    std::function<bool(const TFWorldNodeFlags&)> check;
  };
  const Case cases[] = {
      {"bit 0 sets cloned", 0x00000001, 1, 0, [](const TFWorldNodeFlags& f) { return f.cloned == 1; }},
      {"bit 9 sets enabled", 0x00000200, 0, 0, [](const TFWorldNodeFlags& f) { return f.enabled == 1; }},
      {"item 9 overrides the timer bit", 1u << 21, 1, 0, [](const TFWorldNodeFlags& f) { return f.timerActive == 0; }},
      {"a user flag", 1u << 5, 1, 0, [](const TFWorldNodeFlags& f) { return f.userFlag6 == 1; }},
      {"advanced is the class's", 1u << 19, 1, 0, [](const TFWorldNodeFlags& f) { return f.advanced == 0; }},
      {"registered is the runtime's", 1u << 22, 1, 0, [](const TFWorldNodeFlags& f) { return f.registered == 0; }},
      {"justReplicated is the runtime's", 1u << 28, 1, 0, [](const TFWorldNodeFlags& f) { return f.justReplicated == 0; }},
      {"the rest of the word stays", (1u << 19) | (1u << 24) | 1u, 1, 0,
       [](const TFWorldNodeFlags& f) { return f.volatileBounds && f.cloned && !f.advanced; }},
  };
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      NodeRecordDesc r;
      r.furtherFlags = c.word;
      // The word and the separate items can disagree. Bit 9 turns enabled on even when its own
      // item is 0, whereas the timer item has the last word over bit 21.
      r.enabled = c.enabledItem;
      r.timerActive = c.timerItem;
      r.isStatic = 0;
      TestNode* node = AddNode("flags");
      Parse(node, r, binary);
      EXPECT_TRUE(c.check(node->nodeFlags)) << c.what << (binary ? " (binary)" : " (text)");
      // The record says not static, yet a plain node still gets a transform that does not move,
      // whatever the word holds.
      EXPECT_FALSE(node->transform->flags.moving) << c.what;
      node->Delete();
    }
  }
}

TEST_F(NodeTest, StaticNodesWithoutRotationDropTheOrientationFlag) {
  // A quaternion and its negative describe the same rotation, so w = 1 and w = -1 both count as no
  // rotation. The comparison leaves no room for small angles: an x of 0.0001 already keeps the
  // flag, as does a quaternion that is not of unit length.
  const struct {
    float q[4];
    bool kept;
  } cases[] = {{{0, 0, 0, 1}, false}, {{0, 0, 0, -1}, false}, {{0.0001f, 0, 0, 1}, true}, {{0, 0, 0.5f, 0.5f}, true}};
  for (const auto& c : cases) {
    NodeRecordDesc r;
    std::copy(c.q, c.q + 4, r.placement.orientation);
    TestNode* node = AddNode("still");
    Parse(node, r, true);
    EXPECT_EQ((bool)node->transform->flags.orientation, c.kept) << c.q[0] << " " << c.q[3];
    node->Delete();
  }
}

// On/off items are reduced to their lowest bit, not tested for non-zero: 3 and 5 switch a flag on,
// while 2 leaves it off.
TEST_F(NodeTest, ItemsAfterTheFlagsInBothForms) {
  for (bool binary : {false, true}) {
    NodeRecordDesc r;
    r.timerActive = 1;
    r.nodeTimer = 2.5f;
    r.nodeCounter = -4;
    r.portalTests = 3;  // the lowest bit counts
    r.customBoundingBox = 2;
    r.pauseWhenNotVisible = 1;
    r.pauseWhenSectorNotCurrent = 1;
    r.ignorePortalVisibility = 5;
    r.secondRoomCRC = bkStringLwrCRC("hall", 0);
    TestNode* node = AddNode("items");
    Parse(node, r, binary);
    EXPECT_TRUE(node->nodeFlags.timerActive);
    // A running timer needs the node's Update to be called, so parsing it also switches on the
    // update poll.
    EXPECT_TRUE(node->pollFlags.update);
    EXPECT_EQ(node->nodeTimer, 2.5f);
    EXPECT_EQ(node->nodeCounter, -4);
    EXPECT_TRUE(node->nodeFlags.portalTests);
    EXPECT_FALSE(node->nodeFlags.customBoundingBox);
    EXPECT_TRUE(node->nodeFlags.pauseWhenNotVisible);
    EXPECT_FALSE(node->nodeFlags.pauseWhenRoomNotVisible);
    EXPECT_TRUE(node->nodeFlags.pauseWhenSectorNotCurrent);
    EXPECT_TRUE(node->pollFlags.ignorePortalVisibility);
    // The second room resolves at fix-up pass 0, and is marked when it lies in another sector.
    CFWorldSector* other = NewSector("other");
    // The room is added only after the node has been parsed, which works because the record keeps
    // just a CRC until fix-up. "Hall" and the record's "hall" give the same CRC.
    CFWorldNodeRoom* hall = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "Hall", nullptr, other);
    node->PostLoadFixup(world, 0);
    EXPECT_EQ(node->secondRoom, hall);
    EXPECT_TRUE(node->pollFlags.secondRoomInOtherSector);
    node->Delete();
    // The room goes before the next pass adds another one of the same name, so that the CRC lookup
    // has a single candidate.
    hall->Delete();
  }
}

TEST_F(NodeTest, ActionListsAreReadWholeAndSetTheUpdatePoll) {
  // No action is registered yet: each entry's items and counted tokens are read and dropped.
  for (bool binary : {false, true}) {
    NodeRecordDesc r;
    r.actionCount = 2;
    for (int i = 0; i < 2; ++i) {
      // An entry is eight fixed items followed by a count and that many tokens. Here the count is
      // 3 and the tokens are a hex word, a float and a string, so the reader has to skip by count
      // and not by type.
      r.actions.Hex(bkStringLwrCRC("faTest", 0)).Int(0).Int(100).Int(0).Int(0).Int(1).Int(0).Int(0);
      r.actions.Int(3).Hex(0x1234).Float(1.0f).Str("x");
    }
    world->vwtVersion = 124;
    TestNode* node = AddNode("acts");
    Parse(node, r, binary);
    // The poll follows from the record having actions at all, so it is set even though no action
    // object was made and the list stays null.
    EXPECT_TRUE(node->pollFlags.update);
    EXPECT_EQ(node->nodeActions, nullptr);
    node->Delete();
  }
}

TEST_F(NodeTest, TheTimerAdvancesByTheFrameTime) {
  NodeRecordDesc r;
  r.timerActive = 1;
  r.nodeTimer = 1.0f;
  TestNode* timed = AddNode("timed");
  Parse(timed, r, false);
  r.timerActive = 0;
  TestNode* still = AddNode("untimed");
  Parse(still, r, false);
  const float dt = CFSystem::deltaTSeconds;
  for (int i = 0; i < 3; ++i) {
    timed->Update();
    still->Update();
  }
  // The expected value is built by the same repeated float additions as the timer. 1 + 3 * dt
  // could round differently, and the comparison is exact.
  float expected = 1.0f;
  for (int i = 0; i < 3; ++i) expected += dt;
  EXPECT_EQ(timed->nodeTimer, expected);
  EXPECT_EQ(still->nodeTimer, 1.0f);
  timed->Delete();
  still->Delete();
}

TEST_F(NodeTest, AttachmentItems) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TestNode* parent = AddNode("Base");
    NodeRecordDesc r;
    r.attached = 1;
    // The upper-case spelling still finds the node added as "Base", because the CRC is taken from
    // the lower-cased name.
    r.attachParent = "BASE";
    r.attachActorNode = "";
    r.attachOrientation = 0;
    r.attachHasOffset = 1;
    r.attachOffset.position[1] = 2.0f;
    TestNode* child = AddNode("rider");
    Parse(child, r, binary);
    ASSERT_NE(child->attachmentInfo, nullptr);
    TFAttachmentInfo* info = child->attachmentInfo;
    EXPECT_EQ(info->attachCRC, parent->crc);
    EXPECT_EQ(info->attachMeshNodeCRC, 0u);
    // Only the orientation item was switched off in the record, so position and scale are what the
    // child still takes from its parent.
    EXPECT_EQ(info->attachFlags.allFlags, FATTACHFLAG_POSITION | FATTACHFLAG_SCALE);
    EXPECT_EQ(info->attachChild, child);
    // Parsing stores the parent's CRC only. The pointer stays null until fix-up, since a parent
    // may come later in the script than its child.
    EXPECT_EQ(info->attachParent, nullptr);
    ASSERT_NE(info->attachOffset, nullptr);
    EXPECT_EQ(info->attachOffset->position[1], 2.0f);
    // Made at fix-up pass 0; broken when the child goes.
    child->PostLoadFixup(world, 0);
    EXPECT_EQ(info->attachParent, parent);
    EXPECT_EQ(parent->childAttachmentInfo, info);
    EXPECT_EQ(info->attachTransform, parent->transform);
    child->Delete();
    EXPECT_EQ(parent->childAttachmentInfo, nullptr);
    // The record can still be read after the child is gone because it lives in the world's pool,
    // not in the node. A zero attachCRC marks it as free, and a lastAttachment of -1 means that no
    // record is in use.
    EXPECT_EQ(info->attachCRC, 0u);
    EXPECT_EQ(world->lastAttachment, -1);
    parent->Delete();
  }
}

// In both cases the node ends up without an attachment, yet Parse still has to reach its marker
// word: the attachment items must be consumed even when there is nowhere to put them.
TEST_F(NodeTest, AttachmentsLeftOutStillReadTheirItems) {
  NodeRecordDesc r;
  r.attached = 1;
  r.attachParent = "Base";
  r.attachHasOffset = 1;
  // A full pool: the node stays unattached.
  for (int i = 0; i < FWORLD_NOOF_ATTACHMENTS; ++i) ASSERT_NE(world->fAllocateAttachmentInfo(), nullptr) << i;
  // A record counts as taken when its attachCRC is not zero, so any non-zero value is enough to
  // make the whole pool look full to the parser.
  for (int i = 0; i < FWORLD_NOOF_ATTACHMENTS; ++i) world->fAttachmentInfo[i].attachCRC = 1;
  TestNode* node = AddNode("late");
  Parse(node, r, true);
  EXPECT_EQ(node->attachmentInfo, nullptr);
  node->Delete();
  for (int i = 0; i < FWORLD_NOOF_ATTACHMENTS; ++i) world->fFreeAttachmentInfo(&world->fAttachmentInfo[i]);
  EXPECT_EQ(world->firstFreeAttachment, 0);
  // No parent name: the record would look free, so the node stays unattached.
  r.attachParent = "";
  node = AddNode("nameless");
  Parse(node, r, false);
  EXPECT_EQ(node->attachmentInfo, nullptr);
  // The pool hands out its first record again, which shows that the nameless parse did not keep
  // one.
  EXPECT_EQ(world->fAllocateAttachmentInfo(), &world->fAttachmentInfo[0]);
  node->Delete();
}

TEST_F(NodeTest, SectorRingsFollowLinkingAndUnlinking) {
  CFEntityClass* shared = frGetEntityClass(bkStringLwrCRC("TestValues", 0), 0);
  // The test's own reference keeps the class alive after both nodes are deleted, so that its count
  // can still be read at the end.
  shared->AddRef();
  TestNode* a = new ("File", 0, 0x1001) TestNode();
  // The class is set before the node is linked, because linking is what enters the node in the
  // world's ring for that class.
  a->entityClass = shared;
  Add(a, "a");
  TestNode* group = AddNode("group", nullptr, EFWORLDNODETYPE_GROUP);
  TestNode* b = new ("File", 0, 0x1001) TestNode();
  b->entityClass = shared;
  Add(b, "b", group);
  // The sector counts children as well as top-level nodes. The group is of another type, so only a
  // and b count as plain nodes.
  EXPECT_EQ(sector->noofNodes, 3);
  EXPECT_EQ(sector->nodeTypeCounts[EFWORLDNODETYPE_NODE], 2);
  EXPECT_EQ(sector->firstNodeOfType[EFWORLDNODETYPE_NODE], a);
  // The type ring is circular and ignores the hierarchy: a is at the top level and b is a child of
  // the group, yet they point at each other. A ring of one node points at itself, as b does once a
  // is gone.
  EXPECT_EQ(a->nextOfType, b);
  EXPECT_EQ(b->nextOfType, a);
  EXPECT_EQ(world->ecNodeList[kValuesClassId], a);
  EXPECT_EQ(a->nextOfEC, b);
  EXPECT_EQ(b->parent, group);
  EXPECT_EQ(group->children, b);
  EXPECT_EQ(sector->nodes, a);
  EXPECT_EQ(a->next, group);
  // One reference is the test's and one belongs to each of the two nodes; each deletion below
  // takes one away, 3 to 2 to 1.
  EXPECT_EQ(shared->refCount, 3);

  a->Delete();
  EXPECT_EQ(sector->nodes, group);
  EXPECT_EQ(sector->firstNodeOfType[EFWORLDNODETYPE_NODE], b);
  EXPECT_EQ(b->nextOfType, b);
  EXPECT_EQ(world->ecNodeList[kValuesClassId], b);
  EXPECT_EQ(b->nextOfEC, b);
  EXPECT_EQ(shared->refCount, 2);
  // Deleting the group deletes its child.
  CFWorldNode* slot = nullptr;
  // The node remembers the address of this pointer, fills it at once and sets it to null when it
  // is destroyed. That lets the test see the child go without touching freed memory.
  b->SetPtrToMe(&slot);
  EXPECT_EQ(slot, b);
  group->Delete();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(sector->noofNodes, 0);
  EXPECT_EQ(sector->nodes, nullptr);
  EXPECT_EQ(sector->firstNodeOfType[EFWORLDNODETYPE_NODE], nullptr);
  EXPECT_EQ(world->ecNodeList[kValuesClassId], nullptr);
  EXPECT_EQ(world->bsTreeRoot, nullptr);
  EXPECT_EQ(shared->refCount, 1);
}

TEST_F(NodeTest, ChildrenOfARoomLieInIt) {
  CFWorldNodeRoom* hall = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  TestNode* lamp = AddNode("lamp", hall);
  TestNode* bulb = AddNode("bulb", lamp);
  // A room does not lie in itself. Its descendants inherit it at any depth: bulb gets hall by way
  // of lamp.
  EXPECT_EQ(hall->room, nullptr);
  EXPECT_EQ(lamp->room, hall);
  EXPECT_EQ(bulb->room, hall);
}

// The sector keeps a cursor, nextNode, to the node it will visit after the current one. Any node
// can be deleted from inside an update, so unlinking has to move the cursor on when it points at
// the node that goes.
TEST_F(NodeTest, DeletingNodesWhileTheSectorWalksTheirRing) {
  TestNode* a = AddNode("a");
  TestNode* b = AddNode("b");
  TestNode* c = AddNode("c");
  TestNode* d = AddNode("d");
  for (TestNode* n : {a, b, c, d}) {
    n->nodeFlags.enabled = 1;
    n->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  }
  // a deletes c (further on in the ring), b deletes itself: the walk goes on to d and ends.
  a->onUpdate = [&](TestNode*) { c->Delete(); };
  b->onUpdate = [](TestNode* self) { self->Delete(); };
  int dUpdates = 0;
  d->onUpdate = [&](TestNode*) { ++dUpdates; };
  // SetPollingFlags only marks the polls of the type as dirty, so they are brought up to date
  // before each walk over the nodes.
  sector->ValidatePollFlags();
  sector->UpdateNodes();
  EXPECT_EQ(dUpdates, 1);
  // The cursor is null outside a walk; a pointer left behind here could outlive its node. The two
  // nodes still counted are a and d.
  EXPECT_EQ(sector->nextNode, nullptr);
  EXPECT_EQ(sector->nodeTypeCounts[EFWORLDNODETYPE_NODE], 2);
  EXPECT_EQ(a->updates, 1);
  // The node due next goes: the cursor moves on past it.
  TestNode* e = AddNode("e");
  e->nodeFlags.enabled = 1;
  e->SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  // With b and c gone the ring is a, d, e. While a is being updated the cursor already points at
  // d, the node being deleted, so it must step on to e.
  a->onUpdate = [&](TestNode*) { d->Delete(); };
  sector->ValidatePollFlags();
  sector->UpdateNodes();
  EXPECT_EQ(e->updates, 1);
  EXPECT_EQ(a->updates, 2);
  // The head deletes itself: the next node is still updated, and only once.
  a->onUpdate = [](TestNode* self) { self->Delete(); };
  sector->ValidatePollFlags();
  sector->UpdateNodes();
  // This is e's second update in total, one for each walk since it was added. The head changes
  // from a to e in mid-walk, so an end test against the old head could skip e or go round again.
  EXPECT_EQ(e->updates, 2);
  EXPECT_EQ(sector->firstNodeOfType[EFWORLDNODETYPE_NODE], e);
}

TEST_F(NodeTest, TheLookupTree) {
  // Nodes named so that their CRCs are known; the root has two subtrees.
  std::vector<TestNode*> nodes;
  // The order of insertion shapes the tree: 500 is the root with 200 and 800 below it, 200 has 100
  // and 300, 800 has 700 and 900, 300 has 250 and 350, and 700 has 650.
  const unsigned int crcs[] = {500, 200, 800, 100, 300, 700, 900, 250, 350, 650};
  for (unsigned int crc : crcs) {
    TestNode* n = new ("File", 0, 0x1001) TestNode();
    sector->AttachSiblingNode(n, nullptr);
    // The CRC has to be set before the node enters the tree, because its place there is found by
    // comparing CRCs.
    n->crc = crc;
    if (!world->bsTreeRoot)
      world->bsTreeRoot = n;
    else
      world->bsTreeRoot->fAddBSTreeNode(n);
    nodes.push_back(n);
  }
  EXPECT_EQ(nodes[1]->bsParent, nodes[0]);
  EXPECT_EQ(nodes[2]->bsParent, nodes[0]);
  EXPECT_EQ(nodes[7]->bsParent, nodes[4]);
  // Removing the root: its first child becomes the root and the second hangs below by CRC order.
  nodes[0]->fDetachFromBSTree();
  EXPECT_EQ(world->bsTreeRoot, nodes[1]);
  EXPECT_EQ(nodes[1]->bsParent, nullptr);
  EXPECT_EQ(nodes[2]->bsParent, nodes[8]) << "800 goes down 200, 300, 350";
  for (size_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(world->FindNodeByCrc(nodes[i]->crc, nullptr, 1), nodes[i]) << i;
  EXPECT_EQ(world->FindNodeByCrc(500, nullptr, 1), nullptr);
  // Inner nodes with two subtrees, one after the other: every other node is still found.
  CFWorldSector* found = nullptr;
  // These are nodes 300, 800 and 700. Removing 800 lifts 700 into its place and hangs 900 below
  // it, so 700, which started with 650 alone, also has two subtrees when its turn comes.
  for (int i : {4, 2, 5}) {
    nodes[i]->fDetachFromBSTree();
    EXPECT_EQ(nodes[i]->bsParent, nullptr);
    for (size_t j = 1; j < nodes.size(); ++j) {
      if (j == 4 || j == 2 || j == 5) continue;
      EXPECT_EQ(world->FindNodeByCrc(nodes[j]->crc, &found, 1), nodes[j]) << "after removing " << i;
      // When a pointer is passed as the second argument, the lookup also reports the sector in
      // which the node lies.
      EXPECT_EQ(found, sector);
    }
  }
  // A node that is not in the tree changes nothing; the nodes' destruction leaves the tree empty.
  nodes[4]->fDetachFromBSTree();
  for (TestNode* n : nodes) n->Delete();
  EXPECT_EQ(world->bsTreeRoot, nullptr);
}

TEST_F(NodeTest, ManyRemovalsKeepEveryNodeFindable) {
  std::vector<TestNode*> nodes;
  unsigned int x = 12345;
  for (int i = 0; i < 200; ++i) {
    // The generator wraps at 32 bits and starts from a fixed seed, so every run builds the same
    // tree. With this multiplier and increment no value repeats within 200 steps, so the CRCs are
    // unique.
    x = x * 1103515245u + 12345u;
    TestNode* n = new ("File", 0, 0x1001) TestNode();
    sector->AttachSiblingNode(n, nullptr);
    n->crc = x;
    if (!world->bsTreeRoot)
      world->bsTreeRoot = n;
    else
      world->bsTreeRoot->fAddBSTreeNode(n);
    nodes.push_back(n);
  }
  // Every third node goes, 67 of the 200, starting with the root of the tree, so roots, inner
  // nodes and leaves are all likely to be removed.
  for (size_t i = 0; i < nodes.size(); i += 3) {
    nodes[i]->Delete();
    nodes[i] = nullptr;
  }
  for (TestNode* n : nodes)
    if (n) {
      EXPECT_EQ(world->FindNodeByCrc(n->crc, nullptr, 1), n);
    }
}

TEST_F(NodeTest, TeleportingToANode) {
  CFWorldNodeRoom* roomA = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "roomA");
  CFWorldSector* other = NewSector("east");
  CFWorldNodeRoom* roomB = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "roomB", nullptr, other);
  TestNode* mover = AddNode("mover", roomA);
  TestNode* near = AddNode("near", roomA);
  TestNode* far = Add(new ("File", 0, 0x1001) TestNode(), "far", roomB, other);
  TestNode* cargo = AddNode("cargo", mover);
  // InitNode gives these nodes the transforms that are written to and compared below; cargo only
  // has to follow its parent.
  for (TestNode* n : {mover, near, far}) n->InitNode();
  near->transform->position[0] = 5.0f;
  far->transform->position[2] = 9.0f;
  far->transform->scale[1] = 3.0f;

  // The same room and sector: the node only moves.
  mover->TeleportToNode(near, false, false);
  EXPECT_EQ(mover->transform->position[0], 5.0f);
  EXPECT_TRUE(mover->transform->flags.teleported);
  EXPECT_EQ(mover->parent, roomA);
  // Another room: the node becomes the target's sibling, in its sector and room; its children follow.
  mover->TeleportToNode(far, true, true);
  EXPECT_EQ(mover->transform->position[2], 9.0f);
  EXPECT_EQ(mover->transform->scale[1], 3.0f);
  EXPECT_TRUE(mover->nextTransform->flags.scale);
  EXPECT_EQ(mover->parent, roomB);
  EXPECT_EQ(mover->room, roomB);
  EXPECT_EQ(mover->sector, other);
  // The mover is linked directly behind the target in the sibling list, under the target's parent.
  EXPECT_EQ(far->next, mover);
  EXPECT_EQ(cargo->sector, other);
  EXPECT_EQ(cargo->room, roomB);
  // Only near is left behind. The other sector now counts far, mover and cargo, because the type
  // counts move with the children too.
  EXPECT_EQ(sector->nodeTypeCounts[EFWORLDNODETYPE_NODE], 1);
  EXPECT_EQ(other->nodeTypeCounts[EFWORLDNODETYPE_NODE], 3);
  EXPECT_EQ(world->FindNodeByCrc(mover->crc, nullptr, 1), mover);
}

// Each world has its own lookup tree, so a node that changes worlds must leave one tree and enter
// the other together with its children. Here traveller is the root of the first tree and bag hangs
// below it, and that tree must end up empty.
TEST_F(NodeTest, ReattachingIntoAnotherWorldMovesTheLookupTree) {
  CFMode_World* second = NewWorld();
  CFWorldSector* there = NewSector("there", second);
  TestNode* anchor = Add(new ("File", 0, 0x1001) TestNode(), "anchor", nullptr, there);
  TestNode* traveller = AddNode("traveller");
  TestNode* bag = AddNode("bag", traveller);
  traveller->ReattachNode(nullptr, anchor);
  EXPECT_EQ(world->FindNodeByCrc(traveller->crc, nullptr, 1), nullptr);
  EXPECT_EQ(second->FindNodeByCrc(traveller->crc, nullptr, 1), traveller);
  EXPECT_EQ(second->FindNodeByCrc(bag->crc, nullptr, 1), bag);
  EXPECT_EQ(bag->sector, there);
  EXPECT_EQ(sector->noofNodes, 0);
  EXPECT_EQ(world->bsTreeRoot, nullptr);
}

// The destination sector has already finished its update for the frame and the old sector has not.
// A rider that merely changed sectors would miss its end of update, and its current transform
// would lag a frame behind nextTransform.
TEST_F(NodeTest, AMovingChildArrivingAfterTheEndOfUpdateCatchesUp) {
  CFWorldSector* done = NewSector("done");
  done->lastPoll = EFWORLDPOLL_ENDUPDATE;
  sector->lastPoll = EFWORLDPOLL_UPDATE;
  TestNode* anchor = Add(new ("File", 0, 0x1001) TestNode(), "anchor", nullptr, done);
  TestNode* carrier = AddNode("carrier");
  TestAdvancedNode* rider = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "rider", carrier);
  rider->InitNode();
  rider->nodeFlags.enabled = 1;
  rider->nextTransform->position[0] = 4.0f;
  // Only the carrier is reattached by name; the rider comes along as its child and has to catch up
  // all the same.
  carrier->ReattachNode(nullptr, anchor);
  EXPECT_EQ(rider->sector, done);
  EXPECT_EQ(rider->transform->position[0], 4.0f) << "its end of update ran at once";
}

TEST_F(NodeTest, ASimulationObjectTeleportsItsBody) {
  // The override records what Teleport passes on, so the call can be checked without a running
  // simulation.
  struct Body : CFWorldNodeSimulationObject {
    void UpdatePositionInSimulation(int p, int o, float d) override {
      calls++;
      pos = p, ori = o, dist = d;
    }
    int calls = 0, pos = 0, ori = 0;
    float dist = 0;
  };
  Body* body = Add(new ("File", 0, 0x1001) Body(), "crate");
  body->InitNode();
  ASSERT_TRUE(body->transform->flags.moving);
  body->nextTransform->position[0] = 3.0f;
  body->nextTransform->position[1] = 4.0f;
  body->Teleport();
  EXPECT_EQ(body->calls, 1);
  // The distance handed to the simulation is squared: moving from the origin to (3, 4) gives 9 +
  // 16 = 25, not 5.
  EXPECT_EQ(body->dist, 25.0f);
  EXPECT_EQ(body->transform->position[1], 4.0f);
  EXPECT_TRUE(body->transform->flags.dirtyTransform);
}

// With portal visibility in use, a node needs every sector listed by its room, and its own sector
// does not count. Without it, only the node's own sector matters. A room is judged by its own
// list.
TEST_F(NodeTest, RequiredSectors) {
  CFWorldSector* s1 = NewSector("s1");
  CFWorldSector* s2 = NewSector("s2");
  CFWorldSector* s3 = NewSector("s3");
  CFWorldNodeRoom* hall = Add(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  hall->sectorsNeeded[0] = s1;
  hall->sectorsNeeded[1] = s2;
  hall->sectorsNeeded[2] = s3;
  // The count says how many entries of the array are valid, so it must match the three slots
  // filled above.
  hall->noofSectorsNeeded = 3;
  TestNode* inside = AddNode("inside", hall);
  struct Case {
    const char* what;
    int portals, own, loaded2;
    int expected;
  };
  const Case cases[] = {
      {"portals: all three loaded", 1, 1, 1, 1},
      {"portals: one of three missing", 1, 1, 0, 0},
      {"portals: own sector missing counts not", 1, 0, 1, 1},
      {"no portals: own sector loaded", 0, 1, 0, 1},
      {"no portals: own sector missing", 0, 0, 1, 0},
  };
  // Per-sector packages: a sector is loaded while its package is.
  world->worldFlags.individualPackages = 1;
  CFPackage loadedPackage, loadingPackage;
  loadedPackage.state = EFPACKAGESTATE_LOADED;
  loadingPackage.state = EFPACKAGESTATE_LOADING;
  // s1 and s3 stay loaded throughout, so the outcome of each case depends only on the node's own
  // sector and s2.
  s1->package = s3->package = &loadedPackage;
  for (const Case& c : cases) {
    world->worldFlags.usingPortalVisibility = c.portals;
    sector->package = c.own ? &loadedPackage : &loadingPackage;
    s2->package = c.loaded2 ? &loadedPackage : &loadingPackage;
    EXPECT_EQ(inside->AreRequiredSectorsLoaded(), c.expected) << c.what;
    EXPECT_EQ(hall->AreRequiredSectorsLoaded(), c.expected) << c.what << " (the room itself)";
  }
  TestNode loose;
  // A node that lies in no sector has nothing to wait for and counts as ready.
  EXPECT_EQ(loose.AreRequiredSectorsLoaded(), 1);
  // The packages are local to this function, while the sectors live until TearDown, so the
  // pointers are cleared before the packages go out of scope.
  for (CFWorldSector* s : {sector, s1, s2, s3}) s->package = nullptr;
  world->worldFlags.individualPackages = 0;
}

TEST_F(NodeTest, TheCentreOfTheBoundsInWorldSpace) {
  TestNode* node = AddNode("box");
  float c[4];
  // Without a transform the centre is the origin, with 1 as the fourth component.
  node->GetBoundingBoxCentre(c);
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[3], 1.0f);
  node->InitNode();
  node->bounds.xMin = 0, node->bounds.xMax = 4;
  node->bounds.yMin = -2, node->bounds.yMax = 0;
  node->transform->position[0] = 10.0f;
  node->transform->scale[0] = 2.0f;
  // The scale is written straight into the transform, so the flag that says there is one is set by
  // hand as well.
  node->transform->flags.scale = 1;
  node->GetBoundingBoxCentre(c);
  // The middle of the bounds is scaled and then moved: x is (0 + 4) / 2 = 2, times 2, plus 10,
  // which gives 14. For y it is (-2 + 0) / 2 = -1 with nothing added.
  EXPECT_FLOAT_EQ(c[0], 14.0f);
  EXPECT_FLOAT_EQ(c[1], -1.0f);
}

TEST_F(NodeTest, RegistrationAndShutdown) {
  TestNode* parent = AddNode("parent");
  TestNode* child = AddNode("child", parent);
  parent->entityClass = frGetEntityClass(bkStringLwrCRC("TestLogging", 0), 1);
  // Registering a node also covers its children and its entity class; unregistering reaches the
  // children as well.
  parent->fRegisterResourceClientsList(world);
  EXPECT_TRUE(parent->nodeFlags.registered);
  EXPECT_TRUE(child->nodeFlags.registered);
  EXPECT_TRUE(parent->entityClass->classFlags.registered);
  parent->fUnregisterResourceClientsList();
  EXPECT_FALSE(child->nodeFlags.registered);
  parent->fRegisterResourceClientsList(world);
  // The node was registered again so that Delete has something to undo, and the log is emptied so
  // that it holds only what Delete causes.
  ClassLog().clear();
  // Delete unregisters first, then the class goes with the node (unregistered once).
  parent->Delete();
  EXPECT_EQ(ClassLog(), (std::vector<std::string>{"unregister", "free", "destroy"}));
  EXPECT_EQ(sector->noofNodes, 0);
}

TEST_F(NodeTest, EntityClassQueries) {
  TestNode* node = AddNode("n");
  // A node without an entity class matches no class id.
  EXPECT_FALSE(node->IsNodeOfEntityClass((EFEntityClassId)kValuesClassId, false));
  node->entityClass = frGetEntityClass(bkStringLwrCRC("TestDerived", 0), 1);
  EXPECT_TRUE(node->IsNodeOfEntityClass((EFEntityClassId)kDerivedClassId, true));
  // With false as the last argument the node also answers to a class id besides its own, while an
  // unrelated class still fails.
  EXPECT_TRUE(node->IsNodeOfEntityClass((EFEntityClassId)kValuesClassId, false));
  EXPECT_FALSE(node->IsNodeOfEntityClass((EFEntityClassId)kLoggingClassId, false));
  EXPECT_TRUE(node->IsNodeOfType(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST));
  // Type and subtype must both match: the type is right here and the subtype is not.
  EXPECT_FALSE(node->IsNodeOfType(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_ADVANCED));
}
