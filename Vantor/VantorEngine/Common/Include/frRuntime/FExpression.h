// Condition expressions: a tree of counting operators over named conditions. Each named condition is
// a function of the condition registry with its own parameter block, true when it returns non-zero.
// Operators and operands alike can ask for a level (true, false) or an edge (became true, became
// false since the last evaluation in which they were reached).
#pragma once
#include "frRuntime/FunctionAction.h"

class CFMode_World;
class CFWorldFileParser;

// The enumerations are int-sized: a script may store any value, which every walk treats as "other".

/// How an operator combines its operands' results.
enum EFExpressionOperator : int {
  EFEXPRESSIONOPERATOR_ALLOF = 0,     // every operand true (true when there are none)
  EFEXPRESSIONOPERATOR_ANYOF = 1,     // at least one true
  EFEXPRESSIONOPERATOR_NONEOF = 2,    // none true
  EFEXPRESSIONOPERATOR_ONEOF = 3,     // exactly one true
  EFEXPRESSIONOPERATOR_MORETHAN = 4,  // more than num true
  EFEXPRESSIONOPERATOR_LESSTHAN = 5,  // fewer than num true
  EFEXPRESSIONOPERATOR_EXACTLY = 6,   // exactly num true
  EFEXPRESSIONOPERATOR_NOOF = 7,
};

/// How a value v becomes a result, with p the value of the last evaluation.
enum EFExpressionNodeEval : int {
  EFEXPRESSIONNODEEVAL_ISTRUE = 0,       // v
  EFEXPRESSIONNODEEVAL_ISFALSE = 1,      // v is 0
  EFEXPRESSIONNODEEVAL_BECOMESTRUE = 2,  // v non-zero, p 0
  EFEXPRESSIONNODEEVAL_BECOMESFALSE = 3, // v 0, p non-zero
};

enum EFExpressionOperand : int {
  EFEXPRESSIONOPERAND_SIMPLEFUNCTION = 0,
  EFEXPRESSIONOPERAND_INVALID = 1,
  EFEXPRESSIONOPERAND_OPERATOR = 2,
};

/// Operators nest at most this deep (the root counts one); a deeper record fails the load.
#define FEXPRESSION_MAX_DEPTH 32

struct TFExpressionOperand;

struct TFExpressionOperator {
  EFExpressionOperator operatorType;
  int num;            // compared with by MORETHAN, LESSTHAN and EXACTLY
  int noofOperands;   // the operands stored (a record's operands of no known kind are not)
  EFExpressionNodeEval evalType;
  unsigned int previousState;  // the combined result of the last evaluation
  TFExpressionOperand* operands;  // one allocation, each operand the room of its own kind; null for none
};

struct TFExpressionOperand {
  EFExpressionOperand operandType;
  EFExpressionNodeEval evalType;
  unsigned int previousState;  // the raw value of the last evaluation
};

struct TFExpressionOperandSimpleFunction : TFExpressionOperand {
  TFSimpleFunctionRegistryEntry* simpleFunction;  // null: the script names no registered condition
  CFFunctionActionParms* parmBlock;               // owned; null with no function
};

struct TFExpressionOperandOperator : TFExpressionOperand {
  TFExpressionOperator subOperator;
};

struct TFExpression {
  TFExpressionOperator rootOperator;
};

/// Reads one operator record with its operands and nested operators. A bad record (a negative count,
/// a count the data cannot hold, nesting beyond FEXPRESSION_MAX_DEPTH, a cut record) is logged and sets
/// the parser's status to FAILED; what was read is kept so that it can be freed.
void fParseOperator(CFWorldFileParser* world, TFExpressionOperator* operatorPtr);
/// The root operator's result; non-zero is true.
int frEvaluateExpression(TFExpression* expression);
/// One operator's result (0 or 1).
int EvaluateOperator(TFExpressionOperator* operatorPtr);
/// The result of the operand at the cursor; the cursor moves to the next operand.
int EvaluateOperand(TFExpressionOperand** operandPtr);
/// Fixes up every operand's block, nested operators included.
void fPostLoadFixupOperator(TFExpressionOperator* operatorPtr, CFMode_World* worldPtr);
void frRegisterExpression(TFExpressionOperator* operatorPtr, CFMode_World* worldPtr, unsigned int globalCRC,
                          unsigned int localCRC);
void frUnregisterExpression(TFExpressionOperator* operatorPtr);
/// Frees every block and the operand room (nested operators too); operands becomes null.
void fFreeOperator(TFExpressionOperator* operatorPtr);
/// 1 when no token is left to read (separators and comments at the end do not count).
int fNoTokensLeft(CFWorldFileParser* parser);
/// An operator with no operands: ALLOF, ISTRUE.
void fInitOperator(TFExpressionOperator* operatorPtr);
