// A character's face: the lip-sync mouth level and shapes chosen from the speech's volume, the
// mouth blend kept when the shape shown is asked for, the face left alone on an actor without morph
// targets, and the flappy mouth's jaw bone opening with the volume and resting below its threshold.
#include <math.h>

#include "Game/PowLookUpTables.h"
#include "Props/CCharacterExpression.h"
#include "bMaths/scalar.h"
#include "prop_support.h"

namespace {

const int kOneLipSyncShape[12] = {0, 0, 9, 10, 11, 6, 0, 0, 0, 0, 0, 0};
const int kThreeLipSyncShapes[12] = {0, 0, 9, 10, 11, 6, 7, 8, 0, 0, 0, 0};

class Expression : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    savedSixtieths = CFSystem::deltaT60ths;
    savedRand = bHoldRand;
    CFSystem::deltaT60ths = 1.0f;
    InitPowLookUpTables();
  }
  void TearDown() override {
    CFSystem::deltaT60ths = savedSixtieths;
    bHoldRand = savedRand;
    PropTest::TearDown();
  }
  float savedSixtieths = 0.0f;
  unsigned int savedRand = 0;
};

TEST_F(Expression, TheMouthOpensWithTheVolumeFullFromAQuarterAndClosesMoreSlowly) {
  CCharacterExpression face;
  face.InitBlendMouth(kOneLipSyncShape);
  struct Row {
    float value, volume, aim, factor;
  } rows[] = {
      {0.0f, 0.25f, 1.0f, 0.4f},  // a quarter opens fully
      {0.0f, 0.9f, 1.0f, 0.4f},
      {0.0f, 0.1f, 0.4f, 0.4f},   // opening
      {0.8f, 0.1f, 0.4f, 0.15f},  // closing
      {0.5f, 0.0f, 0.0f, 0.15f},
  };
  for (const Row& r : rows) {
    face.m_xMouthBlendModifier.m_value = r.value;
    face.ExpressLipSync(r.volume);
    EXPECT_FLOAT_EQ(face.m_xMouthBlendModifier.m_valueAim, r.aim) << r.volume;
    EXPECT_FLOAT_EQ(face.m_xMouthBlendModifier.m_factor, r.factor) << r.value << " " << r.volume;
  }
}

TEST_F(Expression, LipSyncShapesAreDrawnAmongThoseSetUpAndOneShapeAlwaysBlendsInFive) {
  // One lip-sync shape set up: every change goes to it with a blend of five sixtieths.
  CCharacterExpression one;
  one.InitBlendMouth(kOneLipSyncShape);
  one.ExpressLipSync(0.5f);
  EXPECT_EQ(one.m_eNextMouthShape, EMOUTHSHAPE_LIPSYNC);
  EXPECT_FLOAT_EQ(one.m_fMouthBlendDelta, 5.0f);
  EXPECT_FLOAT_EQ(one.m_fMouthBlendTime, 0.0f);
  // While a shape blend runs no new shape is chosen.
  one.m_fMouthBlendDelta = 99.0f;
  one.ExpressLipSync(0.5f);
  EXPECT_FLOAT_EQ(one.m_fMouthBlendDelta, 99.0f);
  // Three: the shape and its blend come from three draws of the shared random state.
  CCharacterExpression three;
  three.InitBlendMouth(kThreeLipSyncShapes);
  for (unsigned int seed : {1u, 7u, 12345u, 99999u}) {
    bmVanillaSRand(seed);
    const int r1 = bmVanillaRand(), r2 = bmVanillaRand(), r3 = bmVanillaRand();
    const int k = r2 % (r1 % 3 + 1);
    bmVanillaSRand(seed);
    three.m_fMouthBlendTime = 1.0f;
    three.m_eCurrentMouthShapeIndex = EMOUTHSHAPE_NEUTRAL;
    three.ExpressLipSync(0.5f);
    EXPECT_EQ(three.m_eNextMouthShape, EMOUTHSHAPE_LIPSYNC + k) << seed;
    EXPECT_NEAR(three.m_fMouthBlendDelta, (6 - k) + 2.0f + 3.0f * r3 / 32767.0f, 1e-4f) << seed;
  }
}

TEST_F(Expression, TheShapeShownLeavesItsBlendAndAnotherStartsOne) {
  CCharacterExpression face;
  face.InitBlendMouth(kOneLipSyncShape);
  face.m_eCurrentMouthShapeIndex = EMOUTHSHAPE_HAPPY;
  face.m_fMouthBlendTime = 0.5f;
  face.m_fMouthBlendDelta = 12.0f;
  face.SetMouthShape(EMOUTHSHAPE_HAPPY, 3.0f);
  EXPECT_FLOAT_EQ(face.m_fMouthBlendTime, 0.5f);
  EXPECT_FLOAT_EQ(face.m_fMouthBlendDelta, 12.0f);
  // The default shape stands for the character's own default, and is kept as asked.
  face.m_eDefaultMouthShape = EMOUTHSHAPE_HAPPY;
  face.SetMouthShape(EMOUTHSHAPE_DEFAULT, 3.0f);
  EXPECT_FLOAT_EQ(face.m_fMouthBlendTime, 0.5f) << "the default is the shape shown";
  face.SetMouthShape(EMOUTHSHAPE_SAD, 3.0f);
  EXPECT_EQ(face.m_eNextMouthShape, EMOUTHSHAPE_SAD);
  EXPECT_FLOAT_EQ(face.m_fMouthBlendTime, 0.0f);
  EXPECT_FLOAT_EQ(face.m_fMouthBlendDelta, 3.0f);
}

TEST_F(Expression, TheFaceBlendsOnlyOnAnActorWithMorphTargets) {
  proptest::StillActor actor;
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  actor.Arrive(lo, hi);
  CCharacterExpression face(&actor);
  face.InitBlendMouth(kOneLipSyncShape);
  face.SetMouthShape(EMOUTHSHAPE_SAD, 4.0f);
  face.Update();
  EXPECT_FLOAT_EQ(face.m_fMouthBlendTime, 0.0f) << "no morph targets: nothing moves";
  EXPECT_EQ(face.m_eCurrentMouthShapeIndex, EMOUTHSHAPE_DEFAULT);
  actor.actorFlags.hasMorphTargets = 1;
  // The blend takes its four sixtieths.
  const float times[] = {0.25f, 0.5f, 0.75f};
  for (float t : times) {
    face.Update();
    EXPECT_FLOAT_EQ(face.m_fMouthBlendTime, t);
    EXPECT_EQ(face.m_eCurrentMouthShapeIndex, EMOUTHSHAPE_DEFAULT) << t;
  }
  face.Update();
  EXPECT_EQ(face.m_eCurrentMouthShapeIndex, EMOUTHSHAPE_SAD);
  EXPECT_EQ(face.m_eNextMouthShape, EMOUTHSHAPE_NOOF);
}

TEST_F(Expression, TheFlappyMouthsJawOpensWithTheVolumeAndRestsBelowItsThreshold) {
  _TBActorNodeInstance jaw;
  memset(&jaw, 0, sizeof jaw);
  _TFNodeInstancePtr handle = {&jaw, 0, nullptr, nullptr};
  proptest::StillActor actor;  // no morph targets: the jaw still moves
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  actor.Arrive(lo, hi);
  CCharacterExpression face(&actor);
  face.m_uFlags.boMouthBone = 1;
  face.m_pxMouthBone = &handle;
  face.ExpressLipSync(0.5f);
  const float m = face.m_xMouthBlendModifier.m_value;
  EXPECT_NEAR(m, 1.0f - 0.5f * 0.15f, 1e-5f) << "from open, closing towards the volume";
  EXPECT_NEAR(jaw.referenceMatrix[3][1], (m - 0.01f) * -5.0f, 1e-5f);
  const float angle = (m - 0.01f) * 100.0f * 1.5707964f / 255.0f;
  EXPECT_NEAR(jaw.referenceMatrix[1][1], cosf(angle), 1e-4f) << "turned about x";
  EXPECT_NEAR(fabsf(jaw.referenceMatrix[1][2]), sinf(angle), 1e-4f);
  face.m_xMouthBlendModifier.m_value = 0.0f;
  face.ExpressLipSync(0.005f);
  EXPECT_FLOAT_EQ(jaw.referenceMatrix[3][1], 0.0f) << "below the threshold the bone rests";
  EXPECT_FLOAT_EQ(jaw.referenceMatrix[1][1], 1.0f);
  face.ExpressLipSync(1.0f);
  face.StopLipSync();
  EXPECT_FLOAT_EQ(jaw.referenceMatrix[3][1], 0.0f) << "stopped: back to rest";
  EXPECT_FLOAT_EQ(jaw.referenceMatrix[0][0], 1.0f);
  EXPECT_FLOAT_EQ(jaw.referenceMatrix[3][3], 1.0f);
}

}  // namespace
