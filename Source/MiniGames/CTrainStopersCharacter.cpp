// An onlooker of the train-stopping game (see the header).
#include "CTrainStopersCharacter.h"

#include "qexp_TrainStopersCharacter.h"

// Keeps one looping animation running on an onlooker and stores the train position its variants
// react to. Initialise and Shutdown both request the idle animation and flip m_boActive, which
// decides whether Update goes on to the virtual EvaluateEmotion. Requests go through
// SetupCharacterAnim, which drops them until Load has succeeded, so an Initialise before that sets
// the flag but starts no animation.
static const float TRAINSTOPERS_IDLE_BLEND = 0.05f;

CTrainStopersCharacter::CTrainStopersCharacter()
    : m_pxEntityInfo(nullptr),
      m_pxTarget(nullptr),
      m_unCurrentAnimCRC(0),
      m_fEmotionPosition(0.0f),
      m_boResourcesLoaded(0),
      m_boActive(0) {
  clientType = EFRESCLIENT_CUSTOM;
}

CTrainStopersCharacter::~CTrainStopersCharacter() {}

void CTrainStopersCharacter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The cast gives null for an entity class of another type, which is why the uses below test the
  // pointer.
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECTrainStopersCharacter*>(entityClass);
}

void CTrainStopersCharacter::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropCharacter::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

void CTrainStopersCharacter::UnregisterResourceClients() {
  // Undone in the reverse order of registration: its own client first, then the base's.
  UnregisterOwnResourceClient();
  CPropCharacter::UnregisterResourceClients();
}

int CTrainStopersCharacter::Load(_TBPackageIndex* pakIndex) {
  if (!CPropCharacter::Load(pakIndex)) return 0;
  m_boResourcesLoaded = 1;
  return 1;
}

void CTrainStopersCharacter::Update() {
  CPropCharacter::Update();
  if (m_boActive) EvaluateEmotion();
}

void CTrainStopersCharacter::Initialise() {
  if (m_pxEntityInfo) SetupCharacterAnim(m_pxEntityInfo->idleAnim.attributeCRC, TRAINSTOPERS_IDLE_BLEND, EFANIMLOOPSTYLE_SEGMENT);
  m_boActive = 1;
}

void CTrainStopersCharacter::Shutdown() {
  if (m_pxEntityInfo) SetupCharacterAnim(m_pxEntityInfo->idleAnim.attributeCRC, TRAINSTOPERS_IDLE_BLEND, EFANIMLOOPSTYLE_SEGMENT);
  m_boActive = 0;
}

int CTrainStopersCharacter::SetupCharacterAnim(unsigned int i_unAnimCRC, float i_fBlend, EFAnimLoopStyle i_eLoopStyle) {
  if (!m_boResourcesLoaded) return 0;
  if (!i_unAnimCRC && m_pxEntityInfo) i_unAnimCRC = m_pxEntityInfo->idleAnim.attributeCRC;
  // Variants ask for their animation on every update, so without this test the loop would restart
  // each frame.
  if (i_unAnimCRC == m_unCurrentAnimCRC) return 0;
  m_unCurrentAnimCRC = i_unAnimCRC;
  // With no idle key to fall back on there is nothing to play, but the 0 is already recorded, so a
  // later real key counts as a change.
  if (!i_unAnimCRC) return 0;
  return PlayAnimOfType(i_unAnimCRC, i_eLoopStyle, EFANIMIGNORE_NONE, 0, -1, i_fBlend, 1.0f, 0.0f);
}

void CTrainStopersCharacter::SetEmotionPosition(float i_fPosition) {
  // Clamps to the range the thresholds expect: 1.2 is stored as 1, -0.1 as 0.
  m_fEmotionPosition = i_fPosition < 0.0f ? 0.0f : (i_fPosition > 1.0f ? 1.0f : i_fPosition);
}
