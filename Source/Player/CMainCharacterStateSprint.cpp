/*
 * Runs a held-button dash in two phases and turns physical contacts into hits. GainFocus plays the
 * charge overlays, puts the helmet on and swaps the body's contact callback, saving the old one in
 * the character; Update waits for the overlay chain to end and then opens up movement at the
 * raised speed. From then on SprintContactCallback judges the contacts and may call Stop, which
 * leaves for Hit, while Input leaves for Move. The saved callback must not be put back twice, so
 * Stop and LoseFocus share a marker value for "already returned".
 */
#include "CMainCharacterStateSprint.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Cameras/CCameraManager.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "Game/CSFXManager.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_ReactiveObject.h"

// The running speed's multiple of the walking top speed.
static const float kSprintSpeedScale = 2.0f;
// A contact normal at least this upright is the floor or the ceiling, never a sprint hit.
static const float kFloorNormalY = 0.9f;
// Head-first: within 60 degrees of the facing (the character the contact's first body), or beyond
// 120 degrees (its second body, the normal the other way round).
static const float kHeadFirstAngle = 1.0472f, kHeadFirstAngleReversed = 2.0944f;
// The wobble of a stop.
static const float kStopWobbleAmplitude = 15.0f, kStopWobbleDuration = 0.5f, kStopWobblesPerSecond = 6.0f;
static const int kStopWobbleStyle = 2;
// The saved contact callback has been given back already.
static void* const kCallbackRestored = (void*)-1;
static const float kFootstepsOff = 0.5f;

static void ForceCameraBehind() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxCameraManager) level->m_pxCameraManager->ForceActiveCameraBehindTarget();
}

static CSFXManager* LevelSounds() {
  return g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel->m_pxSFXManager : nullptr;
}

/// The charge-start sound of the character's kind, or 0.
static unsigned int ChargeStartSound(CPropMainCharacter* c) {
  switch (c->ControlType()) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN:
      return g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_QUILLFIN_CHARGE_START];
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE:
      return g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_TOBBLE_CHARGE_STATE];
    default: return 0;
  }
}

// Null when the character has no info, no helmet node or a node that is not a prop, so callers
// test the result before use.
static CPropBase* Helmet(CPropMainCharacter* c) {
  const CECMainCharacter* info = c->MainCharacterInfo();
  CFWorldNode* node = info ? info->chargeHelmet.Node() : nullptr;
  return node ? dynamic_cast<CPropBase*>(node) : nullptr;
}

static void PlayHelmetAnim(CPropBase* helmet, const char* name, EFAnimLoopStyle loop, float blend) {
  helmet->PlayAnimOfType(bkStringCRC(name, 0), loop, EFANIMIGNORE_NONE, 0, -1, blend, 1.0f, 0.0f);
}

void CMainCharacterStateSprint::GainFocus() {
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (!anims) {
    // Nothing was saved or installed: leaving must not install what another state left in the save.
    c->m_pLastCallback = kCallbackRestored;
    return;
  }
  CMainCharacterState::GainFocus();
  m_eSprintSubstate = ESPRINTSUBSTATE_CHARGE;
  // Both start overlays are cut without a blend, because the one from a sprint that has just ended
  // may still be fading over its 0.2 seconds.
  anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_SPRINT_START, 0.0f);
  anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_SPRINT_START2, 0.0f);
  // m_bStartAnim flips between 0 and 1, so successive sprints alternate the two start overlays.
  // The sum needs SPRINT_START2 to be numbered directly after SPRINT_START.
  const int start = EPSEOVERLAY_ANIM_ID_SPRINT_START + m_bStartAnim;
  anims->OverlaySingleAnim(start, 0.2f, 0.2f, 0);
  // Update uses this chain as the clock of the charge: without it the sprint would begin on the
  // next Update.
  anims->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONBLENDOUT, EPSEOVERLAY_ANIM_ID_SPRINT_RUN, start, 0.2f, 0.2f);
  m_bStartAnim = 1 - m_bStartAnim;
  if (CPropBase* helmet = Helmet(c)) {
    helmet->EnableNode(1);
    helmet->ShowNode(1);
    helmet->MakeAttachment(c, bkStringCRC("head", 0), 0xC0000000u, nullptr);
    PlayHelmetAnim(helmet, "sprintstart", EFANIMLOOPSTYLE_NONE, 0.0f);
    // The start pose at once, not on the helmet's next update.
    if (helmet->actorResource) helmet->actorResource->Update(0.0f);
  }
  // Movement is held off for the charge; Update sets the flag again when the running begins.
  c->m_uCommonControlFlags &= ~COMMONCONTROL_boEnableMovement;
  // The old callback is read before the new one goes in; the other way round the save would hold
  // SprintContactCallback itself.
  c->m_pLastCallback = (void*)c->GetContactCallback();
  c->SetContactCallback(SprintContactCallback);
  const unsigned int sound = ChargeStartSound(c);
  CSFXManager* sounds = LevelSounds();
  if (sound && sounds && c->movingTransform)
    m_pxSprintSound = sounds->PlayAdvancedSound(sound, 255, 0, c->movingTransform, c->movingTransform->position, 0, 0, 0,
                                                (unsigned int)-1, 0.0f);
  ForceCameraBehind();
}

void CMainCharacterStateSprint::Input() {
  CPropMainCharacter* c = MainCharacter();
  // The button is read as held or not held, so letting go in either phase, even in mid-charge,
  // asks for Move.
  if (!(c->m_xControlData.m_uFlags & CONTROL_boSpecialDown)) {
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
    if (CSFXManager* sounds = LevelSounds())
      if (lead) sounds->StopSound(lead->m_nSprintSoundCRC);
  }
  c->FallTest(1);
  c->JumpTest();
  // A jump out of a sprint has no double jump.
  c->m_xStates.xJump.m_boCanDoubleJump = 0;
}

void CMainCharacterStateSprint::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  c->CommonMovement();
  if (g_globalData.m_pxMusicHandler) g_globalData.m_pxMusicHandler->AddExcitement(EMUSICEXCITEMENT_TYPE_SPRINTING);
  if (m_eSprintSubstate != ESPRINTSUBSTATE_CHARGE) return;
  // The charge lasts until the start overlay has blended out into the run overlay.
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (anims && anims->m_eChainMode != EOVERLAYANIMCHAIN_NONE) {
    ForceCameraBehind();
    // Cleared after CommonMovement, so whatever vertical speed that call left is dropped for the
    // length of the charge.
    c->m_vMovementVelocity60ths[1] = 0.0f;
    return;
  }
  // Reached once per sprint, as the substate test above returns on later frames. LoseFocus takes
  // the sprint flags, the speed and the trail back.
  m_eSprintSubstate = ESPRINTSUBSTATE_SPRINT;
  if (CPropBase* helmet = Helmet(c)) PlayHelmetAnim(helmet, "endbreathe", EFANIMLOOPSTYLE_TYPE, 0.1f);
  c->m_uCommonControlFlags |= COMMONCONTROL_boEnableMovement | COMMONCONTROL_boSprint | COMMONCONTROL_boTurnCircle;
  c->m_fSpeedScale = kSprintSpeedScale;
  c->m_bBubbleTrail = 1;
}

/// The prop owning the body, or null.
static CPropBase* PropOf(_TBBody* body) {
  if (!body || !body->feSimulationObjectNode) return nullptr;
  // The pointer is taken as a CFWorldNode before it is tested for being a prop, so a body must
  // store a CFWorldNode there.
  return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
}

/// A reactive object (of that class or one derived from it) that the sprint runs through.
static bool SprintsThrough(CPropBase* prop) {
  const CFEntityClass* ec = prop->entityClass;
  if (!ec || (ec->classEnum != EFENTITYCLASSID_REACTIVE_OBJECT && !ec->HasParentClass(EFENTITYCLASSID_REACTIVE_OBJECT)))
    return false;
  // The class id alone is not enough: the flag sits in the reactive class's own data, and if this
  // cast fails the object counts as solid.
  const CECReactiveObject* reactive = dynamic_cast<const CECReactiveObject*>(ec);
  return reactive && reactive->sprintThrough;
}

// Walks the linked contacts, at most i_nContacts of them, and judges each one twice: does the
// other prop take a hit, and does the contact stop the run. stopAt keeps the last contact that
// qualifies, and Stop waits until the loop is over, so the remaining contacts still deliver their
// hits before the state changes.
int CMainCharacterStateSprint::SprintContactCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody*,
                                                     _TBSimulationContact* i_pxContact, int i_nContacts) {
  CPropBase* owner = PropOf(i_pxBody1);
  CPropMainCharacter* c = owner ? dynamic_cast<CPropMainCharacter*>(owner) : nullptr;
  if (!c) return 1;
  CMainCharacterStateSprint& sprint = c->m_xStates.xSprint;
  const bool running = sprint.m_eSprintSubstate == ESPRINTSUBSTATE_SPRINT;
  _TBSimulationContact* stopAt = nullptr;
  _TBSimulationContact* contact = i_pxContact;
  for (int i = 0; contact && i < i_nContacts; ++i, contact = contact->next) {
    // A contact may hold the character as either body, whatever the order of the callback's
    // arguments, and the direction of the normal depends on it.
    const bool characterFirst = contact->body1 == i_pxBody1;
    CPropBase* other = PropOf(characterFirst ? contact->body2 : contact->body1);
    float* normal = contact->collision.normal;
    float* impact = contact->collision.impact;
    // While charging, every prop touched gets a general hit with a last argument of 0, floors
    // included. While running, only a contact whose normal leans more than about 26 degrees from
    // the vertical (0.9 is the cosine) gives the sprint hit.
    if (!running) {
      if (other) other->Hit(EPSEHIT_TYPE_PLAYER_GENERAL, c, normal, impact, 0.0f);
    } else if (other && fabsf(normal[1]) < kFloorNormalY) {
      other->Hit(EPSEHIT_TYPE_PLAYER_SPRINT, c, normal, impact, 1.0f);
    }
    // Set ahead of the run-through test, so an enemy stops the sprint at any contact angle, even
    // if its class is marked sprintThrough.
    if (running && other && other->IsEnemy()) stopAt = contact;
    if ((other && SprintsThrough(other)) || !c->nextTransform) continue;
    float forward[4];
    bmVanillaQuatToForwardVector(forward, c->nextTransform->orientation);
    float dot = forward[0] * normal[0] + forward[1] * normal[1] + forward[2] * normal[2];
    // Rounding can push the dot product just past 1, where acosf gives NaN and both comparisons
    // below would fail.
    dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
    const float angle = acosf(dot);
    // With the character first, a dot product of 0.8 gives about 37 degrees, under 60, and stops
    // the run. With the character second the same wall gives -0.8 and about 143 degrees, beyond
    // 120. A glancing touch of 0.3 gives 73 or 107 degrees and lets the run go on.
    if ((characterFirst && angle < kHeadFirstAngle) || (!characterFirst && angle > kHeadFirstAngleReversed))
      stopAt = contact;
  }
  // A head-first contact during the charge-up does not stop it.
  if (stopAt && running) Stop(c, stopAt->collision.impact);
  return 1;
}

void CMainCharacterStateSprint::Stop(CPropMainCharacter* c, float* i_vImpactPoint) {
  c->ApplyRecoil(i_vImpactPoint);
  c->m_xStateSystem.ChangeToState(&c->m_xStates.xHit);
  c->StartHitFX(nullptr, i_vImpactPoint);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->cameraContext)
    level->cameraContext->Wobble(kStopWobbleAmplitude, kStopWobbleDuration, kStopWobbleStyle, kStopWobblesPerSecond);
  // Giving the callback back here and leaving the marker makes LoseFocus skip its own restore. A
  // null save does not enter this branch and is left for LoseFocus to install.
  if (c->m_pLastCallback) {
    c->SetContactCallback((TBBodyContactCallback)c->m_pLastCallback);
    c->m_pLastCallback = kCallbackRestored;
  }
}

void CMainCharacterStateSprint::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  c->m_uCommonControlFlags &= ~(COMMONCONTROL_boSprint | COMMONCONTROL_boTurnCircle);
  c->m_fSpeedScale = 1.0f;
  c->m_bBubbleTrail = 0;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    // On the way to Hit the overlays are cut at once instead of fading over the hit reaction. This
    // needs m_nextState to name the state being entered at this point.
    const float blend = m_stateSystem->m_nextState == &c->m_xStates.xHit ? 0.0f : 0.2f;
    for (int id : {EPSEOVERLAY_ANIM_ID_SPRINT_START, EPSEOVERLAY_ANIM_ID_SPRINT_START2, EPSEOVERLAY_ANIM_ID_SPRINT_RUN})
      anims->StopOverlayAnim(id, blend);
  }
  const CECMainCharacter* info = c->MainCharacterInfo();
  if (CFWorldNodeEffect* trail = info ? dynamic_cast<CFWorldNodeEffect*>(info->bubbleRunTrailFX.Node()) : nullptr)
    trail->SwitchOff();
  if (CPropBase* helmet = Helmet(c)) {
    helmet->BreakAttachment();
    PlayHelmetAnim(helmet, "breathe", EFANIMLOOPSTYLE_TYPE, 0.1f);
    helmet->EnableNode(0);
    helmet->ShowNode(0);
  }
  // The sprint's speed must not carry over into the next state. The fourth component stays 1, as
  // in the other states' velocity resets.
  float* v = c->m_vMovementVelocity60ths;
  v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  if (c->m_pLastCallback != kCallbackRestored) c->SetContactCallback((TBBodyContactCallback)c->m_pLastCallback);
  c->DeactivateFootstepSounds(kFootstepsOff);
  // The sound is stopped by its id, looked up again here; the stored m_pxSprintSound pointer is
  // merely dropped.
  const unsigned int sound = ChargeStartSound(c);
  if (CSFXManager* sounds = LevelSounds())
    if (sound) sounds->StopSound(sound);
  m_pxSprintSound = nullptr;
}
