// The interactive object, the button and the spawn button (see the header).
#include "CPropInteractiveObject.h"

#include "Effects/CEffectManager.h"
#include "Effects/Graphics.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/FunctionAction.h"
#include "Game/frResetActionList.h"

static const float kAnimBlend = 0.5f;
static const int kInteractiveRecordWords = 4;  // after the graphic status

// Until the first fixup pass sets the trigger type, the out-of-range NOOF value makes
// CheckActivation answer 0, so an early Update cannot activate the object.
CPropInteractiveObject::CPropInteractiveObject() {
  m_pxTriggerObject = nullptr;
  m_fRadius = m_fRadiusSquared = m_fResetPeriod = m_fResetTimer = 0.0f;
  m_eTriggerType = EPSEINTERACTIVE_TRIGGER_TYPES_NOOF_ENTRIES;
  m_xFlags.m_unAllFlags = 0;
  m_boHandlesObjectives = 1;
}

// Null both when there is no entity class and when the class is of another kind, so callers must
// test the result before reading settings from it.
CECInteractiveObject* CPropInteractiveObject::InteractiveInfo() const {
  return entityClass ? dynamic_cast<CECInteractiveObject*>(entityClass) : nullptr;
}

EPropBaseType CPropInteractiveObject::GetType() { return EPROPBASE_INTERACTIVE_OBJECT; }

// The first pass copies the entity's settings into the object. Objective registration waits for
// the last pass. Without interactive settings the object keeps its constructor values and never
// goes live from its own update.
void CPropInteractiveObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  CECInteractiveObject* ec = InteractiveInfo();
  if (!ec) return;
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_eTriggerType = ec->triggerType;
    if ((int)m_eTriggerType < 0 || m_eTriggerType > EPSEINTERACTIVE_TRIGGER_TYPES_NOOF_ENTRIES)
      m_eTriggerType = EPSEINTERACTIVE_TRIGGER_TYPES_NOOF_ENTRIES;  // never live from its own update
    m_pxTriggerObject = m_eTriggerType == EPSEINTERACTIVE_TRIGGER_TYPES_SPHERE ? ec->triggerSphere.Node()
                        : m_eTriggerType == EPSEINTERACTIVE_TRIGGER_TYPES_BOX  ? ec->triggerBox.Node()
                                                                               : nullptr;
    m_fRadius = ec->radius;
    // Kept squared so that the radius test needs no square root.
    m_fRadiusSquared = ec->radius * ec->radius;
    m_xFlags.boReset = ec->reset ? 1 : 0;
    m_fResetPeriod = ec->resetTime;
  }
  if (i_nFixupPass == fLastFixupPassNumber) {
    if (ec->nodeIsLevelObjective && g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->AddObjective(this);
    if (actorResource) actorResource->actorFlags.fastOffscreenUpdate = 0;
  }
}

// An inactive object is tested every frame, and UpdateActivationChecks is asked only while the
// trigger condition holds. The object's own activation therefore needs both in the same frame,
// whereas Activate called from elsewhere skips both tests.
void CPropInteractiveObject::Update() {
  CPropGameObject::Update();
  if (!m_xFlags.boActive) {
    if (CheckActivation(m_eTriggerType)) {
      m_xFlags.boObjectIsLive = 1;
      if (UpdateActivationChecks()) Activate(1);
    } else {
      m_xFlags.boObjectIsLive = 0;
    }
  } else if (m_xFlags.boReset) {
    // The countdown starts on the Update after the activation, since one frame takes only one of
    // the two branches. With a period of 1.0 and frames of 0.25 s, the fourth Update brings the
    // timer to 0 and calls Reactivate; a period of 0 resets on the very next Update.
    m_fResetTimer -= CFSystem::deltaTSeconds;
    if (m_fResetTimer <= 0.0f) {
      m_fResetTimer = 0.0f;
      Reactivate();
    }
  }
}

// Only the first main character is considered, and without one even an initially active object is
// not live. Sphere and box triggers fall to the default and answer 0 here.
int CPropInteractiveObject::CheckActivation(EPSEInteractiveTriggerTypes i_eType) {
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player) return 0;
  switch (i_eType) {
    case EPSEINTERACTIVE_TRIGGER_TYPES_INITIALLY_ACTIVE:
      return 1;
    case EPSEINTERACTIVE_TRIGGER_TYPES_RADIUS: {
      if (!transform || !player->transform) return 0;
      float d = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const float e = transform->position[k] - player->transform->position[k];
        d += e * e;
      }
      // The comparison is strict, so the boundary itself is outside. With a radius of 5, an offset
      // of (3, 3, 0) gives 18 < 25 and is live, while (3, 4, 0) gives exactly 25 and is not.
      return m_fRadiusSquared > d ? 1 : 0;
    }
    default:
      return 0;
  }
}

int CPropInteractiveObject::UpdateActivationChecks() { return 0; }

// There is no test for an unchanged state here: a repeated Activate(1) reports the objective
// again, restarts the timer and starts the effect again. The button's override adds that guard
// before it calls this.
void CPropInteractiveObject::Activate(int boActive) {
  m_xFlags.boActive = boActive ? 1 : 0;
  m_xFlags.boObjectIsLive = 0;
  if (!boActive) return;
  CECInteractiveObject* ec = InteractiveInfo();
  if (!ec) return;
  if (ec->nodeIsLevelObjective && g_globalData.m_pxGameProgress)
    g_globalData.m_pxGameProgress->SetObjectiveCompleted(ec->levelObjectiveGroupID, m_nObjectiveID);
  // Reloaded on each activation, whether or not boReset is set; Update counts it down only when
  // boReset is.
  m_fResetTimer = m_fResetPeriod;
  CFWorldNode* effect = ec->activationEffect.Node();
  if (effect && g_globalData.m_pxEffectManager && transform) {
    const float at[4] = {transform->position[0] + ec->activationEffectOffset[0],
                         transform->position[1] + ec->activationEffectOffset[1],
                         transform->position[2] + ec->activationEffectOffset[2], 1.0f};
    g_globalData.m_pxEffectManager->StartEffect(effect, at, nullptr, this, 1, 0, 1, 0);
  }
}

// The reset actions are run to completion and rewound for the next reset while the object still
// counts as active. Activate is virtual, so the last call also runs a derived class's release
// work.
void CPropInteractiveObject::Reactivate() {
  if (CECInteractiveObject* ec = InteractiveInfo()) {
    frExecCompleteActionList(ec->resetActions);
    frResetActionList(ec->resetActions);
  }
  Activate(0);
}

// The write order must match ReadInteractiveFields: graphic status, flags, timer, body flags,
// mesh. A missing body or actor writes 0 instead of leaving its word out, which keeps the part
// after the graphic status at four words.
int CPropInteractiveObject::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteUint32(c, m_xFlags.m_unAllFlags);
  UtilWriteFloat(c, m_fResetTimer);
  UtilWriteInt(c, simObjectType == EFSIMOBJECT_BODY && body ? (int)body->flags : 0);
  UtilWriteUint32(c, actorResource ? actorResource->actorCRCs[0] : 0u);
  return 0;
}

int CPropInteractiveObject::UserFunction2(void*) { return ReadInteractiveRecord(0); }

int CPropInteractiveObject::ReadInteractiveRecord(int i_nMoreBytes) {
  TInteractiveRecord record;
  if (!ReadInteractiveFields(i_nMoreBytes, &record)) return 0;
  ApplyInteractiveRecord(record);
  return 1;
}

int CPropInteractiveObject::ReadInteractiveFields(int i_nMoreBytes, TInteractiveRecord* o_pRecord) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  // Checked before the first word is read, and including the bytes a derived class will read
  // afterwards. A button with a gravity value asks for 16 + 8 = 24 bytes, so a record short by its
  // last float is refused before any interactive field changes.
  if (!UtilSaveDataFits(c, 4 * kInteractiveRecordWords + i_nMoreBytes, true)) {
    bkPrintf("CPropInteractiveObject::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  UtilReadUint32(c, &o_pRecord->flags);
  UtilReadFloat(c, &o_pRecord->resetTimer);
  UtilReadInt(c, &o_pRecord->bodyFlags);
  UtilReadUint32(c, &o_pRecord->mesh);
  return 1;
}

// Writes the flags directly instead of going through Activate, so restoring an active object does
// not complete its objective or start its effect a second time.
void CPropInteractiveObject::ApplyInteractiveRecord(const TInteractiveRecord& i_xRecord) {
  m_xFlags.m_unAllFlags = i_xRecord.flags;
  m_fResetTimer = i_xRecord.resetTimer;
  if (simObjectType == EFSIMOBJECT_BODY && body) bcBodySetFlags(body, 0xFFFFFFFFu, (unsigned int)i_xRecord.bodyFlags);
  // A mesh of 0 is what the save writes when there was no actor; the present mesh is then kept.
  if (i_xRecord.mesh && actorResource) actorResource->SetMesh(i_xRecord.mesh, 0, 0);
}

// --- The button ----------------------------------------------------------------------------------

CPropInteractiveButton::CPropInteractiveButton()
    : m_pxEntityInfo(nullptr),
      m_boButtonHit(0),
      m_boActiveButtonHit(0),
      m_boUpdateActivateActions(0),
      m_boUpdateDeactivateActions(0),
      m_pxPermanentActivationEffect(nullptr) {}

EPropBaseType CPropInteractiveButton::GetType() { return EPROPBASE_INTERACTIVE_BUTTON; }

// Null when no object is linked or when the linked node is not an interactive object; callers
// treat both as no link.
CPropInteractiveObject* CPropInteractiveButton::LinkedObject() const {
  CFWorldNode* node = m_pxEntityInfo ? m_pxEntityInfo->interactiveObject.Node() : nullptr;
  return node ? dynamic_cast<CPropInteractiveObject*>(node) : nullptr;
}

// The typed entity pointer is set in the first pass, and the other button methods rely on it or do
// nothing while it is null. The last pass puts the effects into their released state.
void CPropInteractiveButton::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropInteractiveObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxEntityInfo = entityClass ? dynamic_cast<CECInteractiveButton*>(entityClass) : nullptr;
  if (i_nFixupPass != fLastFixupPassNumber || !m_pxEntityInfo) return;
  CECInteractiveButton* ec = m_pxEntityInfo;
  if (CFWorldNode* effect = ec->permanentActivationEffect.Node()) {
    // The button drives its own copy, attached as its child, so pressing it does not switch the
    // node the entity refers to.
    CFWorldNode* copy = effect->ReplicateNode(this, sector, EFWORLDNODEATTACH_CHILD, "CopyOf", 1, 0);
    m_pxPermanentActivationEffect = copy ? dynamic_cast<CFWorldNodeEffect*>(copy) : nullptr;
    if (m_pxPermanentActivationEffect) {
      UtilSetFinishedRecursive(m_pxPermanentActivationEffect, 1);
      if (ec->switchOffPermanentEffect && nodeFlags.enabled)
        UtilSwitchOnEffectRecursive(m_pxPermanentActivationEffect, transform ? transform->position : nullptr, nullptr, 0, 0,
                                    nullptr, 0, nullptr, 0, 0, 0);
      else
        UtilSwitchOffEffectRecursive(m_pxPermanentActivationEffect, 1, 0, 0);
    }
  }
  UtilSwitchOffEffectRecursive(ec->effectToSwitchOn.Node(), 1, 0, 0);
  UtilSwitchOnEffectRecursive(ec->effectToSwitchOff.Node(), nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
}

// Only records the hit; the press itself happens in Update, through UpdateActivationChecks. A hit
// while pressed goes to a separate flag that UpdateAnimations uses for the hit animation, so it
// cannot count as a new press later.
int CPropInteractiveButton::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  if (!nodeFlags.enabled || !m_pxEntityInfo) return 0;
  // Hit types count from the top bit: type 0 tests 0x80000000 and type 3 tests 0x10000000.
  if (m_pxEntityInfo->hitType.allBits & InteractiveHitFlag(hitType)) {
    if (m_xFlags.boActive)
      m_boActiveButtonHit = 1;
    else
      m_boButtonHit = 1;
  }
  return 0;
}

int CPropInteractiveButton::UpdateActivationChecks() {
  if (!m_boButtonHit) return 0;
  // The note is consumed here, so one hit gives one press and does not press the button again
  // after a reset.
  m_boButtonHit = 0;
  m_xFlags.boCanActivateObject = 0;
  return 1;
}

void CPropInteractiveButton::PlayOnce(unsigned int animCRC) {
  PlayAnimOfType(animCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

static void SwitchOn(CFWorldNode* node, const float* at) {
  UtilSwitchOnEffectRecursive(node, at, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
}

void CPropInteractiveButton::Activate(int boActive) {
  CECInteractiveButton* ec = m_pxEntityInfo;
  // Repeating the present state does nothing. As the base call below sets boActive before the
  // linked object is switched, two buttons linked to each other also stop here instead of calling
  // each other without end.
  if (!ec || (boActive ? 1 : 0) == (int)m_xFlags.boActive) return;
  CPropInteractiveObject::Activate(boActive);
  const float* at = transform ? transform->position : nullptr;
  CPropInteractiveObject* linked = ec->activatesInteractiveObject ? LinkedObject() : nullptr;
  if (boActive) {
    SwitchOn(ec->effectToSwitchOn.Node(), nullptr);
    UtilSwitchOffEffectRecursive(ec->effectToSwitchOff.Node(), 0, 0, 0);
    if (ec->switchOffPermanentEffect)
      UtilSwitchOffEffectRecursive(m_pxPermanentActivationEffect, 0, 0, 0);
    else
      SwitchOn(m_pxPermanentActivationEffect, at);
    // The link works in one direction only: an ACTIVATE link is switched on by the press, a
    // DEACTIVATE link is switched off by the release further down.
    if (linked && ec->iOActivationFlags == EPSEINTERACTIVE_OBJECT_ACTIVATION_TYPES_ACTIVATE) linked->Activate(1);
    fCurrentActionNode = this;
    // Only marks the list as running; Update then executes it over as many frames as it needs.
    m_boUpdateActivateActions = 1;
    // Removal takes precedence over the animation, because a hidden button has nothing to show.
    if (ec->removeOnActivation) {
      ShowNode(0);
      ExcludeFromSimulation(1);
    } else if (ec->animate && ec->activateAnimation.attributeCRC) {
      PlayOnce(ec->activateAnimation.attributeCRC);
      if (ec->disableCollision) ExcludeFromSimulation(1);
    }
    return;
  }
  SwitchOn(ec->effectToSwitchOff.Node(), nullptr);
  UtilSwitchOffEffectRecursive(ec->effectToSwitchOn.Node(), 0, 0, 0);
  // A hit noted while pressed must not play the hit animation in the next activation.
  m_boActiveButtonHit = 0;
  if (linked && ec->iOActivationFlags == EPSEINTERACTIVE_OBJECT_ACTIVATION_TYPES_DEACTIVATE) linked->Activate(0);
  m_boUpdateDeactivateActions = 1;
  if (ec->removeOnActivation) {
    ShowNode(1);
    ExcludeFromSimulation(0);
  } else if (ec->animate && ec->deactivateAnimation.attributeCRC) {
    PlayOnce(ec->deactivateAnimation.attributeCRC);
    if (ec->disableCollision) ExcludeFromSimulation(0);
  }
}

void CPropInteractiveButton::UpdateActivateActions() {
  // The list runner answers 1 once nothing of the list is pending.
  if (m_boUpdateActivateActions && m_pxEntityInfo)
    m_boUpdateActivateActions = frExecActionList(&m_pxEntityInfo->activateActions) ? 0 : 1;
}

void CPropInteractiveButton::UpdateDeactivateActions() {
  if (m_boUpdateDeactivateActions && m_pxEntityInfo)
    m_boUpdateDeactivateActions = frExecActionList(&m_pxEntityInfo->deactivateActions) ? 0 : 1;
}

// The base frame comes first because it may press or release the button; the list that this starts
// then gets its first run in the same frame.
void CPropInteractiveButton::Update() {
  CPropInteractiveObject::Update();
  UpdateActivateActions();
  UpdateDeactivateActions();
  if (m_xFlags.boActive && m_pxEntityInfo && m_pxEntityInfo->animate) UpdateAnimations();
}

// The press animation outranks the hit animation, which outranks the idle loop. Hits that arrive
// while either of the first two plays are dropped, not queued.
void CPropInteractiveButton::UpdateAnimations() {
  CECInteractiveButton* ec = m_pxEntityInfo;
  const unsigned int activate = ec->activateAnimation.attributeCRC, hit = ec->activatedHitAnimation.attributeCRC,
                     idle = ec->activatedAnimation.attributeCRC;
  if (activate && IsAnimPlaying(activate)) {
    m_boActiveButtonHit = 0;
    return;
  }
  if (hit) {
    if (IsAnimPlaying(hit)) {
      m_boActiveButtonHit = 0;
      return;
    }
    if (m_boActiveButtonHit) {
      m_boActiveButtonHit = 0;
      PlayOnce(hit);
      // Leaves before the idle test, which would otherwise replace the hit animation in the frame
      // it starts.
      return;
    }
  }
  // Started only when it is not already playing, so the loop is not restarted every frame.
  if (idle && !IsAnimPlaying(idle))
    PlayAnimOfType(idle, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

void CPropInteractiveButton::ResetButton() {
  CECInteractiveButton* ec = m_pxEntityInfo;
  if (!ec) return;
  // Both lists are rewound and their running marks cleared together, so Update does not carry on
  // with a half-run list.
  frResetActionList(ec->activateActions);
  frResetActionList(ec->deactivateActions);
  m_boUpdateActivateActions = m_boUpdateDeactivateActions = 0;
  if (!ec->activateAnimation.attributeCRC) return;
  if (CPropInteractiveObject* linked = ec->activatesInteractiveObject ? LinkedObject() : nullptr) linked->Activate(0);
  if (ec->disableCollision) ExcludeFromSimulation(0);
  if (ec->removeOnActivation) ShowNode(1);
}

void CPropInteractiveButton::Reactivate() {
  CPropInteractiveObject::Reactivate();
  ResetButton();
}

// Sets effects only, without actions, animations or the linked object, so it can be repeated for
// an unchanged state. With switchOffPermanentEffect set, the permanent copy runs at boActive 0 and
// stops at 1; with it clear, the reverse.
void CPropInteractiveButton::ApplyEffectStates(int boActive) {
  CECInteractiveButton* ec = m_pxEntityInfo;
  if (!ec) return;
  const float* at = transform ? transform->position : nullptr;
  CFWorldNode* on = boActive ? ec->effectToSwitchOn.Node() : ec->effectToSwitchOff.Node();
  CFWorldNode* off = boActive ? ec->effectToSwitchOff.Node() : ec->effectToSwitchOn.Node();
  SwitchOn(on, nullptr);
  UtilSwitchOffEffectRecursive(off, 0, 0, 0);
  // The permanent copy runs while released when it is switched off by the press, else while pressed.
  if ((boActive != 0) != (ec->switchOffPermanentEffect != 0))
    SwitchOn(m_pxPermanentActivationEffect, at);
  else
    UtilSwitchOffEffectRecursive(m_pxPermanentActivationEffect, 1, 0, 0);
}

void CPropInteractiveButton::EnableNode(int i_nEnabled) {
  CPropInteractiveObject::EnableNode(i_nEnabled);
  ApplyEffectStates(m_xFlags.boActive);
}

// Adds a flag word and, for simulation objects only, a gravity float. Without a body 1.0 is
// written, so the length depends on the node type alone.
int CPropInteractiveButton::UserFunction1(void* i_pParms) {
  CPropInteractiveObject::UserFunction1(i_pParms);
  char** c = g_ppSaveDataPos;
  UtilWriteUint32(c, m_xFlags.m_unAllFlags);
  if (type == EFWORLDNODETYPE_SIMULATIONOBJECT)
    UtilWriteFloat(c, simObjectType == EFSIMOBJECT_BODY && body ? body->gravityMultiplier : 1.0f);
  return 0;
}

int CPropInteractiveButton::UserFunction2(void*) {
  const bool gravity = type == EFWORLDNODETYPE_SIMULATIONOBJECT;
  // Eight bytes cover the flag word and the gravity float, four the flag word alone. The node type
  // must make the same choice here as when saving, or the records after this one would be read
  // from the wrong place.
  if (!ReadInteractiveRecord(gravity ? 8 : 4)) return 0;
  char** c = g_ppSaveDataPos;
  unsigned int flags = 0;
  UtilReadUint32(c, &flags);
  m_xFlags.m_unAllFlags = flags;
  if (gravity) {
    float multiplier = 1.0f;
    UtilReadFloat(c, &multiplier);
    if (simObjectType == EFSIMOBJECT_BODY && body) body->gravityMultiplier = multiplier;
  }
  // The flags were restored without Activate, so the effects have to be brought into line with
  // them here.
  ApplyEffectStates(m_xFlags.boActive);
  if (!m_xFlags.boActive) {
    ResetButton();
    Activate(0);
  }
  return 1;
}

// --- The spawn button ----------------------------------------------------------------------------

CPropInteractiveSpawnButton::CPropInteractiveSpawnButton() : m_pxSpawnNode(nullptr), m_boTeleport(0) {}

void CPropInteractiveSpawnButton::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropInteractiveButton::PostLoadFixup(i_pxWorld, i_nFixupPass);
  auto* ec = entityClass ? dynamic_cast<CECInteractiveSpawnButton*>(entityClass) : nullptr;
  if (!ec) return;
  if (i_nFixupPass == fFirstFixupPassNumber) {
    CFWorldNode* node = ec->spawnNode.Node();
    m_pxSpawnNode = node ? dynamic_cast<CPropBase*>(node) : nullptr;
    m_boTeleport = ec->teleportNode ? 1 : 0;
  }
  // The target is hidden, disabled and, if it has a body, taken out of the simulation until the
  // press undoes all three in Activate.
  if (i_nFixupPass == fLastFixupPassNumber && m_pxSpawnNode) {
    m_pxSpawnNode->ShowNode(0);
    m_pxSpawnNode->EnableNode(0);
    if (m_pxSpawnNode->body) m_pxSpawnNode->ExcludeFromSimulation(1);
  }
}

void CPropInteractiveSpawnButton::Activate(int boActive) {
  // Read before the base call, which changes it. The node is spawned only on a real change from
  // released to pressed, and the later test of boActive confirms that the base accepted the press.
  // A release does not hide the node again.
  const int wasActive = m_xFlags.boActive;
  CPropInteractiveButton::Activate(boActive);
  if (!boActive || wasActive || !m_xFlags.boActive || !m_pxSpawnNode) return;
  // Moved before it is shown, so that it does not appear at its old place first.
  if (m_boTeleport) m_pxSpawnNode->TeleportToNode(this, false, false);
  m_pxSpawnNode->ShowNode(1);
  m_pxSpawnNode->EnableNode(1);
  if (m_pxSpawnNode->body) m_pxSpawnNode->ExcludeFromSimulation(0);
}
