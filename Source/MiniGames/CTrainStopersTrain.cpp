// The train of the train-stopping game (see the header).
#include "CTrainStopersTrain.h"

#include "qexp_TrainStopersTrain.h"
#include "Game/UtilMaths.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFSplineTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeSpline.h"

// --- Tuning ---
static const float TRAIN_END_TOLERANCE = 0.05f;  // track units from either end counted as there
// Seconds after a push during which a slow phase drawn by DrawSurge gets the fastest wheel
// setting.
static const float TRAIN_SLIP_TIME = 0.25f;
// Both are shares of m_fSpeed. A first draw of at least half picks the slow phase, whose speed is
// then redrawn until it lies below 0.33.
static const float TRAIN_SLOW_DRAW = 0.5f, TRAIN_SLOW_BELOW = 0.33f;
// Shares of m_fSpeed as well. A surge redraws until it is above 0.75 and then adds 0.25, so a
// surge is always faster than m_fSpeed itself.
static const float TRAIN_SURGE_ABOVE = 0.75f, TRAIN_SURGE_EXTRA = 0.25f;
// Seconds, used twice: as the shortest length of a phase and as the size of the random part added
// to it.
static const float TRAIN_SURGE_TIME = 0.2f;
static const float TRAIN_FOLLOW = 0.25f;  // the share of the way to the track's point moved each frame
static const float TRAIN_ANIM_BLEND = 0.05f;
// Settings handed to SetAnimSpeed for the wheels. They follow the grip, not the distance covered:
// the wheels turn fastest while the train gains least ground.
static const unsigned int TRAIN_WHEELS_SLIPPING = 1000, TRAIN_WHEELS_SLOW = 800, TRAIN_WHEELS_SURGE = 200;

// ETRAINGRIP_STATE_NOOF stands for no phase yet; the first active Update replaces it with grip or
// slip.
CTrainStopersTrain::CTrainStopersTrain()
    : m_pxEntityInfo(nullptr),
      m_pxSourceSplineTrans(nullptr),
      m_pxSpline(nullptr),
      m_pxSparkGroup(nullptr),
      m_pxSmokeEffect(nullptr),
      m_pxTrainWheels(nullptr),
      m_fSplineLength(0.0f),
      m_fDistance(0.0f),
      m_fSpeed(0.0f),
      m_fJerkSpeed(0.0f),
      m_fJerkTimer(0.0f),
      m_fSlipTimer(0.0f),
      m_fPushTrainMultiplier(0.0f),
      m_unNoofSparkNodes(0),
      m_unCurrentAnimCRC(0),
      m_unWheelSpeed(0),
      m_boPushed(0),
      m_boActive(0),
      m_boAtStart(0),
      m_boAtEnd(0),
      m_boResourcesLoaded(0),
      m_eGripState(ETRAINGRIP_STATE_NOOF) {
  clientType = EFRESCLIENT_CUSTOM;
}

// PreShutdown normally releases the evaluator and clears the pointer, so this release only acts
// when that pass did not run. Clearing it in both places keeps the reference from being dropped
// twice.
CTrainStopersTrain::~CTrainStopersTrain() {
  if (m_pxSourceSplineTrans) m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
  m_pxSourceSplineTrans = nullptr;
}

// The first pass only resolves references and the last one uses them. The two tests are separate
// ifs, so both parts run in order if the first pass is also the last.
void CTrainStopersTrain::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxEntityInfo = dynamic_cast<CECTrainStopersTrain*>(entityClass);
    if (m_pxEntityInfo) {
      m_pxSpline = dynamic_cast<CFWorldNodeSpline*>(m_pxEntityInfo->trackSpline.Node());
      m_pxSparkGroup = dynamic_cast<CFWorldNodeGroup*>(m_pxEntityInfo->sparksGroup.Node());
      m_pxSmokeEffect = dynamic_cast<CFWorldNodeEffect*>(m_pxEntityInfo->smoke.Node());
      m_pxTrainWheels = dynamic_cast<CPropBase*>(m_pxEntityInfo->wheels.Node());
    }
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (!m_pxSourceSplineTrans) {
    m_pxSourceSplineTrans = new ("File", 0, 0x1001) CFSplineTransform(m_pxSpline);
    // The evaluator takes its position as a distance along the track and clamps at the ends, so it
    // matches m_fDistance, which runs from 0 to m_fSplineLength.
    if (m_pxSourceSplineTrans)
      m_pxSourceSplineTrans->SetEvaluation(EPSEEVALSPLINELOOPMODE_CLAMP, EPSEEVALSPLINEPOSITION_BYDISTANCE, 1.0f, m_fDistance);
  }
  if (m_pxSpline && m_pxEntityInfo) {
    m_fSplineLength = m_pxSpline->length;
    m_fDistance = m_fSplineLength * 0.5f;
    // Update multiplies by deltaT60ths, so the speed is kept per sixtieth of a second: a
    // trainSpeed of 6 becomes 0.1 per tick.
    m_fSpeed = m_pxEntityInfo->trainSpeed / 60.0f;
    EvaluateSpline(m_pxSourceSplineTrans, m_fDistance);
    if (nextTransform && m_pxSourceSplineTrans)
      for (int k = 0; k < 4; ++k) nextTransform->position[k] = m_pxSourceSplineTrans->position[k];
    if (nextTransform) nextTransform->flags.dirtyTransform = 1;
  }
  // ActivateSparkEffects does nothing until this count is set, as its loop is bounded by it.
  m_unNoofSparkNodes = m_pxSparkGroup ? (unsigned int)m_pxSparkGroup->maxGroupItems : 0u;
}

void CTrainStopersTrain::GlobalPackageLoaded() {
  CPropGameObject::GlobalPackageLoaded();
  if (m_pxSmokeEffect) m_pxSmokeEffect->SwitchOff();
  ActivateSparkEffects(0);
}

void CTrainStopersTrain::PreShutdown(int i_nShutdownPass) {
  CPropGameObject::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass != fFirstShutdownPassNumber || !m_pxSourceSplineTrans) return;
  m_pxSourceSplineTrans->Release(EFREFTYPE_HARD);
  m_pxSourceSplineTrans = nullptr;
}

void CTrainStopersTrain::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropGameObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

// The reverse of the order in RegisterResourceClients: the train's own client goes first, then the
// base's.
void CTrainStopersTrain::UnregisterResourceClients() {
  UnregisterOwnResourceClient();
  CPropGameObject::UnregisterResourceClients();
}

// This calls the simulation object's Load directly, not CPropGameObject's. On failure
// m_boResourcesLoaded keeps its old value.
int CTrainStopersTrain::Load(_TBPackageIndex* pakIndex) {
  if (!CFWorldNodeSimulationObject::Load(pakIndex)) return 0;
  m_boResourcesLoaded = 1;
  return 1;
}

int CTrainStopersTrain::UserFunction1(void* i_pParms) {
  SaveGraphicStatus(i_pParms);
  return 0;
}

int CTrainStopersTrain::UserFunction2(void* i_pParms) {
  LoadGraphicStatus(i_pParms);
  return 0;
}

// Runs after Update has written nextTransform, so the body is moved to this frame's place and not
// the last one's.
void CTrainStopersTrain::PostUpdate() {
  CPropGameObject::PostUpdate();
  if (simObjectFlags.excludeFromSimulation) UpdatePositionInSimulation(1, 1, -1.0f);
}

void CTrainStopersTrain::InitialiseTrain() {
  m_fDistance = m_fSplineLength * 0.5f;
  if (nextTransform && m_pxSourceSplineTrans) {
    for (int k = 0; k < 4; ++k) nextTransform->position[k] = m_pxSourceSplineTrans->position[k];
    nextTransform->flags.dirtyTransform = 1;
  }
  if (simObjectFlags.excludeFromSimulation) UpdatePositionInSimulation(1, 1, -1.0f);
}

// Stopping leaves the distance and the end flags alone, so CanComplete still gives its answer
// afterwards. Starting clears the flags, without which Update would only animate and never drive.
void CTrainStopersTrain::ActivateTrain(int i_boActive, EPSEMiniGameDifficulty i_eDifficulty) {
  m_boActive = i_boActive;
  if (!i_boActive) {
    if (m_pxSmokeEffect) m_pxSmokeEffect->SwitchOff();
    ActivateSparkEffects(0);
    return;
  }
  m_boPushed = 0;
  // With no time left on the phase, the first Update without a push draws a new one at once.
  m_fJerkTimer = 0.0f;
  m_boAtStart = m_boAtEnd = 0;
  if (m_pxSmokeEffect) m_pxSmokeEffect->SwitchOn();
  // Read afresh on every start, so hardModifier is applied once and does not build up over
  // repeated games.
  m_fPushTrainMultiplier = m_pxEntityInfo ? m_pxEntityInfo->pushSpeedMultiplier : 0.0f;
  if (m_pxEntityInfo && i_eDifficulty == EPSEMINIGAMEDIFFICULTY_HARD) m_fPushTrainMultiplier *= m_pxEntityInfo->hardModifier;
}

// The start needs more than its flag: UpdateTrainAnim sets the breathing loop as current only once
// the breakdown has finished. Without an entity class that never happens and the answer stays 0.
int CTrainStopersTrain::CanComplete() {
  if (m_boAtStart) return m_pxEntityInfo && m_unCurrentAnimCRC == m_pxEntityInfo->breakdownBreatheAnim.attributeCRC;
  return m_boAtEnd;
}

void CTrainStopersTrain::ActivateSparkEffects(int i_boOn) {
  if (!m_pxSparkGroup || !m_pxSparkGroup->nodePtrs) return;
  // The smaller of the count taken at load and the group's present count, so the index stays
  // inside nodePtrs even if the group has shrunk.
  const unsigned int n = m_unNoofSparkNodes < (unsigned int)m_pxSparkGroup->maxGroupItems ? m_unNoofSparkNodes
                                                                                           : (unsigned int)m_pxSparkGroup->maxGroupItems;
  for (unsigned int i = 0; i < n; ++i) {
    CFWorldNodeEffect* spark = dynamic_cast<CFWorldNodeEffect*>(m_pxSparkGroup->nodePtrs[i]);
    if (!spark) continue;
    if (i_boOn)
      spark->SwitchOn();
    else
      spark->SwitchOff();
  }
}

// Picks the speed, sparks, grip and wheel setting for the next phase. The first draw only chooses
// the kind of phase; its value is thrown away and a new one is drawn within that kind's range.
// With m_fSpeed 0.1, a first draw of 0.06 means a slow phase, redrawn until it is below 0.033.
void CTrainStopersTrain::DrawSurge() {
  float s = bmVanillaRandf() * m_fSpeed;
  if (s >= TRAIN_SLOW_DRAW * m_fSpeed) {
    // A slow phase: the wheels spin.
    do s = bmVanillaRandf() * m_fSpeed;
    while (!(s < TRAIN_SLOW_BELOW * m_fSpeed) && m_fSpeed > 0.0f);
    // The speed test in the loop above matters when m_fSpeed is 0: every draw is then 0, which is
    // never below 0, and the loop would not end.
    m_fJerkSpeed = s;
    ActivateSparkEffects(1);
    m_eGripState = ETRAINGRIP_STATE_SLIP;
    // Chosen once per phase, so the faster setting lasts until the next draw even if m_fSlipTimer
    // runs out before that.
    m_unWheelSpeed = m_fSlipTimer > 0.0f ? TRAIN_WHEELS_SLIPPING : TRAIN_WHEELS_SLOW;
  } else {
    do s = bmVanillaRandf() * m_fSpeed;
    while (!(s > TRAIN_SURGE_ABOVE * m_fSpeed) && m_fSpeed > 0.0f);
    // With m_fSpeed 0.1, a draw of 0.08 passes the 0.075 limit and becomes 0.105.
    m_fJerkSpeed = s + TRAIN_SURGE_EXTRA * m_fSpeed;
    ActivateSparkEffects(0);
    m_eGripState = ETRAINGRIP_STATE_GRIP;
    m_unWheelSpeed = TRAIN_WHEELS_SURGE;
  }
  m_fJerkTimer = TRAIN_SURGE_TIME + TRAIN_SURGE_TIME * bmVanillaRandf();
}

// Each active frame is either a push or a drive, never both. The new distance is then put through
// the evaluator, tested against the ends and followed by the visible train. Once an end is reached
// only the animations go on, until ActivateTrain clears the flags.
void CTrainStopersTrain::Update() {
  CPropGameObject::Update();
  if (!m_boActive) return;
  if (m_boAtStart || m_boAtEnd) {
    UpdateTrainAnim();
    return;
  }
  // Kept in a local because it picks the branch here and later which end is tested. As m_boPushed
  // is a flag and not a count, several pushes before one update move the train once.
  const int pushed = m_boPushed;
  if (pushed) {
    // One fixed step per push, not scaled by frame time. With m_fSpeed 0.1 and a multiplier of 5
    // the train goes back 0.5 units.
    m_fDistance -= m_fSpeed * m_fPushTrainMultiplier;
    if (m_fDistance < 0.0f) m_fDistance = 0.0f;
    // Ends the current phase, so the next frame without a push draws a new one while m_fSlipTimer
    // is still running.
    m_fJerkTimer = 0.0f;
    ActivateSparkEffects(1);
    m_eGripState = ETRAINGRIP_STATE_SLIP;
    m_fSlipTimer = TRAIN_SLIP_TIME;
  } else {
    // Counted down before DrawSurge, which reads it to choose the wheel setting.
    m_fSlipTimer -= CFSystem::deltaTSeconds;
    if (m_fSlipTimer < 0.0f) m_fSlipTimer = 0.0f;
    m_fJerkTimer -= CFSystem::deltaTSeconds;
    if (m_fJerkTimer <= 0.0f) DrawSurge();
    m_fDistance += m_fJerkSpeed * CFSystem::deltaT60ths;
    if (m_fDistance > m_fSplineLength) m_fDistance = m_fSplineLength;
  }
  // Must come before the copy below, which reads the position this call leaves in the evaluator.
  EvaluateSpline(m_pxSourceSplineTrans, m_fDistance);
  // Only a push can bring the train to the start, only its drive to the end.
  if (pushed)
    m_boAtStart = m_fDistance <= TRAIN_END_TOLERANCE;
  else
    m_boAtEnd = m_fSplineLength - m_fDistance <= TRAIN_END_TOLERANCE;
  if (nextTransform && m_pxSourceSplineTrans) {
    if (m_boAtStart || m_boAtEnd) {
      // At an end the train snaps to the exact point, because later updates return early and would
      // never close the remaining gap.
      for (int k = 0; k < 4; ++k) nextTransform->position[k] = m_pxSourceSplineTrans->position[k];
    } else {
      float towards[4];
      // Otherwise the visible train trails the track's point, closing a quarter of the gap each
      // frame: from 1 unit behind a resting point it is 0.75 behind, then about 0.56. This smooths
      // the jump of a push.
      bmVanillaVectorLerp(towards, nextTransform->position, m_pxSourceSplineTrans->position, TRAIN_FOLLOW);
      for (int k = 0; k < 3; ++k) nextTransform->position[k] = towards[k];
    }
    nextTransform->flags.dirtyTransform = 1;
  }
  m_boPushed = 0;
  UpdateTrainAnim();
}

// Accepts a null prop, so a train without wheels needs no test at the calls.
void CTrainStopersTrain::Play(CPropBase* i_pxProp, unsigned int i_unAnim, EFAnimLoopStyle i_eLoop) {
  if (i_pxProp) i_pxProp->PlayAnimOfType(i_unAnim, i_eLoop, EFANIMIGNORE_NONE, 0, -1, TRAIN_ANIM_BLEND, 1.0f, 0.0f);
}

// m_unCurrentAnimCRC is the state here. At the start it goes from any animation to the breakdown
// and then to its breathing loop, and CanComplete waits for that last step. Update keeps calling
// this after the train has stopped, or the breakdown would never move on to the loop.
void CTrainStopersTrain::UpdateTrainAnim() {
  const CECTrainStopersTrain* ec = m_pxEntityInfo;
  if (!ec) return;
  if (m_boAtStart) {
    const unsigned int breakdown = ec->breakdownAnim.attributeCRC, loop = ec->breakdownBreatheAnim.attributeCRC;
    if (m_unCurrentAnimCRC == loop) return;
    // Entered once per breakdown: the CRC is stored before playing, so the next frame goes to the
    // branch that waits for the end.
    if (m_unCurrentAnimCRC != breakdown) {
      m_unCurrentAnimCRC = breakdown;
      Play(this, breakdown, EFANIMLOOPSTYLE_NONE);
      Play(m_pxTrainWheels, ec->wheelBreakdownAnim.attributeCRC, EFANIMLOOPSTYLE_NONE);
      ActivateSparkEffects(0);
    } else if (!IsAnimPlaying(breakdown)) {
      m_unCurrentAnimCRC = loop;
      Play(this, loop, EFANIMLOOPSTYLE_SEGMENT);
      Play(m_pxTrainWheels, ec->wheelBreakdownBreatheAnim.attributeCRC, EFANIMLOOPSTYLE_SEGMENT);
    }
    return;
  }
  // Reached while driving and also at the far end. Comparing first keeps the loop from being
  // restarted every frame.
  if (m_unCurrentAnimCRC != ec->breatheAnim.attributeCRC) {
    m_unCurrentAnimCRC = ec->breatheAnim.attributeCRC;
    Play(this, m_unCurrentAnimCRC, EFANIMLOOPSTYLE_SEGMENT);
  }
  if (m_pxTrainWheels) {
    if (!m_pxTrainWheels->IsAnimPlaying(ec->wheelMotionAnim.attributeCRC))
      Play(m_pxTrainWheels, ec->wheelMotionAnim.attributeCRC, EFANIMLOOPSTYLE_SEGMENT);
    // Set every frame, since DrawSurge changes the value without touching the animation.
    m_pxTrainWheels->SetAnimSpeed((int)m_unWheelSpeed, 0.0f, 0.0f, 1);
  }
}
