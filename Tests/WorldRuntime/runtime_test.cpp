// The runtime's set-up: node-type keywords, the default factory table, the registry of node
// factories by class name, deploy locations and render-state blocks.
#include <string.h>

#include "bDisplay/renderState.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/Runtime.h"
#include "node_support.h"

using namespace worldtest;

namespace {

// The registry test asserts exactly 30 entries on entry and leaves the table full at 256, so it
// can repeat in one process only if the shut-down and set-up between tests bring the count back.
class RuntimeTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    frClearEntityClassDescriptors();
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  }
  void TearDown() override { frShutdownRuntime(); }
};

// The registry test uses these two by address only, to tell which registration a lookup returned;
// it never calls them.
CFWorldNode* NodeFactory_First() { return new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_USER3); }
CFWorldNode* NodeFactory_Second() { return new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_USER4); }

}  // namespace

TEST_F(RuntimeTest, NodeTypeKeywords) {
  frRefreshNodeTypeCRCs();
  // The table ends at an entry with a null nodeTypeId, so n counts the entries before it and the
  // last keyword sits at index 37.
  int n = 0;
  while (fNodeTypeInfo[n].nodeTypeId) ++n;
  EXPECT_EQ(n, 38);
  EXPECT_STREQ(fNodeTypeInfo[0].nodeTypeId, "prop");
  EXPECT_STREQ(fNodeTypeInfo[37].nodeTypeId, "advancednode");
  // Both spellings of trigger_sphere give 14, 1 because the CRC is taken over the lower-cased
  // word. An unknown word still gets an entry, the pair 29, 8, which is why info is read without a
  // null check.
  const struct {
    const char* keyword;
    int type, subType;
  } cases[] = {{"trigger_sphere", 14, 1}, {"TRIGGER_SPHERE", 14, 1}, {"splash", 2, 1}, {"advancednode", 24, 1},
               {"textureboxoverlay", 21, 4}, {"simulation_object", 0, 0}, {"no_such_kind", 29, 8}};
  for (const auto& c : cases) {
    const _TFNodeTypeInfo* info = frFindNodeTypeInfo(bkStringLwrCRC(c.keyword, 0));
    EXPECT_EQ(info->nodeType, c.type) << c.keyword;
    EXPECT_EQ(info->subType, c.subType) << c.keyword;
  }
}

TEST_F(RuntimeTest, TheDefaultFactoryTable) {
  CFMode_World world(0, "CFMode_World");
  int filled = 0;
  for (int t = 0; t < EFWORLDNODETYPE_NOOF; ++t)
    for (int s = 0; s < EFWORLDNODESUBTYPE_NOOF; ++s) {
      if (!fNodeFactories[t][s]) continue;
      ++filled;
      // The caller owns the returned node and deletes it before trying the next pair.
      CFWorldNode* node = world.ReturnParseNode((char)t, (char)s, 0, nullptr);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->type, t);
      EXPECT_EQ(node->subType, s);
      // The pair 24, 1, which the keyword advancednode maps to, is named apart from the range of
      // types below EFWORLDNODETYPE_ADVANCED_LAST.
      EXPECT_EQ((bool)node->nodeFlags.advanced, t < EFWORLDNODETYPE_ADVANCED_LAST || (t == 24 && s == 1)) << t << " " << s;
      delete node;
    }
  EXPECT_EQ(filled, 38);
  EXPECT_EQ(world.ReturnParseNode(21, 5, 0, nullptr), nullptr);
  EXPECT_EQ(world.ReturnParseNode(29, 8, 0, nullptr), nullptr);
  // Cast to char, -1 arrives as -1 or 255 depending on the platform's char; either way the result
  // must be null, not a read outside the table.
  EXPECT_EQ(world.ReturnParseNode((char)-1, 0, 0, nullptr), nullptr);
  EXPECT_EQ(world.ReturnParseNode(1, (char)-1, 0, nullptr), nullptr);
}

TEST_F(RuntimeTest, TheRegistryOfNodeFactories) {
  ASSERT_EQ(fNoofRegisteredNodeFactories, 30);
  EXPECT_EQ(fRegisteredNodeFactories[0].classCRC, bkStringCRC("CFWorldNodeFollowCamera", 0));
  EXPECT_EQ(fRegisteredNodeFactories[15].classCRC, bkStringCRC("CFWorldNodeAudioStreamEmitter", 0));
  EXPECT_EQ(fRegisteredNodeFactories[29].classCRC, bkStringCRC("CFWorldNodeWaterPlane", 0));
  // Class names keep their case; the earlier of two registrations wins.
  EXPECT_EQ(frFindNodeFactory(bkStringCRC("cfworldnodecamera", 0)), nullptr);
  ASSERT_NE(frFindNodeFactory(bkStringCRC("CFWorldNodeCamera", 0)), nullptr);
  // A repeated name is accepted and still takes a slot, which is what lets the Filler loop below
  // end: 30 + 2 leaves 224 more registrations to reach 256.
  EXPECT_TRUE(frRegisterNodeFactory("GameNode", NodeFactory_First));
  EXPECT_TRUE(frRegisterNodeFactory("GameNode", NodeFactory_Second));
  EXPECT_EQ(frFindNodeFactory(bkStringCRC("GameNode", 0)), NodeFactory_First);
  while (fNoofRegisteredNodeFactories < FMAX_NODE_FACTORIES) ASSERT_TRUE(frRegisterNodeFactory("Filler", NodeFactory_Second));
  EXPECT_FALSE(frRegisterNodeFactory("TheLast", NodeFactory_First));
  EXPECT_EQ(fNoofRegisteredNodeFactories, 256);
  EXPECT_EQ(frFindNodeFactory(bkStringCRC("TheLast", 0)), nullptr);
  // The entity-class tables are sized and filled.
  EXPECT_EQ(fNoofEntityClasses, 379);
  EXPECT_NE(fGlobalEntityClasses[0], nullptr);
}

TEST_F(RuntimeTest, PackagesOfDeployLocations) {
  const unsigned int s = 0x5EC7, w = 0x3041D;
  EXPECT_EQ(feGetPackageCRCFromLocation(EFDEPLOYLOCATION_SECTOR, s, w), s);
  EXPECT_EQ(feGetPackageCRCFromLocation(EFDEPLOYLOCATION_WORLD, s, w), w);
  EXPECT_EQ(feGetPackageCRCFromLocation(EFDEPLOYLOCATION_SPOOF, s, w), w);
  EXPECT_EQ(feGetPackageCRCFromLocation(EFDEPLOYLOCATION_DONT, s, w), 0u);
  EXPECT_EQ(feGetPackageCRCFromLocation(EFDEPLOYLOCATION_INVALID, s, w), 0u);
  EXPECT_EQ(feGetPackageCRCFromLocation((EFDeployLocation)9, s, w), 0u);
}

TEST_F(RuntimeTest, ARenderStateBlockWithNoEnableFlagChangesNoState) {
  CECBaseRenderStateBlock block;
  block.lighting = 1;
  block.zTest = EPSEZTESTMODE_LESSTHAN;
  block.textureEnable = 1;
  // Copying raw bytes keeps any padding too, so the memcmp below compares like with like.
  _TBRenderStateInfo before;
  memcpy(&before, &bRenderState, sizeof before);
  frSetRenderStateBlock(&block);
  frSetRenderStateBlock(nullptr);
  EXPECT_EQ(memcmp(&before, &bRenderState, sizeof before), 0);
  TFEnableFlagsBitfield f;
  f.allBits = 0;
  f.setTextureFilter = 1;
  // The first flag sits in the top bit and later ones go downwards: setForceClip is 14 places
  // lower, at 0x00020000.
  EXPECT_EQ(f.allBits, 0x80000000u);
  f.allBits = 0;
  f.setForceClip = 1;
  EXPECT_EQ(f.allBits, 0x80000000u >> 14);
}
