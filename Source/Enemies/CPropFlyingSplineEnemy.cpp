/*
 * Moves an enemy along its track spline and ends its flight. The last fixup pass builds the spline
 * transform, sets the collision callback and asks for Track Spline, so StartAttack only has to
 * open the camera gate and activate the node. PostUpdate hands the velocity in movingTransform to
 * the body, or to the next position when there is no simulation. A collision and the end of the
 * spline both mark the enemy defeated and ask for Death, but only the spline's end also calls
 * Shutdown at once.
 */
#include "CPropFlyingSplineEnemy.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_FlyingSplineEnemy.h"

static const float kSplineDelta = 100.0f;
static const float kAnimBlend = 0.5f;
/// Motion below this, in any component, leaves an enemy outside a simulation where it is.
static const float kStillEpsilon = 1e-6f;

CPropFlyingSplineEnemy::CPropFlyingSplineEnemy()
    : m_fFlightSpeed(0.0f), m_fShootTime(0.0f), m_pxTrackSpline(nullptr), m_pxSplineTransform(nullptr) {
  m_boDefeated = 0;
}

CPropFlyingSplineEnemy::~CPropFlyingSplineEnemy() {
  // Gives up the hard reference to the transform created in PostLoadFixup.
  if (m_pxSplineTransform) m_pxSplineTransform->Release(EFREFTYPE_HARD);
  m_pxSplineTransform = nullptr;
}

void CPropFlyingSplineEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropFlyingEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (CECFlyingSplineEnemy* info = entityClass ? dynamic_cast<CECFlyingSplineEnemy*>(entityClass) : nullptr) {
    m_pxTrackSpline = dynamic_cast<CFWorldNodeSpline*>(info->trackSpline.nodePtr);
    m_fFlightSpeed = info->flightSpeed;
    m_fShootTime = info->fireSpeed;
  }
  SetCollisionCallback(&CPropFlyingSplineEnemy::CollisionCallback);
  // The second test keeps a repeated last pass from creating another transform and losing the
  // reference to the first.
  if (m_pxTrackSpline && !m_pxSplineTransform) {
    m_pxSplineTransform = new ("File", 0, 0x1001) CFSplineTransform(m_pxTrackSpline);
    // Evaluation by distance makes t a length along the spline, which is what lets Update compare
    // it with speedBasedLength.
    m_pxSplineTransform->SetEvaluation(EPSEEVALSPLINELOOPMODE_CLAMP, EPSEEVALSPLINEPOSITION_BYDISTANCE, kSplineDelta,
                                       0.0f);
  }
  if (_TBBody* b = Body()) bcBodySetFlags(b, FLYING_ENEMY_BODY_FLAG, FLYING_ENEMY_BODY_FLAG);
  SetDefaultAnim(g_globalData.m_xStringCRCs.GetCRC(ESTRINGCRC_ANIM_BREATHE), 1, kAnimBlend, EFANIMIGNORE_NONE);
  if (!m_xStates.xTrackSpline.m_stateSystem) {
    m_xStates.xTrackSpline.Setup("Track Spline", &m_xStateSystem);
    m_xStates.xDeath.Setup("Death", &m_xStateSystem);
  }
  // StartAttack asks for no state, so the flight depends on this request. The state can be current
  // long before the trigger, as the camera test in the base Update holds it back.
  m_xStateSystem.ChangeToState(&m_xStates.xTrackSpline);
  Activate(0);
}

void CPropFlyingSplineEnemy::Update() {
  CPropFlyingEnemy::Update();
  // On a spline 5000 long the enemy still flies at t = 5000 and dies just beyond it. The IsDying
  // test keeps an enemy already in Death from being shut down here.
  if (m_pxSplineTransform && m_pxTrackSpline && m_pxSplineTransform->t > m_pxTrackSpline->speedBasedLength &&
      !IsDying()) {
    m_boDefeated = 1;
    m_xStateSystem.ChangeToState(&m_xStates.xDeath);
    Shutdown();
  }
}

void CPropFlyingSplineEnemy::PostUpdate() {
  CPropFlyingEnemy::PostUpdate();
  const float* v = movingTransform->velocityPer60th;
  if (simulationNode) {
    // The velocity is stored per sixtieth of a second and the body takes it per second: 2 units
    // become 120.
    const float perSecond[4] = {v[0] * 60.0f, v[1] * 60.0f, v[2] * 60.0f, 1.0f};
    SetBodyVelocity(perSecond);
    return;
  }
  bool moving = false;
  // One axis beyond the threshold is enough, in either direction; if none is, nextTransform is
  // left untouched.
  for (int k = 0; k < 3; ++k) moving = moving || v[k] > kStillEpsilon || v[k] < -kStillEpsilon;
  if (!moving) return;
  for (int k = 0; k < 3; ++k) nextTransform->position[k] = transform->position[k] + v[k] * 60.0f;
}

void CPropFlyingSplineEnemy::StartAttack() {
  CPropFlyingEnemy::StartAttack();
  if (!m_boDefeated) Activate(1);
}

int CPropFlyingSplineEnemy::IsDying() { return m_xStateSystem.m_currentState == &m_xStates.xDeath; }

int CPropFlyingSplineEnemy::CollisionCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody*, _TBSimulationCollision*,
                                              int) {
  // The callback is static, so the enemy is found through the body's node; a node of any other
  // kind makes the cast below give null and is ignored.
  CFWorldNodeSimulationObject* node =
      i_pxBody1 ? static_cast<CFWorldNodeSimulationObject*>(i_pxBody1->feSimulationObjectNode) : nullptr;
  CPropFlyingSplineEnemy* e = dynamic_cast<CPropFlyingSplineEnemy*>(node);
  // The flag is tested rather than IsDying because Death becomes current only when the state
  // system next checks for a change. Further contacts before then must not start the death again.
  if (e && !e->m_boDefeated) {
    bcBodySetFlags(i_pxBody1, FLYING_ENEMY_BODY_FLAG, 0);
    e->m_xStateSystem.ChangeToState(&e->m_xStates.xDeath);
    e->m_boDefeated = 1;
  }
  return 1;
}

int CPropFlyingSplineEnemy::UserFunction1(void* i_pParms) {
  CPropCharacter::UserFunction1(i_pParms);
  // UserFunction2 reads the distance and then the flags, so the order and the 4-byte sizes must
  // match on both sides.
  UtilWriteFloat(g_ppSaveDataPos, m_xStates.xTrackSpline.m_fTime);
  UtilWriteUint32(g_ppSaveDataPos, nodeFlags.allFlags);
  SaveGraphicStatus(nullptr);
  return 0;
}

int CPropFlyingSplineEnemy::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  // Covers the three 4-byte values read below; the graphic status that follows is left to
  // LoadGraphicStatus, whose result is returned.
  if (!UtilSaveDataFits(c, 12, true)) {
    bkPrintf("CPropFlyingSplineEnemy: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  int defeated = 0;
  float time = 0.0f;
  unsigned int flags = 0;
  UtilReadInt(c, &defeated);
  UtilReadFloat(c, &time);
  UtilReadUint32(c, &flags);
  m_boDefeated = defeated;
  nodeFlags.allFlags = flags;
  if (_TBBody* b = Body()) bcBodySetFlags(b, FLYING_ENEMY_BODY_FLAG, FLYING_ENEMY_BODY_FLAG);
  if (m_boDefeated) {
    Activate(0);
  } else {
    // The flags are restored above, so this reads the saved visibility: an enemy saved while still
    // waiting hidden comes back hidden.
    Activate(nodeFlags.visible ? 1 : 0);
    m_xStateSystem.m_boLockState = 0;
    m_xStates.xTrackSpline.ResetTime(time);
    m_xStateSystem.ChangeToState(&m_xStates.xTrackSpline);
    // The change is taken now rather than in the next PostUpdate, so that the state has been
    // entered before its time is written back.
    m_xStateSystem.CheckForStateChange();
    m_xStates.xTrackSpline.m_fTime = time;  // taking over again must not start the flight afresh
  }
  return LoadGraphicStatus(nullptr);
}
