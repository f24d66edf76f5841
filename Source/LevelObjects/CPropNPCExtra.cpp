// The background character (see the header).
#include "CPropNPCExtra.h"

#include <math.h>
#include <string.h>

#include "CSplineManager.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/CSpeechManager.h"
#include "Game/UtilMaths.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTrackingTransform.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_NPCInteraction.h"

namespace {
// Runs a background character through four states: idle, greet, interact and spline patrol. Each
// frame Update steps the current state and then checks the player's distance to start a greeting,
// while PostUpdate handles state changes and feeds the moving transform's velocity to the
// character controller. The states steer by turning the next orientation and blending that
// velocity, and they return through idle, which decides when to patrol again. m_boStoppedToGreet
// links greeting and idling: it allows one greeting per approach and keeps the character from
// walking off while the player is near.
const float kPi = 3.14159265358979f;
const float kGreetDistanceSqr = 62500.0f;  // 250 units
const float kTurnPer60th = 0.1f;           // radians
const float kFacedAngle = 0.01f;
const float kIdleChance = 0.2f;
const float kAnimBlend = 0.5f, kObjectAnimBlend = 0.12f;

// Lies between 0 and 1 as long as bmVanillaRand stays within 0 to 32767.
float Random01() { return (float)bmVanillaRand() / 32767.0f; }

unsigned int Anim(EGlobalStringCRC i) { return g_globalData.m_xStringCRCs.GetCRC(i); }

void Play(CPropBase* p, unsigned int crc, EFAnimLoopStyle loop) {
  p->PlayAnimOfType(crc, loop, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
}

/// The square root as the character's movement has always measured it: the exponent halved for a
/// first guess, then one Newton step.
float RoughSqrt(float v) {
  // Zero and negative input end here, which also keeps the guess out of a division by zero.
  if (v <= 0.0f) return 0.0f;
  unsigned int bits;
  memcpy(&bits, &v, sizeof bits);
  // The shift halves the exponent together with its bias of 127, and the added constant restores
  // the lost half. For 4 the guess is exactly 2; for 2 it is 1.5, which the Newton step improves
  // to about 1.4167.
  bits = (bits >> 1) + (127u << 22);
  float guess;
  memcpy(&guess, &bits, sizeof guess);
  return 0.5f * (guess + v / guess);
}

// Prefers the pose being prepared for the next frame. The result is null when the prop has neither
// transform, which TurnTowards checks.
CFTransform* Next(CPropBase* p) { return p->nextTransform ? p->nextTransform : p->transform; }

/// Turns the character's next orientation towards the XZ direction by the frame's share of the turn
/// rate; the angle there was to turn. A direction of no length leaves it as it is.
float TurnTowards(CPropBase* p, const float* d) {
  CFTransform* t = Next(p);
  if (!t || d[0] * d[0] + d[2] * d[2] < 1e-12f) return 0.0f;
  float q[4];
  bmVanillaDirectionToQuat(q, d, 0.0f);
  float turned[4];
  // The limit grows with the frame: 0.1 radians for one sixtieth, 0.2 for two.
  const float left = bmVanillaQuatSlerpAtFixedSpeed(turned, t->orientation, q, kTurnPer60th * CFSystem::deltaT60ths);
  QuatNormSafe(t->orientation, turned);
  // The orientation was written directly, so the transform has to be marked as changed by hand.
  t->flags.dirtyTransform = 1;
  return left;
}

// Height is dropped, so characters turn and walk level whatever the target's height. The caller
// must have checked that p has a transform.
void XZTo(const CPropBase* p, const float* target, float* d) {
  d[0] = target[0] - p->transform->position[0];
  d[1] = 0.0f;
  d[2] = target[2] - p->transform->position[2];
  d[3] = 1.0f;
}
}  // namespace

// --- The state system and states -------------------------------------------------------------------

int CNPCExtraStateSystem::ChangeToState(Util_CState* newState) {
  // A locked system refuses every change and returns 0; the current state stays.
  if (m_boLockState) return 0;
  return Util_CStateSystem::ChangeToState(newState);
}

void CNPCExtraState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  CNPCExtraStateSystem* system = static_cast<CNPCExtraStateSystem*>(stateSystem);
  // The owner is copied from the state system, so it must be set there before any state is set up;
  // the CPropNPCExtra constructor does that.
  m_pxNPC = system ? static_cast<CPropNPCExtra*>(system->m_pxNPC) : nullptr;
}

float CNPCExtraState::TravelAndFacePosition(float* i_vPosition, float i_fSpeedModify) {
  if (!m_pxNPC->transform) return 0.0f;
  float d[4];
  XZTo(m_pxNPC, i_vPosition, d);
  TurnTowards(m_pxNPC, d);
  if (CFMovingTransform* m = m_pxNPC->movingTransform) {
    // The wanted velocity is a tenth of the remaining offset, so the character hurries when far
    // behind and slows as it closes in. At 20 units and a modifier of 1 it wants 2 units per
    // sixtieth, and each call blends a tenth of the way there, 0.2 from a standstill.
    float want[4] = {d[0] * i_fSpeedModify * 0.1f, 0.0f, d[2] * i_fSpeedModify * 0.1f, 1.0f};
    bmVectorXZLerp(m->velocityPer60th, m->velocityPer60th, want, 0.1f);
  }
  return RoughSqrt(d[0] * d[0] + d[2] * d[2]);
}

// Returns the angle that was left before this call's turn, so callers see the facing done one
// update after the last large step. Without a transform it returns 0, which they take as already
// facing.
float CNPCExtraState::FacePosition(float* i_vPosition) {
  if (!m_pxNPC->transform) return 0.0f;
  float d[4];
  XZTo(m_pxNPC, i_vPosition, d);
  return TurnTowards(m_pxNPC, d);
}

void CNPCExtraStateIdle::GainFocus() {
  CNPCExtraState::GainFocus();
  m_pxNPC->StopSimulationMovement();
  Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_BREATHE), EFANIMLOOPSTYLE_TYPE);
  // Between 2 and 6 seconds before the first decision to walk on.
  m_fIdleTime = Random01() * 4.0f + 2.0f;
}

void CNPCExtraStateIdle::Update() {
  CNPCExtraState::Update();
  // A character without a patrol has nowhere to return to, so it idles until a greeting or an
  // interaction takes over.
  if (m_pxNPC->m_ePatrolType == EPSENPC_PATROL_TYPES_NONE) return;
  m_fIdleTime -= CFSystem::deltaTSeconds;
  if (m_fIdleTime > 0.0f) return;
  // Staying gives up to 4 more seconds, after which the question is asked again.
  if (m_pxNPC->ShouldNPCEnterIdle())
    m_fIdleTime = Random01() * 4.0f;
  else
    m_pxNPC->ReturnToPatrolling();
}

void CNPCExtraStateGreet::GainFocus() {
  CNPCExtraState::GainFocus();
  m_pxNPC->StopSimulationMovement();
  // Greet sets this flag before the change of state. Without a turn the greeting animation starts
  // at once, and no speech is started on that path.
  if (m_boTurnToGreet)
    Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_TURN), EFANIMLOOPSTYLE_TYPE);
  else
    Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_GREET), EFANIMLOOPSTYLE_NONE);
}

void CNPCExtraStateGreet::Update() {
  CNPCExtraState::Update();
  if (m_boTurnToGreet) {
    // The flag is cleared on arrival, so the animation and the speech start once and later updates
    // only wait for the animation to end.
    if (FacePosition(m_vGreetLocation) <= kFacedAngle) {
      m_boTurnToGreet = 0;
      Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_GREET), EFANIMLOOPSTYLE_NONE);
      m_pxNPC->SpeakGreeting();
    }
  } else if (!m_pxNPC->IsAnimPlaying(Anim(ESTRINGCRC_ANIM_GREET))) {
    // Goes to idle rather than to the patrol. While the player stays near, ShouldNPCEnterIdle
    // keeps answering yes, so the character remains standing there.
    m_stateSystem->ChangeToState(&m_pxNPC->m_xStates.xIdle);
  }
}

void CNPCExtraStateInteract::StartAnims() {
  Play(m_pxNPC, m_unNPCInteractAnimCRC, EFANIMLOOPSTYLE_NONE);
  // The object's animation is optional: a zero CRC, no node or a node without an animating actor
  // leaves only the character's own.
  if (m_unObjectInteractAnimCRC && m_pxInteractNode)
    if (CFAnimatingActorResource* actor = m_pxInteractNode->AnimatingActor())
      actor->PlayAnimOfType(m_unObjectInteractAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kObjectAnimBlend,
                            1.0f, 0.0f, nullptr);
}

void CNPCExtraStateInteract::GainFocus() {
  CNPCExtraState::GainFocus();
  // Worked out on each entry, since the interaction may have no object; then there is nothing to
  // face and the animations start directly.
  m_boTurnToInteract = m_pxInteractNode != nullptr;
  m_pxNPC->StopSimulationMovement();
  if (m_boTurnToInteract)
    Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_TURN), EFANIMLOOPSTYLE_TYPE);
  else
    StartAnims();
}

void CNPCExtraStateInteract::Update() {
  CNPCExtraState::Update();
  if (m_boTurnToInteract) {
    if (!m_pxInteractNode->transform) return;
    if (FacePosition(m_pxInteractNode->transform->position) <= kFacedAngle) {
      m_boTurnToInteract = 0;
      StartAnims();
    }
  } else if (!m_pxNPC->IsAnimPlaying(m_unNPCInteractAnimCRC)) {
    m_stateSystem->ChangeToState(&m_pxNPC->m_xStates.xIdle);
  }
}

void CNPCExtraStateSplinePatrol::GainFocus() {
  CNPCExtraState::GainFocus();
  // The spline manager is switched on only for the patrol and off again in LoseFocus, so it is not
  // left enabled while the character idles or greets.
  if (m_pxNPC->m_pxSplineManager) m_pxNPC->m_pxSplineManager->EnableSplineManager(1);
  Play(m_pxNPC, Anim(ESTRINGCRC_ANIM_WALK), EFANIMLOOPSTYLE_TYPE);
  m_fTimeTillIdleTest = Random01() * 4.0f + 4.0f;
}

void CNPCExtraStateSplinePatrol::Update() {
  CNPCExtraState::Update();
  CSplineManager* spline = m_pxNPC->m_pxSplineManager;
  // The character chases the tracking transform instead of being placed on the spline, so it may
  // trail behind and cut corners a little.
  if (spline && spline->trackingTrans) TravelAndFacePosition(spline->trackingTrans->position, 1.0f);
  m_fTimeTillIdleTest -= CFSystem::deltaTSeconds;
  if (m_fTimeTillIdleTest > 0.0f) return;
  // Asked every 4 to 8 seconds; a no starts a new interval and the walk goes on.
  if (m_pxNPC->ShouldNPCEnterIdle())
    m_stateSystem->ChangeToState(&m_pxNPC->m_xStates.xIdle);
  else
    m_fTimeTillIdleTest = Random01() * 4.0f + 4.0f;
}

void CNPCExtraStateSplinePatrol::LoseFocus() {
  CNPCExtraState::LoseFocus();
  if (m_pxNPC->m_pxSplineManager) m_pxNPC->m_pxSplineManager->EnableSplineManager(0);
}

// --- The character ---------------------------------------------------------------------------------

CPropNPCExtra::CPropNPCExtra()
    : m_pxSplineManager(nullptr), m_ePatrolType(EPSENPC_PATROL_TYPES_NONE), m_fPatrolVelocity(0.0f),
      m_boBounceOnSpline(0), m_boStoppedToGreet(0), m_fDistanceToPlayerSqr(0.0f) {
  // Has to happen before PostLoadFixup sets up the states, which read their character from here.
  m_xStateSystem.m_pxNPC = this;
}

CPropNPCExtra::~CPropNPCExtra() {}

CECNPCExtra* CPropNPCExtra::NPCInfo() const { return entityClass ? dynamic_cast<CECNPCExtra*>(entityClass) : nullptr; }

void CPropNPCExtra::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    const CECNPCExtra* info = NPCInfo();
    m_fPatrolVelocity = info ? info->patrolVelocity : 0.0f;
    m_ePatrolType = info ? info->patrolStyle : EPSENPC_PATROL_TYPES_NONE;
    m_pxSplineManager = nullptr;
    if (m_ePatrolType == EPSENPC_PATROL_TYPES_SPLINE) {
      CFWorldNode* node = info->patrolSpline.Node();
      m_pxSplineManager = node ? dynamic_cast<CSplineManager*>(node) : nullptr;
      // A patrol whose node is missing or of another type becomes no patrol, so later code may
      // take a spline patrol to have its manager.
      if (!m_pxSplineManager) m_ePatrolType = EPSENPC_PATROL_TYPES_NONE;
    } else if (m_ePatrolType != EPSENPC_PATROL_TYPES_NONE) {
      m_ePatrolType = EPSENPC_PATROL_TYPES_NONE;  // a random walk is not offered: the character stands
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (m_pxSplineManager) {
    m_pxSplineManager->ResetSplineTime(-1.0f);
    if (m_pxSplineManager->trackingTrans) {
      float p[4], q[4];
      memcpy(p, m_pxSplineManager->trackingTrans->position, sizeof p);
      memcpy(q, m_pxSplineManager->trackingTrans->orientation, sizeof q);
      // Adds half a turn about Y to the tracking transform's orientation before the character
      // takes it over.
      QuatYAdd(q, kPi);
      TeleportToPoint(p, q, nullptr);
    }
    m_pxSplineManager->EnableSplineManager(0);
    // The patrol velocity is per sixtieth and is passed on per second: 2 becomes 120.
    m_pxSplineManager->SetSpeed(m_fPatrolVelocity * 60.0f);
  }
  // The first state's system pointer shows whether the setup was done, so a repeated last pass
  // does not do it twice.
  if (!m_xStates.xIdle.m_stateSystem) {
    m_xStates.xIdle.Setup("Idle", &m_xStateSystem);
    m_xStates.xGreet.Setup("Greet", &m_xStateSystem);
    m_xStates.xInteract.Setup("Interact", &m_xStateSystem);
    m_xStates.xSplinePatrol.Setup("SplinePatrol", &m_xStateSystem);
  }
  // Must follow the state setup, which gives the states their character, and the disabling above,
  // which would otherwise switch off a patrol just begun.
  ReturnToPatrolling();
  if (_TBBody* b = Body()) bcBodySetPushingGroups(b, 1, 1, 0, 0);
  SetCharacter(1, 1, 1, 1);
  if (character) {
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(character->inputVelocity, still, sizeof still);
    memcpy(character->originalInputVelocity, still, sizeof still);
  }
}

void CPropNPCExtra::Update() {
  CPropCharacter::Update();
  m_xStateSystem.Update();
  const Util_CState* state = m_xStateSystem.m_currentState;
  // A greeting or an interaction is not interrupted by a new greeting, and the stored distance is
  // not refreshed meanwhile.
  if (state == &m_xStates.xGreet || state == &m_xStates.xInteract) return;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  if (!player || !player->transform || !transform) return;
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = player->transform->position[i] - transform->position[i];
  m_fDistanceToPlayerSqr = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // One greeting per approach. At 200 units the square is 40000, within 62500, so the character
  // greets and the flag is set; at 260 it is 67600 and the flag clears, ready for the next visit.
  if (!m_boStoppedToGreet && m_fDistanceToPlayerSqr <= kGreetDistanceSqr)
    Greet(player);
  else if (m_boStoppedToGreet && m_fDistanceToPlayerSqr > kGreetDistanceSqr)
    m_boStoppedToGreet = 0;
}

void CPropNPCExtra::PostUpdate() {
  CPropCharacter::PostUpdate();
  m_xStateSystem.CheckForStateChange();
  if (nodeFlags.isStatic || !movingTransform) return;
  float v[4];
  // The states steer in units per sixtieth while the character is given the velocity per second,
  // so 2 becomes 120.
  for (int i = 0; i < 3; ++i) v[i] = movingTransform->velocityPer60th[i] * 60.0f;
  v[3] = 1.0f;
  Character_SetInputVelocity(v, 0);
}

EPropBaseType CPropNPCExtra::GetType() { return EPROPBASE_NPC; }

int CPropNPCExtra::ShouldNPCEnterIdle() {
  if (m_boStoppedToGreet) return 1;
  // True for about one draw in five: 0.1 gives 0.5 and the character idles, 0.5 gives 2.5 and it
  // does not.
  return Random01() / kIdleChance < 1.0f;
}

// A random patrol would change nothing here, but PostLoadFixup has already turned it into none,
// which leads to idle.
void CPropNPCExtra::ReturnToPatrolling() {
  if (m_ePatrolType == EPSENPC_PATROL_TYPES_SPLINE)
    m_xStateSystem.ChangeToState(&m_xStates.xSplinePatrol);
  else if (m_ePatrolType != EPSENPC_PATROL_TYPES_RANDOM)
    m_xStateSystem.ChangeToState(&m_xStates.xIdle);
}

void CPropNPCExtra::Greet(CPropBase* i_pxNodeToGreet) {
  m_boStoppedToGreet = 1;
  CNPCExtraStateGreet& greet = m_xStates.xGreet;
  if (i_pxNodeToGreet && i_pxNodeToGreet->transform) {
    // The position is copied, so the character faces where the other stood when the greeting began
    // and does not follow later movement.
    memcpy(greet.m_vGreetLocation, i_pxNodeToGreet->transform->position, sizeof greet.m_vGreetLocation);
    greet.m_boTurnToGreet = 1;
  } else {
    greet.m_boTurnToGreet = 0;
  }
  // Comes last, because the state's GainFocus reads the fields filled in above.
  m_xStateSystem.ChangeToState(&greet);
}

void CPropNPCExtra::Interact(CPropBase* i_pxNodeToInteract, unsigned int i_unNPCInteractAnim,
                             unsigned int i_unObjectInteractAnim) {
  CNPCExtraStateInteract& interact = m_xStates.xInteract;
  // Null is allowed and means an interaction on the spot, without turning first.
  interact.m_pxInteractNode = i_pxNodeToInteract;
  interact.m_unNPCInteractAnimCRC = i_unNPCInteractAnim;
  interact.m_unObjectInteractAnimCRC = i_unObjectInteractAnim;
  m_xStateSystem.ChangeToState(&interact);
}

void CPropNPCExtra::SpeakGreeting() {
  const CECNPCExtra* info = NPCInfo();
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  CConversationManager* conversations = resident ? resident->m_pxConversationManager : nullptr;
  if (!info || !conversations) return;
  // The subtitle colour is passed only for an undefined speaker type; for the others the pointer
  // is null.
  const TFColour* colour = info->speakerType == EPSESPEAKER_TYPE_UNDEFINED ? &info->subtitleColour : nullptr;
  conversations->StartSimpleConversation(info->greetSpeech.attributeCRC, this, 100, info->speakerType, colour, 0,
                                         EPSESPEECH_GROUP_NOOF, 0, 0);
}

// --- Script action ----------------------------------------------------------------------------------

void NPCInteraction(CFFunctionActionParms* parms) {
  CFNPCInteraction* b = static_cast<CFNPCInteraction*>(parms);
  CFWorldNode* node = b->npc.Node();
  CPropNPCExtra* npc = node ? dynamic_cast<CPropNPCExtra*>(node) : nullptr;
  // A node that is missing or not a background character makes the action do nothing. A missing
  // object still lets it run, without a turn.
  if (!npc) return;
  CFWorldNode* object = b->object.Node();
  npc->Interact(object ? dynamic_cast<CPropBase*>(object) : nullptr, b->npcAnim.attributeCRC, b->objectAnim.attributeCRC);
}
