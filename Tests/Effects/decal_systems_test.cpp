// The game's decal systems: the square a shadow is re-placed as, the rule for decals renewed every
// frame, the advanced pool's frame layout, animation, records and blend passes, and what it does with a
// frame table or loop style its tables do not hold and with a texture not loaded yet.
#include <float.h>
#include <math.h>

#include "Effects/CDecalSystemAdvanced.h"
#include "Effects/CDecalSystemBase.h"
#include "effect_support.h"
#include "qexp_DecalSystemAdvanced.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

class GameDecals : public EffectTest {
 protected:
  // Each square takes 6 vertices, its 4 corners and a copy at either end, so the pool has room for
  // verts / 6 of them: 13 vertices hold 2 squares and leave 1 over.
  CDecalSystemBase* Shadows(int verts) {
    auto* s = Add(new ("File", 0, 0x1001) CDecalSystemBase(), "shadows");
    _TDecalSystemNodeParams p = {verts, verts / 6, 0, 6, 6, 0};
    s->InitialiseFromStructure(&p);
    return s;
  }
  _TFDecalInfo* Square(CFWorldNodeDecalSystem* s, float life) {
    const float pos[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    return s->AddSimpleDecal(pos, up, 1.0f, 100, 100, 100, 127, life, 0, 0, 1, 1, nullptr);
  }
  // Copies the whole buffer under the lock, so the result is a snapshot: a test has to call it
  // again after a change.
  std::vector<_TBPrimVertex> Verts(CFWorldNodeDecalSystem* s) {
    auto* v = (_TBPrimVertex*)bdVertexBufferLock(s->vertexBuffer, 0);
    std::vector<_TBPrimVertex> out(v, v + s->maxVerts);
    bdVertexBufferUnlock(s->vertexBuffer);
    return out;
  }
  /// An advanced system of its own tuning, its pool built.
  template <class F>
  CDecalSystemAdvanced* Advanced(F tune) {
    // InitEntityClass has to run before the values set here and by the test, or it could overwrite
    // them. The class must be on the node before the fixup, which builds the pool from it; the
    // first pass is enough for that.
    auto* s = Add(new ("File", 0, 0x1001) CDecalSystemAdvanced(), "advanced");
    auto* t = new ("File", 0, 0x1001) CECDecalSystemAdvanced();
    t->InitEntityClass();
    t->decalSize = 10.0f;
    t->numDecals = 3;
    tune(t);
    s->entityClass = t;
    s->PostLoadFixup(world, fFirstFixupPassNumber);
    return s;
  }
  // A negative age marks a free record. An unbuilt pool has a count of -1 and gives 0.
  static int Used(const CDecalSystemAdvanced* s) {
    int n = 0;
    for (int i = 0; i < s->m_nNumDecals; ++i) n += s->m_aDecalArray[i].fLife60ths >= 0.0f;
    return n;
  }
  // Serves as both position and normal where a test does not care about the place.
  const float up_[4] = {0.0f, 1.0f, 0.0f, 1.0f};
};

TEST_F(GameDecals, SetDecalInfoMakesASquareInThePlaneOfTheNormal) {
  CDecalSystemBase* s = Shadows(12);
  _TFDecalInfo* d = Square(s, 1.0f);
  ASSERT_NE(d, nullptr);
  const int f = d->firstVertIndex;
  const float pos[3] = {5.0f, 1.0f, 5.0f}, floor[3] = {0.0f, 1.0f, 0.0f};
  // A size of 2 reaches 1 to each side of the centre (5, 5), hence 4 and 6. The corners sit at f +
  // 1 to f + 4, and f and f + 5 are the copies.
  s->SetDecalInfo(d, pos, floor, 2.0f);
  std::vector<_TBPrimVertex> v = Verts(s);
  // The floor's square: corners (6, 4), (4, 4), (6, 6), (4, 6) in x and z, all at y 1.
  const float corners[4][2] = {{6, 4}, {4, 4}, {6, 6}, {4, 6}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[f + 1 + k].x, corners[k][0], 1e-5f) << k;
    EXPECT_NEAR(v[f + 1 + k].z, corners[k][1], 1e-5f) << k;
    EXPECT_EQ(v[f + 1 + k].y, 1.0f) << k;
    EXPECT_EQ(v[f + 1 + k].yn, 1.0f) << k;
    EXPECT_EQ(v[f + 1 + k].rgba[0], 100) << "colours stay";
  }
  EXPECT_EQ(v[f].x, v[f + 1].x) << "the leading copy";
  EXPECT_EQ(v[f + 5].z, v[f + 4].z) << "the trailing copy";
  // A wall (normal y below 0.5): the first edge, c0 - c2, lies along cross(normal, Y) = (0, 0, 1).
  const float wall[3] = {1.0f, 0.0f, 0.0f};
  s->SetDecalInfo(d, pos, wall, 2.0f);
  v = Verts(s);
  EXPECT_NEAR(v[f + 1].z - v[f + 3].z, 2.0f, 1e-5f);
  EXPECT_NEAR(v[f + 1].y - v[f + 3].y, 0.0f, 1e-5f);
  EXPECT_EQ(d->life, 1.0f) << "life and flags are the caller's";
}

// The squares fill vertices 0 to 5 and 6 to 11. With 13 vertices, vertex 12 is the one-vertex gap
// and repeats vertex 11; with 14 the gap is two wide and is left alone; with 12 there is no vertex
// 12, which is why the test reads it only for the larger buffers.
TEST_F(GameDecals, TheVertexAfterARunIsCopiedOnlyOverAOneVertexGap) {
  struct Case {
    const char* what;
    int verts;   // two squares of 6 and what is left after them
    bool copied;  // the vertex after the second square repeats its end
  } cases[] = {{"one free vertex after the run", 13, true},
               {"two free vertices", 14, false},
               {"the run ends the buffer: nothing after it is read", 12, false}};
  for (const Case& c : cases) {
    CDecalSystemBase* s = Shadows(c.verts);
    _TFDecalInfo* first = Square(s, 1.0f);
    _TFDecalInfo* second = Square(s, 1.0f);
    ASSERT_TRUE(first && second) << c.what;
    ASSERT_EQ(second->firstVertIndex, 6) << c.what;
    const float pos[3] = {3.0f, 0.0f, 3.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    const std::vector<_TBPrimVertex> before = Verts(s);
    s->SetDecalInfo(first, pos, up, 1.0f);
    // Vertex 6 belongs to the second square, so moving the first must not write its end there.
    EXPECT_EQ(Verts(s)[6].x, before[6].x) << c.what << ": a used vertex after the first run stays";
    s->SetDecalInfo(second, pos, up, 1.0f);
    const std::vector<_TBPrimVertex> v = Verts(s);
    if (c.verts > 12) {
      EXPECT_EQ(v[12].x == v[11].x && v[12].z == v[11].z, c.copied) << c.what;
    }
    EXPECT_NEAR(v[7].x, 3.5f, 1e-5f) << c.what << ": the square itself is placed";
    s->Delete();
  }
}

TEST_F(GameDecals, ARenewedPermanentDecalLosesItsPermanenceAndThenAges) {
  CDecalSystemBase* s = Shadows(12);
  _TFDecalInfo* shadow = Square(s, FLT_MAX);
  _TFDecalInfo* kept = Square(s, FLT_MAX);
  ASSERT_TRUE(shadow && kept);
  ASSERT_TRUE(shadow->flags & FDECALFLAG_PERMANENT);
  // The step uses this mark up together with the permanent flag, so a decal that is not marked
  // again is an ordinary ageing one from then on.
  shadow->flags |= FDECALFLAG_DONTREMOVETHISFRAME;
  Step(s, 1);
  EXPECT_FALSE(shadow->flags & (FDECALFLAG_PERMANENT | FDECALFLAG_DONTREMOVETHISFRAME));
  EXPECT_TRUE(shadow->flags & FDECALFLAG_ACTIVE) << "spared this frame";
  EXPECT_TRUE(kept->flags & FDECALFLAG_PERMANENT) << "an unmarked permanent decal stays";
  // A life of FLT_MAX would not run out in 40 steps, so a short one is set by hand.
  shadow->life = 0.5f;
  Step(s, 40);
  EXPECT_FALSE(shadow->flags & FDECALFLAG_ACTIVE) << "aged out once no longer renewed";
  EXPECT_TRUE(kept->flags & FDECALFLAG_ACTIVE);
}

// Frame i sits in column i % n and row i / n of a grid n wide, n being 2 for 4 and 6 frames and 3
// for 9. Frame 4 of 6 has column 0 and row 2, so v = 2 * 0.5 = 1; frame 4 of 9 has column 1 and
// row 1, so u and v are both 1/3.
TEST_F(GameDecals, TheFrameTablesLayTheFlipBookOutInAGrid) {
  struct Case {
    int frames;
    std::vector<float> u, v;
    float step;
  } cases[] = {{4, {0, 0.5f, 0, 0.5f}, {0, 0, 0.5f, 0.5f}, 0.5f},
               {6, {0, 0.5f, 0, 0.5f, 0, 0.5f}, {0, 0, 0.5f, 0.5f, 1, 1}, 0.5f},
               {9, {0, 1.0f / 3, 2.0f / 3, 0, 1.0f / 3}, {0, 0, 0, 1.0f / 3, 1.0f / 3}, 1.0f / 3}};
  for (const Case& c : cases) {
    CDecalSystemAdvanced* s = Advanced([&](CECDecalSystemAdvanced* t) { t->numFrames = (unsigned char)c.frames; });
    ASSERT_EQ(s->m_nNumDecals, 3);
    for (size_t i = 0; i < c.u.size(); ++i) {
      EXPECT_NEAR(s->m_frameU[i], c.u[i], 1e-6f) << c.frames << " frames, frame " << i;
      EXPECT_NEAR(s->m_frameV[i], c.v[i], 1e-6f) << c.frames << " frames, frame " << i;
    }
    EXPECT_NEAR(s->m_uvStep, c.step, 1e-6f);
    s->Delete();
  }
}

TEST_F(GameDecals, MoreFramesThanTheTablesHoldAreCutTo64WithAWarning) {
  // The warning is written while Advanced runs the fixup, so the capture has to start before it.
  testing::internal::CaptureStderr();
  CDecalSystemAdvanced* s = Advanced([](CECDecalSystemAdvanced* t) {
    t->numFrames = 100;
    t->animSpeed = 1.0f;
    t->animLoopStyle = EPSEDECAL_ANIM_LOOP_STYLE_CLAMP;
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("100 frames"), std::string::npos) << log;
  EXPECT_EQ(s->NumFrames(), 64);
  CAdvancedDecal* d = s->AddDecal(up_, up_, 0, 0, 0.0f, 0);
  CFSystem::deltaT60ths = 1.0f;
  // At one frame an update, 80 updates would go well past the tables; the number stops at 63, the
  // last index of 64.
  for (int i = 0; i < 80; ++i) s->Update();
  EXPECT_EQ(d->nFrame, 63) << "clamped to the last frame the tables hold";
}

// YOYO shows each end for two updates before it turns (3, 3 and 0, 0), LOOP goes from 3 straight
// to 0, and the unknown style stays on 3 as CLAMP does. For the hard decal the period is 2 / 2 =
// 1, so it advances at every update like the others.
TEST_F(GameDecals, TheLoopStylesStepOneFrameAPeriod) {
  struct Case {
    const char* what;
    int style;
    int hard;
    std::vector<int> frames;  // at each update, from the start
  } cases[] = {
      {"YOYO", EPSEDECAL_ANIM_LOOP_STYLE_YOYO, 0, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
      {"LOOP", EPSEDECAL_ANIM_LOOP_STYLE_LOOP, 0, {0, 1, 2, 3, 0, 1}},
      {"CLAMP", EPSEDECAL_ANIM_LOOP_STYLE_CLAMP, 0, {0, 1, 2, 3, 3, 3}},
      {"a style the tables do not know clamps", 7, 0, {0, 1, 2, 3, 3, 3}},
      {"a hard decal at a period of 1/2", EPSEDECAL_ANIM_LOOP_STYLE_LOOP, 1, {0, 1, 2, 3, 0, 1}},
  };
  CFSystem::deltaT60ths = 1.0f;
  for (const Case& c : cases) {
    CDecalSystemAdvanced* s = Advanced([&](CECDecalSystemAdvanced* t) {
      t->numFrames = 4;
      t->animSpeed = c.hard ? 2.0f : 1.0f;  // a hard decal's period is animSpeed / hardAnimModifier (2)
      t->animLoopStyle = (EPSEDecalAnimLoopStyle)c.style;
    });
    CAdvancedDecal* d = s->AddDecal(up_, up_, 0, c.hard, 0.0f, 0);
    ASSERT_NE(d, nullptr);
    std::vector<int> got;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // Read before the update, so entry i is the frame after i updates.
      got.push_back(d->nFrame);
      s->Update();
    }
    EXPECT_EQ(got, c.frames) << c.what;
    EXPECT_EQ(d->fLife60ths, (float)c.frames.size()) << "records age and never expire";
    s->Delete();
  }
}

TEST_F(GameDecals, AddDecalTakesAFreeRecordOrTheOldest) {
  CDecalSystemAdvanced* s = Advanced([](CECDecalSystemAdvanced* t) { t->hardSizeModifier = 1.5f; });
  CAdvancedDecal* a = s->AddDecal(up_, up_, 0, 0, 0.5f, 0);
  CAdvancedDecal* b = s->AddDecal(up_, up_, 1, 1, 0.0f, 0);
  CAdvancedDecal* c = s->AddDecal(up_, up_, 0, 0, 0.0f, 0);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->fSize, 10.0f);
  EXPECT_EQ(b->fSize, 15.0f) << "a hard decal is hardSizeModifier larger";
  EXPECT_EQ(a->fAngle, 0.5f) << "orientation COPY_NODE keeps the angle given";
  EXPECT_EQ(a->nAlpha, 127);
  // The last argument decides what a full pool does: 0 gives null and leaves the records alone, 1
  // reuses the oldest.
  EXPECT_EQ(s->AddDecal(up_, up_, 0, 0, 0.0f, 0), nullptr) << "full, no replacement";
  EXPECT_EQ(Used(s), 3);
  // b and c tie at 9 so that the order of the search shows.
  a->fLife60ths = 5.0f, b->fLife60ths = 9.0f, c->fLife60ths = 9.0f;
  EXPECT_EQ(s->AddDecal(up_, up_, 0, 0, 0.0f, 1), b) << "the greatest age, the first of equals";
  EXPECT_EQ(b->fLife60ths, 0.0f);
  // c is free by its negative age while a is by far the oldest, so a search by age alone would
  // pick a.
  c->fLife60ths = -1.0f;
  a->fLife60ths = 99.0f;
  EXPECT_EQ(s->AddDecal(up_, up_, 0, 0, 0.0f, 1), c) << "a free record before any old one";
  CDecalSystemAdvanced* none = Advanced([](CECDecalSystemAdvanced* t) { t->numDecals = 0; });
  EXPECT_EQ(none->AddDecal(up_, up_, 0, 0, 0.0f, 1), nullptr) << "an empty pool";
}

TEST_F(GameDecals, AFrameSizeWaitsForTheTextureAndRetriesEachFrame) {
  CDecalSystemAdvanced* s = Advanced([](CECDecalSystemAdvanced* t) {
    t->numFrames = 4;
    t->frameSize = 32;
  });
  // -1 means not built yet and differs from a pool of 0 decals. While it holds, AddDecal returns
  // null even with replacement allowed.
  EXPECT_EQ(s->m_nNumDecals, -1) << "no texture loaded: the pool stays unbuilt";
  EXPECT_EQ(s->AddDecal(up_, up_, 0, 0, 0.0f, 1), nullptr);
  Step(s, 3);
  EXPECT_EQ(s->m_nNumDecals, -1);
  EXPECT_TRUE(Rendered(s).empty()) << "nothing drawn";
}

TEST_F(GameDecals, TheQuadsAreStitchedIntoOneStripWithTheirFrames) {
  CDecalSystemAdvanced* s = Advanced([](CECDecalSystemAdvanced* t) { t->numFrames = 4; });
  // The points are 50 apart, far more than the size of 10, so the x of a stitch vertex tells which
  // quad it repeats.
  const float p1[4] = {0, 0, 100, 1}, p2[4] = {50, 0, 100, 1};
  CAdvancedDecal* a = s->AddDecal(p1, up_, 0, 0, 0.0f, 0);
  CAdvancedDecal* b = s->AddDecal(p2, up_, 1, 0, 0.0f, 0);
  a->nFrame = 3;
  b->nFrame = 1;
  const std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  const std::vector<_TBPrimVertex>& v = prims[0].vertices;
  ASSERT_EQ(v.size(), 10u) << "4, then 6 a further quad";
  EXPECT_EQ(v[4].x, v[3].x) << "the first stitch repeats the first quad's end";
  EXPECT_EQ(v[5].x, v[6].x) << "the second repeats the next quad's start";
  // Frame 3 of a 2 x 2 book: U = V = 0.5, d = 0.5, unflipped.
  const float plain[4][2] = {{1, 1}, {0.5f, 1}, {1, 0.5f}, {0.5f, 0.5f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].u, plain[k][0]) << k;
    EXPECT_EQ(v[k].v, plain[k][1]) << k;
  }
  // Frame 1, flipped: U = 0.5, V = 0.
  const float flipped[4][2] = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 0}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    // The second quad starts at 6, past 4 corners and 2 stitches. Its flip swaps only the u ends:
    // unflipped, the first corner would be (1, 0.5).
    EXPECT_EQ(v[6 + k].u, flipped[k][0]) << k;
    EXPECT_EQ(v[6 + k].v, flipped[k][1]) << k;
  }
  EXPECT_EQ(v[0].rgba[3], 127);
}

TEST_F(GameDecals, WithoutAFlipBookTheQuadKeepsTheRotatedQuadsUVs) {
  // Frame counts of 0 and 1 both mean no flip book, so the frame number set below must have no
  // effect.
  for (int frames : {0, 1}) {
    CDecalSystemAdvanced* s = Advanced([&](CECDecalSystemAdvanced* t) { t->numFrames = (unsigned char)frames; });
    const float p[4] = {0, 0, 100, 1};
    CAdvancedDecal* d = s->AddDecal(p, up_, 0, 0, 0.0f, 0);
    d->nFrame = 3;  // no table to read it from
    const std::vector<Prim> prims = Rendered(s);
    ASSERT_EQ(prims.size(), 1u);
    const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(prims[0].vertices[k].u, uv[k][0]) << frames << " frames, vertex " << k;
      EXPECT_EQ(prims[0].vertices[k].v, uv[k][1]) << frames << " frames, vertex " << k;
    }
    s->Delete();
  }
}

TEST_F(GameDecals, AddThenSubDrawsTwiceTheSecondPassMovedAndSubtractive) {
  struct Case {
    int style;
    size_t passes;
    unsigned int lastMode;
  } cases[] = {{EPSEDECAL_RENDER_STYLE_BLEND, 1, EPSEALPHABLENDMODE_BLEND},
               {EPSEDECAL_RENDER_STYLE_ADDITIVE, 1, EPSEALPHABLENDMODE_ADDITIVE},
               {EPSEDECAL_RENDER_STYLE_SUBTRACTIVE, 1, EPSEALPHABLENDMODE_SUBTRACTIVE},
               {EPSEDECAL_RENDER_STYLE_ADD_THEN_SUB, 2, EPSEALPHABLENDMODE_SUBTRACTIVE},
               {9, 1, EPSEALPHABLENDMODE_BLEND}};
  // Style 9 is outside the named ones and falls back to a single blended pass.
  for (const Case& c : cases) {
    CDecalSystemAdvanced* s = Advanced([&](CECDecalSystemAdvanced* t) { t->renderStyle = (EPSEDecalRenderStyle)c.style; });
    const float p[4] = {0, 0, 100, 1};
    s->AddDecal(p, up_, 0, 0, 0.0f, 0);
    const std::vector<Prim> prims = Rendered(s);
    ASSERT_EQ(prims.size(), c.passes) << c.style;
    // The state left after rendering is that of the last pass, so with two passes this shows the
    // subtractive one.
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), c.lastMode) << c.style;
    if (c.passes == 2) {
      EXPECT_EQ(prims[1].vertices[0].x, prims[0].vertices[0].x + 2.0f) << "moved by pass2Offset (2, 0, 2)";
      EXPECT_EQ(prims[1].vertices[0].z, prims[0].vertices[0].z + 2.0f);
    }
    s->Delete();
  }
}

}  // namespace
