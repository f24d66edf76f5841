// The action and condition registries and the generated blocks checked against the block schema:
// every row, its key, its block's name and layout constant, and that each block reads exactly the
// tokens its row lists, in both forms of a script.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "frRuntime/FunctionAction.h"
#include "world_support.h"
#include "worldScriptWriterActions.h"

namespace {

using namespace qftools;
using worldtest::Form;
using worldtest::HeapTest;
using worldtest::Reader;

class Registries : public HeapTest {};  // the key function needs the CRC table

TEST_F(Registries, TheirShapeAndOrder) {
  // Both counts include the empty row 0, so there are 282 actions and 70 conditions, which add up
  // to the 352 rows of the schema checked further down.
  EXPECT_EQ(fSimpleActionRegistry.noofActions, 283);
  EXPECT_EQ(fSimpleFunctionRegistry.noofFunctions, 71);
  const TFSimpleActionRegistryEntry& empty = fSimpleActionRegistry.actions[0];
  // Row 0 has an empty name, not a null one, unlike the unused rows behind the end.
  EXPECT_TRUE(!empty.action && !empty.crc && !empty.actionFactory && empty.ident && !*empty.ident);
  const TFSimpleFunctionRegistryEntry& emptyF = fSimpleFunctionRegistry.functions[0];
  EXPECT_TRUE(!emptyF.function && !emptyF.crc && !emptyF.pbFactory && emptyF.ident && !*emptyF.ident);
  // Shows that the order check means something: in a signed comparison a key from 0x80000000 up
  // would be negative and sort before the others.
  bool topBit = false;
  for (int i = 1; i < 283; ++i) {
    const TFSimpleActionRegistryEntry& r = fSimpleActionRegistry.actions[i];
    // Each key must be greater than the one before, starting from the 0 of the empty row. This
    // also rules out duplicate keys and a second key of 0.
    EXPECT_GT(r.crc, fSimpleActionRegistry.actions[i - 1].crc) << "unsigned order at row " << i;
    // The stored key must be the one computed from the name, or looking the row up by its name
    // would miss it.
    EXPECT_EQ(r.crc, fSimpleActionKey(r.ident)) << r.ident;
    EXPECT_TRUE(r.action && r.actionFactory) << r.ident;
    topBit |= (r.crc & 0x80000000u) != 0;
  }
  EXPECT_TRUE(topBit) << "keys with the top bit set sit above the others";
  for (int i = 1; i < 71; ++i) {
    const TFSimpleFunctionRegistryEntry& r = fSimpleFunctionRegistry.functions[i];
    EXPECT_GT(r.crc, fSimpleFunctionRegistry.functions[i - 1].crc) << "unsigned order at row " << i;
    EXPECT_EQ(r.crc, fSimpleActionKey(r.ident)) << r.ident;
    EXPECT_TRUE(r.function && r.pbFactory) << r.ident;
  }
  // Rows past the count must stay empty in both tables.
  for (int i = 283; i < FSIMPLEREGISTRY_MAX_ROWS; ++i)
    ASSERT_TRUE(!fSimpleActionRegistry.actions[i].crc && !fSimpleActionRegistry.actions[i].ident) << i;
  for (int i = 71; i < FSIMPLEREGISTRY_MAX_ROWS; ++i)
    ASSERT_TRUE(!fSimpleFunctionRegistry.functions[i].crc && !fSimpleFunctionRegistry.functions[i].ident) << i;
}

TEST_F(Registries, Lookups) {
  TFSimpleActionRegistryEntry* actions = fSimpleActionRegistry.actions;
  TFSimpleFunctionRegistryEntry* functions = fSimpleFunctionRegistry.functions;
  // Key 0 is the key of the empty row, but the lookup must not hand that row out.
  EXPECT_EQ(fFindSimpleAction(0), nullptr);
  EXPECT_EQ(fFindSimpleFunction(0), nullptr);
  // The first and last real rows are the edges of the ordered range, where a search is most easily
  // off by one.
  EXPECT_EQ(fFindSimpleAction(actions[1].crc), &actions[1]);
  EXPECT_EQ(fFindSimpleAction(actions[282].crc), &actions[282]);
  EXPECT_EQ(fFindSimpleFunction(functions[1].crc), &functions[1]);
  EXPECT_EQ(fFindSimpleFunction(functions[70].crc), &functions[70]);
  EXPECT_EQ(fFindSimpleAction(actions[1].crc - 1), nullptr) << "below the smallest";
  EXPECT_EQ(fFindSimpleAction(actions[282].crc + 1), nullptr) << "above the largest";
  EXPECT_EQ(fFindSimpleFunction(functions[70].crc + 1), nullptr);
  // Stops one short of the last row because it reads the next one. The last row was looked up
  // above.
  for (int i = 1; i < 282; ++i) {
    ASSERT_EQ(fFindSimpleAction(actions[i].crc), &actions[i]) << actions[i].ident;
    // When two keys differ by exactly 1, the value after the first is itself a valid key, so such
    // a pair has to be skipped.
    if (actions[i + 1].crc - actions[i].crc > 1) {
      ASSERT_EQ(fFindSimpleAction(actions[i].crc + 1), nullptr) << "between two keys";
    }
  }
  for (int i = 1; i < 71; ++i) ASSERT_EQ(fFindSimpleFunction(functions[i].crc), &functions[i]) << functions[i].ident;
  // Names by their keys: blanks dropped, any letter case.
  EXPECT_EQ(fSimpleActionKey("faShowNode"), 0x46e0b3afu);
  // Written as a number, so a change to the key function is noticed. Comparing two calls with each
  // other would still pass if both changed alike.
  EXPECT_EQ(fSimpleActionKey("ffNodeExists"), 0x06f6c178u);
  ASSERT_NE(fFindSimpleAction(0x46e0b3af), nullptr);
  EXPECT_STREQ(fFindSimpleAction(0x46e0b3af)->ident, "faShowNode");
  ASSERT_NE(fFindSimpleFunction(0x06f6c178), nullptr);
  EXPECT_STREQ(fFindSimpleFunction(0x06f6c178)->ident, "ffNodeExists");
  EXPECT_EQ(fSimpleActionKey("Make Hazardous"), fSimpleActionKey("MakeHazardous"));
  EXPECT_EQ(fSimpleActionKey("MAKEHAZARDOUS"), fSimpleActionKey("MakeHazardous"));
  ASSERT_NE(fFindSimpleAction(fSimpleActionKey("MakeHazardous")), nullptr);
  // The key ignores the blank, but the row keeps its name as written.
  EXPECT_STREQ(fFindSimpleAction(fSimpleActionKey("MakeHazardous"))->ident, "Make Hazardous");
  EXPECT_STREQ(fFindSimpleFunction(fSimpleActionKey("IsScreenFaded"))->ident, "Is Screen Faded");
  // Conditions are not actions.
  EXPECT_EQ(fFindSimpleAction(0x06f6c178), nullptr);
}

/// A value for every token of a row: numbers that fit every integer type, strings, empty lists.
std::map<std::string, WsFieldValue> SampleValues(const WsBlockRow& row) {
  std::map<std::string, WsFieldValue> values;
  std::istringstream slots(row.slots);
  std::string slot;
  int n = 1;
  while (slots >> slot) {
    // A slot is a name, a colon and a type letter. The split is at the last colon, so target:S as
    // the first slot gives the name target and the text s1. Several number slots with one name add
    // to the same list in order.
    const std::string name = slot.substr(0, slot.rfind(':'));
    const char type = slot.back();
    if (type == 'S') values[name].text = "s" + std::to_string(n);
    else if (type != 'L') values[name].numbers.push_back(n % 100);
    // Counted for lists too, so a value tells the position of its slot: the third slot gets 3. The
    // remainder by 100 keeps a number small enough for a signed byte.
    ++n;
  }
  return values;
}

int Slots(const WsBlockRow& row) {
  std::istringstream slots(row.slots);
  std::string slot;
  int n = 0;
  while (slots >> slot) ++n;
  return n;
}

class Blocks : public HeapTest {};

TEST_F(Blocks, EveryRowOfTheSchemaIsAGeneratedBlock) {
  const std::vector<WsBlockRow>& rows = WsBlockSchema();
  ASSERT_EQ(rows.size(), 352u);
  int actions = 0;
  std::map<uint32_t, int> layouts;
  for (const WsBlockRow& r : rows) {
    actions += r.isAction;
    ++layouts[r.layoutCRC];
    EXPECT_EQ(Slots(r), r.tokens) << r.ident << ": the fields' tokens are the listed count";
  }
  EXPECT_EQ(actions, 282);
  // Indexing the map adds a 0 entry when the key is absent. That is harmless for these counts, but
  // the check that a key is missing has to use count().
  EXPECT_EQ(layouts[0x59724EB8u], 84);
  EXPECT_EQ(layouts[0x597147B2u], 30);
  EXPECT_EQ(layouts[0u], 28);
  EXPECT_EQ(layouts.count(0xFFFFFFFFu), 0u) << "no block takes any layout";

  for (bool binary : {false, true}) {
    for (const WsBlockRow& r : rows) {
      SCOPED_TRACE(std::string(r.ident) + (binary ? " binary" : " text"));
      const uint32_t key = WsActionKey(r.ident);
      CFFunctionActionParms* block = nullptr;
      if (r.isAction) {
        // The key comes from the script writer's function and the table from the runtime, so the
        // two must compute the same key.
        TFSimpleActionRegistryEntry* row = fFindSimpleAction(key);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->ident, r.ident);
        block = row->actionFactory();
        CFActionListEntry* entry = static_cast<CFActionListEntry*>(block);
        // A new entry is a ring of one, linked to itself in both directions, and it is not yet
        // tied to a registry row.
        EXPECT_EQ(entry->next, entry);
        EXPECT_EQ(entry->prev, entry);
        EXPECT_EQ(entry->flags.allFlags, 0u);
        EXPECT_EQ(entry->simpleAction, nullptr);
      } else {
        TFSimpleFunctionRegistryEntry* row = fFindSimpleFunction(key);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->ident, r.ident);
        block = row->pbFactory();
      }
      ASSERT_NE(block, nullptr);
      EXPECT_STREQ(block->GetObjectName(), r.ident);
      EXPECT_EQ(block->psdContentsCrc, r.layoutCRC);
      // The block reads exactly its row's tokens.
      WorldScript s;
      ASSERT_TRUE(WriteBlockFields(s, r.ident, SampleValues(r)));
      // A marker after the block. The sample numbers stay below 100, so a block that reads one
      // token too few or too many does not leave 4242 as the next integer.
      s.Int(4242);
      Reader reader(Form(s, binary), binary);
      reader.parser.vwtVersion = 124;
      block->Parse(&reader.parser);
      EXPECT_EQ(reader.parser.fGetNextInt(), 4242);
      block->PostLoadFixup(nullptr);
      // The block's own data is released first, while the object still exists, and the delete
      // follows.
      block->FreeData();
      delete block;
    }
  }
}

}  // namespace
