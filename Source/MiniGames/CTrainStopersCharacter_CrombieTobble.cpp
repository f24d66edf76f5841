// The worrying onlooker (see the header).
#include "CTrainStopersCharacter_CrombieTobble.h"

#include "qexp_CrombieTobbleCharacter.h"

// Chooses one of three looping animations from the stored train position, using a small state
// machine that the base Update runs while the onlooker is active. The threshold that leaves a
// state differs from the one that enters it, so a position wavering around 0.75 or 0.25 does not
// flip the animation back and forth. One pass either changes the state or requests the current
// state's animation, so a new animation starts one pass after the change.
static const float CROMBIE_RELAX_BELOW = 0.25f, CROMBIE_RELAXED_UNTIL = 0.3f;
static const float CROMBIE_WORRY_ABOVE = 0.75f, CROMBIE_WORRIED_UNTIL = 0.7f;
static const float CROMBIE_ANIM_BLEND = 0.05f;

CTrainStopersCharacter_CrombieTobble::CTrainStopersCharacter_CrombieTobble()
    : m_pxEntityInfo(nullptr), m_eCurrentState(ECROMBIETOBBLE_STATE_NOOF) {}

CTrainStopersCharacter_CrombieTobble::~CTrainStopersCharacter_CrombieTobble() {}

void CTrainStopersCharacter_CrombieTobble::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CTrainStopersCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // This field hides the base's member of the same name, so the base's cast and this one fill two
  // separate pointers.
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECCrombieTobbleCharacter*>(entityClass);
}

void CTrainStopersCharacter_CrombieTobble::Update() { CTrainStopersCharacter::Update(); }

void CTrainStopersCharacter_CrombieTobble::Initialise() {
  CTrainStopersCharacter::Initialise();
  // Starts again from idle whatever state the last game left; until then NOOF matches no case and
  // EvaluateEmotion does nothing.
  m_eCurrentState = ECROMBIETOBBLE_STATE_IDLE;
}

void CTrainStopersCharacter_CrombieTobble::EvaluateEmotion() {
  const CECCrombieTobbleCharacter* ec = m_pxEntityInfo;
  if (!ec) return;
  const float at = m_fEmotionPosition;
  switch (m_eCurrentState) {
    case ECROMBIETOBBLE_STATE_IDLE:
      if (at < CROMBIE_RELAX_BELOW)
        m_eCurrentState = ECROMBIETOBBLE_STATE_RELAXED;
      else if (at > CROMBIE_WORRY_ABOVE)
        m_eCurrentState = ECROMBIETOBBLE_STATE_WORRY;
      else
        SetupCharacterAnim(ec->idleAnim.attributeCRC, CROMBIE_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    case ECROMBIETOBBLE_STATE_WORRY:
      // Entered at 0.8, worry holds at 0.72 and ends at 0.69, which idle then keeps.
      if (at < CROMBIE_WORRIED_UNTIL)
        m_eCurrentState = ECROMBIETOBBLE_STATE_IDLE;
      else
        SetupCharacterAnim(ec->worriedAnim.attributeCRC, CROMBIE_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    case ECROMBIETOBBLE_STATE_RELAXED:
      // A jump from 0.2 to 0.8 passes through idle here and reaches worry on the next pass.
      if (at > CROMBIE_RELAXED_UNTIL)
        m_eCurrentState = ECROMBIETOBBLE_STATE_IDLE;
      else
        SetupCharacterAnim(ec->relaxingAnim.attributeCRC, CROMBIE_ANIM_BLEND, EFANIMLOOPSTYLE_SEGMENT);
      break;
    default:
      break;
  }
}
