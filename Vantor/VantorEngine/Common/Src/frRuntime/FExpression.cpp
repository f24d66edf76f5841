// Condition expressions: reading, evaluation, fix-up, registration and freeing.
#include "frRuntime/FExpression.h"

#include <new>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"

namespace {

// Reads condition expressions into a tree and evaluates it. An operator owns one heap block in
// which its operands lie packed; an operand is either a call of a registered function with its
// parameter block, or a nested operator, so parsing, evaluation, fix-up, registration and freeing
// all recurse in the same way. Operators and operands remember their last raw value, which lets a
// condition react to a change, so evaluating also alters the tree. Parse errors are kept in the
// parser's status, and a tree left half read can still be walked and freed.
constexpr unsigned int kOperandRoom = sizeof(TFExpressionOperandOperator) > sizeof(TFExpressionOperandSimpleFunction)
                                          ? sizeof(TFExpressionOperandOperator)
                                          : sizeof(TFExpressionOperandSimpleFunction);
static_assert(sizeof(TFExpressionOperandOperator) % alignof(TFExpressionOperandOperator) == 0 &&
                  sizeof(TFExpressionOperandSimpleFunction) % alignof(TFExpressionOperandOperator) == 0,
              "operands laid one after another stay aligned");

/// The room the operand at the cursor takes.
unsigned int OperandSize(const TFExpressionOperand* operand) {
  // Reads the type out of the operand, so the operand must already be constructed.
  return operand->operandType == EFEXPRESSIONOPERAND_OPERATOR ? sizeof(TFExpressionOperandOperator)
                                                              : sizeof(TFExpressionOperandSimpleFunction);
}

// Operands are packed by their own size, so they can be reached only in sequence. If a function
// operand took 32 bytes and an operator 48, then function, operator, function would start at 0, 32
// and 80.
TFExpressionOperand* NextOperand(TFExpressionOperand* operand) {
  return (TFExpressionOperand*)((unsigned char*)operand + OperandSize(operand));
}

// The starting state is the opposite of the awaited one, so a value that is already false at the
// first evaluation counts as having become false; BECOMESTRUE likewise starts from 0.
unsigned int StartState(int evalType) { return evalType == EFEXPRESSIONNODEEVAL_BECOMESFALSE ? 1u : 0u; }

// Here v is the present value and p the previous one. Under BECOMESTRUE the values 0, 1, 1, 0, 1
// give 0, 1, 0, 0, 1.
int ApplyEval(int evalType, int v, unsigned int p) {
  switch (evalType) {
    // The value passes through as it is, so callers must test for non-zero and not for 1.
    case EFEXPRESSIONNODEEVAL_ISTRUE: return v;
    case EFEXPRESSIONNODEEVAL_ISFALSE: return v == 0;
    case EFEXPRESSIONNODEEVAL_BECOMESTRUE: return v != 0 && p == 0;
    case EFEXPRESSIONNODEEVAL_BECOMESFALSE: return v == 0 && p != 0;
    default: return 0;
  }
}

// A count of zero or less skips nothing, and the end of the data stops the loop however large the
// count.
void SkipTokens(CFWorldFileParser* parser, int count) {
  for (int t = 0; t < count && !parser->fAtEnd(); ++t) parser->fSkipNextToken();
}

// Only records the failure; the caller has to stop reading by itself.
void Fail(CFWorldFileParser* parser, const char* why) {
  bkPrintf("fParseOperator: *** ERROR %s (line %d)\n", why, parser->vwtLine);
  parser->parseStatus = EFPARSESTATUS_FAILED;
}

bool Failed(const CFWorldFileParser* parser) { return parser->parseStatus == EFPARSESTATUS_FAILED; }

// Declared ahead because operators and operands parse each other.
void ParseOperator(CFWorldFileParser* parser, TFExpressionOperator* op, int depth);

/// Reads one operand record into the room at slot; false when no operand was stored.
bool ParseOperand(CFWorldFileParser* parser, unsigned char* slot, int depth) {
  const int operandType = parser->fGetNextInt();
  if (operandType == EFEXPRESSIONOPERAND_SIMPLEFUNCTION) {
    TFExpressionOperandSimpleFunction* operand = new (slot) TFExpressionOperandSimpleFunction();
    operand->operandType = EFEXPRESSIONOPERAND_SIMPLEFUNCTION;
    const unsigned int functionCRC = parser->fGetNextHex8(0);
    TFSimpleFunctionRegistryEntry* row = fFindSimpleFunction(functionCRC);
    const int tokenCount = parser->fGetNextInt();
    // An unknown function, a row without a factory and a factory that returns null all end up in
    // the same branch, where the operand is kept but has nothing to call.
    CFFunctionActionParms* block = row && row->pbFactory ? row->pbFactory() : nullptr;
    if (block) {
      operand->simpleFunction = row;
      operand->parmBlock = block;
      // The layout CRC is the first of the tokenCount tokens, which is why the skip further down
      // leaves out one.
      const unsigned int layoutCRC = parser->fGetNextHex8(0);
      // A block whose own CRC is 0xFFFFFFFF accepts any layout; otherwise the two must match, or
      // the parameters would be read into the wrong fields.
      if (block->psdContentsCrc == 0xFFFFFFFFu || block->psdContentsCrc == layoutCRC) {
        block->Parse(parser);
      } else {
        // The block keeps its constructor's values.
        ++parser->parseWarnings;
        SkipTokens(parser, tokenCount - 1);
      }
    } else {
      operand->simpleFunction = nullptr;
      operand->parmBlock = nullptr;
      ++parser->parseWarnings;
      SkipTokens(parser, tokenCount);
    }
    // The evaluation type ends every operand record: at the end of the data the record is cut.
    if (fNoTokensLeft(parser)) Fail(parser, "the operand record is cut short");
    // Reached after a failure too: the operand is completed and reported as stored, so that it is
    // counted and fFreeOperator later finds its parameter block.
    operand->evalType = (EFExpressionNodeEval)parser->fGetNextInt();
    operand->previousState = StartState(operand->evalType);
    return true;
  }
  if (operandType == EFEXPRESSIONOPERAND_OPERATOR) {
    TFExpressionOperandOperator* operand = new (slot) TFExpressionOperandOperator();
    operand->operandType = EFEXPRESSIONOPERAND_OPERATOR;
    fInitOperator(&operand->subOperator);
    ParseOperator(parser, &operand->subOperator, depth + 1);
    // A failure inside the nested operator has already been logged, so it is not reported twice.
    if (!Failed(parser) && fNoTokensLeft(parser)) Fail(parser, "the operand record is cut short");
    operand->evalType = (EFExpressionNodeEval)parser->fGetNextInt();
    operand->previousState = StartState(operand->evalType);
    return true;
  }
  // Nothing was constructed, so the caller offers the same slot to the next record.
  return false;
}

void ParseOperator(CFWorldFileParser* parser, TFExpressionOperator* op, int depth) {
  // Comes before the depth check so that a refused operator still has a null operand pointer and
  // can be evaluated and freed.
  fInitOperator(op);
  // The root has depth 1, so exactly FEXPRESSION_MAX_DEPTH levels are allowed.
  if (depth > FEXPRESSION_MAX_DEPTH) {
    // Nested operators are read recursively: without a bound a script could take the stack.
    Fail(parser, "operators nest too deep");
    return;
  }
  op->operatorType = (EFExpressionOperator)parser->fGetNextInt();
  // Only these three types carry a number in the record; for the rest no token is read and num
  // stays 0.
  if (op->operatorType == EFEXPRESSIONOPERATOR_MORETHAN || op->operatorType == EFEXPRESSIONOPERATOR_LESSTHAN ||
      op->operatorType == EFEXPRESSIONOPERATOR_EXACTLY)
    op->num = parser->fGetNextInt();
  op->evalType = (EFExpressionNodeEval)parser->fGetNextInt();
  op->previousState = StartState(op->evalType);
  const int count = parser->fGetNextInt();
  if (count == 0) return;
  // Every operand record takes at least one token, and every token at least one byte.
  const long remaining = (long)(parser->vwtEnd - parser->vwtPos);
  // Stops a damaged count before it sizes the allocation: 500 operands with 40 bytes left cannot
  // be genuine.
  if (count < 0 || count > remaining) {
    bkPrintf("fParseOperator: *** ERROR operand count %d with %ld bytes left (line %d)\n", count, remaining,
             parser->vwtLine);
    parser->parseStatus = EFPARSESTATUS_FAILED;
    return;
  }
  // The types are not known yet, so each operand gets room for the larger kind; packing may leave
  // the end of the block unused.
  unsigned char* room = (unsigned char*)bkHeapAlloc((unsigned int)(kOperandRoom * (unsigned int)count), "File", 0, 0x2001);
  if (!room) {
    Fail(parser, "no room for the operands");
    return;
  }
  // The operator owns the block from here on, so a failure in the middle of the loop leaks
  // nothing.
  op->operands = (TFExpressionOperand*)room;
  unsigned char* slot = room;
  for (int i = 0; i < count && !Failed(parser); ++i) {
    if (fNoTokensLeft(parser)) {
      Fail(parser, "the operator record is cut short");
      break;
    }
    const unsigned char* start = parser->vwtPos;
    const bool stored = ParseOperand(parser, slot, depth);
    if (stored) {
      // Counts stored operands only, so later walks never step into unconstructed room.
      ++op->noofOperands;
      slot += OperandSize((TFExpressionOperand*)slot);
    }
    if (parser->vwtPos == start) {
      // A binary token of the wrong type reads nothing: counted on, the loop would spin.
      Fail(parser, "an operand record of the wrong token types");
      break;
    }
  }
  // After parsing, a non-null operand pointer therefore means at least one operand.
  if (!op->noofOperands) {
    bkHeapFree(room);
    op->operands = nullptr;
  }
}

/// Calls fn on every stored operand of op.
template <class Fn>
void ForEachOperand(TFExpressionOperator* op, Fn fn) {
  TFExpressionOperand* operand = op->operands;
  for (int i = 0; i < op->noofOperands && operand; ++i) {
    // The step to the next operand reads this one's type afterwards, so fn must leave the operand
    // itself in place.
    fn(operand);
    operand = NextOperand(operand);
  }
}

/// Evaluates operands from the cursor until a true one brings the count of true ones to limit (or
/// the operands run out); the count.
long long CountTrue(TFExpressionOperand** cursor, int n, long long limit) {
  // Wider than int so that a limit of num + 1 cannot overflow. Operands after the stopping point
  // are not evaluated and keep their previous state.
  long long count = 0;
  for (int i = 0; i < n; ++i)
    if (EvaluateOperand(cursor) && ++count >= limit) break;
  return count;
}

}  // namespace

int fNoTokensLeft(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

// An operator left in this state is an ALLOF without operands, which evaluates to 1.
void fInitOperator(TFExpressionOperator* operatorPtr) {
  operatorPtr->operatorType = EFEXPRESSIONOPERATOR_ALLOF;
  operatorPtr->num = 0;
  operatorPtr->noofOperands = 0;
  operatorPtr->evalType = EFEXPRESSIONNODEEVAL_ISTRUE;
  operatorPtr->previousState = 0;
  operatorPtr->operands = nullptr;
}

void fParseOperator(CFWorldFileParser* world, TFExpressionOperator* operatorPtr) { ParseOperator(world, operatorPtr, 1); }

// Evaluation moves the stored states on: two calls in a row can give 1 and then 0 for a
// BECOMESTRUE condition whose value stays true.
int frEvaluateExpression(TFExpression* expression) { return EvaluateOperator(&expression->rootOperator); }

int EvaluateOperand(TFExpressionOperand** operandPtr) {
  TFExpressionOperand* operand = *operandPtr;
  *operandPtr = NextOperand(operand);
  int v;
  if (operand->operandType == EFEXPRESSIONOPERAND_OPERATOR) {
    v = EvaluateOperator(&static_cast<TFExpressionOperandOperator*>(operand)->subOperator);
  } else {
    TFExpressionOperandSimpleFunction* f = static_cast<TFExpressionOperandSimpleFunction*>(operand);
    // Gives 0 whatever the evaluation type, so even ISFALSE does not turn a missing function into
    // a true operand. The cursor has already moved on.
    if (!f->simpleFunction || !f->simpleFunction->function) return 0;
    v = f->simpleFunction->function(f->parmBlock);
  }
  const int result = ApplyEval(operand->evalType, v, operand->previousState);
  // Stores the raw value, not the result, and only after ApplyEval has used the old one.
  operand->previousState = (unsigned int)v;
  return result;
}

int EvaluateOperator(TFExpressionOperator* operatorPtr) {
  TFExpressionOperator* op = operatorPtr;
  TFExpressionOperand* cursor = op->operands;
  const int n = cursor ? op->noofOperands : 0;
  int v = 0;
  long long count = 0;
  int i = 0;
  switch (op->operatorType) {
    // Without operands ALLOF and NONEOF give 1, while ANYOF and ONEOF give 0. The first operand
    // that settles the answer ends the loop.
    case EFEXPRESSIONOPERATOR_ALLOF:
      v = 1;
      for (; i < n; ++i)
        if (!EvaluateOperand(&cursor)) {
          v = 0;
          break;
        }
      break;
    case EFEXPRESSIONOPERATOR_ANYOF:
      for (; i < n; ++i)
        if (EvaluateOperand(&cursor)) {
          v = 1;
          break;
        }
      break;
    case EFEXPRESSIONOPERATOR_NONEOF:
      v = 1;
      for (; i < n; ++i)
        if (EvaluateOperand(&cursor)) {
          v = 0;
          break;
        }
      break;
    case EFEXPRESSIONOPERATOR_ONEOF:
      // A second true operand already rules out exactly one, so counting stops at 2.
      count = CountTrue(&cursor, n, 2);
      v = count == 1;
      break;
    case EFEXPRESSIONOPERATOR_MORETHAN:
      // With num 2, counting stops at the third true operand, and 3 > 2 holds.
      count = CountTrue(&cursor, n, op->num + 1LL);
      v = count > op->num;
      break;
    case EFEXPRESSIONOPERATOR_LESSTHAN:
      // With num 0 or below the count is settled by the first true operand.
      count = CountTrue(&cursor, n, op->num);
      v = count < op->num;
      break;
    case EFEXPRESSIONOPERATOR_EXACTLY:
      // Has to look one past num: with num 2, a third true operand makes the count 3 and the
      // answer false.
      count = CountTrue(&cursor, n, op->num + 1LL);
      v = count == op->num;
      break;
    default:
      // An unknown operator leaves without applying the evaluation type or touching the previous
      // state.
      return 0;
  }
  const int result = ApplyEval(op->evalType, v, op->previousState);
  op->previousState = (unsigned int)v;
  return result;
}

void fPostLoadFixupOperator(TFExpressionOperator* operatorPtr, CFMode_World* worldPtr) {
  // Nested operators are followed down to the parameter blocks; operands without a block are
  // passed over.
  ForEachOperand(operatorPtr, [worldPtr](TFExpressionOperand* operand) {
    if (operand->operandType == EFEXPRESSIONOPERAND_OPERATOR)
      fPostLoadFixupOperator(&static_cast<TFExpressionOperandOperator*>(operand)->subOperator, worldPtr);
    else if (CFFunctionActionParms* block = static_cast<TFExpressionOperandSimpleFunction*>(operand)->parmBlock)
      block->PostLoadFixup(worldPtr);
  });
}

void frRegisterExpression(TFExpressionOperator* operatorPtr, CFMode_World* worldPtr, unsigned int globalCRC,
                          unsigned int localCRC) {
  ForEachOperand(operatorPtr, [&](TFExpressionOperand* operand) {
    if (operand->operandType == EFEXPRESSIONOPERAND_OPERATOR)
      frRegisterExpression(&static_cast<TFExpressionOperandOperator*>(operand)->subOperator, worldPtr, globalCRC,
                           localCRC);
    else if (CFFunctionActionParms* block = static_cast<TFExpressionOperandSimpleFunction*>(operand)->parmBlock)
      block->RegisterResourceClients(worldPtr, globalCRC, localCRC);
  });
}

void frUnregisterExpression(TFExpressionOperator* operatorPtr) {
  ForEachOperand(operatorPtr, [](TFExpressionOperand* operand) {
    if (operand->operandType == EFEXPRESSIONOPERAND_OPERATOR)
      frUnregisterExpression(&static_cast<TFExpressionOperandOperator*>(operand)->subOperator);
    else if (CFFunctionActionParms* block = static_cast<TFExpressionOperandSimpleFunction*>(operand)->parmBlock)
      block->UnregisterResourceClients();
  });
}

// Clears the pointer and the count at the end, so a second call returns at once.
void fFreeOperator(TFExpressionOperator* operatorPtr) {
  if (!operatorPtr->operands) return;
  ForEachOperand(operatorPtr, [](TFExpressionOperand* operand) {
    if (operand->operandType == EFEXPRESSIONOPERAND_OPERATOR) {
      // A nested operator lies inside this operator's block, so what it owns must be freed before
      // the block is.
      fFreeOperator(&static_cast<TFExpressionOperandOperator*>(operand)->subOperator);
    } else {
      TFExpressionOperandSimpleFunction* f = static_cast<TFExpressionOperandSimpleFunction*>(operand);
      if (f->parmBlock) {
        f->parmBlock->FreeData();
        delete f->parmBlock;
        f->parmBlock = nullptr;
      }
    }
  });
  bkHeapFree(operatorPtr->operands);
  operatorPtr->operands = nullptr;
  operatorPtr->noofOperands = 0;
}
