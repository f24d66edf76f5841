// The game object: its shadow (none, permanent, temporary; with and without a body), its boing and
// its hold.
#include <math.h>
#include <string.h>

#include "Game/GameSectorNodes.h"
#include "Game/UtilMaths.h"
#include "bCollision/body.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bCollision/collGeometry.h"
#include "prop_support.h"

namespace {

using namespace proptest;

/// A shadow decal system that tells the edge of the square a decal shows now (its first and third
/// corners lie one edge apart).
class SizedDecals : public CDecalSystemBase {
 public:
  // Gives -1 for a missing decal, which no real edge length can equal, so a test can tell "no
  // decal" from a decal collapsed to 0. The buffer is locked only while the two corners are read.
  float SizeOf(const _TFDecalInfo* decal) {
    if (!decal) return -1.0f;
    auto* v = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0);
    const _TBPrimVertex& a = v[decal->firstVertIndex + 1];
    const _TBPrimVertex& b = v[decal->firstVertIndex + 3];
    const float d = sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    bdVertexBufferUnlock(vertexBuffer);
    return d;
  }
};

// Fixture whose objects put their shadows into one decal system that the tests can measure. Tests
// run PostLoadFixup themselves and then call HeightCalculated by hand with a chosen height and
// time, so no real ground probe is needed.
class GameObject : public PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    decals = AddBare(new ("File", 0, 0x1001) SizedDecals(), "shadows");
    _TDecalSystemNodeParams p = {64, 16, 2, 4, 8, 2};
    decals->InitialiseFromStructure(&p);
    // Without a display the system has no vertex buffer: the shadows' squares go into one of the
    // test's own, from which they are read back.
    if (!decals->vertexBuffer) {
      // The vector gets its full size before its address is taken; resizing it later would leave
      // the buffer's verts pointer dangling.
      shadowVerts.assign(64, _TBPrimVertex{});
      shadowBuffer = {};
      shadowBuffer.verts = shadowVerts.data();
      shadowBuffer.noofVertices = 64;
      shadowBuffer.vertexSize = (int)sizeof(_TBPrimVertex);
      shadowBuffer.lastFlipUsed = 0xFFFFFFFFu;
      decals->vertexBuffer = &shadowBuffer;
    }
    // The objects here name no decal system of their own, so their shadows are expected to land in
    // the level's.
    level->m_pxShadowDecalSystem = decals;
  }
  void TearDown() override {
    level->m_pxShadowDecalSystem = nullptr;
    if (decals->vertexBuffer == &shadowBuffer) decals->vertexBuffer = nullptr;
    PropTest::TearDown();

  }
  // The shadow type must be set before PostLoadFixup, which the caller runs afterwards. The radius
  // of 3 is what a shadow without a body is sized from.
  CPropGameObject* Object(const char* name, EPSEShadowType shadow) {
    CPropGameObject* object = Prop<CPropGameObject>(name);
    Info(object)->shadow = shadow;
    object->boundingRadius = 3.0f;
    return object;
  }
  static CECGameObject* Info(CPropGameObject* object) { return object->GameObjectInfo(); }
  /// Gives the object a body whose collision geometry has the radius (taken away again by Drop).
  void GiveBody(CPropGameObject* object, float radius) {
    // The body and its geometry are single fixture members, so only one object at a time can use
    // them, and a second call wipes the first setup.
    memset(&body, 0, sizeof body);
    memset(&geometry, 0, sizeof geometry);
    geometry.boundingRadius = radius;
    body.collision = &geometry;
    object->simObjectType = EFSIMOBJECT_BODY;
    object->body = &body;
  }
  static void Drop(CPropGameObject* object) {
    // Pointer and type are reset together, so the object never claims a body it lacks or keeps a
    // pointer into the fixture during teardown.
    object->body = nullptr;
    object->simObjectType = EFSIMOBJECT_NONE;
  }
  float ground[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 1};
  SizedDecals* decals = nullptr;
  std::vector<_TBPrimVertex> shadowVerts;
  _TBVertexBuffer shadowBuffer = {};
  _TBBody body;
  _TBCollisionGeometry geometry;
};

TEST_F(GameObject, WithoutAShadowNothingIsProbedOrMade) {
  CPropGameObject* object = Object("plain", EPSESHADOW_TYPE_NO_SHADOW);
  object->PostLoadFixup(level, 0);
  object->PostLoadFixup(level, 1);
  EXPECT_EQ(object->m_uGameObjectFlags.boCalculateHeight, 0u);
  // A height is reported although none was asked for, to show that the result alone does not
  // create a decal.
  object->HeightCalculated(2.0f, 0.5f, ground, up);
  EXPECT_EQ(object->m_pxShadowDecal, nullptr);
  EXPECT_EQ(decals->noofDecals, 0);
}

TEST_F(GameObject, APermanentShadowCollapsesOutOfRangeAndIsReused) {
  CPropGameObject* object = Object("rock", EPSESHADOW_TYPE_SIMPLE_PERMANENT);
  GiveBody(object, 2.0f);
  object->PostLoadFixup(level, 1);
  EXPECT_EQ(object->m_uGameObjectFlags.boCalculateHeight, 1u);
  _TFDecalInfo* decal = object->m_pxShadowDecal;
  ASSERT_NE(decal, nullptr) << "made at once with a body";
  object->HeightCalculated(5.0f, 0.25f, ground, up);
  EXPECT_EQ(object->m_pxShadowDecal, decal);
  EXPECT_EQ(decal->flags & (FDECALFLAG_ACTIVE | FDECALFLAG_PERMANENT), FDECALFLAG_ACTIVE | FDECALFLAG_PERMANENT);
  EXPECT_EQ(decal->life, -1.0f);
  // The edge is twice the body's radius times one minus the probe time: 2 * 2 * (1 - 0.25) = 3.
  // The height of 5 does not enter into it; time 0 gives 4 and time 1 gives 0.
  EXPECT_FLOAT_EQ(decals->SizeOf(decal), 2.0f * 2.0f * 0.75f) << "a body's shadow shrinks with the height";
  object->HeightCalculated(UTIL_ALTITUDE_NONE, 1.0f, ground, up);
  EXPECT_EQ(object->m_pxShadowDecal, decal) << "collapsed, not freed";
  EXPECT_EQ(decals->SizeOf(decal), 0.0f);
  object->HeightCalculated(1.0f, 0.0f, ground, up);
  EXPECT_EQ(object->m_pxShadowDecal, decal) << "back in range: the same decal";
  EXPECT_FLOAT_EQ(decals->SizeOf(decal), 4.0f);
  object->HeightCalculated(1.0f, 1.0f, ground, up);
  EXPECT_EQ(decals->SizeOf(decal), 0.0f) << "gone at the end of the probe";
  Drop(object);
}

TEST_F(GameObject, ATemporaryShadowIsFreedOutOfRangeAndMadeAgainAndABodylessOneKeepsItsSize) {
  CPropGameObject* object = Object("leaf", EPSESHADOW_TYPE_SIMPLE_TEMPORARY);
  Info(object)->shadowScale = 0.5f;
  object->PostLoadFixup(level, 1);
  EXPECT_EQ(object->m_pxShadowDecal, nullptr) << "made only once the ground is found";
  // With radius 3 and scale 0.5 the edge is 1.5 at each time, without the shrinking a body brings.
  for (float time : {0.0f, 0.5f, 0.9f}) {
    object->HeightCalculated(1.0f, time, ground, up);
    EXPECT_FLOAT_EQ(decals->SizeOf(object->m_pxShadowDecal), 1.5f) << time << ": the bounding radius times the scale";
  }
  // Kept separately because the object clears its own pointer on freeing, while the decal's record
  // can still be read to check its flags and life.
  _TFDecalInfo* decal = object->m_pxShadowDecal;
  ASSERT_NE(decal, nullptr);
  EXPECT_NE(decal->flags & FDECALFLAG_DONTREMOVETHISFRAME, 0u);
  object->HeightCalculated(UTIL_ALTITUDE_NONE, 1.0f, ground, up);
  EXPECT_EQ(object->m_pxShadowDecal, nullptr) << "freed";
  EXPECT_EQ(decal->flags & FDECALFLAG_ACTIVE, 0u);
  EXPECT_FLOAT_EQ(decal->life, 0.008333334f);
  object->HeightCalculated(1.0f, 0.0f, ground, up);
  EXPECT_NE(object->m_pxShadowDecal, nullptr) << "made again";
  object->ShowNode(0);
  EXPECT_EQ(object->m_pxShadowDecal, nullptr) << "hiding removes it";
}

TEST_F(GameObject, TheBoingEndsOnTheSeventhSettledUpdate) {
  // A finish value of zero stands for an inactive homer, so the first row must not write the
  // scale, while 0.01 makes the vertical one active.
  const struct Row {
    const char* what;
    float finishY;
  } rows[] = {{"no homer active: the scale is untouched", 0.0f}, {"a settled vertical homer", 0.01f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CPropGameObject* object = Object(r.what[0] == 'n' ? "still" : "bouncy", EPSESHADOW_TYPE_NO_SHADOW);
    // The starting scale of 3 differs from the homer's value of 2, so the final check shows
    // whether the boing wrote it.
    object->nextTransform->scale[1] = 3.0f;
    // Value and aim both start at 2, so the homer is settled from the first update and each update
    // counts towards the seven.
    object->m_xBoingAmountY.Init(2.0f, 2.0f, 0.5f, 1.0f, 0.25f, 10.0f, 0.0f);
    object->m_fFinishValueY = r.finishY;
    object->m_fFinishValueXZ = 0.0f;
    object->m_uGameObjectFlags.boUpdateBoingEffect = 1;
    for (int update = 1; update <= 7; ++update) {
      object->Update();
      // The flag must survive updates 1 to 6 and clear on the 7th; a count off by one fails here.
      EXPECT_EQ(object->m_uGameObjectFlags.boUpdateBoingEffect, update < 7 ? 1u : 0u) << update;
    }
    EXPECT_EQ(object->m_nBoingStoppedForFrames, 7);
    EXPECT_EQ(object->nextTransform->scale[1], r.finishY == 0.0f ? 3.0f : 2.0f);
    EXPECT_EQ(object->m_vExternalVelocities[0], 0.0f);
  }
}

TEST_F(GameObject, OnlyTheGameObjectsHoldStopsTheBody) {
  CPropGameObject* object = Object("cart", EPSESHADOW_TYPE_NO_SHADOW);
  GiveBody(object, 1.0f);
  for (unsigned int flags : {0x40000000u, 0x80000000u}) {
    SCOPED_TRACE(flags);
    // Set again for each flag, so the result of one pass cannot hide that of the next.
    body.velocity[0] = 5.0f;
    object->PrepareForHoldState(flags);
    EXPECT_EQ(body.velocity[0], flags == 0x80000000u ? 0.0f : 5.0f);
  }
  Drop(object);
}

}  // namespace
