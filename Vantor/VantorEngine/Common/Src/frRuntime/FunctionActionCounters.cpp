// The engine's script actions on node counters, timers and user flags, and its built-in conditions on
// nodes and sectors.
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "FunctionActionSupport.h"
#include "qexp_FaIncrementNodeCounter.h"
#include "qexp_FaIncrementNodeTimer.h"
#include "qexp_FaPauseNodeTimer.h"
#include "qexp_FaRandomiseNodeCounter.h"
#include "qexp_FaRandomiseNodeTimer.h"
#include "qexp_FaSetNodeCounter.h"
#include "qexp_FaSetNodeCounterAsString.h"
#include "qexp_FaSetNodeTimer.h"
#include "qexp_FaSetNodeTimerAsString.h"
#include "qexp_FaSetUserFlag.h"
#include "qexp_FfAreRequiredSectorsLoaded.h"
#include "qexp_FfIsSectorLoaded.h"
#include "qexp_FfNodeEnabled.h"
#include "qexp_FfNodeExists.h"
#include "qexp_FfNodeVisible.h"
#include "qexp_FfTestNodeCounter.h"
#include "qexp_FfTestNodeTimer.h"
#include "qexp_FfTestUserFlag.h"

namespace {
/// One draw of the shared generator scaled to 0..1: r times the float nearest 1/32767.
float fRandomFraction() { return (float)bmVanillaRand() * (1.0f / 32767.0f); }

/// The reference's node when it is a text overlay (of any of its forms), else null.
CFWorldNodeStringOverlay* fStringOverlay(TFWorldNodeRef& ref) {
  CFWorldNode* node = fLazyNode(ref);
  // The null test has to come first because IsNodeOfType is called on the node. Both type and
  // subtype are asked for, so an overlay of another subtype gives null and the cast below is not
  // reached.
  if (!node || !node->IsNodeOfType(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_STRINGOVERLAY)) return nullptr;
  return static_cast<CFWorldNodeStringOverlay*>(node);
}
}  // namespace

// --- Counters and timers --------------------------------------------------------------------------------

void FaIncrementNodeCounter(CFFunctionActionParms* parms) {
  CFFaIncrementNodeCounter* block = static_cast<CFFaIncrementNodeCounter*>(parms);
  // A reference that resolves to no node makes the action do nothing, which is the rule for the
  // other setters here too.
  if (CFWorldNode* node = block->node.Node()) node->nodeCounter += block->increment;
}

void FaIncrementNodeTimer(CFFunctionActionParms* parms) {
  CFFaIncrementNodeTimer* block = static_cast<CFFaIncrementNodeTimer*>(parms);
  if (CFWorldNode* node = block->node.Node()) node->nodeTimer += block->increment;
}

void FaSetNodeCounter(CFFunctionActionParms* parms) {
  CFFaSetNodeCounter* block = static_cast<CFFaSetNodeCounter*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node) return;
  // The block's value is the whole result when there is no fromNode, and an offset to that node's
  // counter when there is one: value 3 with a source counter of 4 stores 7, without a source it
  // stores 3.
  int value = block->value;
  if (CFWorldNode* from = block->fromNode.Node()) value += from->nodeCounter;
  // The source is read before this write, so a node may name itself as fromNode: a counter of 4
  // with value 3 becomes 7.
  node->nodeCounter = value;
}

void FaSetNodeTimer(CFFunctionActionParms* parms) {
  CFFaSetNodeTimer* block = static_cast<CFFaSetNodeTimer*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node) return;
  float value = block->value;
  // The sum works as for counters but in floats, so a value of 0.5 and a source timer of 2.0 store
  // 2.5.
  if (CFWorldNode* from = block->fromNode.Node()) value += from->nodeTimer;
  node->nodeTimer = value;
}

void FaSetNodeCounterAsString(CFFunctionActionParms* parms) {
  CFFaSetNodeCounterAsString* block = static_cast<CFFaSetNodeCounterAsString*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  CFWorldNodeStringOverlay* text = fStringOverlay(block->stringOverlay);
  // Both the node and the text overlay have to be found; with either one absent the text stays as
  // it was.
  if (node && text) text->SetIntAsString(node->nodeCounter);
}

void FaSetNodeTimerAsString(CFFunctionActionParms* parms) {
  CFFaSetNodeTimerAsString* block = static_cast<CFFaSetNodeTimerAsString*>(parms);
  CFWorldNode* node = fLazyNode(block->node);
  CFWorldNodeStringOverlay* text = fStringOverlay(block->stringOverlay);
  if (node && text) text->SetFloatAsString(node->nodeTimer, 2);
}

void FaRandomiseNodeCounter(CFFunctionActionParms* parms) {
  CFFaRandomiseNodeCounter* block = static_cast<CFFaRandomiseNodeCounter*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node) return;
  // The cast drops the fraction of the scaled draw before min is added. With min 2 and max 5, a
  // draw of 0.5 gives 1.5, cut to 1, and stores 3. The value max comes out only when the fraction
  // reaches 1, and equal bounds store min.
  node->nodeCounter = block->min + (int)(fRandomFraction() * (float)(block->max - block->min));
}

void FaRandomiseNodeTimer(CFFunctionActionParms* parms) {
  CFFaRandomiseNodeTimer* block = static_cast<CFFaRandomiseNodeTimer*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node) return;
  // Nothing is cut off here, so the whole span is used: min 1.0, max 3.0 and a fraction of 0.25
  // store 1.5.
  node->nodeTimer = block->min + fRandomFraction() * (block->max - block->min);
}

void FaPauseNodeTimer(CFFunctionActionParms* parms) {
  CFFaPauseNodeTimer* block = static_cast<CFFaPauseNodeTimer*>(parms);
  // The flag has the opposite sense to the parameter: a nonzero pause clears timerActive and zero
  // sets it. nodeTimer is not written, so pausing does not reset the time.
  if (CFWorldNode* node = block->node.Node()) node->nodeFlags.timerActive = block->pause ? 0 : 1;
}

void FaSetUserFlag(CFFunctionActionParms* parms) {
  CFFaSetUserFlag* block = static_cast<CFFaSetUserFlag*>(parms);
  CFWorldNode* node = block->node.Node();
  const unsigned int bit = fUserFlagBit((int)block->flag);
  // A bit of zero means there is no flag to change, so the action stops before touching the node.
  if (!node || !bit) return;
  // Any nonzero value sets the flag. Only the one bit is ORed in or masked out, so the rest of
  // allFlags is kept.
  if (block->value)
    node->nodeFlags.allFlags |= bit;
  else
    node->nodeFlags.allFlags &= ~bit;
}

// --- Conditions --------------------------------------------------------------------------------------

int FfNodeExists(CFFunctionActionParms* parms) {
  CFFfNodeExists* block = static_cast<CFFfNodeExists*>(parms);
  CFMode_World* world = fCurrentWorld();
  // A zero name code counts as no name and answers 0 without a search.
  if (!world || !block->nodeName.nodeCrc) return 0;
  // The lookup goes to the world by name code, not through the reference's Node() as in the other
  // conditions.
  return world->FindNodeByCrc(block->nodeName.nodeCrc, nullptr, 0).node ? 1 : 0;
}

int FfNodeEnabled(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFFfNodeEnabled*>(parms)->nodeName.Node();
  // A result of 0 means either disabled or not found; FfNodeExists tells the two apart.
  return node ? node->nodeFlags.enabled : 0;
}

int FfNodeVisible(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFFfNodeVisible*>(parms)->nodeName.Node();
  return node ? node->nodeFlags.visible : 0;
}

int FfTestNodeCounter(CFFunctionActionParms* parms) {
  CFFfTestNodeCounter* block = static_cast<CFFfTestNodeCounter*>(parms);
  CFWorldNode* node = block->node.Node();
  // A node that is not found fails the test whatever the compare mode, so even a test for
  // inequality answers 0.
  if (!node) return 0;
  int against = block->compareValue;
  // The other node's counter is added to the constant: compareValue 2 and a counter of 5 test
  // against 7. Without a compareNode the constant stands alone.
  if (CFWorldNode* other = block->compareNode.Node()) against += other->nodeCounter;
  return fCompareByMode((int)block->compareMode, node->nodeCounter, against);
}

int FfTestNodeTimer(CFFunctionActionParms* parms) {
  CFFfTestNodeTimer* block = static_cast<CFFfTestNodeTimer*>(parms);
  CFWorldNode* node = block->node.Node();
  if (!node) return 0;
  float against = block->compareValue;
  if (CFWorldNode* other = block->compareNode.Node()) against += other->nodeTimer;
  // The tested node's timer is the left operand and the sum the right one; exchanging them would
  // reverse the ordering modes.
  return fCompareByMode((int)block->compareMode, node->nodeTimer, against);
}

int FfTestUserFlag(CFFunctionActionParms* parms) {
  CFFfTestUserFlag* block = static_cast<CFFfTestUserFlag*>(parms);
  CFWorldNode* node = block->node.Node();
  // The result is the masked bit itself, not 1: a set bit of 0x10 returns 16. Callers must test
  // for nonzero. A flag with no bit masks everything away and gives 0.
  return node ? (int)(node->nodeFlags.allFlags & fUserFlagBit((int)block->flag)) : 0;
}

int FfIsSectorLoaded(CFFunctionActionParms* parms) {
  CFWorldSector* sector = static_cast<CFFfIsSectorLoaded*>(parms)->sector.Sector();
  // A sector that cannot be found is reported as not loaded.
  return sector ? sector->IsLoaded() : 0;
}

int FfAreRequiredSectorsLoaded(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFFfAreRequiredSectorsLoaded*>(parms)->node.Node();
  // With no node the answer is 0, so a script waiting on this condition does not go ahead.
  return node ? node->AreRequiredSectorsLoaded() : 0;
}
