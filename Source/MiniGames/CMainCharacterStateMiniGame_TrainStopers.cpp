// The player's train-stopping state (see the header).
#include "CMainCharacterStateMiniGame_TrainStopers.h"

#include "Player/CPropMainCharacter.h"
#include "Props/CPropCharacterAnimSystem.h"

// Pins the player to a target node and plays one overlay at a time from a table indexed by manner
// and by breathing or pushing. PushingTrain records the manner and passes the choice to
// SwitchAnim, which remembers what is playing so that repeated requests do not restart it. Gaining
// focus resets that memory, and losing focus stops the overlays.
static const float TRAINSTOPERS_OVERLAY_BLEND = 0.5f;

// Rows follow ETrainStopersState_Anim and columns ETrainStopersState_Type, so reordering either
// enum means reordering this table. Winning while pushing, [1][1], gives the PUSH_WIN overlay.
const int CMainCharacterStateMiniGame_TrainStopers::m_aeTrainStoperAnims[ETRAINSTOPERSSTATE_ANIM_NOOF]
                                                                        [ETRAINSTOPERSSTATE_TYPE_NOOF] = {
    {EPSEOVERLAY_ANIM_ID_TRAIN_BREATHE, EPSEOVERLAY_ANIM_ID_TRAIN_PUSH},
    {EPSEOVERLAY_ANIM_ID_TRAIN_BREAHE_WIN, EPSEOVERLAY_ANIM_ID_TRAIN_PUSH_WIN},
    {EPSEOVERLAY_ANIM_ID_TRAIN_BREAHE_LOOSE, EPSEOVERLAY_ANIM_ID_TRAIN_PUSH_LOOSE},
};

CMainCharacterStateMiniGame_TrainStopers::CMainCharacterStateMiniGame_TrainStopers()
    : m_pxTargetPositionNode(nullptr),
      m_eCurrentAnim(ETRAINSTOPERSSTATE_TYPE_NOOF),
      m_eCurrentAnimType(ETRAINSTOPERSSTATE_ANIM_NORMAL),
      m_eLastAnim(EPSEOVERLAY_ANIM_ID_LAST_ENTRY) {}

CMainCharacterStateMiniGame_TrainStopers::~CMainCharacterStateMiniGame_TrainStopers() {}

void CMainCharacterStateMiniGame_TrainStopers::GainFocus() {
  CMainCharacterState::GainFocus();
  if (CPropMainCharacter* c = MainCharacter()) c->m_eMoveState = EPROPCHARACTERMOVESTATE_STANDING;
  m_eLastAnim = EPSEOVERLAY_ANIM_ID_LAST_ENTRY;
  m_eCurrentAnimType = ETRAINSTOPERSSTATE_ANIM_NORMAL;
  // The out-of-range value means nothing is playing. Without it, regaining focus after breathing
  // would make the unforced call below return early and leave no overlay running.
  m_eCurrentAnim = ETRAINSTOPERSSTATE_TYPE_NOOF;
  SwitchAnim(ETRAINSTOPERSSTATE_TYPE_BREATHE, 0);
}

void CMainCharacterStateMiniGame_TrainStopers::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c ? c->m_pxCharacterAnimSystem : nullptr;
  if (!anims) return;
  for (const auto& row : m_aeTrainStoperAnims)
    for (int id : row) anims->StopOverlayAnim(id, 0.0f);
}

void CMainCharacterStateMiniGame_TrainStopers::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  if (!m_pxTargetPositionNode || !c || !c->nextTransform || !m_pxTargetPositionNode->transform) return;
  // Simulated movement is stopped before the mark's position and orientation are copied in, so it
  // does not compete with the pinned pose.
  c->StopSimulationMovement();
  const CFTransform* at = m_pxTargetPositionNode->transform;
  for (int k = 0; k < 4; ++k) {
    c->nextTransform->position[k] = at->position[k];
    c->nextTransform->orientation[k] = at->orientation[k];
  }
  c->nextTransform->flags.dirtyTransform = 1;
}

void CMainCharacterStateMiniGame_TrainStopers::PushingTrain(int i_boPushing, ETrainStopersState_Anim i_eAnimType) {
  int force = 0;
  if (i_eAnimType != m_eCurrentAnimType) {
    m_eCurrentAnimType = i_eAnimType;
    force = 1;
  }
  SwitchAnim(i_boPushing ? ETRAINSTOPERSSTATE_TYPE_PUSH : ETRAINSTOPERSSTATE_TYPE_BREATHE, force);
}

void CMainCharacterStateMiniGame_TrainStopers::SwitchAnim(ETrainStopersState_Type i_eType, int i_boForce) {
  if ((i_eType == m_eCurrentAnim && !i_boForce) || i_eType > ETRAINSTOPERSSTATE_TYPE_PUSH || i_eType < 0) return;
  if (m_eCurrentAnimType < 0 || m_eCurrentAnimType >= ETRAINSTOPERSSTATE_ANIM_NOOF) return;
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c ? c->m_pxCharacterAnimSystem : nullptr;
  // Leaves before the fields below change, so an overlay that could not be started is not recorded
  // as playing.
  if (!anims) return;
  // The old overlay fades out over the same 0.5 as the new one fades in. The range test skips this
  // on the first switch after focus, when m_eLastAnim holds its end marker.
  if (m_eLastAnim >= 0 && m_eLastAnim < EPSEOVERLAY_ANIM_ID_LAST_ENTRY) anims->StopOverlayAnim(m_eLastAnim, TRAINSTOPERS_OVERLAY_BLEND);
  m_eCurrentAnim = i_eType;
  m_eLastAnim = m_aeTrainStoperAnims[m_eCurrentAnimType][i_eType];
  anims->OverlaySingleAnim(m_eLastAnim, TRAINSTOPERS_OVERLAY_BLEND, TRAINSTOPERS_OVERLAY_BLEND, 0);
}
