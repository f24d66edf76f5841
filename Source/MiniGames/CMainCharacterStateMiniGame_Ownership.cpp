// The giant's business-ownership state (see the header).
#include "CMainCharacterStateMiniGame_Ownership.h"

#include <math.h>

#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CPropCharacterAnimSystem.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeEffect.h"

// --- Tuning ---
static const float OWNERSHIP_STICK_SCALE = 3.052503e-5f;  // 1 / 32760
// Ceiling, in seconds, for m_fWiggleAmplitude, which Input() uses as the time since the stick last
// changed side.
static const float OWNERSHIP_WIGGLE_MAX = 2.0f;
// A side change sooner than this many seconds after the previous one sets m_boAutoSyncAnim.
static const float OWNERSHIP_AUTOSYNC_TIME = 0.15f;
static const float OWNERSHIP_WALK_SPEED = 800.0f;  // units a second
static const float OWNERSHIP_SIGN_BLEND = 0.5f;
static const float OWNERSHIP_SWING_BLEND = 0.01f;
static const float OWNERSHIP_START_BLEND = 0.2f;
static const float OWNERSHIP_TIMEOUT_BLEND = 1.0f;
// The m_fAnimSpeed that plays a swing at normal rate: the default 500 / 500 gives 1.0.
static const float OWNERSHIP_ANIM_SPEED_UNIT = 500.0f;
// Normalised frame at which the sign's "newsign" animation is frozen while the character's overlay
// finishes.
static const float OWNERSHIP_NEWSIGN_HOLD_FRAME = 0.95f;
static const float OWNERSHIP_TIME = 20.0f;
static const float OWNERSHIP_PI = 3.14159265f;

namespace {

/// The sign prop's animations.
unsigned int SignAnim(const char* i_szName) { return bkStringCRC(i_szName, 0); }

/// The heading (0..2pi) of a node facing along +Z turned by the orientation.
float Heading(const float* q) {
  // These are the x and z parts of the rotated +Z axis, with q stored as x, y, z, w. For q = (0,
  // 0.7071, 0, 0.7071), fx is 1 and fz is 0, so the heading is a quarter turn.
  const float fx = 2.0f * (q[0] * q[2] + q[3] * q[1]);
  const float fz = 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]);
  float h = atan2f(fx, fz);
  // atan2f returns -pi..pi, so negative angles move up a full turn to keep the 0..2pi range
  // TurnTime() relies on.
  if (h < 0.0f) h += 2.0f * OWNERSHIP_PI;
  return h;
}

/// Seconds to turn between two orientations: a quarter turn a second, the shorter way round.
float TurnTime(const float* from, const float* to) {
  // Headings 0.1 and 6.1 differ by 6.0, which is more than pi, so the short way is 0.283 radians
  // and the turn takes about 0.18 seconds.
  float d = fabsf(Heading(from) - Heading(to));
  if (d > OWNERSHIP_PI) d = 2.0f * OWNERSHIP_PI - d;
  return d / (OWNERSHIP_PI * 0.5f);
}

// Null for a missing node or transform; the Setup methods take that as a step of zero length.
const float* Position(CFWorldNode* n) { return n && n->nextTransform ? n->nextTransform->position : nullptr; }
const float* Orientation(CFWorldNode* n) { return n && n->nextTransform ? n->nextTransform->orientation : nullptr; }

void Copy4(float* dst, const float* src) {
  for (int k = 0; k < 4; ++k) dst[k] = src[k];
}

// The range check matters because m_eWinAnim holds EPSEOVERLAY_ANIM_ID_LAST_ENTRY until
// SetGameData() runs. A null animation system reads as nothing active, so waits for an overlay to
// end pass at once.
int Active(const CPropCharacterAnimSystem* a, int id) {
  return a && id >= 0 && id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY && a->m_boaOverlayActive[id];
}
void Stop(CPropCharacterAnimSystem* a, int id, float blendOut) {
  if (a) a->StopOverlayAnim(id, blendOut);
}
void Overlay(CPropCharacterAnimSystem* a, int id, float in, float out) {
  if (a) a->OverlaySingleAnim(id, in, out, 0);
}
// Queues an overlay to follow another as it blends out. The state machine then watches Active() to
// learn when the follower has taken over.
void ChainOnBlendOut(CPropCharacterAnimSystem* a, int next, int source, float in, float out) {
  if (a) a->OverlayChainSingleAnim(EOVERLAYANIMCHAIN_ONBLENDOUT, next, source, in, out);
}

/// Starts a sign animation held still (its frame is driven from an overlay), unless it plays already.
void StartSign(CPropBase* sign, unsigned int anim) {
  // Follow() comes through here every frame, so without this test the animation would restart each
  // time.
  if (!sign || sign->IsAnimPlaying(anim)) return;
  sign->PlayAnimOfType(anim, EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1, OWNERSHIP_SIGN_BLEND, 1.0f, 0.0f);
  // With the speed at zero the sign moves only when SetAnimFrame() is called, which keeps it in
  // step with the character.
  sign->SetAnimSpeed(0, 0.0f, 0.0f, 1);
  sign->SetAnimFrame(anim, 0.0f);
}

/// The sign's animation at the overlay's normalised frame.
void Follow(CPropBase* sign, const CPropCharacterAnimSystem* a, unsigned int anim, int overlay) {
  if (!sign) return;
  StartSign(sign, anim);
  sign->SetAnimFrame(anim, a ? a->GetOverlayAnimFrame(overlay, 1) : 0.0f);
}

void HideTimer() {
  if (g_globalData.m_pxCurrentLevel) g_globalData.HideHUD(EPSEGAME_VARIABLE_NIMBREL_TIMER, 0);
}

}  // namespace

// m_eLastDirection starts as neither side, so the first swing earns the good increment. With these
// defaults 20 alternating swings of 2.0 reach the maximum of 40, while same-side swings add only
// 0.05 each.
CMainCharacterStateMiniGame_Ownership::CMainCharacterStateMiniGame_Ownership()
    : m_vOriginalPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_vOriginalOrientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_vTargetPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_vTargetOrientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxCharacter(nullptr),
      m_pxObject(nullptr),
      m_pxTargetPosition(nullptr),
      m_eSignState(ESIGNSTATE_OWNERSHIP_NOOF),
      m_eLastDirection(ESIGNSTATE_OWNERSHIP_NOOF),
      m_eGameState(EGAMESTATE_OWNERSHIP_INITIALISE),
      m_eGameStateNext(EMOVESTATE_OWNERSHIP_NOOF),
      m_eMoveState(EMOVESTATE_OWNERSHIP_NOOF),
      m_fLerpTimer(0.0f),
      m_fTimeToLerp(0.0f),
      m_fDamage(0.0f),
      m_fControlTimer(0.0f),
      m_fLastFrame(0.0f),
      m_fDamageMax(40.0f),
      m_fGoodIncrement(2.0f),
      m_fPoorIncrement(0.05f),
      m_fTimer(OWNERSHIP_TIME),
      m_fTimerMax(OWNERSHIP_TIME),
      m_fAnimSpeed(500.0f),
      m_fDamageDecAmount(0.05f),
      m_fCompletionTimer(2.0f),
      m_fCompletionTimerMax(2.0f),
      m_fWiggleAmplitude(0.0f),
      m_nWinAnimCRC(0),
      m_eWinAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY),
      m_eInfoState(EGAMESTATE_INFOSTATE_RUNNINGINFO),
      m_boPlay(0),
      m_boWagglePad(0),
      m_boStickLeft(0),
      m_boUnderControl(0),
      m_boComplete(0),
      m_boAutoSyncAnim(0),
      m_boLastDirectionLeft(0),
      m_pxPostSnapEffect(nullptr),
      m_pxPostSnapEffectNode(nullptr),
      m_fPostSnapEffectYOffset(0.0f) {}

CMainCharacterStateMiniGame_Ownership::~CMainCharacterStateMiniGame_Ownership() {}

// Call this before GainFocus(), which already plans the first turn from m_pxTargetPosition.
void CMainCharacterStateMiniGame_Ownership::SetGameData(CFWorldNode* i_pxObject, CFWorldNode* i_pxTarget, int i_boAltEnding,
                                                        CFWorldNode* i_pxPostSnapEffect,
                                                        unsigned int i_un32PostSnapEffectNodeCRC,
                                                        float i_fPostSnapEffectYOffset) {
  // A node of another type becomes null here; later steps test for that and run the character's
  // side without a sign.
  m_pxObject = dynamic_cast<CPropBase*>(i_pxObject);
  m_pxTargetPosition = i_pxTarget;
  m_pxPostSnapEffect = dynamic_cast<CFWorldNodeEffect*>(i_pxPostSnapEffect);
  m_fPostSnapEffectYOffset = i_fPostSnapEffectYOffset;
  m_pxPostSnapEffectNode = m_pxObject && m_pxObject->actorResource
                               ? m_pxObject->actorResource->GetNewNodeInstancePtr(i_un32PostSnapEffectNodeCRC)
                               : nullptr;
  // The character's overlay and the sign's own animation must be chosen from the same ending,
  // since Snap() starts both together.
  m_eWinAnim = i_boAltEnding ? EPSEOVERLAY_ANIM_ID_SIGNWIN_ALT : EPSEOVERLAY_ANIM_ID_SIGNWIN;
  m_nWinAnimCRC = SignAnim(i_boAltEnding ? "signfightawinb" : "signfightawin");
  m_eInfoState = EGAMESTATE_INFOSTATE_RUNNINGINFO;
  m_boComplete = 0;
}

void CMainCharacterStateMiniGame_Ownership::GainFocus() {
  CMainCharacterState::GainFocus();
  m_pxCharacter = MainCharacter();
  if (m_pxCharacter) {
    m_pxCharacter->StopSimulationMovement();
    // Walking lasts for the whole approach; UpdateApproach() switches to standing just before the
    // start overlay.
    m_pxCharacter->m_eMoveState = EPROPCHARACTERMOVESTATE_WALKING;
  }
  m_eGameState = EGAMESTATE_OWNERSHIP_INITIALISE;
  m_eMoveState = EMOVESTATE_OWNERSHIP_ROTATE;
  // Despite its name and type prefix, m_eGameStateNext holds the move step that follows the
  // current one, not a game state.
  m_eGameStateNext = EMOVESTATE_OWNERSHIP_MOVE;
  m_boPlay = 1;
  m_fLerpTimer = 0.0f;
  m_fDamage = 0.0f;
  m_fWiggleAmplitude = 0.0f;
  m_boComplete = 0;
  m_fTimer = OWNERSHIP_TIME;
  // This sets only the orientations and duration, so the lerp timer has to be zeroed separately,
  // as above.
  SetupRotateToPosition(m_pxCharacter, m_pxTargetPosition);
  if (g_globalData.m_pxCurrentLevel) g_globalData.ShowHUD(EPSEGAME_VARIABLE_NIMBREL_TIMER);
  _TBBody* body = m_pxCharacter && m_pxCharacter->mainBodyPtr ? *m_pxCharacter->mainBodyPtr : nullptr;
  // Kept so LoseFocus() can put it back; it is null when the character has no body.
  m_pfnSavedCollisionCallback = body ? body->collisionCallback : nullptr;
  if (m_pxCharacter) m_pxCharacter->SetCollisionCallback(CPropMainCharacter::CommonCollisionCallback);
  m_eInfoState = EGAMESTATE_INFOSTATE_RUNNINGINFO;
}

void CMainCharacterStateMiniGame_Ownership::LoseFocus() {
  CMainCharacterState::LoseFocus();
  // Restores what GainFocus() saved, so each loss of focus must follow a gain, or an outdated
  // callback would be installed.
  if (m_pxCharacter) m_pxCharacter->SetCollisionCallback(m_pfnSavedCollisionCallback);
}

void CMainCharacterStateMiniGame_Ownership::SetupRotateToPosition(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget) {
  const float* from = Orientation(i_pxSource);
  const float* at = Position(i_pxSource);
  const float* to = Position(i_pxTarget);
  if (!from || !at || !to) {
    m_fTimeToLerp = 0.0f;  // nothing to turn towards: the step ends at once
    return;
  }
  Copy4(m_vOriginalOrientation, from);
  // The height difference is dropped so the character turns about the vertical axis only and does
  // not tilt towards a higher or lower mark.
  float direction[4] = {to[0] - at[0], 0.0f, to[2] - at[2], 0.0f};
  // Standing exactly on the mark gives no direction to convert, so the current orientation is kept
  // and the turn takes no time.
  if (direction[0] == 0.0f && direction[2] == 0.0f)
    Copy4(m_vTargetOrientation, from);
  else
    bmVanillaDirectionToQuat(m_vTargetOrientation, direction, 0.0f);
  m_fTimeToLerp = TurnTime(m_vOriginalOrientation, m_vTargetOrientation);
}

void CMainCharacterStateMiniGame_Ownership::SetupPosition(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget) {
  m_fLerpTimer = 0.0f;
  const float* from = Position(i_pxSource);
  const float* to = Position(i_pxTarget);
  if (!from || !to) {
    m_fTimeToLerp = 0.0f;
    // Without a target both ends become the current position, so the walk finishes at once and
    // leaves the character where it stands.
    if (from) Copy4(m_vOriginalPosition, from), Copy4(m_vTargetPosition, from);
    return;
  }
  Copy4(m_vOriginalPosition, from);
  Copy4(m_vTargetPosition, to);
  // Flattening both ends makes the distance horizontal. An offset of 300 by 400 units is 500
  // units, or 0.625 seconds. UpdateApproach() writes x and z only, so these zero heights never
  // reach the character.
  m_vOriginalPosition[1] = m_vTargetPosition[1] = 0.0f;
  const float dx = m_vTargetPosition[0] - m_vOriginalPosition[0], dz = m_vTargetPosition[2] - m_vOriginalPosition[2];
  m_fTimeToLerp = sqrtf(dx * dx + dz * dz) / OWNERSHIP_WALK_SPEED;
}

// Unlike SetupPosition(), this leaves m_fLerpTimer alone; the caller must reset it or the turn
// would begin part way through.
void CMainCharacterStateMiniGame_Ownership::SetupRotate(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget) {
  const float* from = Orientation(i_pxSource);
  const float* to = Orientation(i_pxTarget);
  if (!from || !to) {
    m_fTimeToLerp = 0.0f;
    return;
  }
  Copy4(m_vOriginalOrientation, from);
  Copy4(m_vTargetOrientation, to);
  m_fTimeToLerp = TurnTime(m_vOriginalOrientation, m_vTargetOrientation);
}

void CMainCharacterStateMiniGame_Ownership::Input() {
  // m_boWagglePad is set only when the start overlay has ended, so the stick is ignored during the
  // approach.
  if (!m_boPlay || !m_boWagglePad || !m_pxCharacter) return;
  CFController* controller = m_pxCharacter->Controller();
  if (!controller || !controller->channels || controller->fNoofInputs < 1 || !controller->channels[0]) return;
  const float x = (float)controller->channels[0]->value * OWNERSHIP_STICK_SCALE;
  // Counted before the rest test below, so time with the stick centred also counts towards the gap
  // between two sides.
  m_fWiggleAmplitude += CFSystem::deltaTSeconds;
  if (m_fWiggleAmplitude > OWNERSHIP_WIGGLE_MAX) m_fWiggleAmplitude = OWNERSHIP_WIGGLE_MAX;
  // Any non-zero reading counts as control. At rest the method returns before touching
  // m_boStickLeft, so the last side pointed to is remembered.
  m_boUnderControl = x != 0.0f;
  if (!m_boUnderControl) return;
  const int wasLeft = m_boStickLeft;
  m_boLastDirectionLeft = wasLeft;
  m_boStickLeft = x < 0.0f;
  if (m_boStickLeft != wasLeft) {
    // Going from left to right after 0.1 seconds sets the flag, after 0.4 seconds it does not. The
    // flag stays set until UpdateMidSwing() uses it for the next swing.
    if (m_fWiggleAmplitude < OWNERSHIP_AUTOSYNC_TIME) m_boAutoSyncAnim = 1;
    m_fWiggleAmplitude = 0.0f;
  }
}

void CMainCharacterStateMiniGame_Ownership::Update() {
  CMainCharacterState::Update();
  if (!m_boPlay || !m_pxCharacter) return;
  const float dt = CFSystem::deltaTSeconds, dt60 = CFSystem::deltaT60ths;
  CPropCharacterAnimSystem* anims = m_pxCharacter->m_pxCharacterAnimSystem;
  float* velocity = m_pxCharacter->movingTransform ? m_pxCharacter->movingTransform->velocityPer60th : nullptr;
  switch (m_eGameState) {
    case EGAMESTATE_OWNERSHIP_INITIALISE:
      UpdateApproach(dt);
      // Only horizontal velocity is cleared while approaching, because the lerp drives x and z;
      // vertical motion is left as it is.
      if (velocity) velocity[0] = velocity[2] = 0.0f;
      return;
    case EGAMESTATE_OWNERSHIP_SWAYINGSIGN:
      if (!UpdateSwaying(dt, dt60)) return;
      break;
    case EGAMESTATE_OWNERSHIP_REMOVINGSIGN:
      // Snap() chained the new-sign overlay behind the win overlay, so its becoming active is the
      // cue to start the sign's matching animation.
      if (Active(anims, EPSEOVERLAY_ANIM_ID_NEW_SIGN)) {
        if (m_pxObject) {
          m_pxObject->PlayAnimOfType(SignAnim("newsign"), EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1,
                                     OWNERSHIP_SIGN_BLEND, 1.0f, 0.0f);
          m_pxObject->ClearDefaultAnim(0);
        }
        m_eGameState = EGAMESTATE_OWNERSHIP_NEWSIGN;
        HideTimer();
      }
      break;
    case EGAMESTATE_OWNERSHIP_NEWSIGN:
      if (!Active(anims, EPSEOVERLAY_ANIM_ID_NEW_SIGN)) {
        m_eGameState = EGAMESTATE_OWNERSHIP_COMPLETE;
        // Active() was non-zero to get here, so anims cannot be null.
        m_fCompletionTimer = m_fCompletionTimerMax;
      } else if (anims->GetOverlayAnimFrame(EPSEOVERLAY_ANIM_ID_NEW_SIGN, 1) >= OWNERSHIP_NEWSIGN_HOLD_FRAME && m_pxObject) {
        m_pxObject->SetAnimSpeed(0, 0.0f, 0.0f, 1);
        m_pxObject->SetAnimFrame(SignAnim("newsign"), OWNERSHIP_NEWSIGN_HOLD_FRAME);
      }
      break;
    case EGAMESTATE_OWNERSHIP_COMPLETE:
      if (!m_boComplete) {
        // A win and a timeout both end here. With the default of 2 seconds the result stays up
        // that long before m_boComplete is raised.
        m_fCompletionTimer -= dt;
        if (m_fCompletionTimer <= 0.0f) m_boComplete = 1;
      }
      break;
  }
  if (velocity) velocity[0] = velocity[1] = velocity[2] = 0.0f, velocity[3] = 1.0f;
}

// Runs the steps turn to the mark, walk, turn to the mark's own orientation, start the overlay,
// wait for it. Each finished step takes its successor from m_eGameStateNext and then sets the one
// after that, which is how the two turns lead to different places.
void CMainCharacterStateMiniGame_Ownership::UpdateApproach(float i_fDt) {
  CPropMainCharacter* c = m_pxCharacter;
  m_fLerpTimer += i_fDt;
  if (m_fLerpTimer > m_fTimeToLerp) m_fLerpTimer = m_fTimeToLerp;
  // A sine ease-out: half the time gives t = 0.707, so motion starts fast and settles gently. A
  // zero duration goes straight to 1, which also avoids dividing by zero.
  const float t = m_fTimeToLerp <= 0.0f || m_fLerpTimer >= m_fTimeToLerp
                      ? 1.0f
                      : sinf(m_fLerpTimer / m_fTimeToLerp * OWNERSHIP_PI * 0.5f);
  CFTransform* next = c->nextTransform;
  switch (m_eMoveState) {
    case EMOVESTATE_OWNERSHIP_MOVE:
      if (next) {
        next->position[0] = m_vOriginalPosition[0] + (m_vTargetPosition[0] - m_vOriginalPosition[0]) * t;
        next->position[2] = m_vOriginalPosition[2] + (m_vTargetPosition[2] - m_vOriginalPosition[2]) * t;
        next->flags.dirtyTransform = 1;
      }
      if (t >= 1.0f) {
        m_eMoveState = m_eGameStateNext;
        if (m_eMoveState == EMOVESTATE_OWNERSHIP_ROTATE) {
          // SetupRotate() does not reset the timer, and a value left from the walk would skip part
          // of the turn.
          m_fLerpTimer = 0.0f;
          SetupRotate(c, m_pxTargetPosition);
          m_eGameStateNext = EMOVESTATE_OWNERSHIP_PREPREPARE;
        }
      }
      break;
    case EMOVESTATE_OWNERSHIP_ROTATE:
      if (next) {
        bmVanillaQuatLerp(next->orientation, m_vOriginalOrientation, m_vTargetOrientation, t);
        next->flags.dirtyTransform = 1;
        c->UpdatePositionInSimulation(1, 1, -1.0f);
      }
      if (t >= 1.0f) {
        m_eMoveState = m_eGameStateNext;
        if (m_eMoveState == EMOVESTATE_OWNERSHIP_MOVE) {
          SetupPosition(c, m_pxTargetPosition);
          m_eGameStateNext = EMOVESTATE_OWNERSHIP_ROTATE;
          m_fLerpTimer = 0.0f;
        }
      }
      break;
    case EMOVESTATE_OWNERSHIP_PREPREPARE: {
      CPropCharacterAnimSystem* a = c->m_pxCharacterAnimSystem;
      // This step lasts a single update, so the start overlay is requested only once.
      c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
      m_eMoveState = EMOVESTATE_OWNERSHIP_PREPARE;
      Overlay(a, EPSEOVERLAY_ANIM_ID_SIGNSTART, OWNERSHIP_START_BLEND, OWNERSHIP_START_BLEND);
      // The middle overlay follows by itself; UpdateSwaying() accepts a swing only once it is
      // active.
      ChainOnBlendOut(a, EPSEOVERLAY_ANIM_ID_SIGNMID, EPSEOVERLAY_ANIM_ID_SIGNSTART, 0.0f, 0.0f);
      break;
    }
    case EMOVESTATE_OWNERSHIP_PREPARE:
      if (!Active(c->m_pxCharacterAnimSystem, EPSEOVERLAY_ANIM_ID_SIGNSTART)) {
        // From here Input() reads the stick, and the next Update() begins running the clock.
        m_boWagglePad = 1;
        m_boStickLeft = 0;
        m_fControlTimer = 0.0f;
        m_eGameState = EGAMESTATE_OWNERSHIP_SWAYINGSIGN;
        m_eSignState = ESIGNSTATE_OWNERSHIP_MID;
        m_fDamage = 0.0f;
      }
      break;
    default:
      break;
  }
}

// The clock is checked before the sign's state, so a timeout wins over anything the sign would do
// in the same frame.
int CMainCharacterStateMiniGame_Ownership::UpdateSwaying(float i_fDt, float i_fDt60) {
  CPropCharacterAnimSystem* a = m_pxCharacter->m_pxCharacterAnimSystem;
  m_fTimer -= i_fDt;
  if (m_fTimer <= 0.0f) {
    m_fTimer = 0.0f;
    // Any of these may be playing when time runs out, so all are blended out over a second instead
    // of working out which one is active.
    for (int id : {EPSEOVERLAY_ANIM_ID_SIGNLEFT, EPSEOVERLAY_ANIM_ID_SIGNLEFT_HOLD, EPSEOVERLAY_ANIM_ID_SIGNLEFT_RETURN,
                   EPSEOVERLAY_ANIM_ID_SIGNRIGHT, EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD, EPSEOVERLAY_ANIM_ID_SIGNRIGHT_RETURN,
                   EPSEOVERLAY_ANIM_ID_SIGNMID})
      Stop(a, id, OWNERSHIP_TIMEOUT_BLEND);
    m_eGameState = EGAMESTATE_OWNERSHIP_COMPLETE;
    HideTimer();
    m_eInfoState = EGAMESTATE_INFOSTATE_LOST;
    m_fCompletionTimer = m_fCompletionTimerMax;
    return 0;
  }
  switch (m_eSignState) {
    case ESIGNSTATE_OWNERSHIP_RIGHT:
    case ESIGNSTATE_OWNERSHIP_LEFT: {
      const bool right = m_eSignState == ESIGNSTATE_OWNERSHIP_RIGHT;
      const int swing = right ? EPSEOVERLAY_ANIM_ID_SIGNRIGHT : EPSEOVERLAY_ANIM_ID_SIGNLEFT;
      const int hold = right ? EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD : EPSEOVERLAY_ANIM_ID_SIGNLEFT_HOLD;
      const int back = right ? EPSEOVERLAY_ANIM_ID_SIGNRIGHT_RETURN : EPSEOVERLAY_ANIM_ID_SIGNLEFT_RETURN;
      // Until the hold overlay takes over, the sign copies the swing; the stick is not consulted,
      // so a swing always plays through to its hold.
      if (!Active(a, hold)) {
        Follow(m_pxObject, a, SignAnim(right ? "right" : "left"), swing);
        break;
      }
      Follow(m_pxObject, a, SignAnim(right ? "righthold" : "lefthold"), hold);
      // Released, or pointed the other way: the sign swings back to the middle.
      const bool otherWay = right ? m_boStickLeft : !m_boStickLeft;
      // Keeping the stick on the same side holds the sign there and adds no damage, since damage
      // is added only when a swing leaves the middle.
      if (!m_boUnderControl || otherWay) {
        Stop(a, hold, OWNERSHIP_SWING_BLEND);
        Overlay(a, back, 0.0f, OWNERSHIP_SWING_BLEND);
        ChainOnBlendOut(a, EPSEOVERLAY_ANIM_ID_SIGNMID, back, OWNERSHIP_SWING_BLEND, OWNERSHIP_SWING_BLEND);
        // The state becomes middle while the return overlay is still playing; the middle case
        // covers that stretch until the middle overlay is active.
        m_eSignState = ESIGNSTATE_OWNERSHIP_MID;
      }
      break;
    }
    case ESIGNSTATE_OWNERSHIP_MID:
      if (!Active(a, EPSEOVERLAY_ANIM_ID_SIGNMID)) {
        // m_eLastDirection still names the swing being undone, so it picks which return the sign
        // copies.
        if (m_eLastDirection == ESIGNSTATE_OWNERSHIP_LEFT)
          Follow(m_pxObject, a, SignAnim("leftreturn"), EPSEOVERLAY_ANIM_ID_SIGNLEFT_RETURN);
        else
          Follow(m_pxObject, a, SignAnim("rightreturn"), EPSEOVERLAY_ANIM_ID_SIGNRIGHT_RETURN);
      } else if (m_fDamage < m_fDamageMax) {
        UpdateMidSwing(a, i_fDt60);
      } else {
        Snap(a);
      }
      break;
    default:
      break;
  }
  // Tested in every sign state, because after Snap() the switch above does nothing and this line
  // alone moves the game on.
  if (Active(a, m_eWinAnim)) m_eGameState = EGAMESTATE_OWNERSHIP_REMOVINGSIGN;
  return 1;
}

void CMainCharacterStateMiniGame_Ownership::UpdateMidSwing(CPropCharacterAnimSystem* a, float i_fDt60) {
  Follow(m_pxObject, a, SignAnim("midhold"), EPSEOVERLAY_ANIM_ID_SIGNMID);
  if (!m_boUnderControl) {
    // The drain is scaled by frame time in 60ths: 0.05 each is 3 damage a second, so damage of 10
    // falls to 4 after two seconds at rest.
    m_fDamage -= m_fDamageDecAmount * i_fDt60;
    if (m_fDamage < 0.0f) m_fDamage = 0.0f;
    return;
  }
  Stop(a, EPSEOVERLAY_ANIM_ID_SIGNMID, OWNERSHIP_SWING_BLEND);
  // A flick faster than the animations can follow swings the other way from the last swing.
  ESignState_Ownership side;
  // If the last swing was left and the stick flicked right and back to left during the animation,
  // the swing goes right. It then counts as alternating and earns 2.0 instead of 0.05.
  if (m_boAutoSyncAnim)
    side = m_eLastDirection == ESIGNSTATE_OWNERSHIP_LEFT ? ESIGNSTATE_OWNERSHIP_RIGHT : ESIGNSTATE_OWNERSHIP_LEFT;
  else
    side = m_boStickLeft ? ESIGNSTATE_OWNERSHIP_LEFT : ESIGNSTATE_OWNERSHIP_RIGHT;
  const bool right = side == ESIGNSTATE_OWNERSHIP_RIGHT;
  const int swing = right ? EPSEOVERLAY_ANIM_ID_SIGNRIGHT : EPSEOVERLAY_ANIM_ID_SIGNLEFT;
  Overlay(a, swing, 0.0f, OWNERSHIP_SWING_BLEND);
  ChainOnBlendOut(a, right ? EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD : EPSEOVERLAY_ANIM_ID_SIGNLEFT_HOLD, swing,
                  OWNERSHIP_SWING_BLEND, OWNERSHIP_SWING_BLEND);
  if (a) a->SetAnimationSpeed(swing, m_fAnimSpeed / OWNERSHIP_ANIM_SPEED_UNIT);
  StartSign(m_pxObject, SignAnim(right ? "right" : "left"));
  m_eSignState = side;
  m_boAutoSyncAnim = 0;
  // Compared before m_eLastDirection is updated below; in the other order every swing would count
  // as a repeat.
  m_fDamage += side == m_eLastDirection ? m_fPoorIncrement : m_fGoodIncrement;
  // Reaching the maximum does not snap the sign here: this swing still plays out, and Snap() runs
  // when the sign is next in the middle.
  if (m_fDamage > m_fDamageMax) m_fDamage = m_fDamageMax;
  m_eLastDirection = side;
}

void CMainCharacterStateMiniGame_Ownership::Snap(CPropCharacterAnimSystem* a) {
  m_fDamage = m_fDamageMax;
  Stop(a, EPSEOVERLAY_ANIM_ID_SIGNMID, OWNERSHIP_SWING_BLEND);
  Overlay(a, m_eWinAnim, OWNERSHIP_SWING_BLEND, OWNERSHIP_SWING_BLEND);
  // The rest of the win is driven by overlays: the win overlay moves the game to removing the
  // sign, and this chained one moves it to the new sign.
  ChainOnBlendOut(a, EPSEOVERLAY_ANIM_ID_NEW_SIGN, m_eWinAnim, OWNERSHIP_START_BLEND, OWNERSHIP_START_BLEND);
  if (m_pxObject)
    m_pxObject->PlayAnimOfType(m_nWinAnimCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, OWNERSHIP_SIGN_BLEND, 1.0f,
                               0.0f);
  if (m_pxPostSnapEffect && m_pxPostSnapEffectNode && m_pxPostSnapEffectNode->nodeInstance && m_pxObject &&
      m_pxObject->actorResource) {
    float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Fills in the node's position on the sign, which is then raised by the offset so the effect
    // starts at the break.
    m_pxObject->actorResource->GetNodeInfo(m_pxPostSnapEffectNode, at, nullptr, nullptr);
    at[1] += m_fPostSnapEffectYOffset;
    UtilSwitchOnEffectRecursive(m_pxPostSnapEffect, at, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
  }
  // Leaving the middle state stops Snap() from running again next frame and restarting the win
  // animations.
  m_eSignState = ESIGNSTATE_OWNERSHIP_NOOF;
  // The win is reported as the sign snaps, well before m_boComplete is set.
  m_eInfoState = EGAMESTATE_INFOSTATE_WON;
}
