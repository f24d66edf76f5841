// The condition node: a world script's rule "when this, do that". At its cadence it tests an
// expression and runs its then-list or its else-list; its fire type says whether it keeps testing,
// fires once and disables itself, or fires a counted number of times with a delay between firings.
// Its sector evaluates it in the world's condition passes.
#pragma once
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/FExpression.h"

enum EFConditionState {
  EFCONDITIONSTATE_TESTING = 0,
  EFCONDITIONSTATE_EXECUTION = 1,   // the delay between counted firings
  EFCONDITIONSTATE_ACTIONLIST = 2,  // a list is running
};

enum EFConditionExec {
  EFCONDITIONEXEC_EVERYFRAME = 0,
  EFCONDITIONEXEC_XFRAMES = 1,
  EFCONDITIONEXEC_XMILLISECONDS = 2,
  EFCONDITIONEXEC_NOOF = 3,
};

enum EFConditionFireType {
  EFCONDITIONFIRETYPE_EXPRESSION = 0,  // test again after every firing
  EFCONDITIONFIRETYPE_SINGLESHOT = 1,  // fire once, then disable the node
  EFCONDITIONFIRETYPE_NTIMES = 2,      // fire nTimes times with a delay between
  EFCONDITIONFIRETYPE_NOOF = 3,
};

/// What one call of Eval did.
enum EFConditionEvalResult {
  EFCONDITIONEVALRESULT_IDLE = 0,
  EFCONDITIONEVALRESULT_BATCHSTARTED = 1,
  EFCONDITIONEVALRESULT_NEWFIRING = 2,
  EFCONDITIONEVALRESULT_EXECUTED = 3,
  EFCONDITIONEVALRESULT_DELETED = 4,
  EFCONDITIONEVALRESULT_DISABLED = 5,
  EFCONDITIONEVALRESULT_BATCHFINISHED = 6,
};

/// A node whose enabled state the test needs. Until fix-up only the name CRC is known; a node that
/// was not found leaves nodePtr null and the dependency never met.
struct TFNodeDependency {
  CFWorldNode* nodePtr;
  unsigned int nodeCrc;
  int enabled;  // the enabled state the node must have
};

class CFWorldNodeCondition : public CFWorldNode {
 public:
  CFWorldNodeCondition();
  ~CFWorldNodeCondition() override;

  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  /// The base's; when enabling, the expression is evaluated once and the result dropped, so that edge
  /// tests start from the present state.
  void EnableNode(int enable) override;
  /// Back to testing, with both lists re-armed.
  void Reset() override;
  /// One step of the state machine; called once per condition pass by the node's sector.
  virtual EFConditionEvalResult Eval();

  int global;    // the condition pass in which the node is evaluated
  int priority;  // among the sector's conditions
  int state;     // EFConditionState
  int execSchedule;  // EFConditionExec
  union {
    unsigned int xFrames;
    float xSeconds;
  };
  union {
    unsigned int framesAccumulator;
    float secondsAccumulator;
  };
  TFExpression expression;
  int noofThenActions;
  CFActionListEntry* thenActions;
  int noofElseActions;
  CFActionListEntry* elseActions;
  int noofDependentNodes;
  TFNodeDependency* dependentNodes;
  int fireType;       // EFConditionFireType
  int nTimesExecType; // XFRAMES counts the delay in frames, anything else in seconds
  int nTimes;         // 0: endless
  int nTimesRemaining;
  union {
    unsigned int nTimesFrames;
    float nTimesSeconds;
  };
  int resetAfterExecution;
  int lastResult;

 private:
  /// The then-list is done: what the fire type does next.
  EFConditionEvalResult Fired();
};
