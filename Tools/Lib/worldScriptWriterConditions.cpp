// The condition part of the world-script writer.
#include "worldScriptWriterConditions.h"

#include "toolImage.h"

namespace qftools {

// Builds operands for condition expressions and writes condition and controller records as tokens.
// WriteConditionRecord writes the timing items, hands the expression to WriteOperatorRecord, which
// calls itself for nested operators, and then writes the then and else lists through
// WriteActionList. Items that depend on a type are left out, not zeroed, when the type does not
// call for them, so the tokens after them move up. A count left at kWsAutoCount is taken from its
// list.
WsOperand WsCondition(const std::string& name, int evalType) {
  WsOperand o;
  o.condition = name;
  o.evalType = evalType;
  return o;
}

WsOperand WsCrossedTriggerPlane(const std::string& node, const std::string& plane, int crossing) {
  WsOperand crossed = WsCondition("ffCrossedTriggerPlane");
  // The CRCs pass through double without loss, since it holds every 32-bit integer exactly.
  crossed.values["node"].numbers = {(double)StringLwrCRC(node)};
  crossed.values["plane"].numbers = {(double)StringLwrCRC(plane)};
  crossed.values["crossing"].numbers = {(double)crossing};
  crossed.values["infinite"].numbers = {0};
  crossed.values["temp"].numbers = {-1};
  return crossed;
}

WsOperand WsNested(const WsOperator& op, int evalType) {
  WsOperand o;
  o.operandType = 2;
  o.evalType = evalType;
  o.sub.push_back(op);
  return o;
}

void WriteOperatorRecord(WorldScript& out, const WsOperator& op) {
  out.Int(op.operatorType);
  if (op.operatorType >= 4 && op.operatorType <= 6) out.Int(op.num);
  out.Int(op.evalType);
  out.Int(op.noofOperands != kWsAutoCount ? op.noofOperands : (int)op.operands.size());
  for (const WsOperand& o : op.operands) {
    out.Int(o.operandType);
    if (o.operandType == 0) {
      out.Hex(o.conditionCRC ? o.conditionCRC : WsActionKey(o.condition));
      WorldScript block;
      if (o.writeBlock) {
        const WsBlockRow* row = o.condition.empty() ? nullptr : WsFindBlockRow(o.condition);
        // layoutCRC is 64 bits wide so that -1 can mean unset while every 32-bit value, 0xFFFFFFFF
        // included, can still be given.
        block.Hex(o.layoutCRC >= 0 ? (uint32_t)o.layoutCRC : row ? row->layoutCRC : 0xFFFFFFFFu);
        if (o.fields.TokenCount())
          block.Append(o.fields);
        else if (row)
          WriteBlockFields(block, o.condition, o.values);
      }
      // With writeBlock false the block is empty, so an automatic count gives 0 and evalType
      // follows at once.
      out.Int(o.tokenCount != kWsAutoCount ? o.tokenCount : block.TokenCount());
      out.Append(block);
      out.Int(o.evalType);
    } else if (o.operandType == 2) {
      // An empty sub still writes a whole operator, the default one: type 0, evalType 0 and 0
      // operands.
      WriteOperatorRecord(out, o.sub.empty() ? WsOperator() : o.sub.front());
      out.Int(o.evalType);
    }
  }
}

void WriteConditionRecord(WorldScript& out, const ConditionRecordDesc& d, int vwtVersion) {
  out.Int(d.global).Int(d.priority).Int(d.execSchedule);
  if (d.execSchedule == 1 || d.execSchedule == 2) out.Int(d.interval);
  out.Int(d.fireType);
  if (d.fireType == 2) out.Int(d.nTimes).Int(d.nTimesExecType).Int(d.nTimesDelay).Int(d.resetAfterExecution);
  if (vwtVersion <= 122) out.Int(0);
  WriteOperatorRecord(out, d.expression);
  // A count given by hand does not shorten or pad the list: thenCount 3 with two actions writes 3
  // and then two entries.
  out.Int(d.thenCount != kWsAutoCount ? d.thenCount : (int)d.thenActions.size());
  WriteActionList(out, d.thenActions, vwtVersion);
  out.Int(d.elseCount != kWsAutoCount ? d.elseCount : (int)d.elseActions.size());
  WriteActionList(out, d.elseActions, vwtVersion);
  out.Int(d.dependencyCount != kWsAutoCount ? d.dependencyCount : (int)d.dependencies.size());
  for (const auto& dep : d.dependencies) out.Hex(dep.first).Int(dep.second);
}

void WriteControllerRecord(WorldScript& out, const ControllerRecordDesc& d) {
  out.Int(d.pad);
  out.Int(d.channelCount != kWsAutoCount ? d.channelCount : (int)d.channels.size());
  for (const WsControllerChannel& c : d.channels) {
    out.Str(c.name).Int(c.repeat).Float(c.initRepeatDelay).Float(c.repeatDelay).Int(c.maxValue);
    out.Int(c.bindingCount != kWsAutoCount ? c.bindingCount : (int)c.bindings.size());
    for (const WsControllerBinding& b : c.bindings) out.Int(b.posID).Int(b.negID).Int(b.gain).Int(b.flag);
  }
  // Each stick's smoothing follows its own two indices: left x, left y, left smoothing, then the
  // same for the right.
  for (int s = 0; s < 2; ++s) out.Int(d.stick[s][0]).Int(d.stick[s][1]).Float(d.smoothing[s]);
}

}  // namespace qftools
