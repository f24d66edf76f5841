// The condition part of the world-script writer: the condition-expression record (operators, their
// operands, nested operators), the condition-node record and the controller-node record.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "worldScriptWriterActions.h"

namespace qftools {

struct WsOperator;

/// One operand: a named condition (kind 0), a nested operator (kind 2) or any other kind (written as
/// its kind alone).
struct WsOperand {
  int operandType = 0;
  std::string condition;       // the condition's script name (its key is written)
  uint32_t conditionCRC = 0;   // 0: the name's key; else written as it stands
  int64_t layoutCRC = -1;      // -1: the schema row's, or 0xFFFFFFFF when the schema has no such row
  bool writeBlock = true;      // false: only the token count is written (a condition the reader lacks)
  WorldScript fields;          // the block's fields as tokens; used when not empty
  std::map<std::string, WsFieldValue> values;  // else the fields by name, for a condition of the schema
  int tokenCount = kWsAutoCount;
  int evalType = 0;
  std::vector<WsOperator> sub;  // kind 2: the nested operator (one)
};

struct WsOperator {
  int operatorType = 0;
  int num = 0;      // written for MORETHAN, LESSTHAN and EXACTLY only
  int evalType = 0;
  int noofOperands = kWsAutoCount;
  std::vector<WsOperand> operands;
};
/// A named-condition operand.
WsOperand WsCondition(const std::string& name, int evalType = 0);
/// "ffCrossedTriggerPlane": the node crossing the trigger plane (`crossing` 1 from its back to its front,
/// 2 the other way), once, with no side seen yet.
WsOperand WsCrossedTriggerPlane(const std::string& node, const std::string& plane, int crossing = 1);
/// A nested-operator operand.
WsOperand WsNested(const WsOperator& op, int evalType = 0);

void WriteOperatorRecord(WorldScript& out, const WsOperator& op);

struct ConditionRecordDesc {
  int global = 1;
  int priority = 0;
  int execSchedule = 0;  // 1 frames, 2 milliseconds: interval follows
  int interval = 0;
  int fireType = 0;      // 2 NTIMES: the four NTIMES items follow
  int nTimes = 0;
  int nTimesExecType = 1;
  int nTimesDelay = 0;   // frames or milliseconds
  int resetAfterExecution = 0;
  WsOperator expression;
  int thenCount = kWsAutoCount;
  WsActionList thenActions;
  int elseCount = kWsAutoCount;
  WsActionList elseActions;
  int dependencyCount = kWsAutoCount;
  std::vector<std::pair<uint32_t, int>> dependencies;  // name CRC, enabled state wanted
};
/// The condition node's own record (after the common node record).
void WriteConditionRecord(WorldScript& out, const ConditionRecordDesc& desc, int vwtVersion = 124);

struct WsControllerBinding {
  int posID = 0, negID = 0, gain = 0, flag = 0;
};
struct WsControllerChannel {
  std::string name;
  int repeat = 0;
  float initRepeatDelay = 0, repeatDelay = 0;  // seconds
  int maxValue = 0;
  int bindingCount = kWsAutoCount;
  std::vector<WsControllerBinding> bindings;
};
/// A channel of the name with the bindings, the rest as by default.
inline WsControllerChannel WsChannel(const char* name, std::vector<WsControllerBinding> bindings) {
  WsControllerChannel c;
  c.name = name;
  c.bindings = std::move(bindings);
  return c;
}
struct ControllerRecordDesc {
  int pad = 0;
  int channelCount = kWsAutoCount;
  std::vector<WsControllerChannel> channels;
  int stick[2][2] = {{0, 0}, {0, 0}};  // left, right: x and y channel indices
  float smoothing[2] = {0, 0};
};
/// The controller node's own record (after the common node record).
void WriteControllerRecord(WorldScript& out, const ControllerRecordDesc& desc);

}  // namespace qftools
