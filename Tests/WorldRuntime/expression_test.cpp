// Condition expressions: the operators as a table of results and calls, edges across passes, the
// reader's warnings, and malformed operator records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "condition_support.h"
#include "world_support.h"

namespace {

using namespace qftools;
using namespace worldtest;

// Reads operator records through fParseOperator and keeps them until TearDown, so a test can
// evaluate one operator over several passes without freeing it. The test conditions take their
// values from TestValues and log their calls in TestCalls, which is how a test tells a short
// circuit from a full walk.
class Expression : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    // Made before any record is read: a condition without a registered row is read as a warning
    // and a null parameter block.
    registry = new TestConditionRegistry();
  }
  void TearDown() override {
    // A test may have freed its operator already, so this call relies on a second fFreeOperator
    // doing nothing.
    for (TFExpressionOperator& op : owned) fFreeOperator(&op);
    delete registry;
  }
  /// Reads the operator record (then a marker word) in the form given.
  TFExpressionOperator* Read(const WsOperator& op, bool binary, int* warnings = nullptr) {
    WorldScript s;
    WriteOperatorRecord(s, op);
    // The marker shows where reading stopped: a parser that takes one token too few or too many
    // does not find "next" after the record.
    s.Word("next");
    reader.reset(new Reader(Form(s, binary), binary));
    // Growing owned may move its elements, so a pointer returned by Read is good only until the
    // next Read. The tests finish with each operator before they read another.
    owned.emplace_back();
    fParseOperator(&reader->parser, &owned.back());
    EXPECT_NE(reader->parser.parseStatus, EFPARSESTATUS_FAILED);
    char token[32];
    reader->parser.fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
    // Each Read makes a new Reader, so the count covers this record alone and does not add up over
    // a test.
    if (warnings) *warnings = reader->parser.parseWarnings;
    return &owned.back();
  }
  TestConditionRegistry* registry = nullptr;
  std::unique_ptr<Reader> reader;
  std::vector<TFExpressionOperator> owned;
};

// A counting operator stops at the true operand that settles its result. ONEOF over 1, 1, 0 is
// false at the second true, MORETHAN 1 is true at the second, and EXACTLY 2 over 1, 1, 1 needs the
// third to fail. LESSTHAN 0 over 0, 0 meets no true, runs to the end and is still 0, because a
// count of 0 is not less than 0.
TEST_F(Expression, OperatorsAsATableOfResultsAndCalls) {
  // The order gives the type numbers written to the record: ALLOF is 0, EXACTLY is 6, and NOOF, 7,
  // serves as a type outside the known ones.
  enum { ALLOF, ANYOF, NONEOF, ONEOF, MORETHAN, LESSTHAN, EXACTLY, NOOF };
  struct Case {
    const char* name;
    int type, num;
    std::vector<int> values;
    int result;
    // The ids of the operands called, in order: "01" over three operands means the third was not
    // evaluated.
    const char* calls;
  } cases[] = {
      {"ALLOF with no operands", ALLOF, 0, {}, 1, ""},
      {"ANYOF with no operands", ANYOF, 0, {}, 0, ""},
      {"NONEOF with no operands", NONEOF, 0, {}, 1, ""},
      {"ALLOF stops at the first false", ALLOF, 0, {1, 0, 1}, 0, "01"},
      {"ANYOF stops at the first true", ANYOF, 0, {0, 1, 1}, 1, "01"},
      {"NONEOF stops at the first true", NONEOF, 0, {0, 1, 0}, 0, "01"},
      {"ONEOF over T T F calls two", ONEOF, 0, {1, 1, 0}, 0, "01"},
      {"ONEOF over F T F calls all", ONEOF, 0, {0, 1, 0}, 1, "012"},
      {"MORETHAN 1 over T T T calls two", MORETHAN, 1, {1, 1, 1}, 1, "01"},
      {"LESSTHAN 2 over T T F calls two", LESSTHAN, 2, {1, 1, 0}, 0, "01"},
      {"LESSTHAN 2 over T F F", LESSTHAN, 2, {1, 0, 0}, 1, "012"},
      {"LESSTHAN 0 stops at the first true", LESSTHAN, 0, {0, 1, 1}, 0, "01"},
      {"LESSTHAN 0 over F F calls both", LESSTHAN, 0, {0, 0}, 0, "01"},
      {"EXACTLY 2 over T T T calls three", EXACTLY, 2, {1, 1, 1}, 0, "012"},
      {"EXACTLY 2 over T F T", EXACTLY, 2, {1, 0, 1}, 1, "012"},
      {"a value of 5 counts as true", ONEOF, 0, {0, 5}, 1, "01"},
      {"an operator of no known type is false and calls nothing", NOOF, 0, {1}, 0, ""},
  };
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      std::vector<WsOperand> operands;
      for (size_t i = 0; i < c.values.size(); ++i) {
        operands.push_back(TestOperand((int)i));
        TestValues()[i] = c.values[i];
      }
      TFExpressionOperator* op = Read(TestOperator(c.type, c.num, operands), binary);
      // Types 4 to 6 are the ones that compare a count, and they keep num; the others are expected
      // to hold 0.
      EXPECT_EQ(op->num, c.type >= 4 && c.type <= 6 ? c.num : 0) << c.name;
      // Cleared after the read, so the string holds the calls of this one evaluation.
      TestCalls().clear();
      EXPECT_EQ(EvaluateOperator(op), c.result) << c.name << (binary ? " (binary)" : " (text)");
      EXPECT_EQ(TestCalls(), c.calls) << c.name;
    }
  }
}

TEST_F(Expression, OperandValuesAndEdges) {
  // An ISTRUE operand passes its value through.
  TestValues()[0] = 5;
  TFExpressionOperator* op = Read(TestOperator(0, 0, {TestOperand(0)}), false);
  TFExpressionOperand* cursor = op->operands;
  // The raw 5 comes back, not 1, so a caller has to test the result for nonzero.
  EXPECT_EQ(EvaluateOperand(&cursor), 5);
  // EvaluateOperand moves the cursor on by the size of the operand it evaluated, which is how a
  // walk gets to the next one.
  EXPECT_EQ((char*)cursor - (char*)op->operands, (long)sizeof(TFExpressionOperandSimpleFunction));

  // BECOMESTRUE over 0, 1, 1, 0, 1.
  TFExpression e;
  e.rootOperator = *Read(TestOperator(0, 0, {TestOperand(1, EFEXPRESSIONNODEEVAL_BECOMESTRUE)}), true);
  std::string seen;
  for (int v : {0, 1, 1, 0, 1}) {
    TestValues()[1] = v;
    // The operand remembers its value between passes, so the same expression is evaluated five
    // times. The steps from 0 to 1 in the second and fifth pass are edges; 1 to 1 and 1 to 0 are
    // not.
    seen += (char)('0' + frEvaluateExpression(&e));
  }
  EXPECT_EQ(seen, "01001");

  // BECOMESFALSE starts from 1: a first value of 0 is an edge; as an operator's own evaluation too.
  TFExpressionOperator* falling = Read(TestOperator(0, 0, {TestOperand(2, EFEXPRESSIONNODEEVAL_BECOMESFALSE)}), false);
  EXPECT_EQ(falling->operands->previousState, 1u);
  // The condition reads 0 both times: the first pass falls from the initial 1 to 0 and counts, the
  // second goes from 0 to 0 and does not.
  EXPECT_EQ(EvaluateOperator(falling), 1);
  EXPECT_EQ(EvaluateOperator(falling), 0);
  TFExpressionOperator* fallingOp = Read(TestOperator(1, 0, {TestOperand(2)}, EFEXPRESSIONNODEEVAL_BECOMESFALSE), false);
  // Here the edge belongs to the ANYOF itself: its operand gives 0, so the operator falls from its
  // own initial 1 and returns 1.
  EXPECT_EQ(EvaluateOperator(fallingOp), 1);

  // A short-circuited operand keeps the value it had when last reached: ANYOF(a, BECOMESTRUE b).
  TFExpressionOperator* any =
      Read(TestOperator(1, 0, {TestOperand(3), TestOperand(4, EFEXPRESSIONNODEEVAL_BECOMESTRUE)}), false);
  TestValues()[3] = 0;
  TestValues()[4] = 1;
  EXPECT_EQ(EvaluateOperator(any), 1) << "b became true";
  TestValues()[3] = 1;
  TestValues()[4] = 0;
  TestCalls().clear();
  EXPECT_EQ(EvaluateOperator(any), 1);
  EXPECT_EQ(TestCalls(), "3") << "b was not reached";
  TestValues()[3] = 0;
  TestValues()[4] = 1;
  // Had b been evaluated in the pass before, it would have stored 0, and this pass would be a rise
  // that gives 1.
  EXPECT_EQ(EvaluateOperator(any), 0) << "b was 1 when last reached: no edge";

  // Nested operators apply their own evaluation first: NONEOF(ALLOF(T, T) ISFALSE) is false.
  TestValues()[5] = TestValues()[6] = 1;
  TFExpressionOperator* nested =
      Read(TestOperator(2, 0, {WsNested(TestOperator(0, 0, {TestOperand(5), TestOperand(6)}, 1))}), true);
  // If the nested evaluation were skipped, NONEOF would see the ALLOF's 1 and give 0.
  EXPECT_EQ(EvaluateOperator(nested), 1) << "the nested ALLOF is true, ISFALSE makes it 0, NONEOF of it is 1";
}

TEST_F(Expression, WarningsForUnregisteredConditionsAndLayouts) {
  // A condition no row holds: one warning, its tokens skipped, 0 even with ISFALSE.
  WsOperand unknown = WsCondition("nosuchcondition", EFEXPRESSIONNODEEVAL_ISFALSE);
  // Three tokens that no condition reads; the marker check in Read holds only if exactly these are
  // skipped.
  unknown.fields.Int(7).Float(2.5f).Str("x");
  int warnings = 0;
  TFExpressionOperator* op = Read(TestOperator(0, 0, {unknown}), true, &warnings);
  EXPECT_EQ(warnings, 1);
  ASSERT_EQ(op->noofOperands, 1);
  EXPECT_EQ(static_cast<TFExpressionOperandSimpleFunction*>(op->operands)->parmBlock, nullptr);
  TFExpressionOperand* cursor = op->operands;
  // ISFALSE would turn an ordinary 0 into 1, so the missing parameter block has to be handled
  // before the evaluation is applied.
  EXPECT_EQ(EvaluateOperand(&cursor), 0);

  // A layout that differs: one warning, the fields skipped, the block keeps its constructor's values.
  WsOperand layout = WsCondition("tcondlayout");
  layout.layoutCRC = 0x11111111;
  layout.fields.Int(3);
  // The second operand comes right after the skipped field, so it is read properly only if the
  // skip ends at the right token.
  op = Read(TestOperator(1, 0, {layout, TestOperand(4)}), false, &warnings);
  EXPECT_EQ(warnings, 1);
  ASSERT_EQ(op->noofOperands, 2);
  EXPECT_EQ(static_cast<TestConditionParms*>(static_cast<TFExpressionOperandSimpleFunction*>(op->operands)->parmBlock)->id, -1);
  // The matching layout is read.
  layout.layoutCRC = 0x0BADF00D;
  op = Read(TestOperator(1, 0, {layout}), false, &warnings);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(static_cast<TestConditionParms*>(static_cast<TFExpressionOperandSimpleFunction*>(op->operands)->parmBlock)->id, 3);
}

TEST_F(Expression, FixupRegistrationAndFreeingWalkNestedOperators) {
  // An operand of an unknown kind stores nothing: the walks see the two stored operands only.
  WsOperand other;
  other.operandType = 1;
  WsOperator op = TestOperator(0, 0, {TestOperand(0), other, WsNested(TestOperator(1, 0, {TestOperand(1)}))});
  TFExpressionOperator* read = Read(op, false);
  // Three operands were written and two are stored: the condition and the nested operator. The
  // walks below still count 2 conditions, because they go into the nested operator for the second.
  EXPECT_EQ(read->noofOperands, 2);
  fPostLoadFixupOperator(read, nullptr);
  EXPECT_EQ(TestConditionParms::fixedUp, 2);
  frRegisterExpression(read, nullptr, 0, 0);
  frUnregisterExpression(read);
  TestValues()[0] = TestValues()[1] = 1;
  // Unregistering leaves the parameter blocks in place, so ALLOF(1, ANYOF(1)) still evaluates to
  // 1.
  EXPECT_EQ(EvaluateOperator(read), 1);
  fFreeOperator(read);
  EXPECT_EQ(read->operands, nullptr);
  EXPECT_EQ(TestConditionParms::freed, 2);
  EXPECT_EQ(TestConditionParms::deleted, 2);
  fFreeOperator(read);  // a second time does nothing
  EXPECT_EQ(TestConditionParms::deleted, 2);
}

TEST_F(Expression, MalformedRecordsFail) {
  // Deep(1) is a single ALLOF and each further level wraps it in a one-operand ANYOF, so Deep(32)
  // is the deepest that parses and Deep(33) the first to fail.
  auto Deep = [](int levels) {
    WsOperator op = TestOperator(0, 0, {TestOperand(0)});
    for (int i = 1; i < levels; ++i) op = TestOperator(1, 0, {WsNested(op)});
    return op;
  };
  struct Case {
    const char* name;
    WorldScript script;
    bool fails;
  };
  std::vector<Case> cases;
  // No marker word is written here, so the data end with the record and a cut record cannot run on
  // into another token.
  auto Add = [&](const char* name, const WsOperator& op, bool fails, int cut = 0) {
    WorldScript s;
    WriteOperatorRecord(s, op);
    if (cut) s = DropLastTokens(s, cut);
    cases.push_back({name, s, fails});
  };
  WsOperator negative = TestOperator(0, 0, {});
  negative.noofOperands = -1;
  Add("a negative operand count", negative, true);
  WsOperator huge = TestOperator(0, 0, {TestOperand(0)});
  // One operand stands behind this count, so the parse has to stop by the data and not by the
  // number.
  huge.noofOperands = 0x7FFFFFFF;
  Add("an operand count beyond the data", huge, true);
  WsOperator more = TestOperator(0, 0, {TestOperand(0)});
  more.noofOperands = 3;
  Add("fewer operands than counted", more, true);
  Add("a record cut in its last operand", TestOperator(0, 0, {TestOperand(0), TestOperand(1)}), true, 2);
  Add("32 levels of operators", Deep(32), false);
  Add("33 levels of operators", Deep(33), true);
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      Reader r(Form(c.script, binary), binary);
      TFExpressionOperator op;
      fParseOperator(&r.parser, &op);
      EXPECT_EQ(r.parser.parseStatus == EFPARSESTATUS_FAILED, c.fails) << c.name << (binary ? " (binary)" : "");
      EvaluateOperator(&op);  // what was kept is whole
      fFreeOperator(&op);
    }
  }
  // A binary token of the wrong type where an operand's kind belongs.
  WorldScript wrong;
  // The three ints head the operator record, so the first float stands where the first operand's
  // kind is read.
  wrong.Int(0).Int(0).Int(2).Float(1.0f).Float(2.0f);
  Reader r(Form(wrong, true), true);
  TFExpressionOperator op;
  fParseOperator(&r.parser, &op);
  EXPECT_EQ(r.parser.parseStatus, EFPARSESTATUS_FAILED);
  // This operator is not in owned, so TearDown does not free it.
  fFreeOperator(&op);
}

}  // namespace
