// The render-state block classes: a block's record of thirty ints, the defaults of each kind of block
// as the render states they apply, and the custom block, a root of its own that nodes still keep.
#include <map>

#include "../WorldRuntime/load_support.h"
#include "bDisplay/renderState.h"
#include "ec_support.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/Runtime.h"
#include "qexp_CustomRenderStateBlock.h"
#include "qexp_EffectRenderStateBlock.h"
#include "qexp_OverlayRenderStateBlock.h"
#include "qexp_PropRenderStateBlock.h"
#include "qexp_ShadowDecalSystemRSB.h"
#include "qexp_SkyboxRenderStateBlock.h"
#include "qexp_SpriteBatchRenderStateBlock.h"

using namespace ectest;

namespace {

// Turns a render-state block into a map of the states it really sets, and compares that map with
// what its defaults or its record ask for. Applied fills the global state cache with this marker,
// applies the block and collects whatever no longer equals the marker, so it starts afresh on each
// call and leaves the cache changed. BlockRecord goes the other way and builds a record from a
// plain list of ints, which Reader then parses as text or binary. The last test takes the same
// path through a loaded world, with the block hanging on an advanced node.
constexpr unsigned int kUntouched = 0xEEEEu;

/// The states a block sets, state number to value (the texture enable's: stage 0's enable):
/// every cached state is made kUntouched first, so a state the block leaves keeps that value.
std::map<int, unsigned int> Applied(CECBaseRenderStateBlock* block) {
  for (int s = 0; s < 16; ++s) bRenderState.renderState[s][0] = bRenderState.renderState[s][1] = kUntouched;
  // State 13 is judged by texture stage 0's enable, which lives in its own array, so it needs its
  // own marker and is skipped in the loop that collects the others.
  bRenderState.textureEnable[0] = (int)kUntouched;
  frSetRenderStateBlock(block);
  std::map<int, unsigned int> set;
  for (int s = 0; s < 16; ++s)
    if (s != 13 && bdGetRenderState(s, nullptr) != kUntouched) set[s] = bdGetRenderState(s, nullptr);
  if (bRenderState.textureEnable[0] != (int)kUntouched) set[13] = (unsigned int)bRenderState.textureEnable[0];
  return set;
}

/// A block record: the ints in order (enable bit and value per state), the rest 0.
qftools::WorldScript BlockRecord(const char* cls, const std::vector<int>& ints) {
  const qftools::WsEntityClassRow& row = Row(cls);
  Values values;
  std::istringstream slots(row.slots);
  std::string slot;
  // Each slot is a name and a suffix joined by a colon, and cutting at the last colon leaves the
  // name. With the list {3, 2} the first slot gets 3, the second 2 and the rest 0, so short lists
  // are enough for the rows below.
  for (size_t i = 0; slots >> slot; ++i)
    values[slot.substr(0, slot.rfind(':'))].numbers = {(double)(i < ints.size() ? ints[i] : 0)};
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, row, values);
  return s.Word("next");
}

}  // namespace

TEST_F(EntityClassTest, EachKindOfBlockAppliesItsDefaultStatesAndNoOther) {
  using States = std::map<int, unsigned int>;
  // alpha blend mode 10, alpha enable 6, culling 4, wrap 2, 2D matrix 12, depth write 5, depth test 7,
  // lighting 3
  const struct {
    const char* display;
    // One bit is set for each state applied: 0x78A00000 has six bits and six states, 0x78A80000
    // seven of each, and 0x1AA00000 five of each.
    unsigned int enableFlags;
    int parentIs35;
    States states;
  } rows[] = {
      {"BaseRenderStateBlock", 0x78A00000u, 0, {{10, 0}, {6, 0}, {4, 0}, {2, 3}, {5, 1}, {7, 3}}},
      {"CustomRenderStateBlock", 0x78A00000u, 0, {{10, 0}, {6, 0}, {4, 0}, {2, 3}, {5, 1}, {7, 3}}},
      {"PropRenderStateBlock", 0x78A00000u, 1, {{10, 0}, {6, 0}, {4, 0}, {2, 3}, {5, 1}, {7, 2}}},
      {"SkyboxRenderStateBlock", 0x78A00000u, 1, {{10, 0}, {6, 0}, {4, 0}, {2, 3}, {5, 0}, {7, 1}}},
      {"EffectRenderStateBlock", 0x78A00000u, 1, {{10, 0}, {6, 0}, {4, 0}, {2, 3}, {5, 0}, {7, 2}}},
      {"SpriteBatchRenderStateBlock", 0x78A00000u, 1, {{10, 0}, {6, 0}, {4, 0}, {2, 12}, {5, 0}, {7, 3}}},
      {"OverlayRenderStateBlock", 0x78A80000u, 1, {{10, 0}, {6, 1}, {4, 0}, {2, 3}, {12, 1}, {5, 0}, {7, 1}}},
      {"Shadow Decal System RSB", 0x1AA00000u, 1, {{10, 3}, {6, 1}, {3, 1}, {5, 0}, {7, 3}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    // The C++ base and the registered parent are separate things. The custom block passes this
    // cast although HasParentClass reports no base block above it, and the base block reports 0
    // because a class is not its own parent.
    auto* block = dynamic_cast<CECBaseRenderStateBlock*>(Fresh<CFEntityClass>(r.display));
    ASSERT_NE(block, nullptr) << "every block is held as a base block";
    EXPECT_EQ(block->classContentsCrc, 0xBE20F9D4u);
    EXPECT_EQ(block->enableFlags.allBits, r.enableFlags);
    EXPECT_EQ(block->HasParentClass(EFENTITYCLASSID_BASERENDERSTATEBLOCK), r.parentIs35);
    EXPECT_EQ(Applied(block), r.states);
    // Disabled states still take up their two ints: 15 states times 2 gives 30, whatever the
    // defaults are.
    EXPECT_EQ(qftools::EntityClassRecord(Row(r.display), {}).values.TokenCount(), 30);
    block->Release();
  }
}

TEST_F(EntityClassTest, ABlocksRecordIsAnEnableBitThenAValuePerState) {
  const struct {
    const char* what;
    const char* cls;
    std::vector<int> ints;
    // Pair n of the record, counted from 0, lands in bit 31 - n. The pair {3, 2} comes first and
    // gives 0x80000000; pairs 13 and 14 give bits 18 and 17, together 0x00060000. Only the lowest
    // bit of the enable int counts, so 3 enables and 2 does not.
    unsigned int enableFlags;
    std::map<int, unsigned int> states;
  } rows[] = {
      {"thirty zeros enable nothing", "OverlayRenderStateBlock", {}, 0u, {}},
      {"only the lowest bit enables", "PropRenderStateBlock", {3, 2}, 0x80000000u, {{1, 2}}},
      {"a 2 enables nothing", "BaseRenderStateBlock", {2, 5}, 0u, {}},
      {"the last state, the texture enable and the force clip", "CustomRenderStateBlock",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
       0x00060000u, {{13, 1}, {14, 1}}},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      Reader reader(BlockRecord(r.cls, r.ints), binary);
      auto* block = dynamic_cast<CECBaseRenderStateBlock*>(reader.parser.fGetNextEntityClass(1));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, 0);
      EXPECT_EQ(reader.Next(), "next");
      EXPECT_EQ(block->enableFlags.allBits, r.enableFlags);
      // A value whose enable bit is clear must not reach the cache: the 5 in the row {2, 5} is
      // read but leaves no trace here.
      EXPECT_EQ(Applied(block), r.states);
      block->Release();
    }
}

namespace {
class BlockWorld : public worldtest::LoadTest {};
}  // namespace

TEST_F(BlockWorld, AnAdvancedNodeKeepsTheCustomBlockAndAppliesIt) {
  // This fixture derives from the world-loading one, not from EntityClassTest, so the test sets up
  // the class tables itself before any world is parsed.
  GameAddEntityClassDescriptors();
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow("CustomRenderStateBlock");
  ASSERT_NE(row, nullptr);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    qftools::WsWorld w = worldtest::SmallWorld();
    qftools::WsNode node;
    node.keyword = "advancednode";
    node.name = "Painted";
    std::map<std::string, qftools::WsFieldValue> values;
    // Only lighting is enabled. The custom block's own defaults enable six other states, so
    // finding just state 3 at the end shows that the record replaced those defaults instead of
    // adding to them.
    values["enableFlags.setLighting"].numbers = {1};
    values["lighting"].numbers = {1};
    node.advanced.renderStates = qftools::EntityClassRecord(*row, values);
    w.sectors[0].nodes.push_back(node);
    NewWorld(w, binary);
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->parseWarnings, 0);
    CFWorldNode* found = world->FindNodeByCrc(bkStringLwrCRC("Painted", 0), nullptr, 1);
    auto* painted = dynamic_cast<CFWorldNodeAdvanced*>(found);
    ASSERT_NE(painted, nullptr);
    ASSERT_NE(painted->renderStates, nullptr);
    EXPECT_EQ(painted->renderStates->classEnum, EFENTITYCLASSID_CUSTOMRENDERSTATEBLOCK);
    EXPECT_EQ(painted->renderStates->HasParentClass(EFENTITYCLASSID_BASERENDERSTATEBLOCK), 0);
    // The extra parentheses keep the commas inside the map type from being taken as macro argument
    // separators.
    EXPECT_EQ(Applied(painted->renderStates), (std::map<int, unsigned int>{{3, 1}}));
    delete world;
    // Cleared so that neither the second pass nor the fixture is left with a pointer to the
    // deleted world.
    world = nullptr;
  }
}
