// Test conditions with known results for the expression and condition-node tests: the registry is
// swapped for rows of the tests' own while a case runs.
#pragma once
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FExpression.h"
#include "worldScriptWriterConditions.h"

namespace worldtest {

/// The block of the test conditions: which value the condition returns (one integer token).
struct TestConditionParms : public CFFunctionActionParms {
  void Parse(CFWorldFileParser* parser) override {
    CFFunctionActionParms::Parse(parser);
    id = parser->fGetNextInt();
  }
  void FreeData() override { ++freed; }
  ~TestConditionParms() override { ++deleted; }
  int id = -1;  // the constructor's value
  static inline int freed = 0, deleted = 0, fixedUp = 0;
  void PostLoadFixup(CFMode_World*) override { ++fixedUp; }
};

/// "tcond": returns gValues[id] and notes the id in gCalls (ids 0 to 9 as digits).
inline std::vector<int>& TestValues() {
  static std::vector<int> v(10, 0);
  return v;
}
inline std::string& TestCalls() {
  static std::string s;
  return s;
}
inline int TestCondition(CFFunctionActionParms* p) {
  const int id = static_cast<TestConditionParms*>(p)->id;
  TestCalls() += (char)('0' + id);
  return id >= 0 && id < 10 ? TestValues()[id] : 0;
}
inline CFFunctionActionParms* TestConditionFactory() { return new ("File", 0, 0x2001) TestConditionParms(); }
/// "tcondlayout": the same with a layout CRC of its own.
inline CFFunctionActionParms* TestLayoutFactory() {
  TestConditionParms* p = new ("File", 0, 0x2001) TestConditionParms();
  p->psdContentsCrc = 0x0BADF00Du;
  return p;
}

/// Swaps the condition registry for the test rows while alive.
class TestConditionRegistry {
 public:
  TestConditionRegistry() {
    memcpy(&saved, &fSimpleFunctionRegistry, sizeof saved);
    memset(&fSimpleFunctionRegistry, 0, sizeof fSimpleFunctionRegistry);
    std::vector<TFSimpleFunctionRegistryEntry> rows = {
        {TestCondition, fSimpleActionKey("tcond"), TestConditionFactory, "tcond"},
        {TestCondition, fSimpleActionKey("tcondlayout"), TestLayoutFactory, "tcondlayout"},
    };
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.crc < b.crc; });
    fSimpleFunctionRegistry.noofFunctions = 1 + (int)rows.size();
    for (size_t i = 0; i < rows.size(); ++i) fSimpleFunctionRegistry.functions[i + 1] = rows[i];
    TestCalls().clear();
    std::fill(TestValues().begin(), TestValues().end(), 0);
    TestConditionParms::freed = TestConditionParms::deleted = TestConditionParms::fixedUp = 0;
  }
  ~TestConditionRegistry() { memcpy(&fSimpleFunctionRegistry, &saved, sizeof saved); }

 private:
  TFSimpleFunctionRegistry saved;
};

/// A test-condition operand returning TestValues()[id].
inline qftools::WsOperand TestOperand(int id, int evalType = 0) {
  qftools::WsOperand o = qftools::WsCondition("tcond", evalType);
  o.fields.Int(id);
  return o;
}
inline qftools::WsOperator TestOperator(int type, int num, std::vector<qftools::WsOperand> operands, int evalType = 0) {
  qftools::WsOperator op;
  op.operatorType = type;
  op.num = num;
  op.evalType = evalType;
  op.operands = std::move(operands);
  return op;
}

/// The script without its last n reader tokens (comments and line ends kept as they were).
inline qftools::WorldScript DropLastTokens(const qftools::WorldScript& s, int n) {
  using qftools::WsKind;
  qftools::WorldScript out;
  int keep = s.TokenCount() - n;
  for (const qftools::WsToken& t : s.Tokens()) {
    if (t.kind == WsKind::Comment) { out.Comment(t.text); continue; }
    if (t.kind == WsKind::LineEnd) { out.LineEnd(); continue; }
    if (keep-- <= 0) break;
    switch (t.kind) {
      case WsKind::Word: out.Word(t.text); break;
      case WsKind::String: out.Str(t.text); break;
      case WsKind::S8: out.S8((int)t.value); break;
      case WsKind::U8: out.U8((int)t.value); break;
      case WsKind::S16: out.S16((int)t.value); break;
      case WsKind::U16: out.U16((int)t.value); break;
      case WsKind::S32: out.S32(t.value); break;
      case WsKind::Hex: out.Hex((uint32_t)t.value); break;
      case WsKind::Float: out.Float(t.f); break;
      default: break;
    }
  }
  return out;
}

}  // namespace worldtest
