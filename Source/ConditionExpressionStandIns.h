// STAND-IN until condition nodes evaluate their expressions: evaluating a condition node's expression
// once with the result dropped, which only counts the calls and the last node. Replaced by
// frEvaluateExpression on the condition node's expression.
#pragma once
#include "frRuntime/CFWorldNodeConditionStandIn.h"

inline int g_nConditionExpressionEvaluations = 0;
inline CFWorldNodeCondition* g_pxLastConditionEvaluated = nullptr;

inline void GameEvaluateConditionExpressionOnce(CFWorldNodeCondition* condition) {
  ++g_nConditionExpressionEvaluations;
  g_pxLastConditionEvaluated = condition;
}
