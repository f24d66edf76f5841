// The sprint block (see the header).
#include "CPropSprintBlock.h"

#include <math.h>
#include <string.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilSaveStream.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bCollision/colSpace.h"
#include "bKernel/debug.h"
#include "bMaths/vector.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

// Turns sprint hits into travel between the knots of a spline. Hit offers the knot ahead, then the
// one behind, to CalculateKnotAngle, which starts a push by setting m_boMoving, m_nNextKnot and
// the travel vector. Update then drives the body each frame until it is close to the knot, and
// copies m_nNextKnot into m_nPrevKnot. CollisionCallback can end a push early through
// StopMovement, which leaves both indexes alone so that the next hit can still choose between
// them. PostLoadFixup has to run first, as it supplies the track, the speed and the callback.
static const float kPushCone = 0.8f;          // the least facing . track direction that pushes
static const float kVelocityLerp = 0.3f;      // of the way to the push velocity each frame
static const float kSoundMinRange = 300.0f;
static const float kSoundMaxRange = 3000.0f;
static const int kIgnoredCollisionGroup = 0x00010000;
static const int kPushingGroup = 0x1;

CPropSprintBlock::CPropSprintBlock()
    : m_boMoving(0),
      m_boOnlyForwards(0),
      m_fMoveVelocity(0.0f),
      m_pxTrackSpline(nullptr),
      m_unSoundCRC(0),
      m_nNextKnot(0),
      m_nPrevKnot(0),
      m_vCurrentKnotPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_vTravelDirection{0.0f, 0.0f, 0.0f, 1.0f},
      m_vPrevVelocity{0.0f, 0.0f, 0.0f, 1.0f},
      m_fDeactivateTime(0.0f) {}

CPropSprintBlock::~CPropSprintBlock() {}

// The body member is read only when simObjectType says the node is a body; otherwise the main body
// pointer is followed. The result can be null, so callers test it.
_TBBody* CPropSprintBlock::OwnBody() const {
  if (simObjectType == EFSIMOBJECT_BODY) return body;
  return mainBodyPtr ? *mainBodyPtr : nullptr;
}

void CPropSprintBlock::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  const CECSprintBlock* ec = entityClass ? dynamic_cast<CECSprintBlock*>(entityClass) : nullptr;
  if (i_nFixupPass == fFirstFixupPassNumber && ec) {
    m_fMoveVelocity = ec->moveVelocity;
    CFWorldNode* track = ec->trackSpline.Node();
    m_pxTrackSpline = track ? dynamic_cast<CFWorldNodeSpline*>(track) : nullptr;
    m_boOnlyForwards = ec->onlyAllowForwardMovement ? 1 : 0;
    m_unSoundCRC = ec->sound.attributeCRC;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // Without a track, or with one that has no knots, the block stays where it was placed and both
  // indexes stay as they are; CalculateKnotAngle then refuses each push.
  if (m_pxTrackSpline && m_pxTrackSpline->noofKnots > 0 && transform) {
    int nearest = 0;
    float best = 0.0f;
    for (int k = 0; k < m_pxTrackSpline->noofKnots; ++k) {
      float p[4];
      m_pxTrackSpline->GetTransformedKnotPosition((unsigned int)k, p);
      // Distance is measured in x and z only, so the height of the spline above or below the block
      // has no say in which knot is nearest. On a tie the lower index wins.
      const float dx = p[0] - transform->position[0], dz = p[2] - transform->position[2];
      const float d = dx * dx + dz * dz;
      if (k == 0 || d < best) best = d, nearest = k;
    }
    m_nNextKnot = m_nPrevKnot = nearest;
    float at[4];
    m_pxTrackSpline->GetTransformedKnotPosition((unsigned int)nearest, at);
    // The knot supplies x and z, while the block keeps its own height; taking the knot's y would
    // lift or sink it to the spline.
    at[1] = transform->position[1];
    at[3] = 1.0f;
    TeleportToPoint(at, transform->orientation, nullptr);
  }
  m_vPrevVelocity[0] = m_vPrevVelocity[1] = m_vPrevVelocity[2] = 0.0f, m_vPrevVelocity[3] = 1.0f;
  if (_TBBody* own = OwnBody()) {
    own->collisionCallback = CollisionCallback;
    bcBodySetPushingGroups(own, kPushingGroup, kPushingGroup, 0, 0);
  }
}

void CPropSprintBlock::PreShutdown(int i_nShutdownPass) { CPropGameObject::PreShutdown(i_nShutdownPass); }

// Tests one knot and, if the push is accepted, commits to it. The range check here is what lets
// Hit pass an index of -1 or noofKnots at the ends of the track. m_vTravelDirection is overwritten
// even when the push is refused, which does no harm because Update reads it only while m_boMoving
// is set.
int CPropSprintBlock::CalculateKnotAngle(int i_nKnotNum, float* vPlayerFace) {
  if (!m_pxTrackSpline || i_nKnotNum < 0 || i_nKnotNum >= m_pxTrackSpline->noofKnots || !transform || !vPlayerFace)
    return 0;
  float knot[4];
  m_pxTrackSpline->GetTransformedKnotPosition((unsigned int)i_nKnotNum, knot);
  const float d[4] = {knot[0] - transform->position[0], 0.0f, knot[2] - transform->position[2], 0.0f};
  bmVanillaVectorNorm(m_vTravelDirection, d);
  const float dot = vPlayerFace[0] * m_vTravelDirection[0] + vPlayerFace[1] * m_vTravelDirection[1] +
                    vPlayerFace[2] * m_vTravelDirection[2];
  // With a unit facing vector, 0.8 is the cosine of about 37 degrees, so a push may be that far
  // off the line to the knot. The vector is not normalised here: a shorter one narrows the cone.
  // The negated test also refuses a NaN.
  if (!(dot > kPushCone)) return 0;
  m_nNextKnot = i_nKnotNum;
  m_boMoving = 1;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (level && level->m_pxSFXManager && m_unSoundCRC)
    level->m_pxSFXManager->PlaySound(m_unSoundCRC, 255, transform->position, 1, kSoundMinRange, kSoundMaxRange);
  // Scaled only now, because the cone test above needs the unit vector. A move velocity of 2 gives
  // a travel vector 120 long, and Update compares the remaining distance with the unscaled 2.
  for (int a = 0; a < 3; ++a) m_vTravelDirection[a] *= m_fMoveVelocity * 60.0f;
  m_vTravelDirection[3] = 1.0f;
  m_vCurrentKnotPosition[0] = knot[0], m_vCurrentKnotPosition[1] = transform->position[1];
  m_vCurrentKnotPosition[2] = knot[2], m_vCurrentKnotPosition[3] = 1.0f;
  return 1;
}

int CPropSprintBlock::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float) {
  if (hitType != EPSEHIT_TYPE_PLAYER_SPRINT || m_boMoving || !nodeFlags.enabled) return 0;
  // Resting at a knot or between two, the push goes on towards the next knot and, when allowed,
  // back towards the previous one.
  const int ahead = m_nNextKnot == m_nPrevKnot ? m_nNextKnot + 1 : m_nNextKnot;
  const int behind = m_nNextKnot == m_nPrevKnot ? m_nNextKnot - 1 : m_nPrevKnot;
  // The force argument serves as the facing direction. The knot ahead is tried first, and once it
  // accepts, the one behind must not be tried, or it could replace the target just set.
  if (CalculateKnotAngle(ahead, force)) return 0;
  if (!m_boOnlyForwards) CalculateKnotAngle(behind, force);
  return 0;
}

int CPropSprintBlock::IsAtEnd() const {
  // With five knots the previous index has to reach 4. An early stop on the way from knot 3 leaves
  // it at 3, so the answer is still 0.
  return !m_boMoving && m_pxTrackSpline && m_nPrevKnot >= m_pxTrackSpline->noofKnots - 1;
}

void CPropSprintBlock::StopMovement() {
  m_boMoving = 0;
  m_vPrevVelocity[0] = m_vPrevVelocity[2] = 0.0f;
  // Only x and z are cleared, which leaves vertical motion as it is. The moving flag is checked
  // before movingTransform is used.
  if (transform && transform->flags.moving) movingTransform->velocityPer60th[0] = movingTransform->velocityPer60th[2] = 0.0f;
}

void CPropSprintBlock::Update() {
  CPropGameObject::Update();
  if (!transform || !transform->flags.moving) return;
  float* v = movingTransform->velocityPer60th;
  if (m_boMoving) {
    const float dx = m_vCurrentKnotPosition[0] - transform->position[0];
    const float dz = m_vCurrentKnotPosition[2] - transform->position[2];
    // The block counts as arrived once it is within m_fMoveVelocity of the knot, a sixtieth of the
    // travel vector's length. It is not placed on the knot, so with a velocity of 2 it may rest up
    // to 2 units short.
    if (sqrtf(dx * dx + dz * dz) > m_fMoveVelocity) {
      // Starting from rest, the speed reaches 0.3, then 0.51, then about 0.66 of the push velocity
      // in the first three frames. The step is per frame and does not scale with frame time.
      bmVectorXZLerp(v, v, m_vTravelDirection, kVelocityLerp);
      memcpy(m_vPrevVelocity, v, sizeof(TBVector));
    } else {
      m_vPrevVelocity[0] = m_vPrevVelocity[1] = m_vPrevVelocity[2] = 0.0f, m_vPrevVelocity[3] = 1.0f;
      v[0] = v[2] = 0.0f;
      m_boMoving = 0;
      m_nPrevKnot = m_nNextKnot;
    }
  } else {
    // Cleared each frame while at rest, so sideways speed picked up from elsewhere does not carry
    // the block off its place.
    v[0] = v[2] = 0.0f;
  }
  // The body gets the velocity on every path, including the zeroed x and z of a block at rest; y
  // is passed on unchanged.
  if (_TBBody* own = OwnBody()) bcBodySetVelocity(own, v, EBBODYSPACEREF_WORLD);
}

static CFWorldNodeSimulationObject* NodeOf(_TBBody* b) {
  return b ? static_cast<CFWorldNodeSimulationObject*>(b->feSimulationObjectNode) : nullptr;
}

int CPropSprintBlock::CollisionCallback(_TBSimulation*, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                        _TBSimulationCollision*, int) {
  // Either body of the pair may be the block's.
  _TBBody* otherBody = i_pxBody2;
  CFWorldNodeSimulationObject* node = NodeOf(i_pxBody1);
  CPropSprintBlock* block = node ? dynamic_cast<CPropSprintBlock*>(node) : nullptr;
  if (!block) {
    node = NodeOf(i_pxBody2);
    block = node ? dynamic_cast<CPropSprintBlock*>(node) : nullptr;
    otherBody = i_pxBody1;
  }
  if (!block || !block->m_boMoving || !otherBody) return 1;
  CFWorldNodeSimulationObject* other = NodeOf(otherBody);
  // The test for a null node matters: without it, a body that has no node would match an empty
  // character slot and fail to stop the block.
  if (other && other == static_cast<CFWorldNodeSimulationObject*>(g_globalData.m_axMainCharacters[0])) return 1;
  if (otherBody->cNode && (otherBody->cNode->collisionGroups & kIgnoredCollisionGroup)) return 1;
  block->StopMovement();
  return 1;
}

int CPropSprintBlock::UserFunction1(void*) {
  // The fields go out in the order in which UserFunction2 reads them, so a change to one needs the
  // same change in the other, and in the size checked there. The track and the sound are not
  // written, since PostLoadFixup takes them from the entity class.
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteInt(c, m_boMoving);
  UtilWriteInt(c, m_boOnlyForwards);
  UtilWriteFloat(c, m_fMoveVelocity);
  UtilWriteInt(c, m_nNextKnot);
  UtilWriteInt(c, m_nPrevKnot);
  UtilWriteVector(c, m_vCurrentKnotPosition, true);
  UtilWriteVector(c, m_vTravelDirection, true);
  UtilWriteVector(c, m_vPrevVelocity, true);
  UtilWriteFloat(c, m_fDeactivateTime);
  return 0;
}

int CPropSprintBlock::UserFunction2(void*) {
  if (!LoadGraphicStatus(nullptr)) return 0;
  char** c = g_ppSaveDataPos;
  // Five four-byte values, three vectors of 16 bytes and one last float: 72 bytes in all.
  if (!UtilSaveDataFits(c, 20 + 48 + 4, true)) {
    bkPrintf("CPropSprintBlock::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  // The record is read into locals and copied to the members only after the knot check, so a
  // refused record leaves the block's own fields as they were.
  int moving = 0, forwards = 0, next = 0, prev = 0;
  float velocity = 0.0f, deactivate = 0.0f;
  float knot[4], travel[4], previous[4];
  UtilReadInt(c, &moving);
  UtilReadInt(c, &forwards);
  UtilReadFloat(c, &velocity);
  UtilReadInt(c, &next);
  UtilReadInt(c, &prev);
  UtilReadVector(c, knot, true);
  UtilReadVector(c, travel, true);
  UtilReadVector(c, previous, true);
  UtilReadFloat(c, &deactivate);
  // The knots index the track: a block pushed towards a knot the track lacks would never arrive.
  const int knots = m_pxTrackSpline ? m_pxTrackSpline->noofKnots : 0;
  // A track of four knots accepts 0 to 3. Without a track there is no upper bound to test, and
  // only negative indexes are refused.
  if (next < 0 || prev < 0 || (knots && (next >= knots || prev >= knots))) {
    bkPrintf("CPropSprintBlock::UserFunction2: node %08x: knots %d and %d outside the track's %d; the record is not "
             "read\n",
             crc, next, prev, knots);
    return 0;
  }
  m_boMoving = moving ? 1 : 0;
  m_boOnlyForwards = forwards ? 1 : 0;
  m_fMoveVelocity = velocity;
  m_nNextKnot = next, m_nPrevKnot = prev;
  memcpy(m_vCurrentKnotPosition, knot, sizeof knot);
  memcpy(m_vTravelDirection, travel, sizeof travel);
  memcpy(m_vPrevVelocity, previous, sizeof previous);
  m_fDeactivateTime = deactivate;
  return 1;
}
