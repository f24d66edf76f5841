/*
 * Switches a mini-game node between inert and polled, and moves the level's camera with it.
 * Activate turns the update polling on, goes to the game's camera and resets the result; from then
 * on a derived game reports through m_boGameFinished and m_boSuccess, which the manager reads.
 * Deactivate takes polling, camera and manager pointer back. The camera steps rest on the entity
 * info taken in the first fix-up pass; without it they are skipped.
 */
#include "CMiniGameBase.h"

#include "qexp_RefPointMiniGame.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CChaseCamera.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"

namespace {

/// Seconds a blend to or from a game's camera takes.
const float kMiniGameCameraBlendSeconds = 2.0f;

CCameraManager* LevelCameras() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxCameraManager : nullptr;
}

}  // namespace

CMiniGameBase::CMiniGameBase()
    : m_pxEntityInfo(nullptr),
      m_pxMiniGameManager(nullptr),
      m_boGameFinished(0),
      // Not won before it is played: "HasWonMiniGame" reads this, and activation sets it.
      m_boSuccess(0),
      m_eDifficulty(EPSEMINIGAMEDIFFICULTY_NORMAL) {}

CMiniGameBase::~CMiniGameBase() {}

void CMiniGameBase::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeRefPoint::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECRefPointMiniGame*>(entityClass);
}

void CMiniGameBase::Update() { CFWorldNodeRefPoint::Update(); }

// Sets both result flags, so an override that ends its game at once must call this first and write
// its own flags afterwards, or they are lost.
int CMiniGameBase::Activate(CMiniGameManager* i_pxManager, int) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  if (m_pxEntityInfo && m_pxEntityInfo->hasCamera) ActivateCamera(1);
  m_boSuccess = 1;
  m_pxMiniGameManager = i_pxManager;
  m_boGameFinished = 0;
  return 1;
}

void CMiniGameBase::Deactivate() {
  SetPollingFlags(0, FWORLDPOLLFLAG_UPDATE);
  if (m_pxEntityInfo && m_pxEntityInfo->hasCamera) ActivateCamera(0);
  m_pxMiniGameManager = nullptr;
}

void CMiniGameBase::ActivateCamera(int i_boActivate) {
  CCameraManager* cameras = LevelCameras();
  const CECRefPointMiniGame* info = m_pxEntityInfo;
  if (!cameras || !info) return;
  if (i_boActivate) {
    // The chase camera is told before the switch, while it is still the active one.
    CCameraBaseNode* active = cameras->m_pxActiveCamera;
    if (active && active->IsNodeOfEntityClass((EFEntityClassId)EFENTITYCLASSID_CHASE_CAMERA, false))
      if (CChaseCamera* chase = dynamic_cast<CChaseCamera*>(active->m_pxCamera)) chase->SetNoResetOnActivation();
    cameras->SwitchToCamera(dynamic_cast<CCameraBaseNode*>(info->camera.Node()),
                            info->cutToCamera ? EPSESWITCH_CAM_TYPE_CUT : EPSESWITCH_CAM_TYPE_BLEND,
                            EPSEBLEND_METHOD_CONSTANT, kMiniGameCameraBlendSeconds, 0, 0, 0, 0, 0);
    return;
  }
  // Without restoreCamera the view stays where the game left it.
  if (info->restoreCamera)
    cameras->SwitchToCamera(cameras->m_pxLastCamera, info->cutFromCamera ? EPSESWITCH_CAM_TYPE_CUT : EPSESWITCH_CAM_TYPE_BLEND,
                            EPSEBLEND_METHOD_CONSTANT, kMiniGameCameraBlendSeconds, 0, 0, 0, 0, 0);
}
