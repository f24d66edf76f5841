// The machines: the motion-controlled object (its lerps and their ends, the looping sound, the action
// animation's plays, locking, placing and the interactive body's turn) and the object mover (its ends,
// rewind, turns, operation and locking), with the snapshot records of both.
#include <math.h>

#include <vector>

#include "Game/UtilSaveStream.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "prop_support.h"
#include "qfscriptcalllog.h"

namespace {

/// A sound context whose positional sounds are records of the test, each stop and volume noted.
class LoopSounds : public CFSoundContext {
 public:
  LoopSounds() : CFSoundContext("CFSoundContext") {}
  // StopSound frees nothing, so every record handed out stays valid until the context itself goes;
  // a prop may therefore hold its sound pointer for the whole test.
  ~LoopSounds() override {
    for (CFSoundResource* s : made) delete s;
  }
  // The log keeps only the sound's CRC, as eight upper-case hex digits, and the start volume. A
  // test that looks for a start must spell it the same way, so 0x5150 becomes 00005150.
  CFSoundResource* StartSoundPositional(unsigned int, unsigned int soundCRC, unsigned int, CFTransform*, int volume,
                                        unsigned int) override {
    g_scriptCallLog.Add("StartSoundPositional(%08X, %d)", soundCRC, volume);
    CFSoundResource* s = new ("File", 0, 0x1001) CFSoundResource(0, soundCRC);
    made.push_back(s);
    return s;
  }
  int StopSound(CFSoundResource*) override {
    g_scriptCallLog.Add("StopSound");
    return 1;
  }
  int PlaySoundPositional(unsigned int soundCRC, int volume, float*, float minRange, float maxRange,
                          unsigned int) override {
    g_scriptCallLog.Add("PlaySoundPositional(%08X, %d, %g, %g)", soundCRC, volume, minRange, maxRange);
    return 1;
  }
  std::vector<CFSoundResource*> made;
};

class Machines : public proptest::PropTest {
 protected:
  // The level's own context is deleted before the recording one takes its place, so the level
  // never holds two. The member sounds is a second pointer to the same object and must not be
  // deleted through.
  void SetUp() override {
    PropTest::SetUp();
    delete level->soundContext;
    level->soundContext = sounds = new ("File", 0, 0x1001) LoopSounds();
  }
  /// A motion-controlled object of its own class, at the origin; the class is set before the fix-up.
  CPropMotionControlledObject* Motion(const char* name) {
    CPropMotionControlledObject* o = AddBare(new ("File", 0, 0x1001) CPropMotionControlledObject(), name);
    o->entityClass = new ("File", 0, 0x1001) CIECMotionControlledObject();
    return o;
  }
  // The cast is unchecked, so it holds only for objects whose class was set by Motion. Tests write
  // their settings through it before FixUp, because the fix-up works out values such as the final
  // position from them.
  static CECMotionControlledObject* Info(CPropMotionControlledObject* o) {
    return static_cast<CECMotionControlledObject*>(o->entityClass);
  }
  CPropObjectMover* Mover(const char* name) {
    CPropObjectMover* m = AddBare(new ("File", 0, 0x1001) CPropObjectMover(), name);
    m->entityClass = new ("File", 0, 0x1001) CIECObjectMover();
    return m;
  }
  static CECObjectMover* Info(CPropObjectMover* m) { return static_cast<CECObjectMover*>(m->entityClass); }
  // Runs all passes for one node before the next node is touched. Tests with a mover fix its
  // movable objects first and the mover last.
  void FixUp(CFWorldNode* node) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) node->PostLoadFixup(level, pass);
  }
  /// A body of no simulation for the node, taken away at the end.
  void GiveBody(CPropGameObject* object) {
    memset(&body, 0, sizeof body);
    memset(&geometry, 0, sizeof geometry);
    body.collision = &geometry;
    body.orientation[3] = 1.0f;
    object->simObjectType = EFSIMOBJECT_BODY;
    object->body = &body;
    bodyOwner = object;
  }
  // The body is a member of the fixture and not a heap object, so the node must let go of it
  // before the base class takes the level down.
  void TearDown() override {
    if (bodyOwner) bodyOwner->body = nullptr, bodyOwner->simObjectType = EFSIMOBJECT_NONE;
    PropTest::TearDown();
  }
  /// The next transform becomes the current one, as the frame's end does.
  static void Copy(CFWorldNode* node) {
    for (int k = 0; k < 4; ++k) node->transform->position[k] = node->nextTransform->position[k];
  }
  // Matches from the start of each logged call. A bare function name counts every call of it,
  // while a text with arguments up to the closing bracket counts only calls with exactly those
  // values.
  static int Count(const char* prefix) {
    int n = 0;
    for (const std::string& s : g_scriptCallLog.calls) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  LoopSounds* sounds = nullptr;
  // Holds no defined values until GiveBody clears it.
  _TBBody body;
  _TBCollisionGeometry geometry;
  CPropGameObject* bodyOwner = nullptr;
};

// --- Motion-controlled object ------------------------------------------------------------------------------

TEST_F(Machines, ASpeedOfZeroSetsTheLerpsAgainStartsNoSoundAndFadesAPlayingOneOut) {
  CPropMotionControlledObject* o = Motion("gate");
  Info(o)->movementControlled = 1;
  Info(o)->rotationControlled = 1;
  Info(o)->controllingSound = {1, 0x5150u};
  FixUp(o);
  o->SetMovement(0.0f);
  EXPECT_EQ(o->m_unControlFlags.unAllFlags, 0x60000000u) << "position and rotation lerps; no reverse";
  EXPECT_EQ(Count("StartSoundPositional"), 0) << "no sound for a speed of 0";
  o->Update();
  EXPECT_EQ(o->m_fPositionLerpValue, 0.0f) << "placed again where it was";
  o->SetMovement(0.2f);
  ASSERT_EQ(Count("StartSoundPositional(00005150, 0)"), 1) << "the sound starts at volume 0";
  o->Update();
  EXPECT_FLOAT_EQ(o->m_fVolumeLerp, 1.0f) << "(0 + 0.2 x 10) / 2, at most 1";
  o->SetMovement(0.0f);
  int frames = 0;
  // A float halved from 1 leaves the normal range only after 126 halvings, and with denormals
  // reaches 0 after about 150. The limit of 400 is there to end the loop if the sound is never let
  // go.
  while (o->m_pxOperateSound && frames < 400) {
    o->Update();
    ++frames;
  }
  EXPECT_EQ(o->m_pxOperateSound, nullptr);
  EXPECT_EQ(Count("StopSound"), 1) << "stopped once the volume reached 0";
  EXPECT_GT(frames, 100) << "halved each frame";
}

// Each frame moves the lerp by speed times movementSpeed, 0.5 x 0.1 = 0.05, so the value goes from
// 0.5 up to 0.55 and then in four steps down to 0.35. The volume starts at its cap of 1 and is
// halved four times, to 0.0625.
TEST_F(Machines, AReversedSpeedFadesTheSoundToZeroWhileTheObjectMoves) {
  CPropMotionControlledObject* o = Motion("lift");
  Info(o)->movementControlled = 1;
  Info(o)->motionVector[1] = 100.0f;
  Info(o)->movementSpeed = 0.1f;
  Info(o)->movementLerp = 1.0f;
  Info(o)->controllingSound = {1, 0x77u};
  FixUp(o);
  o->m_fPositionLerpValue = 0.5f;
  o->SetMovement(0.5f);
  o->Update();
  const float loud = o->m_fVolumeLerp;
  for (int i = 0; i < 4; ++i) {
    o->SetMovement(-0.5f);
    o->Update();
  }
  EXPECT_GT(loud, 0.9f);
  EXPECT_NEAR(o->m_fVolumeLerp, loud / 16.0f, 1e-6f) << "the target is 0 while reversed";
  EXPECT_NE(o->m_pxOperateSound, nullptr) << "the sound keeps playing while the speed is not 0";
  EXPECT_NEAR(o->m_fPositionLerpValue, 0.5f + 0.05f - 4 * 0.05f, 1e-5f) << "and the object moves back";
}

TEST_F(Machines, ACircularRotationReachesItsEndOnlyAtExactlyOne) {
  CPropMotionControlledObject* o = Motion("wheel");
  Info(o)->rotationControlled = 1;
  Info(o)->circularRotation = 1;
  Info(o)->rotationVector[1] = 360.0f;
  Info(o)->rotationSpeed = 0.3f;
  Info(o)->rotationLerp = 1.0f;
  // Locking is switched on so that a wrongly detected end would show up as a set lock flag in the
  // rows below.
  Info(o)->lockAtEnd = 1;
  FixUp(o);
  // A full step is 0.3. Forward from 0.8 gives 1.1, which wraps to 0.1; backward from 0.1 gives
  // -0.2, which wraps to 0.8; from 0.5 no wrap is needed.
  const struct {
    float from;
    float speed;
    float after;
    int atEnd;
  } rows[] = {{0.8f, 1.0f, 0.1f, 0}, {0.1f, -1.0f, 0.8f, 0}, {0.5f, 1.0f, 0.8f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.from);
    o->m_fRotationLerpValue = r.from;
    o->SetMovement(r.speed);
    o->UpdateMovement();
    EXPECT_NEAR(o->m_fRotationLerpValue, r.after, 1e-6f) << "wrapped, not clamped";
    EXPECT_EQ(o->m_unControlFlags.boLerpRotation, 1u) << "a circular rotation never ends its lerp";
    EXPECT_EQ(o->AtEnd(), r.atEnd);
    EXPECT_EQ(o->m_unControlFlags.boLocked, 0u);
  }
  // Written directly, since none of the steps above lands on 1.
  o->m_fRotationLerpValue = 1.0f;
  EXPECT_EQ(o->AtEnd(), 1) << "only r = 1 exactly";
}

// Progress is kept in two parts, the finished plays in m_nRotations and the share of the current
// play in m_fAnimationLerpValue. At 0.3 a frame the fourth step reaches 1.2 and becomes play 1 at
// 0.2, the seventh becomes play 2 at 0.1, and the tenth brings the third play to 1. The last play
// does not wrap, so the end reads as 2 and 1.0, not 3 and 0.
TEST_F(Machines, ThreePlaysOfTheActionAnimationRunBeforeItsEndAndBackwardsStopsAtZero) {
  CPropMotionControlledObject* o = Motion("crank");
  Info(o)->animationControlled = 1;
  Info(o)->animationPlays = 3;
  Info(o)->animationSpeed = 1.5f;  // 0.3 of a play a frame
  Info(o)->actionAnimation = {1, 0xAC7u};
  FixUp(o);
  o->m_unControlFlags.boActionAnimPlaying = 1;
  int frames = 0;
  while (!o->AtEnd() && frames < 50) {
    o->SetMovement(1.0f);
    o->UpdateMovement();
    ++frames;
  }
  EXPECT_EQ(frames, 10) << "3 plays at 0.3 a frame, the last cut at 1";
  EXPECT_EQ(o->m_nRotations, 2);
  EXPECT_EQ(o->m_fAnimationLerpValue, 1.0f);
  // The way back takes about ten frames, so twenty also show that the value stays at 0 and the
  // count does not go negative.
  for (int i = 0; i < 20; ++i) {
    o->SetMovement(-1.0f);
    o->UpdateMovement();
  }
  EXPECT_EQ(o->m_nRotations, 0);
  EXPECT_EQ(o->m_fAnimationLerpValue, 0.0f) << "stops at the start of the first play";
  EXPECT_EQ(o->AtStart(), 1);
}

TEST_F(Machines, ALockedObjectIsAtBothEndsIgnoresSpeedsAndStopsItsSound) {
  CPropMotionControlledObject* o = Motion("bridge");
  Info(o)->movementControlled = 1;
  Info(o)->motionVector[0] = 10.0f;
  Info(o)->movementSpeed = 1.0f;
  Info(o)->movementLerp = 1.0f;
  Info(o)->lockAtEnd = 1;
  Info(o)->controllingSound = {1, 0x99u};
  FixUp(o);
  o->m_fPositionLerpValue = 0.5f;
  // Halfway along and unlocked, the object is at neither end; the same value is used again below
  // with the lock set, where both answers turn to 1.
  EXPECT_EQ(o->AtStart() + o->AtEnd(), 0);
  // One step of 1 x 1 from 0.5 would give 1.5 and is cut to 1, so the object reaches its end and
  // locks within a single Update.
  o->SetMovement(1.0f);
  o->Update();
  EXPECT_EQ(o->m_fPositionLerpValue, 1.0f);
  EXPECT_EQ(o->m_unControlFlags.boLocked, 1u) << "locked in the frame it reached its end";
  EXPECT_EQ(o->m_boUpdateActionList, 0) << "no completion actions to run";
  EXPECT_FLOAT_EQ(o->nextTransform->position[0], 10.0f);
  // One frame is enough here, so the stop is immediate; a fade by halving would still leave the
  // volume well above 0.
  o->Update();
  EXPECT_EQ(o->m_pxOperateSound, nullptr) << "a locked object's sound stops";
  // The value is moved off the end by hand, so the answers that follow can come only from the lock
  // and not from the position.
  o->m_fPositionLerpValue = 0.5f;
  EXPECT_EQ(o->AtStart(), 1);
  EXPECT_EQ(o->AtEnd(), 1);
  o->SetMovement(-1.0f);
  o->UpdateMovement();
  EXPECT_EQ(o->m_fPositionLerpValue, 0.5f) << "speeds are ignored";
  EXPECT_EQ(o->m_unControlFlags.boReverse, 0u);
}

TEST_F(Machines, ANonInteractiveObjectIsPlacedEachFrameAndItsBodyKeptStill) {
  CPropMotionControlledObject* o = Motion("door");
  Info(o)->movementControlled = 1;
  Info(o)->movementInLocalAxis = 1;
  Info(o)->motionVector[2] = 20.0f;
  Info(o)->movementSpeed = 0.1f;
  Info(o)->movementLerp = 1.0f;
  // The start orientation has to be in place before the fix-up, which turns the local motion
  // vector by it once to get the final position.
  bmVanillaQuatYRotation(o->transform->orientation, 3.14159265f / 2.0f);
  GiveBody(o);
  FixUp(o);
  // The expected end is worked out with the same quaternion routines and not written as constants,
  // so the test does not depend on the sign of the turn. Each frame covers a tenth of the 20
  // units, giving 2, 4 and 6 along that direction.
  float along[4] = {0.0f, 0.0f, 20.0f, 1.0f};
  bmVanillaQuatRotateVector(o->transform->orientation, along);
  EXPECT_NEAR(o->m_vFinalPosition[0], along[0], 1e-4f) << "the motion turned by the start orientation";
  for (int i = 1; i <= 3; ++i) {
    o->SetMovement(1.0f);
    o->Update();
    EXPECT_NEAR(o->nextTransform->position[0], along[0] * 0.1f * i, 1e-4f) << i;
    EXPECT_NEAR(o->nextTransform->position[2], along[2] * 0.1f * i, 1e-4f) << i;
    EXPECT_NE(o->nextTransform->flags.allFlags & FTRANSFORMFLAG_DIRTYTRANSFORM, 0u);
    o->movingTransform->velocityPer60th[0] = 7.0f;  // left by anything else
    // Values other than 0 are planted in both the transform and the body, because zeros that were
    // there already would not show that PostUpdate clears them.
    body.velocity[0] = 3.0f;
    o->PostUpdate();
    EXPECT_EQ(o->movingTransform->velocityPer60th[0], 0.0f);
    EXPECT_EQ(body.velocity[0], 0.0f);
    Copy(o);
  }
}

// The body is turned by an angular velocity in radians per second, so the velocity has to be the
// frame's angle divided by the frame's time. At 60 Hz a step of 0.05 of a quarter turn is about
// 0.0785 radians in 1/60 second, or about 4.71 radians per second. Running at two frame rates
// catches a velocity that leaves the frame time out.
TEST_F(Machines, AnInteractiveBodyTurnsByEachFramesStepAndRestsAtTheFinalOrientation) {
  for (float hz : {50.0f, 60.0f}) {
    SCOPED_TRACE(hz);
    CFSystem::deltaT60ths = 60.0f / hz;
    // Both turns of the loop add to the same level, so each object gets a name of its own.
    CPropMotionControlledObject* o = Motion(hz == 50.0f ? "turntable50" : "turntable60");
    Info(o)->interactive = 1;
    Info(o)->movementControlled = Info(o)->rotationControlled = 1;
    Info(o)->motionVector[1] = 30.0f;
    Info(o)->rotationVector[1] = 90.0f;
    Info(o)->movementSpeed = Info(o)->rotationSpeed = 0.05f;
    Info(o)->movementLerp = Info(o)->rotationLerp = 1.0f;
    o->nodeFlags.isStatic = 0;
    GiveBody(o);
    FixUp(o);
    float previousR = 0.0f;
    int frames = 0;
    while (o->m_fPositionLerpValue < 1.0f && frames < 100) {
      o->SetMovement(1.0f);
      o->UpdateMovement();
      ++frames;
      const float r = o->m_fRotationLerpValue;
      // The length of the vector is used, so the check covers the whole turning speed whatever its
      // axis or sign.
      const float w = sqrtf(body.angularVelocity[0] * body.angularVelocity[0] +
                            body.angularVelocity[1] * body.angularVelocity[1] +
                            body.angularVelocity[2] * body.angularVelocity[2]);
      // The frame that reaches the end is left out, because the body is then set to rest and its
      // velocity no longer describes the step just made.
      if (o->m_fPositionLerpValue < 1.0f) {
        EXPECT_NEAR(w * CFSystem::deltaT60ths / 60.0f, (r - previousR) * 3.14159265f / 2.0f, 1e-4f)
            << "the frame's step, not the whole turn, at frame " << frames;
      }
      previousR = r;
    }
    EXPECT_EQ(o->m_fRotationLerpValue, 1.0f);
    EXPECT_EQ(body.angularVelocity[1], 0.0f) << "at rest at the end";
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(body.orientation[k], o->m_qFinalOrientation[k], 1e-6f);
    float quarter[4];
    bmVanillaQuatYRotation(quarter, 3.14159265f / 2.0f);
    // A quaternion and its negative are the same rotation, so the dot product is compared by size:
    // 1 or -1 both mean a quarter turn.
    EXPECT_NEAR(fabsf(bmVanillaQuatDot(o->m_qFinalOrientation, quarter)), 1.0f, 1e-5f) << "a quarter turn";
    // Frees the fixture's single body for the next frame rate; otherwise two objects would point
    // at it and TearDown would detach only the later one.
    bodyOwner->body = nullptr, bodyOwner->simObjectType = EFSIMOBJECT_NONE, bodyOwner = nullptr;
  }
}

// --- Object mover ------------------------------------------------------------------------------------------

TEST_F(Machines, AMoverOfNoObjectsIsNeverAtItsEndAndOneWithRewindIsDoneOnlyWhenAllAreLocked) {
  // With no objects, a plain "all are at their end" check would be true at once; these lines hold
  // the mover to the opposite answer.
  CPropObjectMover* empty = Mover("empty");
  FixUp(empty);
  empty->UpdateMovement();
  EXPECT_EQ(empty->m_boAtEnd, 0);
  EXPECT_EQ(empty->AreAllControlObjectsLocked(), 0);

  CPropMotionControlledObject* a = Motion("a");
  CPropMotionControlledObject* b = Motion("b");
  for (CPropMotionControlledObject* o : {a, b}) Info(o)->movementControlled = 1;
  CPropObjectMover* m = Mover("winch");
  // Slot 1 empty, slots 2 and 3 set: both are driven.
  Info(m)->movableObject2.nodeCrc = a->crc;
  Info(m)->movableObject3.nodeCrc = b->crc;
  Info(m)->hasRewind = 1;
  for (CFWorldNode* n : {(CFWorldNode*)a, (CFWorldNode*)b, (CFWorldNode*)m}) FixUp(n);
  EXPECT_EQ(m->m_unActiveObjects, 2u);
  // The slots are resolved and counted again in this pass. A count that was added to instead of
  // restarted would read 4.
  m->PostLoadFixup(level, 1);
  EXPECT_EQ(m->m_unActiveObjects, 2u) << "a repeated fix-up sets the count again";
  m->OperateEx(0.5f);
  m->UpdateMovement();
  EXPECT_EQ(a->m_fSpeedModifier, 0.5f);
  EXPECT_EQ(b->m_fSpeedModifier, 0.5f) << "the third slot is driven too";
  a->m_fPositionLerpValue = b->m_fPositionLerpValue = 1.0f;
  m->UpdateMovement();
  EXPECT_EQ(m->m_boAtEnd, 1);
  EXPECT_EQ(m->AreAllControlObjectsLocked(), 0) << "at the end, but a rewinding mover needs them locked";
  a->m_unControlFlags.boLocked = 1;
  EXPECT_EQ(m->AreAllControlObjectsLocked(), 0);
  b->m_unControlFlags.boLocked = 1;
  EXPECT_EQ(m->AreAllControlObjectsLocked(), 1);
  // Now one object is locked and the other merely at its end, and the two kinds count together.
  Info(m)->hasRewind = 0;
  b->m_unControlFlags.boLocked = 0;
  EXPECT_EQ(m->AreAllControlObjectsLocked(), 1) << "without rewind an object at its end counts";
}

// An OperateEx call moves the turn's progress by 0.25 x 0.02 x its argument. With -10 that is
// -0.05, which takes 0.01 below 0, so the progress is set to 0 and no turn is taken off the count.
// With +10 it takes 0.99 to 1.04, which counts one turn and keeps 0.04.
TEST_F(Machines, OperatingBackwardsAtTheStartCountsNoTurnBelowZero) {
  CPropMotionControlledObject* gate = Motion("gate");
  Info(gate)->movementControlled = 1;
  CPropObjectMover* m = Mover("winch");
  Info(m)->movableObject1.nodeCrc = gate->crc;
  Info(m)->rewindSpeed = 0.0f;
  FixUp(gate);
  FixUp(m);
  m->m_fOperationSpeed = 0.01f;
  m->m_fLetGoModifier = 3.0f;
  m->OperateEx(-10.0f);
  m->UpdateMovement();
  EXPECT_EQ(m->m_nRotations, 0);
  EXPECT_EQ(m->m_fOperationSpeed, 0.0f) << "back at the start";
  EXPECT_EQ(m->m_fLetGoModifier, 0.0f);
  m->m_boAtStart = 1;
  m->m_fSpeed = -0.5f;
  m->Operate(-1.0f, 1.0f);
  EXPECT_FLOAT_EQ(m->m_fSpeed, -1.0f) << "a one-way mover at its start starts again from 0";
  // Whole turns forward count and play the turn sound.
  Info(m)->sound = {1, 0x7777u};
  // The sound was given to the class after the first fix-up, so the pass is run again before the
  // turn that should play it.
  m->PostLoadFixup(level, 1);
  m->m_fOperationSpeed = 0.99f;
  m->OperateEx(10.0f);
  m->UpdateMovement();
  EXPECT_EQ(m->m_nRotations, 1);
  EXPECT_NEAR(m->m_fOperationSpeed, 0.99f + 0.25f * 0.02f * 10.0f - 1.0f, 1e-5f);
  EXPECT_EQ(Count("PlaySoundPositional(00007777, 255, 1000, 5000)"), 1);
}

TEST_F(Machines, TheRewindDelayRunsDownByTheFrameTimeOnEachUpdateWithoutAnOperateCall) {
  CPropMotionControlledObject* gate = Motion("gate");
  Info(gate)->movementControlled = 1;
  CPropObjectMover* m = Mover("winch");
  Info(m)->movableObject1.nodeCrc = gate->crc;
  Info(m)->hasRewind = 1;
  Info(m)->rewindDelay = 2.5f;
  Info(m)->rewindSpeed = 0.1f;
  Info(m)->rewindSpeedLimiter = 0.15f;
  FixUp(gate);
  FixUp(m);
  // A frame of 1.2 sixtieths separates time-scaled steps from per-frame ones: the delay runs 2.5,
  // 1.3, 0.1 and then below 0, and the speed drops by 0.1 x 1.2 = 0.12 instead of 0.1.
  CFSystem::deltaT60ths = 1.2f;
  // Halfway, so the mover's object is at neither end while the delay and the rewind are watched.
  gate->m_fPositionLerpValue = 0.5f;
  m->Operate(0.5f, 1.0f);
  EXPECT_EQ(m->m_fRewindDelay, 2.5f);
  m->UpdateMovement();
  EXPECT_EQ(m->m_fRewindDelay, 2.5f) << "the frame of the operate call";
  const float speed = m->m_fSpeed;
  m->UpdateMovement();
  EXPECT_FLOAT_EQ(m->m_fRewindDelay, 1.3f);
  EXPECT_EQ(m->m_fSpeed, speed) << "no rewind while the delay runs";
  m->UpdateMovement();
  EXPECT_NEAR(m->m_fRewindDelay, 0.1f, 1e-6f);
  m->UpdateMovement();
  EXPECT_LE(m->m_fRewindDelay, 0.0f);
  EXPECT_FLOAT_EQ(m->m_fSpeed, speed - 0.1f * 1.2f) << "rewinding starts when the delay is spent";
  // Ten steps of 0.12 take off 1.2, enough to bring even the top speed of 1 through 0 and past the
  // limiter, where the speed is held.
  for (int i = 0; i < 10; ++i) m->UpdateMovement();
  EXPECT_FLOAT_EQ(m->m_fSpeed, -0.15f) << "down to the limiter";
}

TEST_F(Machines, ABlowHitOperatesByTheForcesSizeAndALockedMoverIgnoresOperation) {
  CPropObjectMover* m = Mover("fan");
  Info(m)->operatorAction = EPSEOPERATOR_ACTION_BLOW;
  FixUp(m);
  // Taken off its start, where a one-way mover would drop its speed and begin again from 0.
  m->m_boAtStart = 0;
  // The length of the first three components is 5, far over the limit, so the result is the cap of
  // 1.
  float force[4] = {3.0f, 4.0f, 0.0f, 1.0f};
  EXPECT_EQ(m->Hit(EPSEHIT_TYPE_PLAYER_PUFF, nullptr, force, nullptr, 0.0f), 0);
  EXPECT_FLOAT_EQ(m->m_fSpeed, 1.0f) << "acceleration 5 a sixtieth, at most 1";
  // The speed is brought to 0.25, below the cap, so that a melee hit wrongly taken as a push would
  // be visible.
  m->m_fSpeed = 0.0f;
  m->Operate(0.25f, 1.0f);
  EXPECT_FLOAT_EQ(m->m_fSpeed, 0.25f);
  m->Hit(EPSEHIT_TYPE_PLAYER_MELEE, nullptr, force, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(m->m_fSpeed, 0.25f) << "only a puff";

  // With the lock set, all three ways of driving the mover are tried, and each has a value of its
  // own to watch: the speed, the active operation flag and the let-go modifier.
  m->m_boLock = 1;
  m->m_boActiveOperation = 0;
  m->m_fOperationSpeed = 0.5f;
  m->Operate(1.0f, 1.0f);
  m->OperateEx(0.9f);
  m->ApplyLetGoModifier();
  EXPECT_FLOAT_EQ(m->m_fSpeed, 0.25f);
  EXPECT_EQ(m->m_boActiveOperation, 0);
  EXPECT_EQ(m->m_fLetGoModifier, 0.0f);
  // The same call now has its effect, which shows that it was the lock that held the modifier at
  // 0.
  m->m_boLock = 0;
  m->ApplyLetGoModifier();
  EXPECT_EQ(m->m_fLetGoModifier, OBJECT_MOVER_DEFAULT_LET_GO_MODIFIER) << "the class gives none";
}

TEST_F(Machines, AtItsEndALockingMoverLocksStartsItsEffectOnceAndRunsItsActivatedActions) {
  CPropMotionControlledObject* gate = Motion("gate");
  Info(gate)->movementControlled = 1;
  Info(gate)->motionVector[1] = 5.0f;
  Info(gate)->movementSpeed = 0.5f;
  Info(gate)->movementLerp = 1.0f;
  CPropObjectMover* m = Mover("winch");
  Info(m)->movableObject1.nodeCrc = gate->crc;
  Info(m)->lockAtEnd = 1;
  CFWorldNode* spark = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(EFWORLDNODESUBTYPE_FIRST), "spark");
  Info(m)->activatedEffect.nodeCrc = spark->crc;
  FixUp(gate);
  FixUp(m);
  // The gate covers half its way per frame at full speed, so three turns leave room to spare. The
  // mover is updated before the gate and so sees the gate's end one turn later at the earliest,
  // which is why one more Update follows the loop.
  for (int i = 0; i < 3; ++i) {
    m->OperateEx(1.0f);
    m->Update();
    gate->Update();
  }
  EXPECT_EQ(gate->m_fPositionLerpValue, 1.0f);
  m->Update();
  EXPECT_EQ(m->m_boLock, 1);
  EXPECT_EQ(m->m_boActivateEffectPlayed, 1);
  const float speed = m->m_fSpeed;
  for (int i = 0; i < 3; ++i) m->Update();
  EXPECT_EQ(m->m_fSpeed, speed) << "a locked mover's movement stops";
  EXPECT_EQ(m->m_boActivatedActionsComplete, 0) << "no list to run";
}

// --- Snapshots ---------------------------------------------------------------------------------------------

/// The node's record as its snapshot operation writes it.
std::vector<char> Record(CFWorldNode* node) {
  std::vector<char> buffer(512, 0);
  char* cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  node->UserFunction1(nullptr);
  g_ppSaveDataPos = nullptr;
  buffer.resize((size_t)(cursor - buffer.data()));
  return buffer;
}

/// Reads the bytes into the node with the record's end at their end; the bytes read.
long ReadRecord(CFWorldNode* node, std::vector<char> bytes) {
  char* cursor = bytes.data();
  g_ppSaveDataPos = &cursor;
  g_pSaveDataRecordEnd = bytes.data() + bytes.size();
  node->UserFunction2(nullptr);
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  return cursor - bytes.data();
}

TEST_F(Machines, BothRecordsRoundTripAndCutOrOutOfRangeOnesAreRefused) {
  CPropMotionControlledObject* o = Motion("gate");
  // The two lerp bits and one more flag, so that the flags are compared as a whole word.
  o->m_unControlFlags.unAllFlags = 0x64000000u;
  o->m_fPositionLerpValue = 0.25f, o->m_fRotationLerpValue = 1.0f, o->m_fAnimationLerpValue = 0.5f;
  o->m_nRotations = 2;
  CPropObjectMover* m = Mover("winch");
  m->m_boAtStart = 0, m->m_boAtEnd = 1, m->m_boLock = 1, m->m_boActivateEffectPlayed = 1, m->m_unActiveObjects = 3;
  m->m_fSpeed = 0.4f, m->m_nRotations = 5, m->m_fOperationSpeed = 0.3f;
  const std::vector<char> motion = Record(o), mover = Record(m);
  CPropMotionControlledObject* o2 = Motion("gate2");
  CPropObjectMover* m2 = Mover("winch2");
  EXPECT_EQ(ReadRecord(o2, motion), (long)motion.size());
  EXPECT_EQ(ReadRecord(m2, mover), (long)mover.size());
  EXPECT_EQ(o2->m_unControlFlags.unAllFlags, 0x64000000u);
  EXPECT_EQ(o2->m_fAnimationLerpValue, 0.5f);
  EXPECT_EQ(o2->m_nRotations, 0) << "cleared after reading";
  EXPECT_EQ(m2->m_unActiveObjects, 3u);
  EXPECT_EQ(m2->m_fSpeed, 0.0f);
  EXPECT_EQ(m2->m_fOperationSpeed, 0.0f);
  // The first object has 2 plays counted and the second 0, yet their records are equal, so the
  // count is not part of the record. The same holds for the mover's speed and turn progress, which
  // differ between the two movers.
  EXPECT_EQ(Record(o2), motion) << "written again byte for byte";
  EXPECT_EQ(Record(m2), mover);

  std::vector<char> tooMany = mover;
  // The count is the last field and is stored high byte first. Three slots exist, so 4 is the
  // smallest count that must be refused.
  tooMany[tooMany.size() - 1] = 4;  // the object count's low byte
  std::vector<char> outside = motion;
  const float two = 2.0f;
  // The three lerp values close the record as four-byte floats, so the position starts 12 bytes
  // before the end. Writing it with the save code's own routine keeps the byte order right.
  char* at = outside.data() + outside.size() - 12;
  UtilWriteFloat(&at, two);  // the position value
  const struct {
    const char* what;
    CFWorldNode* into;
    std::vector<char> bytes;
    const char* logged;
  } rows[] = {
      {"a mover counting four objects", m2, tooMany, "counts 4 movable objects"},
      {"a mover cut in its state", m2, std::vector<char>(mover.begin(), mover.end() - 4), "cut short at its state"},
      {"an object cut in its values", o2, std::vector<char>(motion.begin(), motion.end() - 2), "cut short at its control"},
      {"an object beyond its end", o2, outside, "outside 0..1"},
      {"an object cut in its graphic record", o2, std::vector<char>(motion.begin(), motion.begin() + 6), "cut short"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Both nodes get marks that differ from what the records hold, 1 against 3 or 4 objects and
    // 0.75 against 0.25 or 2. A reader that stored a field before finding the record bad would
    // overwrite one of them. They are set anew for each row, since both are checked whichever node
    // is read into.
    m2->m_unActiveObjects = 1;
    o2->m_fPositionLerpValue = 0.75f;
    testing::internal::CaptureStderr();
    ReadRecord(r.into, r.bytes);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(r.logged), std::string::npos) << log;
    EXPECT_EQ(m2->m_unActiveObjects, 1u) << "nothing taken";
    EXPECT_EQ(o2->m_fPositionLerpValue, 0.75f);
  }
}

}  // namespace
