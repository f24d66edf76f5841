// Render states, the platform-independent half: the cache's change test, locks, the push stacks,
// forced re-sends and render-state blocks. The back-end (bSetRenderState) makes the graphics calls.
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"

// Every change, whether from a single set, a push, a pop, the initial values or a block, goes
// through bdSetRenderState, which drops refused, locked and redundant requests before calling the
// back-end. bRenderState holds the shared cache, lock counts, save stacks and force flags. Texture
// enabling differs from the other states: value1 selects a stage and value2 is its setting, so it
// is compared per stage. Blocks are plain storage until bdSetRenderStateBlock applies them.
_TBRenderStateInfo bRenderState;

namespace {

/// Start values of the states (value1, value2), in state order; state 13 is set per stage.
const u32 kStartValues[BDRENDERSTATE_NOOF][2] = {
    {0, 0}, {2, 0}, {3, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {3, 0}, {0, 0},
    {255, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}, {7, 0}, {1, 0},
};

bool ValidState(unsigned int state, const char* who) {
  if (state < BDRENDERSTATE_NOOF) return true;
  bkPrintf("%s: render state %u is out of range, ignored\n", who, state);
  return false;
}

}  // namespace

// Values outside a state's table would index it unchecked: they are refused before anything changes.
int bCheckRenderStateValue(unsigned int state, unsigned int value1) {
  unsigned int limit = 0;
  const char* what = nullptr;
  switch (state) {
    case BDRENDERSTATE_BACKFACECULL: limit = BDCULL_NOOF, what = "cull mode"; break;
    case BDRENDERSTATE_ZTEST:
    case BDRENDERSTATE_ALPHATEST: limit = BDCOMPARE_NOOF, what = "compare function"; break;
    case BDRENDERSTATE_ALPHABLENDMODE: limit = BDBLENDMODE_NOOF, what = "blend mode"; break;
    case BDRENDERSTATE_TEXTUREENABLE: limit = BDMAX_TEXTURE_STAGES, what = "texture stage"; break;
    default: return 1;
  }
  if (value1 < limit) return 1;
  bkPrintf("bdSetRenderState: %s %u of render state %u is out of range, ignored\n", what, value1, state);
  return 0;
}

// The order of the tests decides the answer: a locked state reports FAILEDLOCKED even if the value
// is also out of range. The new pair is not stored here, so the change test relies on
// bSetRenderState keeping the cache current.
EBRenderStateReturnValue bdSetRenderState(unsigned int renderState, unsigned int value1, unsigned int value2) {
  if (!ValidState(renderState, "bdSetRenderState")) return EBRENDERSTATE_RETURN_NOCHANGE;
  if (bRenderState.renderStateLock[renderState]) return EBRENDERSTATE_RETURN_FAILEDLOCKED;
  if (!bCheckRenderStateValue(renderState, value1)) return EBRENDERSTATE_RETURN_NOCHANGE;
  // A force flag skips the comparison, so a value equal to the cached one is still sent.
  if (!bRenderState.invalidRenderState[renderState]) {
    // One cached pair cannot describe several stages, so the stage's own entry is compared with
    // value2.
    if (renderState == BDRENDERSTATE_TEXTUREENABLE) {
      if (value1 < BDMAX_TEXTURE_STAGES && (u32)bRenderState.textureEnable[value1] == value2)
        return EBRENDERSTATE_RETURN_NOCHANGE;
    } else if (bRenderState.renderState[renderState][0] == value1 &&
               bRenderState.renderState[renderState][1] == value2) {
      return EBRENDERSTATE_RETURN_NOCHANGE;
    }
  }
  // Cleared only once the request has passed the lock and range tests, so a refused call leaves
  // the forced re-send pending.
  bRenderState.invalidRenderState[renderState] = 0;
  bSetRenderState(renderState, value1, value2);
  return EBRENDERSTATE_RETURN_OK;
}

// The answer comes from the cache, not the hardware. For texture enabling it is a single pair, not
// the setting of every stage.
unsigned int bdGetRenderState(unsigned int renderState, unsigned int* value2) {
  if (!ValidState(renderState, "bdGetRenderState")) {
    if (value2) *value2 = 0;
    return 0;
  }
  if (value2) *value2 = bRenderState.renderState[renderState][1];
  return bRenderState.renderState[renderState][0];
}

EBRenderStateReturnValue bdPushRenderState(unsigned int state, unsigned int value1, unsigned int value2) {
  if (!ValidState(state, "bdPushRenderState")) return EBRENDERSTATE_RETURN_NOCHANGE;
  const int depth = bRenderState.stateStackDepth[state];
  // A push beyond the stack's capacity saves nothing but is still counted, so that its matching
  // pop is recognised and the earlier saved values stay paired with their own pops.
  if (depth >= 0 && depth < BDRENDERSTATE_STACK_DEPTH) {
    bRenderState.stateStack[state][depth][0] = bRenderState.renderState[state][0];
    bRenderState.stateStack[state][depth][1] = bRenderState.renderState[state][1];
  }
  // The depth grows even if the set below is refused or locked, so each push with a valid state
  // needs a pop whatever it returned.
  bRenderState.stateStackDepth[state] = depth + 1;
  return bdSetRenderState(state, value1, value2);
}

int bdPopRenderState(unsigned int state) {
  if (!ValidState(state, "bdPopRenderState")) return 0;
  // The depth drops first because it names the next free slot: after one push it is 1, and the
  // saved pair is in slot 0. The unsigned test below also rejects a negative depth.
  const int depth = --bRenderState.stateStackDepth[state];
  // A pop beyond the pushes that were saved (or with nothing pushed) restores nothing.
  if ((unsigned int)depth >= BDRENDERSTATE_STACK_DEPTH) return 0;
  return bdSetRenderState(state, bRenderState.stateStack[state][depth][0], bRenderState.stateStack[state][depth][1]);
}

int bdLockRenderState(int renderState) {
  if (!ValidState((unsigned int)renderState, "bdLockRenderState")) return 0;
  // Locks are counted, so two locks need two unlocks before the state can change. Pops and blocks
  // are held back as well.
  return ++bRenderState.renderStateLock[renderState];
}

int bdUnlockRenderState(int renderState) {
  if (!ValidState((unsigned int)renderState, "bdUnlockRenderState")) return 0;
  // The count stops at 0, so a surplus unlock cannot cancel a later lock.
  if (bRenderState.renderStateLock[renderState] > 0) --bRenderState.renderStateLock[renderState];
  return bRenderState.renderStateLock[renderState];
}

void bInvalidateRenderState(unsigned int renderState) {
  if (!ValidState(renderState, "bInvalidateRenderState")) return;
  bRenderState.invalidRenderState[renderState] = 1;
}

// These calls still pass the change test, so a state already cached at its start value is not sent
// again unless it was invalidated first.
void bSetInitialRenderStates(int stages) {
  for (int stage = 0; stage < stages && stage < BDMAX_TEXTURE_STAGES; ++stage)
    bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, (u32)stage, 1);
  for (unsigned int state = 0; state < BDRENDERSTATE_NOOF; ++state) {
    // The table's pair for this state would only enable stage 0, even when the caller asked for no
    // stages.
    if (state == BDRENDERSTATE_TEXTUREENABLE) continue;
    bdSetRenderState(state, kStartValues[state][0], kStartValues[state][1]);
  }
}

// --- Blocks ---------------------------------------------------------------------------------------------------

void bdInitRenderStateBlock(TBRenderStateBlock* stateBlock) {
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage) stateBlock->textureEnable[stage] = 1;
  // State 13's pair (stage 0 enabled) is written too, so that applying the block sends no stale pair.
  for (unsigned int state = 0; state < BDRENDERSTATE_NOOF; ++state) {
    stateBlock->states[state][0] = kStartValues[state][0];
    stateBlock->states[state][1] = kStartValues[state][1];
  }
  // A block blends by default; the display starts with blending off.
  stateBlock->states[BDRENDERSTATE_ALPHABLENDENABLE][0] = 1;
}

void bdSetRenderStateBlockState(TBRenderStateBlock* stateBlock, unsigned int state, unsigned int value1,
                                unsigned int value2) {
  if (!ValidState(state, "bdSetRenderStateBlockState")) return;
  // A texture setting is kept twice, per stage and as the state's pair, so that both passes of
  // bdSetRenderStateBlock agree. Other states' values are not checked until the block is applied.
  if (state == BDRENDERSTATE_TEXTUREENABLE) {
    if (value1 >= BDMAX_TEXTURE_STAGES) {
      bkPrintf("bdSetRenderStateBlockState: texture stage %u is out of range, ignored\n", value1);
      return;
    }
    stateBlock->textureEnable[value1] = (int)value2;
  }
  stateBlock->states[state][0] = value1;
  stateBlock->states[state][1] = value2;
}

// The block is sent state by state, then stage by stage, so locks and the change test apply to
// each entry. The result is that of the last stage's call alone.
EBRenderStateReturnValue bdSetRenderStateBlock(TBRenderStateBlock* stateBlock) {
  EBRenderStateReturnValue result = EBRENDERSTATE_RETURN_NOCHANGE;
  for (unsigned int state = 0; state < BDRENDERSTATE_NOOF; ++state)
    result = bdSetRenderState(state, stateBlock->states[state][0], stateBlock->states[state][1]);
  for (int stage = 0; stage < BDMAX_TEXTURE_STAGES; ++stage)
    result = bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, (u32)stage, (u32)stateBlock->textureEnable[stage]);
  return result;
}
