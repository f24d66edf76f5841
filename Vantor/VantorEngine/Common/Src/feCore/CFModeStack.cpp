// The mode stack: the poll, the queue of requests and the immediate operations.
#include "feCore/CFModeStack.h"

#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFSystem.h"

// Holds the stack of modes and drives them. Poll walks a sorted list of mode and operation pairs,
// makes the calls, and opens and closes the display scene as priorities rise. Push, Pop and the
// other requests just add to a fixed queue, carried out after that walk, so stack indices hold
// still while modes are being called. The immediate operations then change the array, whose index
// 0 is the bottom. Finally focus, visibility and poll order are worked out again from the modes'
// flags, with callbacks to the modes that gained or lost something.
CFModeStack* feModeStack = nullptr;
void (*feModeStackSceneCallback)(int begin) = nullptr;

// With the fixed time step on, updates run in one frame of this many.
static const unsigned int kTimeStepUpdateFrames = 10;

CFModeStack::CFModeStack()
    : pollOrder(nullptr),
      stack(nullptr),
      stackSize(0),
      stackDepth(0),
      traceEvents(1),
      actionQueueSize(0),
      beginScenePriority(0),
      endScenePriority(80),
      doUpdateAfterRender(0),
      flagsNeedUpdating(0),
      currentMode(nullptr) {
  memset(actionQueue, 0, sizeof actionQueue);
  pauseFlags.allFlags = 0;
  // The depth is fixed for the life of the stack; a value out of range falls back to the default
  // rather than to the nearest limit.
  int depth = feGetVarInt("modestackdepth", "msd", FMODESTACK_DEFAULT_DEPTH);
  if (depth < 1 || depth > FMODESTACK_MAX_DEPTH) {
    bkPrintf("CFModeStack: modestackdepth %d is outside 1 to %d, using %d\n", depth, FMODESTACK_MAX_DEPTH,
             FMODESTACK_DEFAULT_DEPTH);
    depth = FMODESTACK_DEFAULT_DEPTH;
  }
  stack = (CFMode**)bkHeapCalloc((unsigned int)(sizeof(CFMode*) * depth), 0, "File", 0, 0x200D);
  // One slot for each pollable type of each mode is the most that fCalculatePollOrder can add,
  // which is why it does no bounds check.
  pollOrder = bmDataArrayCreate(depth * EFMODESTACKFOCUSTYPE_POLLABLE_NOOF, 0);
  if (!stack || !pollOrder) {
    bkPrintf("CFModeStack: no memory for a stack of %d modes\n", depth);
    // With a depth of 0 pushes are refused and there is nothing to poll.
    depth = 0;
  }
  stackDepth = depth;
}

CFModeStack::~CFModeStack() {
  // Pops permanent modes too, while the arrays still exist. Callbacks made here may queue more
  // pushes, which the loop below releases.
  if (stack) fFlushNow(1, nullptr);
  // Modes still waiting to be pushed belong to the stack too.
  for (int i = 0; i < actionQueueSize; ++i) {
    const _TFModeStackQueueEntry& e = actionQueue[i];
    if ((e.action == EFMODESTACKACTIONTYPE_PUSH || e.action == EFMODESTACKACTIONTYPE_INSERT) && e.mode)
      e.mode->Release();
  }
  actionQueueSize = 0;
  if (stack) bkHeapFree(stack);
  if (pollOrder) bkHeapFree(pollOrder);
  stack = nullptr;
  pollOrder = nullptr;
  if (feModeStack == this) feModeStack = nullptr;
}

// --- Requests ---

int CFModeStack::fQueue(const _TFModeStackQueueEntry& entry) {
  if (actionQueueSize >= FMODESTACK_QUEUE_SIZE) {
    bkPrintf("CFModeStack: the queue already holds %d requests, request %d ignored\n", FMODESTACK_QUEUE_SIZE,
             (int)entry.action);
    return 0;
  }
  actionQueue[actionQueueSize++] = entry;
  return 1;
}

static _TFModeStackQueueEntry QueueEntry(EFModeStackActionType action, CFMode* mode, void* context) {
  _TFModeStackQueueEntry e;
  // Zero has a meaning to the queue runner: with modeCrc 0, for example, it does no lookup by
  // class.
  memset(&e, 0, sizeof e);
  e.action = action;
  e.mode = mode;
  e.context = context;
  return e;
}

int CFModeStack::Push(CFMode* newMode, void* context) {
  if (!newMode) return 0;
  // A mode that failed creation is deleted here, so after this 0 the caller's pointer is dead,
  // unlike after a full queue.
  if (newMode->modeFlags.creationFailed) {
    delete newMode;
    return 0;
  }
  // A refused mode is not taken: the caller may still be setting it up, so it stays the caller's.
  return fQueue(QueueEntry(EFMODESTACKACTIONTYPE_PUSH, newMode, context));
}

CFMode* CFModeStack::Push(const char* name, void* context) {
  return name ? Push(bkStringLwrCRC(name, 0), context) : nullptr;
}

// The mode returned is not on the stack yet. Pushed is called when the queue runs, and if the
// stack is full by then the mode is released instead.
CFMode* CFModeStack::Push(unsigned int nameCrc, void* context) {
  // Refused before the mode exists, so that nothing is made that could not be pushed.
  if (actionQueueSize >= FMODESTACK_QUEUE_SIZE) {
    bkPrintf("CFModeStack: the queue already holds %d requests, push of class %08x ignored\n",
             FMODESTACK_QUEUE_SIZE, nameCrc);
    return nullptr;
  }
  CFMode* mode = static_cast<CFMode*>(feCreateClass(nameCrc));
  if (!mode) {
    bkPrintf("CFModeStack::Push: no mode class %08x\n", nameCrc);
    return nullptr;
  }
  if (mode->modeFlags.creationFailed) {
    delete mode;
    return nullptr;
  }
  Push(mode, context);
  return mode;
}

void CFModeStack::PopDownTo(CFMode* mode, int inclusive, void* context) {
  if (!mode) return;
  _TFModeStackQueueEntry e = QueueEntry(EFMODESTACKACTIONTYPE_POPDOWNTO, mode, context);
  // For this action moveType carries the inclusive flag. The runner compares it with 1, so other
  // nonzero values are brought to 1 here.
  e.moveType = inclusive ? 1 : 0;
  fQueue(e);
}

void CFModeStack::ExtractMode(CFMode* mode, void* context) {
  if (mode) fQueue(QueueEntry(EFMODESTACKACTIONTYPE_EXTRACT, mode, context));
}

void CFModeStack::MoveMode(EFModeStackMoveType moveType, CFMode* entry, void* context) {
  if (!entry) return;
  _TFModeStackQueueEntry e = QueueEntry(EFMODESTACKACTIONTYPE_MOVE, entry, context);
  e.moveType = moveType;
  fQueue(e);
}

// Names no mode: it takes whatever is on top when its turn comes. Queued after a push of A, it
// pops A.
void CFModeStack::Pop(void* context) { fQueue(QueueEntry(EFMODESTACKACTIONTYPE_POP, nullptr, context)); }

// The new mode goes directly beneath insertBefore. The runner releases it if that mode is not on
// the stack by then.
void CFModeStack::InsertMode(CFMode* insertBefore, CFMode* newMode, void* context) {
  if (!newMode) return;
  _TFModeStackQueueEntry e = QueueEntry(EFMODESTACKACTIONTYPE_INSERT, newMode, context);
  e.refMode = insertBefore;
  fQueue(e);
}

void CFModeStack::Flush(int permanentModes, void* context) {
  _TFModeStackQueueEntry e = QueueEntry(EFMODESTACKACTIONTYPE_FLUSH, nullptr, context);
  e.permanentModes = permanentModes;
  fQueue(e);
}

// --- The poll ---

static void BeginScene() {
  // The view and the global display context are applied only to a display that is drawing.
  if (bdBeginScene()) {
    bdSetupView();
    if (feGlobalDisplayContext) feGlobalDisplayContext->fSetupDisplay();
  }
  // Called even if the display did not begin drawing, so that it pairs with the unconditional call
  // in EndScene.
  if (feModeStackSceneCallback) feModeStackSceneCallback(1);
}

static void EndScene() {
  bdEndScene();
  if (feModeStackSceneCallback) feModeStackSceneCallback(0);
}

void CFModeStack::Poll(int deviceStatus) {
  // While a screenshot is taken Input and Update stop, so the scene holds still, but the render
  // calls go on.
  const int screenshot = feSystem && feSystem->takingScreenshot;
  // With the time step on, updates run at flip counts such as 20 and 30 but not at 21 to 29.
  const int stepFrame = !(feSystem && feSystem->enableTimeStep) || bFlipCount % kTimeStepUpdateFrames == 0;
  // Starts below the scene priorities, so that the first entry at or above beginScenePriority
  // counts as crossing it.
  int lastPriority = -128;
  const int entries = pollOrder ? pollOrder->noofElements : 0;
  for (int i = 0; i < entries; ++i) {
    // Undoes the packing of fCalculatePollOrder: 0x03010000 is the mode at index 3 and type 1.
    const unsigned int entry = pollOrder->array[i].context.ui;
    const int index = (signed char)(entry >> 24);
    const int type = (int)((entry >> 16) & 0xFF);
    // The order is recomputed after every change the queue makes; an index past the top can only be
    // left by an immediate operation called from outside the queue, and is skipped.
    if (index < 0 || index >= stackSize || type >= EFMODESTACKFOCUSTYPE_POLLABLE_NOOF) continue;
    CFMode* mode = stack[index];
    const int priority = mode->priorities[type];
    if (priority != lastPriority) {
      // The scene opens and closes when a priority passes its mark, not when it equals it. With
      // marks 0 and 80, going from -10 to 50 opens and from 50 to 90 closes; going straight from
      // -10 to 90 does both, in that order.
      const int opens = lastPriority < beginScenePriority && beginScenePriority <= priority;
      const int closes = lastPriority < endScenePriority && endScenePriority <= priority;
      if (opens) BeginScene();
      if (closes) EndScene();
      lastPriority = priority;
    }
    currentMode = mode;
    // One shared bit is enough to pause a mode, and that holds back Input and Update but not
    // rendering.
    const int paused = (mode->pauseFlags.allFlags & pauseFlags.allFlags) != 0;
    switch (type) {
      case EFMODESTACKFOCUSTYPE_INPUT:
        if (!screenshot && !paused) mode->Input(deviceStatus);
        break;
      case EFMODESTACKFOCUSTYPE_UPDATE:
        if (!screenshot && !paused && stepFrame) mode->Update();
        break;
      case EFMODESTACKFOCUSTYPE_PRERENDER:
        mode->PreRender();
        break;
      case EFMODESTACKFOCUSTYPE_RENDER:
        mode->Render();
        break;
      case EFMODESTACKFOCUSTYPE_POSTRENDER:
        mode->PostRender();
        break;
    }
  }
  // No entry reached endScenePriority, so the scene is still open and has to be closed here.
  if (beginScenePriority <= lastPriority && lastPriority < endScenePriority) EndScene();
  // Left until the walk is over, since it changes the stack that the poll order points into. The
  // queue run refreshes the flags itself, hence the else.
  if (actionQueueSize)
    fRunActionQueue();
  else if (flagsNeedUpdating)
    fForceUpdateFlags();
}

// --- Flags and the poll order ---

void CFModeStack::fForceUpdateFlags() {
  // The poll order comes last so that poll flags or priorities changed by the focus and visibility
  // callbacks are already in it.
  fUpdateFocusFlags();
  fUpdateVisibilityFlags();
  fCalculatePollOrder();
  flagsNeedUpdating = 0;
}

void CFModeStack::fCalculatePollOrder() {
  if (!pollOrder) return;
  pollOrder->noofElements = 0;
  int open[EFMODESTACKFOCUSTYPE_POLLABLE_NOOF];
  // A type stays open until the walk down from the top passes a mode opaque for it.
  for (int& o : open) o = 1;
  for (int i = stackSize - 1; i >= 0; --i) {
    const CFMode* mode = stack[i];
    for (int t = 0; t < EFMODESTACKFOCUSTYPE_POLLABLE_NOOF; ++t) {
      const unsigned int bit = FMODESTACKFOCUSBIT(t);
      const EFModeBehaviour behaviour = mode->behaviours[t];
      if ((mode->pollFlags.allFlags & bit) &&
          ((behaviour == EFMODEBEHAVIOUR_NORMAL && open[t]) || behaviour == EFMODEBEHAVIOUR_ALWAYS)) {
        TBDataElement& e = pollOrder->array[pollOrder->noofElements++];
        // Sorts by priority, then from the bottom of the stack up: priority 50 gives 5002 at index
        // 2 and 5003 at index 3, and priority 51 starts at 5100. This holds for indices below 100.
        e.value = (float)(mode->priorities[t] * 100 + i);
        // Poll reads the top byte back as a signed char, so an index has to stay below 128.
        e.context.ui = ((unsigned int)(unsigned char)i << 24) | ((unsigned int)t << 16);
      }
      // Done after the mode's own entry, so a mode does not hide itself. It counts even if the
      // mode is not polled for the type.
      if (mode->opaqueFlags.allFlags & bit) open[t] = 0;
    }
  }
  // Poll needs rising priorities, or its scene marks would be passed in the wrong order.
  bDataArraySortMerge(pollOrder);
}

void CFModeStack::fUpdateFocusFlags() {
  for (int i = 0; i < stackSize; ++i) {
    stack[i]->prevFocusFlags = stack[i]->hasFocusFlags;
    stack[i]->hasFocusFlags.allFlags = 0;
  }
  // At most one mode has focus for a type: the topmost that polls it and is not set to NEVER. An
  // opaque mode ends the search, so even an ALWAYS mode beneath it gets no focus.
  for (int t = 0; t < EFMODESTACKFOCUSTYPE_NOOF; ++t) {
    const unsigned int bit = FMODESTACKFOCUSBIT(t);
    for (int i = stackSize - 1; i >= 0; --i) {
      CFMode* mode = stack[i];
      if ((mode->pollFlags.allFlags & bit) && mode->behaviours[t] != EFMODEBEHAVIOUR_NEVER) {
        mode->hasFocusFlags.allFlags |= bit;
        break;
      }
      if (mode->opaqueFlags.allFlags & bit) break;
    }
  }
  // The callbacks may queue requests but never change the stack itself, so indices stay valid.
  for (int i = 0; i < stackSize; ++i) {
    CFMode* mode = stack[i];
    TFModeStackFocusFlags lost;
    // With 0110 before and 0011 now, 0100 is lost and 0001 gained.
    lost.allFlags = mode->prevFocusFlags.allFlags & ~mode->hasFocusFlags.allFlags;
    if (lost.allFlags) mode->LostFocus(lost);
  }
  // A second pass, so the old holders have all let go before a new one is told it has focus.
  for (int i = 0; i < stackSize; ++i) {
    CFMode* mode = stack[i];
    TFModeStackFocusFlags gained;
    gained.allFlags = mode->hasFocusFlags.allFlags & ~mode->prevFocusFlags.allFlags;
    if (gained.allFlags) mode->GainedFocus(gained);
  }
}

void CFModeStack::fUpdateVisibilityFlags() {
  for (int i = 0; i < stackSize; ++i) {
    stack[i]->prevVisibilityFlags = stack[i]->hasVisibilityFlags;
    stack[i]->hasVisibilityFlags.allFlags = 0;
  }
  // Walking from the top, a type is hidden below the first mode that is opaque for it; the direction
  // makes no difference to the result, so one walk serves every type.
  unsigned int hidden = 0;
  for (int i = stackSize - 1; i >= 0; --i) {
    CFMode* mode = stack[i];
    for (int t = 0; t < EFMODESTACKFOCUSTYPE_NOOF; ++t) {
      const unsigned int bit = FMODESTACKFOCUSBIT(t);
      if (!(mode->pollFlags.allFlags & bit)) continue;
      const EFModeBehaviour behaviour = mode->behaviours[t];
      // Unlike focus, several modes can be visible for one type, and ALWAYS sees through opaque
      // modes above.
      if (behaviour == EFMODEBEHAVIOUR_ALWAYS || (behaviour == EFMODEBEHAVIOUR_NORMAL && !(hidden & bit)))
        mode->hasVisibilityFlags.allFlags |= bit;
    }
    hidden |= mode->opaqueFlags.allFlags;
  }
  for (int i = 0; i < stackSize; ++i) {
    CFMode* mode = stack[i];
    TFModeStackFocusFlags lost, gained;
    lost.allFlags = mode->prevVisibilityFlags.allFlags & ~mode->hasVisibilityFlags.allFlags;
    gained.allFlags = mode->hasVisibilityFlags.allFlags & ~mode->prevVisibilityFlags.allFlags;
    if (lost.allFlags) mode->LostVisibility(lost);
    if (gained.allFlags) mode->GainedVisibility(gained);
  }
}

// --- The queue runner ---

void CFModeStack::fDeferFrom(int entry) {
  // Moves the entries not yet run, the deferred one included, to the front, where the next poll
  // starts with them. With 5 queued and entry 2 deferred, entries 2 to 4 become 0 to 2. The ranges
  // can overlap, hence memmove.
  const int left = actionQueueSize - entry;
  memmove(&actionQueue[0], &actionQueue[entry], sizeof(actionQueue[0]) * (size_t)left);
  actionQueueSize = left;
  // What ran before the deferred entry may have changed the stack.
  fForceUpdateFlags();
}

void CFModeStack::fRunActionQueue() {
  // The size is re-read on every step: requests queued by this run's callbacks (a PostPop that pushes
  // the next mode) are carried out in the same run.
  for (int i = 0; i < actionQueueSize; ++i) {
    const _TFModeStackQueueEntry e = actionQueue[i];
    CFMode* mode = e.mode;
    if (!mode && e.modeCrc) mode = FindEntry(e.modeCrc, 0);
    // Looked up again for each entry, because the one before may have changed the top.
    CFMode* top = stackSize ? stack[stackSize - 1] : nullptr;
    switch (e.action) {
      case EFMODESTACKACTIONTYPE_PUSH:
        if (mode) fPushNow(mode, e.context);
        break;
      case EFMODESTACKACTIONTYPE_POP:
        // A mode can hold off its removal with this flag. Later requests wait as well, so they
        // still run in the order they were made.
        if (top && top->modeFlags.actionPending) {
          fDeferFrom(i);
          return;
        }
        fPopNow(e.context);
        break;
      case EFMODESTACKACTIONTYPE_POPDOWNTO:
        if (!mode) break;
        fPopDownToNow(mode, e.context);
        // fPopDownToNow leaves the mode itself on top, so an inclusive request needs one more pop.
        if (e.moveType == 1) fPopNow(e.context);
        break;
      case EFMODESTACKACTIONTYPE_INSERT:
        if (mode) fInsertModeNow(e.refMode, mode, e.context);
        break;
      case EFMODESTACKACTIONTYPE_EXTRACT:
        // A mode that an earlier request of this run took off the stack may be gone already: only a
        // mode still on the stack is looked at.
        if (!mode || fIndexOf(mode) < 0) break;
        if (mode->modeFlags.actionPending) {
          fDeferFrom(i);
          return;
        }
        fExtractModeNow(mode, e.context);
        break;
      case EFMODESTACKACTIONTYPE_FLUSH:
        // Just the top mode is asked; the modes beneath it cannot hold back a flush.
        if (top && top->modeFlags.actionPending) {
          fDeferFrom(i);
          return;
        }
        fFlushNow(e.permanentModes, e.context);
        break;
      case EFMODESTACKACTIONTYPE_MOVE:
        if (mode) fMoveModeNow((EFModeStackMoveType)e.moveType, mode, e.context);
        break;
    }
  }
  actionQueueSize = 0;
  fForceUpdateFlags();
}

// --- Immediate operations ---

int CFModeStack::fIndexOf(const CFMode* mode) const {
  for (int i = stackSize - 1; i >= 0; --i)
    if (stack[i] == mode) return i;
  return -1;
}

void CFModeStack::fPushNow(CFMode* mode, void* context) {
  if (!mode) return;
  if (stackSize >= stackDepth) {
    bkPrintf("CFModeStack: the stack is full (%d modes), push of '%s' refused\n", stackDepth,
             mode->className ? mode->className : "");
    // The queue handed the mode over to the stack, so a refusal has to drop it here.
    mode->Release();
    return;
  }
  stack[stackSize++] = mode;
  currentMode = mode;
  // Called with the mode already in place, so it can find itself on the stack. Focus and
  // visibility arrive later, with the flag update.
  mode->Pushed(context);
}

// Takes the mode at index off the stack with the calls of a pop.
void CFModeStack::fRemoveAt(int index, void* context) {
  CFMode* mode = stack[index];
  currentMode = mode;
  // The mode hears of its losses here because the next flag update no longer sees it. The flags
  // are cleared after the callback, so during it they still show what the mode had.
  if (mode->hasFocusFlags.allFlags) {
    TFModeStackFocusFlags all = mode->hasFocusFlags;
    mode->LostFocus(all);
    mode->hasFocusFlags.allFlags = 0;
  }
  if (mode->hasVisibilityFlags.allFlags) {
    TFModeStackFocusFlags all = mode->hasVisibilityFlags;
    mode->LostVisibility(all);
    mode->hasVisibilityFlags.allFlags = 0;
  }
  mode->PrePop(context);
  // PrePop cannot change the stack (requests are queued), so the mode is still at index.
  for (int i = index; i < stackSize - 1; ++i) stack[i] = stack[i + 1];
  stack[--stackSize] = nullptr;
  // The mode is off the stack but still alive; Release has to follow this call, as it may destroy
  // the mode.
  mode->PostPop(context);
  mode->Release();
  // The mode may be gone now; nobody may find it as the current mode afterwards.
  if (currentMode == mode) currentMode = nullptr;
}

void CFModeStack::fPopNow(void* context) {
  if (stackSize > 0) fRemoveAt(stackSize - 1, context);
}

// If the mode is not on the stack nothing matches, and everything is popped, permanent modes
// included.
void CFModeStack::fPopDownToNow(CFMode* mode, void* context) {
  while (stackSize > 0 && stack[stackSize - 1] != mode) fPopNow(context);
}

void CFModeStack::fInsertModeNow(CFMode* insertBefore, CFMode* newMode, void* context) {
  if (!newMode) return;
  int at = -1;
  for (int i = 0; i < stackSize; ++i) {
    if (stack[i] == insertBefore) {
      at = i;
      break;
    }
  }
  // A null insertBefore matches no slot in use and is refused too.
  if (at < 0 || stackSize >= stackDepth) {
    bkPrintf(at < 0 ? "CFModeStack: insert of '%s' beneath a mode that is not on the stack refused\n"
                    : "CFModeStack: the stack is full, insert of '%s' refused\n",
             newMode->className ? newMode->className : "");
    newMode->Release();
    return;
  }
  // Runs from the top down so that no mode is overwritten before it is copied. Inserting N before
  // B in A B C gives A N B C.
  for (int i = stackSize; i > at; --i) stack[i] = stack[i - 1];
  stack[at] = newMode;
  ++stackSize;
  currentMode = newMode;
  newMode->Pushed(context);
}

void CFModeStack::fExtractModeNow(CFMode* mode, void* context) {
  const int index = fIndexOf(mode);
  if (index >= 0) fRemoveAt(index, context);
}

// Without permanentModes this stops at the first permanent mode from the top, and ordinary modes
// beneath that one stay.
void CFModeStack::fFlushNow(int permanentModes, void* context) {
  while (stackSize > 0 && (permanentModes || !stack[stackSize - 1]->modeFlags.permanent)) fPopNow(context);
}

// Reorders the array without Pushed or pop calls; the modes notice through the focus and
// visibility update that follows.
void CFModeStack::fMoveModeNow(EFModeStackMoveType moveType, CFMode* mode, void*) {
  const int index = fIndexOf(mode);
  if (index < 0) return;
  switch (moveType) {
    case EFMODESTACKMOVETYPE_UP:
      if (index < stackSize - 1) {
        stack[index] = stack[index + 1];
        stack[index + 1] = mode;
      }
      break;
    case EFMODESTACKMOVETYPE_DOWN:
      if (index > 0) {
        stack[index] = stack[index - 1];
        stack[index - 1] = mode;
      }
      break;
    case EFMODESTACKMOVETYPE_BOTTOM:
      // Closes the gap by shifting the modes beneath up one place: moving C to the bottom of A B C
      // D gives C A B D.
      for (int i = index; i > 0; --i) stack[i] = stack[i - 1];
      stack[0] = mode;
      break;
    case EFMODESTACKMOVETYPE_TOP:
      for (int i = index; i < stackSize - 1; ++i) stack[i] = stack[i + 1];
      stack[stackSize - 1] = mode;
      break;
  }
}

// --- Searches ---

CFMode* CFModeStack::FindEntry(unsigned int modeNameCrc, int allowQueuedModes) {
  // If several modes share a class, the one nearest the top is found.
  for (int i = stackSize - 1; i >= 0; --i)
    if (stack[i]->classNameCrc == modeNameCrc) return stack[i];
  if (allowQueuedModes) {
    // Oldest request first. A mode found here has not had its Pushed call yet.
    for (int i = 0; i < actionQueueSize; ++i) {
      const _TFModeStackQueueEntry& e = actionQueue[i];
      if ((e.action == EFMODESTACKACTIONTYPE_PUSH || e.action == EFMODESTACKACTIONTYPE_INSERT) && e.mode &&
          e.mode->classNameCrc == modeNameCrc)
        return e.mode;
    }
  }
  return nullptr;
}

// The second argument is ignored, so a search by name covers the stack but not the queue.
CFMode* CFModeStack::FindEntry(const char* name, int) {
  return name ? FindEntry(bkStringLwrCRC(name, 0), 0) : nullptr;
}

CFMode* CFModeStack::FindFirstVisibleMode(EFModeStackFocusType type, EFModeBehaviour behaviour, EFFocusSense sense) {
  if (type < 0 || type >= EFMODESTACKFOCUSTYPE_NOOF) return nullptr;
  const unsigned int bit = FMODESTACKFOCUSBIT(type);
  // n counts from the end that sense picks: with 4 modes, top-down visits 3, 2, 1, 0. Visibility
  // is as of the last flag update, so a mode just pushed is not found until the next one.
  for (int n = 0; n < stackSize; ++n) {
    CFMode* mode = stack[sense == EFFOCUSSENSE_TOPDOWN ? stackSize - 1 - n : n];
    if ((behaviour == EFMODEBEHAVIOUR_ANY || mode->behaviours[type] == behaviour) &&
        (mode->hasVisibilityFlags.allFlags & bit))
      return mode;
  }
  return nullptr;
}

void CFModeStack::fPackageCallback(EFPackageReason reason, CFPackage* package) {
  for (int i = 0; i < stackSize; ++i) stack[i]->PackageCallback(reason, package);
}
