// The bounce button and the bounce peg (see the header).
#include "CPropInteractiveBounceButton.h"

#include "Effects/Graphics.h"
#include "Game/UtilSaveStream.h"
#include "Game/frResetActionList.h"
#include "bKernel/debug.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/FunctionAction.h"

// Blend value handed to PlayAnimOfType for both the button and the peg.
static const float kAnimBlend = 0.5f;
static const float kShortestReset = 0.5f;     // a reset period below this is taken as a mistake ...
static const float kReplacementReset = 30.0f;  // ... and replaced by this
// Seconds after a butt bounce during which the peg ignores further butt bounces; Update counts
// them down with the frame time.
static const float kBounceLockOut = 1.0f;
// Words the button writes after its graphic status: state, flags and activation count, so 4 * 3 =
// 12 bytes. UserFunction1 and UserFunction2 must change together with this number.
static const int kBounceButtonRecordWords = 3;  // after the second graphic status
static const int kBouncePegRecordWords = 4;

static void PlayOnceOn(CPropBase* prop, unsigned int crc) {
  prop->PlayAnimOfType(crc, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

/// Runs the list one frame; 1 while anything of it is still pending.
static int StillRunning(CFActionListEntry** list) { return frExecActionList(list) ? 0 : 1; }

// The button starts in the released state with no flag set; PostLoadFixup later asks for the real
// set-up.
CPropInteractiveBounceButton::CPropInteractiveBounceButton()
    : m_pxEntityInfo(nullptr), m_eButtonState(EINTERACTIVEBOUNCEBUTTON_STATE_DEACTIVATING), m_nActivationCount(0) {
  m_xBounceButtonFlags.unAllFlags = 0;
  clientType = EFRESCLIENT_CUSTOM;
}

// Null without entity data, without a linked node, or when the node is not an interactive object,
// so callers must test the result.
CPropInteractiveObject* CPropInteractiveBounceButton::LinkedObject() const {
  CFWorldNode* node = m_pxEntityInfo ? m_pxEntityInfo->interactiveObject.Node() : nullptr;
  return node ? dynamic_cast<CPropInteractiveObject*>(node) : nullptr;
}

// Activate raises the count before this is asked, so the last permitted press already counts as
// reaching the limit. With maxActivations 3, the second press gives 2 >= 3, false, and the third
// gives 3 >= 3, true. A button without limitedActivations never gets there.
int CPropInteractiveBounceButton::LimitReached() const {
  return m_pxEntityInfo && m_pxEntityInfo->limitedActivations && m_nActivationCount >= m_pxEntityInfo->maxActivations;
}

void CPropInteractiveBounceButton::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropInteractiveObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = entityClass ? dynamic_cast<CECInteractiveBounceButton*>(entityClass) : nullptr;
    // A period of exactly 0.5 is kept; 0.2, or a period left at 0, becomes 30.
    if (m_fResetPeriod < kShortestReset) m_fResetPeriod = kReplacementReset;
  }
  // Only a request is left here; the first Update after the last pass carries it out through
  // EnableButton.
  if (i_nFixupPass == fLastFixupPassNumber) m_xBounceButtonFlags.boInitialiseButton = 1;
}

void CPropInteractiveBounceButton::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                           unsigned int localCRC) {
  CPropInteractiveObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

void CPropInteractiveBounceButton::UnregisterResourceClients() {
  UnregisterOwnResourceClient();
  CPropInteractiveObject::UnregisterResourceClients();
}

int CPropInteractiveBounceButton::Load(_TBPackageIndex* pakIndex) {
  if (!CPropInteractiveObject::Load(pakIndex)) return 0;
  // Set only after the base load has succeeded, so a failed load leaves the flag as it was.
  m_xBounceButtonFlags.boResourcesLoaded = 1;
  if (actorResource) actorResource->PreparePosition();
  return 1;
}

void CPropInteractiveBounceButton::Unload() {
  CPropInteractiveObject::Unload();
  m_xBounceButtonFlags.boResourcesLoaded = 0;
}

// UpdateActions comes before the three list runners, so a list it releases gets its first step in
// the same frame.
void CPropInteractiveBounceButton::Update() {
  CPropInteractiveObject::Update();
  if (m_xBounceButtonFlags.boInitialiseButton) {
    m_xBounceButtonFlags.boInitialiseButton = 0;
    // The change is forced because boEnabled starts at 0: a button that begins disabled would
    // otherwise count as unchanged and never be put in its pressed pose. Without entity data the
    // button starts enabled. Deactivation actions are held back, since nothing has been released
    // yet.
    EnableButton(m_pxEntityInfo ? m_pxEntityInfo->initiallyEnabled : 1, 1, 0);
  }
  if (m_xBounceButtonFlags.boUpdateActions) UpdateActions();
  UpdateActivateActions();
  UpdateDeactivateActions();
  UpdateFinalActivateActions();
}

void CPropInteractiveBounceButton::UpdateActivateActions() {
  if (m_xBounceButtonFlags.boUpdateActivateActions && m_pxEntityInfo)
    m_xBounceButtonFlags.boUpdateActivateActions = StillRunning(&m_pxEntityInfo->activateActions);
}

void CPropInteractiveBounceButton::UpdateDeactivateActions() {
  if (m_xBounceButtonFlags.boUpdateDeactivateActions && m_pxEntityInfo)
    m_xBounceButtonFlags.boUpdateDeactivateActions = StillRunning(&m_pxEntityInfo->deactivateActions);
}

// The final list is advanced one step per frame, and the flag stays set while anything of it is
// pending. boReset is cleared from the first of these frames on, not just when the list ends.
void CPropInteractiveBounceButton::UpdateFinalActivateActions() {
  if (!m_xBounceButtonFlags.boUpdateFinalActivateActions || !m_pxEntityInfo) return;
  m_xBounceButtonFlags.boUpdateFinalActivateActions = StillRunning(&m_pxEntityInfo->finalActivateActions);
  m_xFlags.boReset = 0;  // a finished limited button never resets again
}

// Only records the hit; UpdateActivationChecks picks it up later. A hit is refused while
// boCanHitButton is clear and the reset timer is still running, both together. Other hit types
// change nothing, and the result is 0 in every case.
int CPropInteractiveBounceButton::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  if (!m_xBounceButtonFlags.boCanHitButton && m_fResetTimer > 0.0f) return 0;
  if (hitType == EPSEHIT_TYPE_PLAYER_PROJECTILE || hitType == EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE) {
    m_xBounceButtonFlags.boButtonHit = 1;
    m_xBounceButtonFlags.boCanHitButton = 0;
  }
  return 0;
}

// Consumes the recorded hit, so several hits between two calls give one activation. The 1 reports
// that hit to the caller.
int CPropInteractiveBounceButton::UpdateActivationChecks() {
  if (!m_xBounceButtonFlags.boButtonHit) return 0;
  m_xBounceButtonFlags.boButtonHit = 0;
  m_xFlags.boCanActivateObject = 0;
  return 1;
}

// Without i_boForceChange, a call that asks for the present setting does nothing. Enabling shows
// the released pose and makes the button hittable; disabling shows the pressed pose and blocks it.
void CPropInteractiveBounceButton::EnableButton(int i_boEnabled, int i_boForceChange, int i_boPerformDeactivationActions) {
  const unsigned int enabled = i_boEnabled ? 1u : 0u;
  if (!i_boForceChange && m_xBounceButtonFlags.boEnabled == enabled) return;
  m_xBounceButtonFlags.boEnabled = enabled;
  const bool animated = m_pxEntityInfo && m_pxEntityInfo->animatedButton;
  if (enabled) {
    if (animated) PlayAnimation(EBOUNCEBUTTON_ANIM_DEACTIVATE);
    // Reactivate rewinds the action lists, so it must come before the deactivate list is marked as
    // pending; that list then runs from its start.
    Reactivate();
    if (i_boPerformDeactivationActions && m_pxEntityInfo && m_pxEntityInfo->deactivateActions)
      m_xBounceButtonFlags.boUpdateDeactivateActions = 1;
    m_xBounceButtonFlags.boCanHitButton = 1;
  } else {
    if (animated) PlayAnimation(EBOUNCEBUTTON_ANIM_ACTIVATE);
    m_xBounceButtonFlags.boCanHitButton = 0;
  }
  // Cleared directly and not through Activate, so the linked object is not told. The next
  // Activate(1) then counts as a change.
  m_xFlags.boActive = 0;
}

// Needs m_pxEntityInfo, which Activate has checked before calling. The effect is played on a fresh
// copy placed beside the original, so each press has its own instance. With no effect set, or no
// copy made, the press goes on without one.
void CPropInteractiveBounceButton::StartActivateEffect() {
  CFWorldNode* effect = m_pxEntityInfo->activateEffect.Node();
  if (!effect) return;
  CFWorldNode* copy = effect->ReplicateNode(this, sector, EFWORLDNODEATTACH_SIBLING, "CopyOf", 1, 0);
  if (!copy) return;
  UtilSetFinishedRecursive(copy, 1);
  UtilSwitchOnEffectRecursive(copy, transform ? transform->position : nullptr, nullptr, 1, 0, nullptr, 0, nullptr, 0, 0, 0);
}

// Ignored without entity data, while disabled, or when the button is already in the requested
// state. Neither the linked object nor the action lists are touched here: boUpdateActions is
// raised, and UpdateActions does that work once the animation has ended.
void CPropInteractiveBounceButton::Activate(int boActive) {
  CECInteractiveBounceButton* ec = m_pxEntityInfo;
  if (!ec || !m_xBounceButtonFlags.boEnabled || (boActive ? 1u : 0u) == m_xFlags.boActive) return;
  CPropInteractiveObject::Activate(boActive);
  if (boActive) {
    if (ec->limitedActivations) ++m_nActivationCount;
    if (ec->animatedButton) PlayAnimation(EBOUNCEBUTTON_ANIM_ACTIVATE);
    StartActivateEffect();
    m_eButtonState = EINTERACTIVEBOUNCEBUTTON_STATE_ACTIVATING;
    // Holds back activate lists still pending from an earlier press until UpdateActions releases
    // them again after the new animation.
    m_xBounceButtonFlags.boUpdateActivateActions = 0;
    m_xBounceButtonFlags.boUpdateFinalActivateActions = 0;
    m_xBounceButtonFlags.boUpdateActions = 1;
    return;
  }
  // On the last permitted press the state remains ACTIVATING and boCanHitButton remains clear, so
  // UpdateActions takes its activating branch and no release animation is played.
  if (LimitReached()) {
    m_xBounceButtonFlags.boUpdateActions = 1;  // stays pressed for good
    return;
  }
  if (ec->animatedButton) PlayAnimation(EBOUNCEBUTTON_ANIM_DEACTIVATE);
  m_eButtonState = EINTERACTIVEBOUNCEBUTTON_STATE_DEACTIVATING;
  m_xBounceButtonFlags.boCanHitButton = 1;
  m_xBounceButtonFlags.boUpdateDeactivateActions = 0;
  m_xBounceButtonFlags.boUpdateActions = 1;
}

// A CRC of 0 means no animation is set. One that is already playing is left alone, so repeated
// calls do not restart it.
void CPropInteractiveBounceButton::PlayAnimation(EBounceButton_Anim anim) {
  if (!m_pxEntityInfo) return;
  const unsigned int crc = (anim == EBOUNCEBUTTON_ANIM_ACTIVATE ? m_pxEntityInfo->activateAnimation
                                                                 : m_pxEntityInfo->deactivateAnimation)
                               .attributeCRC;
  if (crc && !IsAnimPlaying(crc)) PlayOnceOn(this, crc);
}

// Carries out the change Activate asked for. While the animation of the current state plays it
// returns with boUpdateActions still set, and so tries again next frame; the flag is cleared only
// once the linked object and the lists have been dealt with.
void CPropInteractiveBounceButton::UpdateActions() {
  CECInteractiveBounceButton* ec = m_pxEntityInfo;
  if (!ec) return;
  const bool activating = m_eButtonState == EINTERACTIVEBOUNCEBUTTON_STATE_ACTIVATING;
  if (ec->animatedButton) {
    const unsigned int crc = (activating ? ec->activateAnimation : ec->deactivateAnimation).attributeCRC;
    if (crc && IsAnimPlaying(crc)) return;  // the change follows the animation
  }
  CPropInteractiveObject* linked = ec->activatesInteractiveObject ? LinkedObject() : nullptr;
  if (activating) {
    if (linked && ec->iOActivationFlags.bActivate) linked->Activate(1);
    if (ec->activateActions) m_xBounceButtonFlags.boUpdateActivateActions = 1;
    // The final list is released alongside the ordinary activate list, so on the last press both
    // advance in the same frames.
    if (LimitReached()) m_xBounceButtonFlags.boUpdateFinalActivateActions = 1;
  } else {
    if (linked && ec->iOActivationFlags.bDeactivate) linked->Activate(0);
    if (ec->deactivateActions) m_xBounceButtonFlags.boUpdateDeactivateActions = 1;
  }
  m_xBounceButtonFlags.boUpdateActions = 0;
}

// Rewinds the activate and deactivate lists only; the final list and the activation count are
// kept, so a used-up limit is not given back.
void CPropInteractiveBounceButton::Reactivate() {
  CPropInteractiveObject::Reactivate();
  m_fResetTimer = 0.0f;
  if (m_pxEntityInfo) {
    frResetActionList(m_pxEntityInfo->activateActions);
    frResetActionList(m_pxEntityInfo->deactivateActions);
  }
}

// The texture frame follows the button and must be set before the base draws. A limited button
// shows its count, so two presses give frame 2; any other shows 1 while active and 0 otherwise.
void CPropInteractiveBounceButton::Render_Midground(TFRoomViewInfo* roomView) {
  if (actorResource && actorResource->actorFlags.hasAnimatedTextures && m_pxEntityInfo)
    actorResource->textureFixedFrame =
        (short)(m_pxEntityInfo->limitedActivations ? (m_nActivationCount & 0xFFFF) : (m_xFlags.boActive ? 1 : 0));
  CPropInteractiveObject::Render_Midground(roomView);
}

// The write order is the read order of UserFunction2: base fields, graphic status, then the three
// words. All go through the shared save position.
int CPropInteractiveBounceButton::UserFunction1(void* i_pParms) {
  CPropInteractiveObject::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteInt(c, m_eButtonState);
  UtilWriteUint32(c, m_xBounceButtonFlags.unAllFlags);
  UtilWriteInt(c, m_nActivationCount);
  return 0;
}

int CPropInteractiveBounceButton::UserFunction2(void*) {
  // The interactive words are applied only once the whole record has been read and found sound.
  TInteractiveRecord base;
  // No extra bytes are asked for here because the graphic status comes next; the three words after
  // it get their own size check below.
  if (!ReadInteractiveFields(0, &base)) return 0;
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!UtilSaveDataFits(c, 4 * kBounceButtonRecordWords, true)) {
    bkPrintf("CPropInteractiveBounceButton::UserFunction2: the snapshot record of node %08x is cut short; it is not "
             "read\n",
             crc);
    return 0;
  }
  int state = 0, count = 0;
  unsigned int flags = 0;
  UtilReadInt(c, &state);
  UtilReadUint32(c, &flags);
  UtilReadInt(c, &count);
  // Checked before the cast, so m_eButtonState never receives a value outside the enum from a
  // record.
  if (state < 0 || state >= EINTERACTIVEBOUNCEBUTTON_STATE_NOOF) {
    bkPrintf("CPropInteractiveBounceButton::UserFunction2: node %08x: state %d out of range; the record is not read\n",
             crc, state);
    return 0;
  }
  ApplyInteractiveRecord(base);
  m_eButtonState = (EInteractiveBounceButton_State)state;
  m_xBounceButtonFlags.unAllFlags = flags;
  m_nActivationCount = count;
  // A list whose pending flag has just been restored runs from its beginning, since the words read
  // here hold no position within a list.
  if (CECInteractiveBounceButton* ec = m_pxEntityInfo) {
    frResetActionList(ec->activateActions);
    frResetActionList(ec->deactivateActions);
    frResetActionList(ec->resetActions);
    frResetActionList(ec->finalActivateActions);
  }
  return 1;
}

// --- The bounce peg ------------------------------------------------------------------------------

CPropInteractiveBouncePeg::CPropInteractiveBouncePeg()
    : m_nCurrentNoOfHits(0),
      m_nMaxNoOfHits(0),
      m_fMoveDownRange(0.0f),
      m_fTimeTillNextBounceAllowed(0.0f),
      m_pxPressActions(nullptr),
      m_pxFullPressActions(nullptr),
      m_anim_pressed(0),
      m_boButtonHit(0) {
  m_vMovementEachHit[0] = m_vMovementEachHit[1] = m_vMovementEachHit[2] = 0.0f;
  m_vMovementEachHit[3] = 1.0f;
}

EPropBaseType CPropInteractiveBouncePeg::GetType() { return EPROPBASE_INTERACTIVE_BOUNCEPEG; }

// The work is done on the first pass only. The full range is shared evenly over the hits,
// downwards on the second component: a range of 0.6 with 3 hits gives -0.2 per hit. The zero test
// also avoids a division by zero.
void CPropInteractiveBouncePeg::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropInteractiveObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  auto* ec = entityClass ? dynamic_cast<CECInteractiveBouncePeg*>(entityClass) : nullptr;
  if (i_nFixupPass != fFirstFixupPassNumber || !ec) return;
  m_nMaxNoOfHits = ec->maxNoOfHits;
  m_fMoveDownRange = ec->moveDownRange;
  m_pxPressActions = ec->pressActions;
  m_pxFullPressActions = ec->fullPressActions;
  m_anim_pressed = ec->pressedAnim.attributeCRC;
  m_fTimeTillNextBounceAllowed = 0.0f;
  // A peg of no hits never moves (and never reacts, below).
  m_vMovementEachHit[1] = m_nMaxNoOfHits ? -m_fMoveDownRange / (float)m_nMaxNoOfHits : 0.0f;
}

void CPropInteractiveBouncePeg::Update() {
  CPropInteractiveObject::Update();
  if (m_fTimeTillNextBounceAllowed > 0.0f) {
    m_fTimeTillNextBounceAllowed -= CFSystem::deltaTSeconds;
    if (m_fTimeTillNextBounceAllowed < 0.0f) m_fTimeTillNextBounceAllowed = 0.0f;
  }
}

// Butt bounces start the lock-out and are refused during it; projectiles neither start it nor heed
// it. Once the count has reached the maximum, no further hit is recorded.
int CPropInteractiveBouncePeg::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  if (hitType == EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE) {
    if (m_fTimeTillNextBounceAllowed > 0.0f) return 0;
    m_fTimeTillNextBounceAllowed = kBounceLockOut;
  } else if (hitType != EPSEHIT_TYPE_PLAYER_PROJECTILE) {
    return 0;
  }
  if (m_nCurrentNoOfHits < m_nMaxNoOfHits) m_boButtonHit = 1;
  return 0;
}

int CPropInteractiveBouncePeg::UpdateActivationChecks() {
  if (!m_boButtonHit) return 0;
  m_boButtonHit = 0;
  m_xFlags.boCanActivateObject = 0;
  return 1;
}

// One accepted hit is one press: count it, animate, move down, run the actions. With a maximum of
// 3, presses 1 and 2 end in Activate(0), which frees the peg for the next hit; press 3 runs the
// full-press list and leaves it active. The inner call returns before counting, so the recursion
// stops there.
void CPropInteractiveBouncePeg::Activate(int boActive) {
  if ((boActive ? 1u : 0u) == m_xFlags.boActive) return;
  CPropInteractiveObject::Activate(boActive);
  if (!boActive) return;
  ++m_nCurrentNoOfHits;
  if (m_anim_pressed) PlayOnceOn(this, m_anim_pressed);
  // Without a nextTransform the hit still counts and its actions still run; only the movement is
  // left out.
  if (nextTransform) {
    for (int k = 0; k < 3; ++k) nextTransform->position[k] += m_vMovementEachHit[k];
    nextTransform->flags.dirtyTransform = 1;
  }
  frExecCompleteActionList(m_pxPressActions);
  if (m_nCurrentNoOfHits == m_nMaxNoOfHits)
    frExecCompleteActionList(m_pxFullPressActions);
  else
    Activate(0);
}

// Hits already counted and the depth reached are not taken back here.
void CPropInteractiveBouncePeg::Reactivate() { CPropInteractiveObject::Reactivate(); }

int CPropInteractiveBouncePeg::UserFunction1(void* i_pParms) {
  CPropInteractiveObject::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteInt(c, m_nCurrentNoOfHits);
  UtilWriteFloat(c, m_fTimeTillNextBounceAllowed);
  UtilWriteUint32(c, m_anim_pressed);
  UtilWriteInt(c, m_boButtonHit);
  return 0;
}

int CPropInteractiveBouncePeg::UserFunction2(void*) {
  TInteractiveRecord base;
  // The 4 * 4 = 16 bytes of the peg's own words are passed along here, because the reads below
  // make no size check of their own.
  if (!ReadInteractiveFields(4 * kBouncePegRecordWords, &base)) return 0;
  char** c = g_ppSaveDataPos;
  int hits = 0, hit = 0;
  float lockOut = 0.0f;
  unsigned int anim = 0;
  UtilReadInt(c, &hits);
  UtilReadFloat(c, &lockOut);
  UtilReadUint32(c, &anim);
  UtilReadInt(c, &hit);
  // The maximum itself is valid: it is a fully pressed peg. m_nMaxNoOfHits comes from the entity
  // class and not from the record, so the first fix-up pass must have run before a record is read.
  if (hits < 0 || hits > m_nMaxNoOfHits) {
    bkPrintf("CPropInteractiveBouncePeg::UserFunction2: node %08x: %d hits of %d out of range; the record is not read\n",
             crc, hits, m_nMaxNoOfHits);
    return 0;
  }
  ApplyInteractiveRecord(base);
  m_nCurrentNoOfHits = hits;
  m_fTimeTillNextBounceAllowed = lockOut;
  m_anim_pressed = anim;
  m_boButtonHit = hit ? 1 : 0;
  return 1;
}
