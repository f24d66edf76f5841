// The script conditions and actions of the interactive and reactive objects. Each asks the node its
// reference names only when the node's entity class is of the expected kind (or derives from it);
// otherwise a condition answers 0 and an action does nothing.
#include "CPropInteractiveBounceButton.h"
#include "CPropReactiveObject.h"
#include "NodeOfKind.h"
#include "qexp_ActivateBounceButton.h"
#include "qexp_EnableBounceButton.h"
#include "qexp_IsBounceButtonActive.h"
#include "qexp_IsBounceButtonLive.h"
#include "qexp_IsButtonActive.h"
#include "qexp_IsInRangeToActivateBounceButton.h"
#include "qexp_IsInteractiveObjectActivated.h"
#include "qexp_IsReactiveObjectDestroyed.h"
#include "qexp_ReactivateInteractiveObject.h"

// Each function casts the generic parameter block to its own action's generated type, resolves the
// node reference in it, and then reads one flag or makes one call on the object. The conditions
// change nothing and report state the object already holds. This helper gives the bounce button
// functions one shared kind check, and its null result must be tested by every caller.
static CPropInteractiveBounceButton* BounceButton(const TFWorldNodeRef& ref) {
  return OfKind<CPropInteractiveBounceButton>(ref, EFENTITYCLASSID_INTERACTIVE_BOUNCE_BUTTON);
}

int IsBounceButtonLive(CFFunctionActionParms* parms) {
  CPropInteractiveBounceButton* b = BounceButton(static_cast<CFIsBounceButtonLive*>(parms)->bounceButtonNode);
  return b ? (int)b->m_xFlags.boObjectIsLive : 0;
}

// No distance is measured here; the answer is the flag as the button last left it.
int IsInRangeToActivateBounceButton(CFFunctionActionParms* parms) {
  CPropInteractiveBounceButton* b = BounceButton(static_cast<CFIsInRangeToActivateBounceButton*>(parms)->bounceButtonNode);
  return b ? (int)b->m_xFlags.boCanActivateObject : 0;
}

int IsBounceButtonActive(CFFunctionActionParms* parms) {
  CPropInteractiveBounceButton* b = BounceButton(static_cast<CFIsBounceButtonActive*>(parms)->bounceButtonNode);
  return b ? (int)b->m_xFlags.boActive : 0;
}

// The node must be of the button class, yet it is read through the general interactive type, where
// this flag is reached.
int IsButtonActive(CFFunctionActionParms* parms) {
  auto* b = OfKind<CPropInteractiveObject>(static_cast<CFIsButtonActive*>(parms)->buttonNode, EFENTITYCLASSID_INTERACTIVE_BUTTON);
  return b ? (int)b->m_xFlags.boActive : 0;
}

int IsReactiveObjectDestroyed(CFFunctionActionParms* parms) {
  auto* o = OfKind<CPropReactiveObject>(static_cast<CFIsReactiveObjectDestroyed*>(parms)->node, EFENTITYCLASSID_REACTIVE_OBJECT);
  return o ? (int)o->m_uObjectFlags.m_boDestroyed : 0;
}

// Unlike its neighbours this one goes by the node's C++ type rather than its entity class, so any
// node derived from CPropInteractiveObject can answer. The null test covers a reference that names
// no node.
int IsInteractiveObjectActivated(CFFunctionActionParms* parms) {
  CFWorldNode* node = static_cast<CFIsInteractiveObjectActivated*>(parms)->interactiveObject.Node();
  auto* o = node ? dynamic_cast<CPropInteractiveObject*>(node) : nullptr;
  return o ? (int)o->m_xFlags.boActive : 0;
}

void EnableBounceButton(CFFunctionActionParms* parms) {
  auto* block = static_cast<CFEnableBounceButton*>(parms);
  if (CPropInteractiveBounceButton* b = BounceButton(block->bounceButton))
    b->EnableButton(block->enable, 0, block->performDeactivationActions);
}

// The block's value is passed on unchanged, so the script decides what Activate receives.
void ActivateBounceButton(CFFunctionActionParms* parms) {
  auto* block = static_cast<CFActivateBounceButton*>(parms);
  if (CPropInteractiveBounceButton* b = BounceButton(block->bounceButtonNode)) b->Activate(block->activate);
}

// Accepts the general interactive class and whatever derives from it, not just buttons.
void ReactivateInteractiveObject(CFFunctionActionParms* parms) {
  auto* o = OfKind<CPropInteractiveObject>(static_cast<CFReactivateInteractiveObject*>(parms)->interactiveObject,
                                           EFENTITYCLASSID_INTERACTIVE_OBJECT);
  if (o) o->Reactivate();
}
