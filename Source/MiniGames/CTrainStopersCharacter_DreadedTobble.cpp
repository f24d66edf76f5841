// The rival onlooker (see the header).
#include "CTrainStopersCharacter_DreadedTobble.h"

#include "qexp_DreadedTobbleCharacter.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"

// Picks a winning, losing or idle animation from the train position with separate enter and leave
// thresholds, and also turns the character towards its target. Update lets the base run first,
// which evaluates the emotion, and then writes the facing. Positions are read from the current
// transform, while the new orientation goes into nextTransform and is flagged dirty.
static const float DREADED_LOSE_BELOW = 0.25f, DREADED_LOSING_UNTIL = 0.3f;
static const float DREADED_WIN_ABOVE = 0.75f, DREADED_WINNING_UNTIL = 0.7f;
static const float DREADED_ANIM_BLEND = 0.05f;

CTrainStopersCharacter_DreadedTobble::CTrainStopersCharacter_DreadedTobble()
    : m_pxEntityInfo(nullptr), m_eCurrentState(EDREADEDTOBBLE_STATE_NOOF) {}

CTrainStopersCharacter_DreadedTobble::~CTrainStopersCharacter_DreadedTobble() {}

void CTrainStopersCharacter_DreadedTobble::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CTrainStopersCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // Fills this class's own pointer; the base keeps another one under the same name.
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECDreadedTobbleCharacter*>(entityClass);
}

void CTrainStopersCharacter_DreadedTobble::Update() {
  CTrainStopersCharacter::Update();
  // The target is null until SetTarget is called, and either object may have no transform yet, so
  // each pointer is tested before use.
  if (!m_boActive || !m_pxTarget || !m_pxTarget->transform || !transform || !nextTransform) return;
  float direction[4];
  for (int k = 0; k < 3; ++k) direction[k] = m_pxTarget->transform->position[k] - transform->position[k];
  // Dropping the height keeps the character upright when the target stands higher or lower. The
  // loop fills three floats, so the fourth is set here as well.
  direction[1] = 0.0f, direction[3] = 0.0f;
  const float l2 = direction[0] * direction[0] + direction[2] * direction[2];
  if (!(l2 > 0.0f)) return;  // standing on its target: no direction to face
  // Safe to normalise only because the zero length has been ruled out above.
  bmVanillaVectorNorm(direction, direction);
  bmVanillaDirectionToQuat(nextTransform->orientation, direction, (const float*)nullptr);
  nextTransform->flags.dirtyTransform = 1;
}

void CTrainStopersCharacter_DreadedTobble::Initialise() {
  CTrainStopersCharacter::Initialise();
  // Each start begins from idle, so a state left over from an earlier game cannot carry over.
  m_eCurrentState = EDREADEDTOBBLE_STATE_IDLE;
}

void CTrainStopersCharacter_DreadedTobble::EvaluateEmotion() {
  const CECDreadedTobbleCharacter* ec = m_pxEntityInfo;
  if (!ec) return;
  const float at = m_fEmotionPosition;
  switch (m_eCurrentState) {
    case EDREADEDTOBBLE_STATE_IDLE:
      // At 0.2 this pass only switches to losing; the losing animation is requested on the next
      // pass.
      if (at < DREADED_LOSE_BELOW)
        m_eCurrentState = EDREADEDTOBBLE_STATE_LOOSING;
      else if (at > DREADED_WIN_ABOVE)
        m_eCurrentState = EDREADEDTOBBLE_STATE_WINNING;
      else
        SetupCharacterAnim(ec->idleAnim.attributeCRC, DREADED_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    case EDREADEDTOBBLE_STATE_WINNING:
      // After entry above 0.75, a drop to 0.72 keeps the winning loop, and 0.69 goes back to idle.
      if (at < DREADED_WINNING_UNTIL)
        m_eCurrentState = EDREADEDTOBBLE_STATE_IDLE;
      else
        SetupCharacterAnim(ec->winingAnim.attributeCRC, DREADED_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    case EDREADEDTOBBLE_STATE_LOOSING:
      // Mirror of the winning case: 0.28 still counts as losing, 0.31 returns to idle.
      if (at > DREADED_LOSING_UNTIL)
        m_eCurrentState = EDREADEDTOBBLE_STATE_IDLE;
      else
        SetupCharacterAnim(ec->loosingAnim.attributeCRC, DREADED_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    default:
      break;
  }
}
