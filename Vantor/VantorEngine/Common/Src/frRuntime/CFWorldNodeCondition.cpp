// The condition node: its record, fix-up, registration and the state machine its sector steps.
#include "frRuntime/CFWorldNodeCondition.h"

#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"

// Tests an expression on a schedule and runs one of two action lists according to the result. Eval
// moves the node through three states: TESTING waits for the interval and the dependencies,
// ACTIONLIST runs the chosen list to its end, and EXECUTION waits between repeated firings. When
// the then-list is done, Fired decides whether the node tests again, repeats or is disabled.
// ParseNode fills in the schedule and lists, and PostLoadFixup has to resolve the node pointers
// before Eval can use them.
CFWorldNodeCondition::CFWorldNodeCondition()
    : CFWorldNode(EFWORLDNODETYPE_CONDITION, EFWORLDNODESUBTYPE_FIRST),
      global(1),
      priority(0),
      state(EFCONDITIONSTATE_TESTING),
      execSchedule(EFCONDITIONEXEC_EVERYFRAME),
      xFrames(0),
      framesAccumulator(0),
      noofThenActions(0),
      thenActions(nullptr),
      noofElseActions(0),
      elseActions(nullptr),
      noofDependentNodes(0),
      dependentNodes(nullptr),
      fireType(EFCONDITIONFIRETYPE_EXPRESSION),
      nTimesExecType(EFCONDITIONEXEC_XFRAMES),
      nTimes(0),
      nTimesRemaining(0),
      nTimesFrames(0),
      resetAfterExecution(0),
      lastResult(0) {
  fInitOperator(&expression.rootOperator);
  pollFlags.evalConditions = 1;
}

CFWorldNodeCondition::~CFWorldNodeCondition() {
  fFreeOperator(&expression.rootOperator);
  frFreeActionList(&thenActions);
  frFreeActionList(&elseActions);
  noofThenActions = noofElseActions = 0;
  bkHeapFree(dependentNodes);
  dependentNodes = nullptr;
  noofDependentNodes = 0;
}

namespace {
/// A count that fails the load when negative or beyond what the data left can hold (each item
/// takes at least one token of at least one byte).
/// The record goes on past the end of the data: it is cut, and the load fails.
bool Cut(CFMode_World* world, const char* where) {
  if (!fNoTokensLeft(world)) return false;
  bkPrintf("CFWorldNodeCondition::ParseNode: *** ERROR the record is cut before %s (line %d)\n", where, world->vwtLine);
  world->parseStatus = EFPARSESTATUS_FAILED;
  return true;
}

bool CountFits(CFMode_World* world, int count, const char* what) {
  // An item takes at least one byte, so a count of 5 with 3 bytes left can't be real. Checking
  // this first also bounds the allocation that follows.
  const long remaining = (long)(world->vwtEnd - world->vwtPos);
  if (count >= 0 && count <= remaining) return true;
  bkPrintf("CFWorldNodeCondition::ParseNode: *** ERROR %s count %d with %ld bytes left (line %d)\n", what, count,
           remaining, world->vwtLine);
  world->parseStatus = EFPARSESTATUS_FAILED;
  return false;
}
}  // namespace

void CFWorldNodeCondition::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  global = world->fGetNextInt();
  priority = world->fGetNextInt();
  execSchedule = world->fGetNextInt();
  // An interval is present in the record for these two schedules alone; reading one for any other
  // schedule would shift every later field.
  if (execSchedule == EFCONDITIONEXEC_XFRAMES) {
    xFrames = (unsigned int)world->fGetNextInt();
    framesAccumulator = 0;
  } else if (execSchedule == EFCONDITIONEXEC_XMILLISECONDS) {
    // Stored in milliseconds and kept in seconds to match the frame time: 250 becomes 0.25.
    xSeconds = (float)(world->fGetNextInt() * 0.001);
    secondsAccumulator = 0.0f;
  }
  fireType = world->fGetNextInt();
  if (fireType == EFCONDITIONFIRETYPE_NTIMES) {
    nTimes = world->fGetNextInt();
    nTimesExecType = world->fGetNextInt();
    if (nTimesExecType == EFCONDITIONEXEC_XFRAMES)
      nTimesFrames = (unsigned int)world->fGetNextInt();
    else
      nTimesSeconds = (float)(world->fGetNextInt() * 0.001);
    resetAfterExecution = world->fGetNextInt();
  }
  // Records up to version 122 carry one more integer here, which is read just to step over it.
  if (world->vwtVersion <= 122) world->fGetNextInt();
  fParseOperator(world, &expression.rootOperator);
  // Both tests come before the count is read, so a failed expression or exhausted data is not
  // taken for a list length.
  if (world->parseStatus == EFPARSESTATUS_FAILED || Cut(world, "the then-list")) return;
  noofThenActions = world->fGetNextInt();
  thenActions = noofThenActions > 0 ? world->fParseActionList(noofThenActions) : nullptr;
  if (world->parseStatus == EFPARSESTATUS_FAILED || Cut(world, "the else-list")) return;
  noofElseActions = world->fGetNextInt();
  elseActions = noofElseActions > 0 ? world->fParseActionList(noofElseActions) : nullptr;
  if (world->parseStatus == EFPARSESTATUS_FAILED || Cut(world, "the dependencies")) return;
  const int count = world->fGetNextInt();
  if (!CountFits(world, count, "dependency")) return;
  if (count > 0) {
    dependentNodes = (TFNodeDependency*)bkHeapAlloc((unsigned int)(sizeof(TFNodeDependency) * (unsigned int)count),
                                                    "File", 0, 0x2001);
    if (!dependentNodes) {
      bkPrintf("CFWorldNodeCondition::ParseNode: *** ERROR no room for %d dependencies\n", count);
      world->parseStatus = EFPARSESTATUS_FAILED;
      return;
    }
    // The count is set once the array exists, and the array is cleared at once, so a record cut
    // partway leaves the unread entries with null pointers instead of garbage.
    noofDependentNodes = count;
    memset(dependentNodes, 0, sizeof(TFNodeDependency) * (unsigned int)count);
    for (int i = 0; i < count; ++i) {
      dependentNodes[i].nodeCrc = world->fGetNextHex8(0);
      if (Cut(world, "a dependency's state")) return;
      dependentNodes[i].enabled = world->fGetNextInt();
    }
  }
}

void CFWorldNodeCondition::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNode::PostLoadFixup(world, passNumber);
  // Pass 0 turns CRCs into pointers and pass 1 evaluates, because the expression needs its own
  // references resolved first.
  if (passNumber == 0) {
    fPostLoadFixupOperator(&expression.rootOperator, world);
    fPostLoadFixupActionList(thenActions, world);
    fPostLoadFixupActionList(elseActions, world);
    for (int i = 0; i < noofDependentNodes; ++i)
      dependentNodes[i].nodePtr = world ? (CFWorldNode*)world->FindNodeByCrc(dependentNodes[i].nodeCrc, nullptr, 0)
                                        : nullptr;
  } else if (passNumber == 1) {
    // Edge tests start from the world's state at load.
    frEvaluateExpression(&expression);
  }
}

void CFWorldNodeCondition::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                   unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (thenActions) frRegisterActionList(thenActions, worldPtr, globalPackageCRC, localPackageCRC);
  if (elseActions) frRegisterActionList(elseActions, worldPtr, globalPackageCRC, localPackageCRC);
  frRegisterExpression(&expression.rootOperator, worldPtr, globalPackageCRC, localPackageCRC);
}

void CFWorldNodeCondition::UnregisterResourceClients() {
  CFWorldNode::UnregisterResourceClients();
  if (thenActions) frUnregisterActionList(thenActions);
  if (elseActions) frUnregisterActionList(elseActions);
  frUnregisterExpression(&expression.rootOperator);
}

// The flag is read after the base call has set it. The result of the evaluation is dropped, as in
// pass 1 of the fix-up; the call is made for what the expression remembers of the current state.
void CFWorldNodeCondition::EnableNode(int enable) {
  CFWorldNode::EnableNode(enable);
  if (nodeFlags.enabled) frEvaluateExpression(&expression);
}

// The enabled flag isn't touched, so a node that Fired has disabled stays disabled. The remaining
// count needs no reset, as Eval reloads it at the next test.
void CFWorldNodeCondition::Reset() {
  state = EFCONDITIONSTATE_TESTING;
  framesAccumulator = 0;
  fRearmActionList(thenActions);
  fRearmActionList(elseActions);
}

// Called when the then-list has finished or is empty. It sets the next state and returns what Eval
// reports for this step.
EFConditionEvalResult CFWorldNodeCondition::Fired() {
  switch (fireType) {
    case EFCONDITIONFIRETYPE_EXPRESSION:
      framesAccumulator = 0;
      state = EFCONDITIONSTATE_TESTING;
      return EFCONDITIONEVALRESULT_BATCHFINISHED;
    case EFCONDITIONFIRETYPE_SINGLESHOT:
      EnableNode(0);
      return EFCONDITIONEVALRESULT_DISABLED;
    case EFCONDITIONFIRETYPE_NTIMES:
      if (nTimes == 1) {
        EnableNode(0);
        return EFCONDITIONEVALRESULT_DISABLED;
      }
      state = EFCONDITIONSTATE_EXECUTION;
      if (nTimesExecType == EFCONDITIONEXEC_XFRAMES)
        framesAccumulator = 0;
      else
        secondsAccumulator = 0.0f;
      // With nTimes = 3, the first firing finds 3 remaining and leaves 2, the second leaves 1, and
      // the third reaches 0 and ends the batch, so the list runs three times.
      if (nTimesRemaining == nTimes) {
        nTimesRemaining = nTimes - 1;
        return EFCONDITIONEVALRESULT_BATCHSTARTED;
      }
      // An nTimes of 0 repeats without end: the first firing leaves -1 remaining, and later ones
      // return here before the countdown.
      if (nTimes == 0) return EFCONDITIONEVALRESULT_EXECUTED;
      if (--nTimesRemaining != 0) return EFCONDITIONEVALRESULT_EXECUTED;
      // After the last firing the node either returns to testing its expression or is disabled.
      if (resetAfterExecution) {
        framesAccumulator = 0;
        state = EFCONDITIONSTATE_TESTING;
        return EFCONDITIONEVALRESULT_BATCHFINISHED;
      }
      EnableNode(0);
      return EFCONDITIONEVALRESULT_DISABLED;
    default:
      return EFCONDITIONEVALRESULT_EXECUTED;
  }
}

// Advances the node by one step per call. The state blocks are tested in order, so a passed test
// goes on to its action list within the same call.
EFConditionEvalResult CFWorldNodeCondition::Eval() {
  if (!nodeFlags.enabled) return EFCONDITIONEVALRESULT_IDLE;
  if (state == EFCONDITIONSTATE_TESTING) {
    if (execSchedule == EFCONDITIONEXEC_XFRAMES) {
      // Counted before comparing: with xFrames = 3 the test runs on every third call, and with 0
      // or 1 on every call.
      if (++framesAccumulator < xFrames) return EFCONDITIONEVALRESULT_IDLE;
      framesAccumulator = 0;
    } else if (execSchedule == EFCONDITIONEXEC_XMILLISECONDS) {
      secondsAccumulator += CFSystem::deltaTSeconds;
      if (secondsAccumulator < xSeconds) return EFCONDITIONEVALRESULT_IDLE;
      // Time beyond the interval is dropped, not carried over: at 0.1 s a frame and an interval of
      // 0.25, the test comes at about 0.3 and counting restarts from zero.
      secondsAccumulator = 0.0f;
    }
    // The interval has already been restarted here, so an unmet dependency makes the node wait a
    // full interval before it looks again. The expression is not evaluated in that case.
    for (int i = 0; i < noofDependentNodes; ++i) {
      const CFWorldNode* node = dependentNodes[i].nodePtr;
      // A dependency on a node that was not found is never met.
      if (!node || (int)node->nodeFlags.enabled != dependentNodes[i].enabled) return EFCONDITIONEVALRESULT_IDLE;
    }
    lastResult = frEvaluateExpression(&expression);
    // Fired recognises the first firing of a batch by this value being equal to nTimes.
    nTimesRemaining = nTimes;
    state = EFCONDITIONSTATE_ACTIONLIST;
    fRearmActionList(lastResult ? thenActions : elseActions);
  }
  if (state == EFCONDITIONSTATE_ACTIONLIST) {
    fCurrentActionNode = this;
    if (lastResult) {
      // A zero result means the list is still running; the state is kept and the next call carries
      // on with it. An empty list counts as finished.
      if (noofThenActions && !frExecActionList(&thenActions)) return EFCONDITIONEVALRESULT_EXECUTED;
      return Fired();
    }
    // The else-list bypasses Fired, so a false result never uses up a single shot or one of the
    // counted firings.
    if (noofElseActions && !frExecActionList(&elseActions)) return EFCONDITIONEVALRESULT_EXECUTED;
    framesAccumulator = 0;
    state = EFCONDITIONSTATE_TESTING;
    return EFCONDITIONEVALRESULT_BATCHFINISHED;
  }
  if (state == EFCONDITIONSTATE_EXECUTION) {
    if (nTimesExecType == EFCONDITIONEXEC_XFRAMES) {
      if (++framesAccumulator < nTimesFrames) return EFCONDITIONEVALRESULT_IDLE;
      framesAccumulator = 0;
    } else {
      secondsAccumulator += CFSystem::deltaTSeconds;
      if (secondsAccumulator < nTimesSeconds) return EFCONDITIONEVALRESULT_IDLE;
      secondsAccumulator = 0.0f;
    }
    // Repeats run the then-list again without testing the expression; lastResult is still true, as
    // this state is entered from a firing alone. The list itself starts on the next call.
    fRearmActionList(thenActions);
    state = EFCONDITIONSTATE_ACTIONLIST;
    return EFCONDITIONEVALRESULT_NEWFIRING;
  }
  return EFCONDITIONEVALRESULT_IDLE;
}
