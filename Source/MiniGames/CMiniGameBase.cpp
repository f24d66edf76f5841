#include "CMiniGameBase.h"

#include "qexp_RefPointMiniGame.h"

CMiniGameBase::CMiniGameBase()
    : m_pxEntityInfo(nullptr),
      m_pxMiniGameManager(nullptr),
      m_boGameFinished(0),
      m_boSuccess(1),
      m_eDifficulty(EPSEMINIGAMEDIFFICULTY_NORMAL) {}

CMiniGameBase::~CMiniGameBase() {}

void CMiniGameBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECRefPointMiniGame*>(entityClass);
}

void CMiniGameBase::Update() { CFWorldNodeRefPoint::Update(); }

int CMiniGameBase::Activate(CMiniGameManager* i_pxManager, int) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  m_boSuccess = 1;
  m_pxMiniGameManager = i_pxManager;
  m_boGameFinished = 0;
  return 1;
}

void CMiniGameBase::Deactivate() {
  SetPollingFlags(0, FWORLDPOLLFLAG_UPDATE);
  m_pxMiniGameManager = nullptr;
}
