/*
 * Runs the life cycle shared by the flying enemies: load fixup, a state system gated by the
 * camera, the flight sound, and moving the node in and out of play. StartAttack records the active
 * camera, and Update steps the states only while that camera is still the active one or IsDying
 * answers yes. A state change asked for during the frame is carried out in PostUpdate. Derived
 * classes supply the states and can override IsDying.
 */
#include "CPropFlyingEnemy.h"

#include <string.h>

#include "CAIManager.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CSplineCamera.h"
#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/TFAttachmentInfo.h"

const float FLYING_ENEMY_SFX_MIN_RANGE = 100.0f;
const float FLYING_ENEMY_SFX_MAX_RANGE = 10000.0f;
const unsigned int FLYING_ENEMY_BODY_FLAG = 0x100u;
/// The upper half of the collision words: the flying enemies' group, and the groups they ignore.
static const int kGroupMask = (int)0xFFFF0000u, kGroups = 0x02000000, kExcludedGroups = (int)0xFFD70000u;
static const unsigned char kFullVolume = 255;
static const unsigned int kAnyPackage = 0xFFFFFFFFu;

CPropFlyingEnemy::CPropFlyingEnemy()
    : m_xStateSystem(this),
      m_pxEntityClass(nullptr),
      m_fRollAngle(0.0f),
      m_vLastEulerRotation{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxSoundResource(nullptr),
      m_pxAttackTarget(nullptr),
      m_pxCamera(nullptr) {}

CPropFlyingEnemy::~CPropFlyingEnemy() {
  // The states are members of the derived kinds, gone by now: the system must not call them.
  m_xStateSystem.ClearState();
  // A change still waiting can also point at one of those destroyed states, so it is dropped as
  // well.
  m_xStateSystem.m_nextState = nullptr;
}

static CSFXManager* LevelSFX() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

static CCameraBaseNode* ActiveCamera() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  return cameras ? cameras->m_pxActiveCamera : nullptr;
}

void CPropFlyingEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropCharacter::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    // An entity class of another kind leaves this null: the health then keeps its value, and
    // StartSFX and StopSFX do nothing.
    m_pxEntityClass = entityClass ? dynamic_cast<CECFlyingEnemy*>(entityClass) : nullptr;
    if (m_pxEntityClass) m_fHealth = m_pxEntityClass->hitPoints;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxAttackTarget = g_globalData.m_axMainCharacters[0];
  if (_TBBody* b = Body())
    if (b->cNode) bcCollisionNodeSetCollisionGroups(b->cNode, kGroupMask, kGroups, kGroupMask, kExcludedGroups, 1, 1);
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxAIManager) level->m_pxAIManager->RegisterEnemy(this);
  SetCharacter(1, 1, 1, 1);
  if (character) {
    // Zero motion is 0, 0, 0 with 1 in the fourth component, the same form m_vLastEulerRotation
    // starts with.
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(character->inputVelocity, still, sizeof still);
    memcpy(character->originalInputVelocity, still, sizeof still);
  }
  if (!nodeFlags.enabled) SwitchOffAttachedEffects(1);
}

void CPropFlyingEnemy::PreShutdown(int i_nShutdownPass) {
  CPropCharacter::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass == 0) StopSFX();
}

void CPropFlyingEnemy::Update() {
  CPropCharacter::Update();
  // Until StartAttack runs, m_pxCamera is null, so an active camera keeps the states from running.
  // The same holds if the camera at the start was not a CSplineCamera, because the cast there
  // gives null.
  if (m_pxCamera != ActiveCamera() && !IsDying()) return;
  m_xStateSystem.Update();
}

void CPropFlyingEnemy::PostUpdate() {
  CPropCharacter::PostUpdate();
  // Kept so that the log gets a line only when the current state really changed, not on each
  // frame.
  Util_CState* before = m_xStateSystem.m_currentState;
  m_xStateSystem.CheckForStateChange();
  if (m_xStateSystem.m_currentState != before && m_xStateSystem.m_currentState)
    bkPrintf("CPropFlyingEnemy: %08x enters %s\n", crc, m_xStateSystem.m_currentState->m_name);
}

void CPropFlyingEnemy::ShowNode(int i_nVisible) {
  CFWorldNode* attached = childAttachmentInfo ? childAttachmentInfo->attachChild : nullptr;
  if (attached) {
    if (i_nVisible)
      UtilSwitchOnEffectRecursive(attached, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 1, 0);
    else
      UtilSwitchOffEffectRecursive(attached, 1, 1, 0);
  }
  CPropCharacter::ShowNode(i_nVisible);
}

void CPropFlyingEnemy::SwitchOffAttachedEffects(int i_boInstant) {
  CFWorldNode* attached = childAttachmentInfo ? childAttachmentInfo->attachChild : nullptr;
  if (attached) UtilSwitchOffEffectRecursive(attached, i_boInstant, 1, 0);
}

void CPropFlyingEnemy::StartAttack() {
  StartSFX();
  m_pxCamera = dynamic_cast<CSplineCamera*>(ActiveCamera());
}

void CPropFlyingEnemy::Activate(int i_boOn) {
  // ShowNode is virtual and also switches the attached effects, so they go on and off with the
  // node. The last call takes the opposite value because it excludes rather than includes.
  ShowNode(i_boOn ? 1 : 0);
  EnableNode(i_boOn ? 1 : 0);
  ExcludeFromSimulation(i_boOn ? 0 : 1);
}

void CPropFlyingEnemy::Shutdown() {
  bkPrintf("CPropFlyingEnemy: %08x shuts down\n", crc);
  Activate(0);
  // The flag outlasts the hiding: CPropFlyingSplineEnemy::StartAttack reads it and does not show a
  // defeated enemy again.
  m_boDefeated = 1;
  StopSFX();
}

void CPropFlyingEnemy::StartSFX() {
  CSFXManager* sfx = LevelSFX();
  const unsigned int sound = m_pxEntityClass ? m_pxEntityClass->sfx : 0u;
  // The node's crc serves as the sound's ID, here and in the play call below. A second start while
  // the sound is playing therefore neither layers another copy nor replaces m_pxSoundResource.
  if (!sfx || sound == 0 || sfx->IsSoundPlayingByID(crc)) return;
  m_pxSoundResource = sfx->PlayPositionalRangeSound(sound, kFullVolume, 1, FLYING_ENEMY_SFX_MIN_RANGE,
                                                    FLYING_ENEMY_SFX_MAX_RANGE, transform, nullptr, 1, 0, crc,
                                                    kAnyPackage, 0.0f);
}

void CPropFlyingEnemy::StopSFX() {
  CSFXManager* sfx = LevelSFX();
  if (!sfx || !m_pxEntityClass || m_pxEntityClass->sfx == 0) return;
  // The pointer is cleared after the stop, so a repeated call, such as PreShutdown after Shutdown,
  // finds nothing left to stop.
  if (m_pxSoundResource) sfx->StopSoundByID(m_pxSoundResource->id);
  m_pxSoundResource = nullptr;
}

void CPropFlyingEnemy::TeleportAndFreeze(float* i_vPosition, float* i_qOrientation) {
  memcpy(transform->position, i_vPosition, sizeof(TBVector));
  memcpy(transform->orientation, i_qOrientation, sizeof(TBQuaternion));
  TeleportToPoint(i_vPosition, i_qOrientation, nullptr);
  StopSimulationMovement();
  // The flag is given twice, once to select the bit and once as its new value;
  // CPropFlyingSplineEnemy::CollisionCallback passes 0 as the value to lower it.
  if (_TBBody* b = Body()) bcBodySetFlags(b, FLYING_ENEMY_BODY_FLAG, FLYING_ENEMY_BODY_FLAG);
}

void CPropFlyingEnemy::SetBodyVelocity(const float* i_vPerSecond) {
  if (_TBBody* b = Body()) bcBodySetVelocity(b, i_vPerSecond, EBBODYSPACEREF_WORLD);
}
