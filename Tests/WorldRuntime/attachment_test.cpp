// Node replication and attachments.
#include <math.h>

#include "bActor/actor.h"
#include "bDisplay/display.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/Runtime.h"
#include "node_support.h"

using namespace worldtest;

namespace {

/// A node that counts its fix-up passes.
class CountingNode : public TestNode {
 public:
  // The pass is noted before the base class handles it, so the list holds the passes in the order
  // they were asked for, even where the base does nothing with one.
  void PostLoadFixup(CFMode_World* w, int pass) override {
    passes.push_back(pass);
    TestNode::PostLoadFixup(w, pass);
  }
  std::vector<int> passes;
};

CFWorldNode* NodeFactory_Counting() { return new ("File", 0, 0x1001) CountingNode(); }
// Makes a type unlike the counting node, so a dynamic_cast on a copy tells which factory made it.
CFWorldNode* NodeFactory_Advanced() { return new ("File", 0, 0x1001) TestAdvancedNode(); }

// Sets the global frame time for one scope. The member initialiser saves the old value before the
// constructor body overwrites it. Guards may overlap: the later one is destroyed first and puts
// back the earlier one's value.
struct FrameTime {
  float saved = CFSystem::deltaT60ths;
  explicit FrameTime(float t) { CFSystem::deltaT60ths = t; }
  ~FrameTime() { CFSystem::deltaT60ths = saved; }
};

// Replaces the default factories for two node kinds, so ReplicateNode builds test nodes whose type
// and fix-up passes can be checked. Tests may change the factory table and register names freely,
// because TearDown undoes both.
class AttachmentTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    // With no names registered, a copy can only come from the default table until a test registers
    // a class itself.
    fNoofRegisteredNodeFactories = 0;
    fNodeFactories[EFWORLDNODETYPE_NODE][0] = NodeFactory_Counting;
    fNodeFactories[EFWORLDNODETYPE_PROP][0] = NodeFactory_Advanced;
  }
  void TearDown() override {
    // Also brings back the slot that one test sets to null.
    frResetNodeFactoryTable();
    fNoofRegisteredNodeFactories = 0;
    NodeTest::TearDown();
  }
  CountingNode* AddCounting(const char* name, CFWorldNode* parent = nullptr) {
    return Add(new ("File", 0, 0x1001) CountingNode(), name, parent);
  }
  TestAdvancedNode* AddMoving(const char* name) {
    TestAdvancedNode* n = Add(new ("File", 0, 0x1001) TestAdvancedNode(), name);
    // The tests write to the transforms straight after this call, so the node has to be
    // initialised first.
    n->InitNode();
    n->nodeFlags.enabled = 1;
    return n;
  }
  /// One displayed frame: the attachments applied in pool order.
  void Frame() {
    // A new flip count is what makes this a new frame. Without it UpdateAttachment takes the node
    // as done and leaves it where it is, as the velocity test shows.
    ++bFlipCount;
    // lastAttachment is an index and not a count, so the loop includes it. Records below it may be
    // free, hence the test of both ends before the update.
    for (int i = 0; i <= world->lastAttachment; ++i) {
      TFAttachmentInfo& info = world->fAttachmentInfo[i];
      if (info.attachParent && info.attachChild) info.attachChild->UpdateAttachment();
    }
  }
};

}  // namespace

TEST_F(AttachmentTest, ACopyIsNamedByTheSourceAndNameFix) {
  CountingNode* source = AddCounting("Lamp");
  source->InitNode();
  source->nodeCounter = 7;
  source->transform->position[0] = 4.0f;
  // The last two arguments ask for the children and for the siblings, as the later tests show;
  // here only the node itself is copied.
  CFWorldNode* copy = source->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_2", 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(dynamic_cast<CountingNode*>(copy), nullptr);
  // The name fix is appended and the whole is hashed in lower case: "Lamp" and "_2" give the CRC
  // of "lamp_2", which a search for "LAMP_2" also finds.
  EXPECT_EQ(copy->crc, bkStringLwrCRC("lamp_2", 0));
  EXPECT_EQ(world->FindNodeByCrc(bkStringLwrCRC("LAMP_2", 0), nullptr, 1), copy);
  EXPECT_EQ(copy->nodeCounter, 7);
  EXPECT_EQ(copy->transform->position[0], 4.0f);
  // The values are equal but the storage is not, so moving the copy leaves the source in place.
  EXPECT_NE(copy->transform, source->transform);
  EXPECT_TRUE(copy->nodeFlags.justReplicated);
  EXPECT_TRUE(copy->nodeFlags.registered);
  EXPECT_EQ(copy->sector, sector);
  // A registered class name is used before the default table.
  ASSERT_TRUE(frRegisterNodeFactory("CFWorldNodeFancy", NodeFactory_Advanced));
  source->nodeClassNameCrc = bkStringCRC("CFWorldNodeFancy", 0);
  CFWorldNode* fancy = source->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_3", 0, 0);
  // The source is still an ordinary node, whose default slot makes a CountingNode. Getting the
  // other type shows that the class name was looked up first.
  EXPECT_NE(dynamic_cast<TestAdvancedNode*>(fancy), nullptr);
  EXPECT_EQ(fancy->nodeClassNameCrc, source->nodeClassNameCrc);
}

// With an empty factory slot the call returns null and the sector's node count stays as it was, so
// a failed copy leaves no partly added node behind.
TEST_F(AttachmentTest, AKindNoFactoryMakesIsNotCopied) {
  TestNode* odd = AddNode("odd", nullptr, EFWORLDNODETYPE_DATATABLE);
  fNodeFactories[EFWORLDNODETYPE_DATATABLE][0] = nullptr;
  const int before = sector->noofNodes;
  EXPECT_EQ(odd->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_2", 1, 1), nullptr);
  EXPECT_EQ(sector->noofNodes, before);
}

TEST_F(AttachmentTest, ACopyMadeAfterTheLoadCatchesUpWithEveryPass) {
  CountingNode* source = AddCounting("late");
  // Puts the world past its last pass, so no later load step would fix up a new node:
  // ReplicateNode has to run the passes itself.
  world->currentFixupPassNumber = fLastFixupPassNumber + 1;
  auto* copy = static_cast<CountingNode*>(source->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_c", 0, 0));
  // The list is written out, so a change in the number of passes has to be made here too. The
  // stage below ends one past the last pass.
  EXPECT_EQ(copy->passes, (std::vector<int>{0, 1}));
  EXPECT_EQ(copy->postLoadFixupStage, fLastFixupPassNumber + 1);
  EXPECT_TRUE(copy->nodeFlags.registered);
}

// Copies a parent with three children, one of them attached to the parent. The copied attachment
// must point to the copied parent, and the source's lists must stay unchanged.
TEST_F(AttachmentTest, SubtreesAreCopiedInOrderWithTheirAttachments) {
  CountingNode* root = AddCounting("root");
  root->InitNode();
  CountingNode* kids[3] = {AddCounting("k0", root), AddCounting("k1", root), AddCounting("k2", root)};
  for (CountingNode* k : kids) k->InitNode();
  // k1 follows its parent.
  kids[1]->MakeAttachment(root, 0, FATTACHFLAG_POSITION, nullptr);
  ASSERT_NE(kids[1]->attachmentInfo, nullptr);
  world->currentFixupPassNumber = 2;
  // The 1 and 0 at the end take the children along but not the root's siblings.
  CFWorldNode* copy = root->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_x", 1, 0);
  ASSERT_NE(copy->children, nullptr);
  const char* names[3] = {"k0_x", "k1_x", "k2_x"};
  CFWorldNode* child = copy->children;
  for (const char* name : names) {
    EXPECT_EQ(child->crc, bkStringLwrCRC(name, 0)) << name;
    EXPECT_EQ(child->parent, copy);
    child = child->next;
  }
  // Three steps lead back to the first child, so the ring holds exactly three copies.
  EXPECT_EQ(child, copy->children);
  CFWorldNode* k1copy = copy->children->next;
  ASSERT_NE(k1copy->attachmentInfo, nullptr);
  // Had the record been copied as it stands, k1_x would follow the source root. Both the parent
  // and the transform have to be moved over to the copy.
  EXPECT_EQ(k1copy->attachmentInfo->attachParent, copy);
  EXPECT_EQ(k1copy->attachmentInfo->attachTransform, copy->transform);
  EXPECT_FALSE(k1copy->attachmentInfo->attachFlags.isCloned);
  EXPECT_EQ(copy->childAttachmentInfo, k1copy->attachmentInfo);
  // The source keeps only its own child's attachment.
  EXPECT_EQ(root->childAttachmentInfo, kids[1]->attachmentInfo);
  // A record that is its own next is a ring of one: the copy's attachment was not linked in here.
  EXPECT_EQ(root->childAttachmentInfo->next, root->childAttachmentInfo);
}

// The copies join the same sibling ring that is being walked. If the walk took them for sources,
// names such as "a_r_r" would appear and the count would pass 6, three sources and three copies.
TEST_F(AttachmentTest, CopyingBesideItselfCopiesEachSiblingOnce) {
  CountingNode* a = AddCounting("a");
  AddCounting("b");
  AddCounting("c");
  a->ReplicateNode(a, sector, EFWORLDNODEATTACH_SIBLING, "_r", 0, 1);
  EXPECT_EQ(sector->noofNodes, 6);
  for (const char* name : {"a_r", "b_r", "c_r"}) EXPECT_NE(world->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1), nullptr) << name;
  EXPECT_EQ(world->FindNodeByCrc(bkStringLwrCRC("a_r_r", 0), nullptr, 1), nullptr);
  EXPECT_EQ(world->FindNodeByCrc(bkStringLwrCRC("b_r_r", 0), nullptr, 1), nullptr);
}

TEST_F(AttachmentTest, FollowingPositionOnlyAndTheVelocity) {
  FrameTime frame(2.0f);
  TestAdvancedNode* parent = AddMoving("parent");
  TestAdvancedNode* child = AddMoving("child");
  // A half turn about y and a scale of 3 differ from the parent's values, so it would show if a
  // position-only attachment wrote either.
  child->nextTransform->orientation[1] = 1.0f, child->nextTransform->orientation[3] = 0.0f;
  child->nextTransform->scale[0] = 3.0f;
  child->MakeAttachment(parent, 0, FATTACHFLAG_POSITION, nullptr);
  parent->transform->position[0] = 6.0f;
  bmVanillaQuatZRotation(parent->transform->orientation, 1.0f);
  parent->transform->scale[1] = 2.0f;
  Frame();
  EXPECT_EQ(child->transform->position[0], 6.0f) << "finished by its end of update";
  // The child starts at 0 and lands at 6, and 6 / 2 gives 3 per sixtieth.
  EXPECT_FLOAT_EQ(child->movingTransform->velocityPer60th[0], 3.0f) << "6 units over 2 sixtieths";
  EXPECT_EQ(child->nextTransform->orientation[1], 1.0f);
  EXPECT_EQ(child->nextTransform->scale[0], 3.0f);
  EXPECT_EQ(child->nextTransform->scale[1], 1.0f);
  // The same frame again changes nothing; a frame of no time keeps the velocity.
  parent->transform->position[0] = 8.0f;
  // The flip count has not moved, so the parent's step to 8 is not picked up until the next Frame.
  for (int i = 0; i < 3; ++i) child->UpdateAttachment();
  EXPECT_EQ(child->transform->position[0], 6.0f);
  // With a frame time of 0 there is nothing to divide by: the position still follows to 8, while
  // the velocity stays at 3.
  FrameTime still(0.0f);
  Frame();
  EXPECT_EQ(child->transform->position[0], 8.0f);
  EXPECT_FLOAT_EQ(child->movingTransform->velocityPer60th[0], 3.0f);
}

TEST_F(AttachmentTest, KeepOffsetKeepsTheChildWhereItStandsRelativeToItsParent) {
  TestAdvancedNode* parent = AddMoving("base");
  TestAdvancedNode* child = AddMoving("top");
  parent->transform->position[0] = 1.0f;
  child->transform->position[0] = 1.0f;
  child->transform->position[1] = 2.0f;
  // The offset is taken at this moment: the child at (1, 2, 0) less the parent at (1, 0, 0) is (0,
  // 2, 0). The positions must therefore be set before the call.
  child->MakeAttachment(parent, 0, FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION | FATTACHFLAG_SCALE | FATTACHFLAG_KEEPOFFSET,
                        nullptr);
  ASSERT_NE(child->attachmentInfo->attachOffset, nullptr);
  // The parent moves and turns a quarter about z: "above" turns with it.
  parent->transform->position[0] = 5.0f;
  bmVanillaQuatZRotation(parent->transform->orientation, 1.5707964f);
  Frame();
  TBMatrix pm;
  parent->transform->GetMatrix(pm);
  // The fourth component is 0, so the matrix only turns the vector and adds no translation. That
  // is why 5 is added by hand below. Using the matrix also keeps the test independent of which way
  // a positive angle turns.
  float up[4] = {0, 2, 0, 0};
  bmGCMatMultiplyVector(pm, up);
  EXPECT_NEAR(child->transform->position[0], 5.0f + up[0], 1e-5);
  EXPECT_NEAR(child->transform->position[1], up[1], 1e-5);
  EXPECT_NEAR(bmVanillaVectorDistance(child->transform->position, parent->transform->position), 2.0f, 1e-5);
  // Only the position: the slower path through the scratch transform gives the same place.
  child->attachmentInfo->attachFlags.allFlags = FATTACHFLAG_POSITION;
  parent->transform->position[2] = 3.0f;
  Frame();
  EXPECT_NEAR(child->transform->position[2], 3.0f, 1e-5);
  EXPECT_NEAR(bmVanillaVectorDistance(child->transform->position, parent->transform->position), 2.0f, 1e-5);
}

// Pool order updates A before B. If A just read B's position, it would get the old 0 and trail by
// a frame; getting 9 at once means that a node's parent is brought up to date first.
TEST_F(AttachmentTest, ChainsApplyFromTheRootWhateverThePoolOrder) {
  TestAdvancedNode* a = AddMoving("A");
  TestAdvancedNode* b = AddMoving("B");
  TestAdvancedNode* c = AddMoving("C");
  a->MakeAttachment(b, 0, FATTACHFLAG_POSITION, nullptr);  // pool record 0: A on B
  b->MakeAttachment(c, 0, FATTACHFLAG_POSITION, nullptr);  // pool record 1: B on C
  c->transform->position[1] = 9.0f;
  Frame();
  EXPECT_EQ(b->transform->position[1], 9.0f);
  EXPECT_EQ(a->transform->position[1], 9.0f) << "A followed B after B followed C";
  // Two nodes attached to each other end after one round.
  c->MakeAttachment(a, 0, FATTACHFLAG_POSITION, nullptr);
  Frame();
  EXPECT_EQ(a->transform->position[1], 9.0f);
}

TEST_F(AttachmentTest, AttachmentToAnActorNodeOfAPropFollowsThatBone) {
  // A skeleton of two bones made by hand. Each bone's sibling ring is just itself, and the root's
  // CRC of 1 differs from that of "hand", so the search has to go down to the child.
  _TBActorNodeInstance root{}, hand{};
  memcpy(root.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
  root.crc = 1;
  root.next = root.prev = &root;
  root.children = &hand;
  bmVanillaMatTranslate(hand.nodeToLocalWorld, 0.0f, 10.0f, 0.0f);
  hand.crc = bkStringLwrCRC("hand", 0);
  hand.parent = &root;
  hand.next = hand.prev = &hand;
  _TBActorInstance instance{};
  instance.rootNodeInstance = &root;
  CFActorResource actor(0, "hand", 0, 0);
  actor.actorInstance = &instance;
  CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), "prop");
  prop->InitNode();
  prop->actorResource = &actor;
  actor.transform = prop->transform;
  prop->transform->position[0] = 100.0f;
  TestAdvancedNode* sword = AddMoving("sword");
  sword->MakeAttachment(prop, bkStringLwrCRC("hand", 0), FATTACHFLAG_POSITION, nullptr);
  Frame();
  // 100 comes from the prop's own transform and 10 from the bone's matrix, so both must be
  // combined.
  EXPECT_FLOAT_EQ(sword->transform->position[0], 100.0f);
  EXPECT_FLOAT_EQ(sword->transform->position[1], 10.0f);
  // A node that is neither a prop nor a simulation object: the node itself is followed.
  TestNode* plain = AddNode("plain");
  plain->InitNode();
  plain->transform->position[2] = 4.0f;
  TestAdvancedNode* rider = AddMoving("rider");
  rider->MakeAttachment(plain, bkStringLwrCRC("hand", 0), FATTACHFLAG_POSITION, nullptr);
  Frame();
  EXPECT_EQ(rider->transform->position[2], 4.0f);
  // The follower goes before the prop it follows. The prop then gives up its pointer to the
  // resource, which is a local of this test and not the prop's to release.
  sword->Delete();
  prop->actorResource = nullptr;
  prop->Delete();
  // The instance is the test's own, not one the actor library made.
  actor.actorInstance = nullptr;
  actor.transform = nullptr;
}

// Fills every record with followers of one parent. One more attachment must fail quietly, with a
// null attachmentInfo, and deleting the parent must clear every follower's pointer and free the
// whole pool.
TEST_F(AttachmentTest, AFullPoolLeavesTheNodeUnattached) {
  TestAdvancedNode* parent = AddMoving("p");
  std::vector<TestAdvancedNode*> riders;
  for (int i = 0; i < FWORLD_NOOF_ATTACHMENTS; ++i) {
    riders.push_back(AddMoving(("r" + std::to_string(i)).c_str()));
    riders.back()->MakeAttachment(parent, 0, FATTACHFLAG_POSITION, nullptr);
    ASSERT_NE(riders.back()->attachmentInfo, nullptr) << i;
  }
  TestAdvancedNode* last = AddMoving("last");
  last->MakeAttachment(parent, 0, FATTACHFLAG_POSITION, nullptr);
  EXPECT_EQ(last->attachmentInfo, nullptr);
  // Ending a parent's life ends every attachment to it.
  parent->Delete();
  for (TestAdvancedNode* r : riders) EXPECT_EQ(r->attachmentInfo, nullptr);
  // The first free index is back at 0, so the next attachment starts from the beginning of the
  // pool.
  EXPECT_EQ(world->firstFreeAttachment, 0);
  for (int i = 0; i < FWORLD_NOOF_ATTACHMENTS; ++i)
    EXPECT_TRUE(!world->fAttachmentInfo[i].attachParent && !world->fAttachmentInfo[i].attachCRC) << i;
}
