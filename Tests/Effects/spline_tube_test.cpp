// The spline tube: the distance fade over its window, sections recycled as the camera moves and
// handed on along a chain, the whole window rebuilt when the camera lands on a spline no section
// covers, the first update, no camera and cutscene bars, the fade and texture choices as drawn, the
// wisps and their fog pass, the save record, and the tuning it refuses (no spline, no sections).
#include <math.h>
#include <string.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "../GameActions/script_support.h"
#include "../Textures/texfix.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/FxSplineTube.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CNoiseGenerator.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CSplineManager.h"
#include "feCore/CFTextureResource.h"
#include "qexp_SetSplineTubeEffectAlpha.h"
#include "qexp_SetSplineTubeEffectTexture.h"
#include "qexp_SplineManager.h"
#include "qexp_SplineTubeEffect.h"

namespace {

/// A straight spline along +z from z0 to z1 with a knot every 250 units: short segments keep the
/// camera's closest-point search as exact as the tests need.
void LineAlongZ(CFWorldNodeSpline* spline, float z0, float z1) {
  // One knot more than there are segments: 0 to 20000 gives 81 knots and 80 segments. A remainder
  // below 250 would be cut off, so the range should be a multiple of 250.
  const int knots = (int)((z1 - z0) / 250.0f) + 1;
  TFSplineParams params = {knots, knots - 1};
  spline->InitialiseFromStructure(&params);
  for (int i = 0; i < knots; ++i) spline->knots[i].localZ = z0 + 250.0f * (float)i;
  // Both lengths are summed from the segments below, so they agree with them: 80 x 250 = 20000.
  // With a speed of 1 the speed based length is the same.
  spline->length = spline->speedBasedLength = 0.0f;
  for (int s = 0; s < knots - 1; ++s) {
    TFSplineSegment& seg = spline->segments[s];
    seg.entryKnot = &spline->knots[s];
    seg.exitKnot = &spline->knots[s + 1];
    seg.zDelta = 250.0f;
    seg.length = 250.0f;
    seg.speed = 1.0f;
    spline->length += seg.length;
    spline->speedBasedLength += seg.length;
  }
}

constexpr int kSegments = 4;
// Two vertices for each segment, two for the seam that closes the ring, and one clear stitch at
// each end: 12 for 4 segments. Within a section index 0 and 11 are the stitches, odd indices 1 to
// 9 the near ring and even indices 2 to 10 the far ring.
constexpr int kVertsPerSection = 2 * kSegments + 4;

// Holds a level whose active camera is a node wrapping the base fixture's camera, a 20000 long
// spline and five textures. Tests place the camera, run updates and then read the tube's sections,
// vertices or drawn strips.
class Tube : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    CNoiseGenerator::Init();
    Level();
    eye = new ("File", 0, 0x1001) CCameraBaseNode();
    eye->camera = camera;
    level->m_pxCameraManager->m_pxActiveCamera = eye;
    line = Add(new ("File", 0, 0x1001) CSplineBase(), "line");
    LineAlongZ(line, 0.0f, 20000.0f);
    // Each resource gets a texture of its own, so a test can tell by pointer alone which one a
    // layer picked.
    for (int i = 0; i < 5; ++i) {
      qftools::TextureDesc d;
      d.format = qftools::kTexRGBA8;
      d.frames.push_back(texfix::Pattern(8, 8));
      textures[i] = new ("File", 0, 0x1001) CFTextureResource(0, 0x7E00u + (unsigned)i);
      textures[i]->texturePtr = texfix::HeapTexture(d);
      textures[i]->noofFrames = 1;
    }
    // The last start angle is static and outlives a tube. Resetting it keeps the wisps of one test
    // from depending on the tests run before it.
    CFxSplineWisp::s_fLastStartAng = 0.0f;
  }
  void TearDown() override {
    // The manager must drop the node before it is deleted, and the node must let go of the camera,
    // which the base fixture owns.
    level->m_pxCameraManager->m_pxActiveCamera = nullptr;
    eye->camera = nullptr;  // the fixture's own
    delete eye;
    for (CFTextureResource* t : textures) {
      // The test made this texture itself, so it deletes it and clears the pointer before the
      // resource is released.
      bDeleteTexture(t->texturePtr);
      t->texturePtr = nullptr;
      t->Release();
    }
    // The global pointer goes first so that it does not dangle. Most tests leave the resident data
    // null, and deleting null does nothing.
    g_globalData.m_pxResidentData = nullptr;
    delete resident;
    BurstTest::TearDown();
  }
  /// A tube along the spline: 20 sections of 250 around 4 segments, no wisps, texture1 to texture3 and
  /// the wisp texture given (texture4 left empty), then tuned and fixed up in every pass.
  CFxSplineTube* Make(const std::function<void(CECSplineTubeEffect&)>& tune = {}, CFWorldNode* spline = nullptr) {
    CFxSplineTube* tube = Add(new ("File", 0, 0x1001) CFxSplineTube(), "tube");
    CECSplineTubeEffect* t = Tune<CECSplineTubeEffect>(tube);
    if (!spline) spline = line;
    t->spline.nodeCrc = spline->crc, t->spline.nodePtr = spline;
    t->numSegments = kSegments;
    t->numWisps = 0;
    // Index 3 is skipped on purpose: the texture test relies on that slot having no texture.
    for (int i : {0, 1, 2, 4}) t->texture[i].resourceCrc = 0x7E00u + (unsigned)i, t->texture[i].clientPtr = textures[i];
    if (tune) tune(*t);
    // The fixup comes after the tuning, so section and wisp counts changed by a test are the ones
    // the tube is built with.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) tube->PostLoadFixup(world, pass);
    return tube;
  }
  void CameraAt(float x, float z) {
    camera->transform->position[0] = x, camera->transform->position[1] = 0.0f, camera->transform->position[2] = z;
  }
  /// Frames of update with the camera moving from its place by dz a frame.
  void Ride(CFxSplineTube* tube, int frames, float dz) {
    // The camera moves before each update, so the last update has seen the camera's final place.
    for (int i = 0; i < frames; ++i) {
      camera->transform->position[2] += dz;
      Run(tube, 1);
    }
  }
  static _TBPrimVertex* Verts(CFxSplineTube* tube) { return (_TBPrimVertex*)tube->m_pxVertexBuffer->verts; }
  static const _TBPrimVertex& Vert(CFxSplineTube* tube, int section, int v) {
    // The section number is a slot in the buffer, not an order from the camera. Once sections have
    // been recycled, the nearest one sits in slot m_nFirstSection.
    return Verts(tube)[section * kVertsPerSection + v];
  }
  /// The strips of the tube's buffer among the primitives of one drawing.
  static int TubeStrips(const std::vector<qftest::StreamPrim>& prims, const CFxSplineTube* tube) {
    int n = 0;
    // Strips are told apart by vertex count alone. 20 sections of 12 make 240, while a wisp has
    // two vertices a step and so reaches 200 with its 100 steps.
    for (const qftest::StreamPrim& p : prims) n += (int)p.verts.size() == tube->m_nNumSections * kVertsPerSection;
    return n;
  }
  std::vector<qftest::StreamPrim> Draw(CFxSplineTube* tube) {
    return Drawn([&] { tube->Render_Foreground(nullptr); });
  }
  /// The farthest total distance of the window.
  static float FarEnd(const CFxSplineTube* tube) {
    float d = 0.0f;
    // All slots are searched because recycling can leave the farthest section in any of them.
    for (int i = 0; i < tube->m_nNumSections; ++i) d = fmaxf(d, tube->m_axSections[i].m_fTotalDist);
    return d;
  }
  /// Two spline managers end to end along +z, 10000 each, A handing on to B. Each is one segment, so
  /// that a camera beyond A's end finds A's end whatever its last place on A.
  void Chain() {
    a = Add(new ("File", 0, 0x1001) CSplineManager(), "chain a");
    b = Add(new ("File", 0, 0x1001) CSplineManager(), "chain b");
    gametest::StraightSpline(a, {{0, 0, 0}, {0, 0, 10000}});
    gametest::StraightSpline(b, {{0, 0, 10000}, {0, 0, 20000}});
    // The link to the next spline lives in the entity class, so each manager needs one. Only the
    // first is linked on, which leaves the second as the chain's end.
    for (CSplineManager* m : {a, b}) m->entityClass = new ("File", 0, 0x1001) CIECSplineManager();
    CECSplineManager* ec = static_cast<CECSplineManager*>(a->entityClass);
    ec->nextSpline.nodeCrc = b->crc, ec->nextSpline.nodePtr = b;
  }

  CCameraBaseNode* eye = nullptr;
  CSplineBase* line = nullptr;
  CSplineManager *a = nullptr, *b = nullptr;
  CFTextureResource* textures[5] = {};
  CGameMode_ResidentData* resident = nullptr;
};

}  // namespace

TEST_F(Tube, ARingsAlphaFallsFromOpaqueNearTheCameraToClearAtTheWindowsFarEnd) {
  // The window is length x sections, here 5000, and the fall runs from 100 to its end, 4900 long.
  // The fade is taken off the distance fraction, not multiplied in: at 2550 that fraction is 0.5,
  // and a fade of 0.75 brings it below zero, so the alpha is 0 where a product would give 15. In
  // the last rows the window is 100 or 40 long, so there is no span left to divide by.
  const struct {
    const char* what;
    float d, length;
    int sections;
    float fade;
    int alpha;
  } rows[] = {
      {"at the camera", 0.0f, 250.0f, 20, 0.0f, 127},
      {"100 ahead", 99.9f, 250.0f, 20, 0.0f, 127},
      {"2550 ahead: (1 - 2450 / 4900) x 127", 2550.0f, 250.0f, 20, 0.0f, 63},
      {"the far ring", 5000.0f, 250.0f, 20, 0.0f, 0},
      {"beyond the window", 6000.0f, 250.0f, 20, 0.0f, 0},
      {"half faded at the camera", 0.0f, 250.0f, 20, 0.5f, 63},
      {"fully faded", 0.0f, 250.0f, 20, 1.0f, 0},
      {"a fade beyond the distance fade", 2550.0f, 250.0f, 20, 0.75f, 0},
      {"a window of 100: opaque up to 100", 50.0f, 5.0f, 20, 0.0f, 127},
      {"a window of 100: clear beyond", 100.0f, 5.0f, 20, 0.0f, 0},
      {"a window shorter than 100: clear beyond", 150.0f, 2.0f, 20, 0.0f, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(CFxSplineTubeSection::RingAlpha(r.d, r.length, 100.0f, r.sections, r.fade), r.alpha);
  }
  // The same fade written into the rings: the camera 200 along, ring k + 1 at 250 (k + 1) - 200.
  CFxSplineTube* tube = Make();
  CameraAt(0.0f, 200.0f);
  // Two updates are needed: the first only clears the first update flag and the second tracks the
  // camera and writes the alphas.
  Run(tube, 2);
  ASSERT_NEAR(tube->m_fCameraDist, 200.0f, 0.5f);
  EXPECT_EQ(Vert(tube, 0, 1).rgba[3], 127) << "the near ring of the first section, behind the camera";
  EXPECT_EQ(Vert(tube, 0, 2).rgba[3], 127) << "50 ahead";
  // The far ring of section 10 lies at 250 x 11 = 2750, less the camera's 200. Half of 127 is
  // 63.5, cut down to 63.
  EXPECT_EQ(Vert(tube, 10, 2).rgba[3], 63) << "2550 ahead";
  EXPECT_EQ(Vert(tube, 10, 2 * kSegments + 2).rgba[3], 63) << "the seam";
  // This is the same ring as section 10's far one, stored a second time, so both copies must get
  // the same alpha or a step would show at the join.
  EXPECT_EQ(Vert(tube, 11, 1).rgba[3], 63) << "the next section's near ring";
  EXPECT_EQ(Vert(tube, 19, 2).rgba[3], (int)((1.0f - 4700.0f / 4900.0f) * 127.0f)) << "4800 ahead";
  EXPECT_EQ(Vert(tube, 10, 0).rgba[3], 0) << "the stitches stay clear";
  EXPECT_EQ(Vert(tube, 10, 2 * kSegments + 3).rgba[3], 0);
}

TEST_F(Tube, TheFirstSectionHasOneVAtBothRingsAndEachSectionStartsWhereTheLastEnds) {
  // 250 of a 1000 long tile moves v on by 0.25 a section, which gives the 0.25 and 0.5 below.
  CFxSplineTube* tube = Make([](CECSplineTubeEffect& t) { t.tileLengthAlongTube = 1000.0f; });
  for (int i = 0; i < kSegments; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(Vert(tube, 0, 1 + 2 * i).v, 0.25f) << "near ring";
    EXPECT_FLOAT_EQ(Vert(tube, 0, 2 + 2 * i).v, 0.25f) << "far ring";
    EXPECT_NEAR(Vert(tube, 0, 1 + 2 * i).z, 0.0f, 1e-2f) << "one length back along the tangent";
    EXPECT_NEAR(Vert(tube, 0, 2 + 2 * i).z, 250.0f, 1e-2f);
    EXPECT_FLOAT_EQ(Vert(tube, 0, 2 + 2 * i).u, (float)i / kSegments);
    const _TBPrimVertex& near = Vert(tube, 1, 1 + 2 * i);
    const _TBPrimVertex& far = Vert(tube, 0, 2 + 2 * i);
    // The bytes are compared, so position, colour and texture coordinates must match exactly and
    // not just closely.
    EXPECT_EQ(memcmp(&near, &far, sizeof near), 0) << "section 1's near ring is section 0's far ring";
    EXPECT_FLOAT_EQ(Vert(tube, 1, 2 + 2 * i).v, 0.5f);
  }
  // The seam repeats the first vertex's place with u = 1 instead of 0. Without the extra pair, the
  // last segment would run its texture backwards from 0.75 to 0.
  EXPECT_FLOAT_EQ(Vert(tube, 0, 2 * kSegments + 1).u, 1.0f) << "the seam closes the ring at u = W";
  EXPECT_FLOAT_EQ(Vert(tube, 0, 2 * kSegments + 2).u, 1.0f);
  EXPECT_FLOAT_EQ(Vert(tube, 0, 2 * kSegments + 1).x, Vert(tube, 0, 1).x);
  // The ring is an ellipse around the spline: about one radius out (the breathing is under a quarter).
  const _TBPrimVertex& p = Vert(tube, 3, 2);
  // The spline runs along x = y = 0, so the distance from the z axis is the ring's radius.
  const float r = sqrtf(p.x * p.x + p.y * p.y);
  EXPECT_GT(r, 500.0f * 0.75f);
  EXPECT_LT(r, 500.0f * 1.25f);
}

TEST_F(Tube, TheFirstUpdateOnlyClearsItsFlagThenTheCameraRecyclesOneSectionPerLengthTravelled) {
  CFxSplineTube* tube = Make();
  // A camera far along the spline would recycle many sections if the first update tracked it, so
  // an untouched window shows that it did not.
  CameraAt(0.0f, 3000.0f);
  Run(tube, 1);
  EXPECT_EQ(tube->m_boFirstUpdate, 0);
  EXPECT_EQ(tube->m_nFirstSection, 0) << "nothing built";
  EXPECT_FLOAT_EQ(tube->m_fCameraDist, 0.0f) << "the camera not yet tracked";
  CameraAt(0.0f, 25.0f);
  Run(tube, 1);
  EXPECT_EQ(tube->m_nFirstSection, 0);
  // 50 a frame from 25: one section every 5 frames, the window staying 5000 long ahead of its first.
  const struct {
    int frames, first;
  } rows[] = {{4, 0}, {1, 1}, {4, 1}, {1, 2}, {50, 12}, {40, 0}};
  // The rows add up, as the camera is not put back between them: 225, 275, 475, 525, 3025 and
  // 5025. A section is recycled once the camera passes its far ring, so 275 has passed the one at
  // 250 and 5025 has passed twenty, which brings the first slot round to 0.
  for (const auto& r : rows) {
    Ride(tube, r.frames, 50.0f);
    SCOPED_TRACE(tube->m_fCameraDist);
    EXPECT_EQ(tube->m_nFirstSection, r.first);
    const CFxSplineTubeSection& first = tube->m_axSections[tube->m_nFirstSection];
    EXPECT_GE(first.m_fTotalDist, tube->m_fCameraDist);
    EXPECT_LT(first.m_fTotalDist, tube->m_fCameraDist + 250.0f);
    // The first section's far ring is the nearest one ahead, so the far end lies 19 lengths beyond
    // it: at 275 the first is at 500 and the far end at 5250.
    EXPECT_FLOAT_EQ(FarEnd(tube), first.m_fTotalDist + 19 * 250.0f);
    // The slot before the first, counted round the ring of 20, is the one recycled last and so the
    // farthest.
    const CFxSplineTubeSection& last = tube->m_axSections[(tube->m_nFirstSection + 19) % 20];
    EXPECT_NEAR(last.m_vCentre[2], last.m_fTotalDist, 0.05f) << "the far end on the spline";
  }
}

TEST_F(Tube, SectionsPastASplinesEndGoOnAlongTheChainAndAJumpToASplineNoSectionCoversRebuildsTheWindow) {
  Chain();
  CFxSplineTube* tube = Make({}, a);
  CameraAt(0.0f, 0.0f);
  Run(tube, 2);
  // The camera goes in small steps so that sections are recycled as it passes them and handed on
  // over the join. A jump would take the rebuilding path tested further down.
  Ride(tube, 100, 50.0f);  // to 5000: the window reaches 10000
  Ride(tube, 40, 50.0f);   // to 7000: the far sections lie on the second spline
  int onB = 0;
  for (int i = 0; i < 20; ++i) {
    const CFxSplineTubeSection& s = tube->m_axSections[i];
    SCOPED_TRACE(s.m_fTotalDist);
    if (s.m_fTotalDist > 10000.0f) {
      ++onB;
      EXPECT_EQ(s.m_pxSpline, b);
      // The distance on the spline starts again at 0 on the second one while the total distance
      // runs on. A section at 10250 in total is 250 along the second spline.
      EXPECT_FLOAT_EQ(s.m_fSplineDist, s.m_fTotalDist - 10000.0f);
    } else {
      EXPECT_EQ(s.m_pxSpline, a);
    }
    EXPECT_NEAR(s.m_vCentre[2], s.m_fTotalDist, 0.05f);
  }
  // With the camera at 7000 the far end is at 12000, and 10250 to 12000 in steps of 250 makes
  // eight.
  EXPECT_EQ(onB, 8);
  // Across the join the camera's distance runs on.
  Ride(tube, 80, 50.0f);
  EXPECT_EQ(tube->m_pxSpline, b);
  EXPECT_NEAR(tube->m_fCameraDist, 11000.0f, 10.0f) << "as near as the search on a long segment finds it";
  // The offset is the length of the splines already left behind, here the first one's 10000. The
  // camera's total distance is counted from it.
  EXPECT_FLOAT_EQ(tube->m_fCameraOffset, 10000.0f);

  // A tube still at the chain's start, the camera jumping half way along the second spline.
  CFxSplineTube* other = Make({}, a);
  CameraAt(0.0f, 0.0f);
  Run(other, 2);
  // The window had reached only 5000, all of it on the first spline, so no section can tell the
  // tube how the second one connects to its place.
  CameraAt(0.0f, 15000.0f);
  Run(other, 1);
  EXPECT_EQ(other->m_pxSpline, b);
  EXPECT_NEAR(other->m_fCameraDist, 15000.0f, 10.0f);
  // Rebuilding fills the slots from 0 again and measures from the camera itself, so the first
  // section lies 250 ahead of it. Recycling would have kept the old multiples of 250.
  EXPECT_EQ(other->m_nFirstSection, 0);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(other->m_axSections[i].m_pxSpline, b) << "all in one frame";
    EXPECT_NEAR(other->m_axSections[i].m_fTotalDist, other->m_fCameraDist + 250.0f * (i + 1), 0.01f);
  }
}

TEST_F(Tube, WithoutALevelCameraNothingUpdatesOrDrawsAndUnderCutsceneBarsOnlyTheGeometryStands) {
  CFxSplineTube* tube = Make();
  CameraAt(0.0f, 0.0f);
  level->m_pxCameraManager->m_pxActiveCamera = nullptr;
  Run(tube, 3);
  // The flag still being set shows that the update returned before its first step, so the first
  // real update is still to come once a camera is there.
  EXPECT_EQ(tube->m_boFirstUpdate, 1);
  EXPECT_EQ(tube->timeRunningSeconds, 0.0f);
  EXPECT_TRUE(Draw(tube).empty());
  level->m_pxCameraManager->m_pxActiveCamera = eye;
  eye->camera = nullptr;
  Run(tube, 1);
  EXPECT_EQ(tube->m_boFirstUpdate, 1) << "a camera node without its camera";
  EXPECT_TRUE(Draw(tube).empty());
  eye->camera = camera;
  // The first of these updates is used up on the flag, so the second is the first to track the
  // camera.
  Run(tube, 2);
  EXPECT_EQ(TubeStrips(Draw(tube), tube), 2) << "both layers";

  resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  resident->m_xCutsceneBarFade.Init(1.0f, 1.0f, 0.0f);
  // A fade from 1 to 0 over one second loses 1/60 a frame, so 20 frames leave about 0.667.
  tube->SetFade(0.0f, 1.0f);
  // These values are taken before the ride, to tell what moves on under the bars from what must
  // stand still.
  const float time = tube->timeRunningSeconds, spin = tube->m_afTextureSpin[0], scroll = tube->m_afTextureScroll[0];
  const int alpha = Vert(tube, 0, 2).rgba[3];
  // This moves the camera 1000 along, enough to recycle several sections if the geometry were
  // followed.
  Ride(tube, 20, 50.0f);
  EXPECT_EQ(tube->m_nFirstSection, 0) << "the geometry stands";
  EXPECT_FLOAT_EQ(tube->m_fCameraDist, 0.0f);
  EXPECT_NEAR(tube->timeRunningSeconds, time + 20.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(tube->m_xAlphaT.m_value, 1.0f - 20.0f / 60.0f, 1e-4f) << "the fade goes on";
  EXPECT_NE(tube->m_afTextureSpin[0], spin);
  EXPECT_NE(tube->m_afTextureScroll[0], scroll);
  // The fade value has dropped by a third by now, yet it has not been written into the vertices,
  // as that belongs to the geometry update.
  EXPECT_EQ(Vert(tube, 0, 2).rgba[3], alpha) << "the vertex alphas stand too";
  // Bars on their way out no longer hold it.
  resident->m_xCutsceneBarFade.Init(1.0f, 0.0f, 1.0f);
  // One update is enough to catch up, as the camera already stands at 1000.
  Run(tube, 1);
  EXPECT_GT(tube->m_nFirstSection, 0);
}

TEST_F(Tube, TheFadeHidesAtOnceOrMovesOverItsTimeAndTheTextureChoiceDecidesWhatIsDrawn) {
  CFxSplineTube* tube = Make();
  CameraAt(0.0f, 0.0f);
  Run(tube, 2);
  const struct {
    const char* what;
    float from, alpha, time;
    int frames;
    float value;
  } fades[] = {
      {"hidden at once", 1.0f, 0.0f, 0.0f, 0, 0.0f},
      {"from 0 over 2 s: half way after 1 s", 0.0f, 1.0f, 2.0f, 60, 0.5f},
      {"from 0 over 2 s: shown after 2 s", 0.0f, 1.0f, 2.0f, 120, 1.0f},
      {"a negative time jumps", 1.0f, 0.25f, -3.0f, 1, 0.25f},
  };
  for (const auto& f : fades) {
    SCOPED_TRACE(f.what);
    // A time of 0 sets the starting value at once, so a row does not inherit the fade of the row
    // before it.
    tube->SetFade(f.from, 0.0f);
    tube->SetFade(f.alpha, f.time);
    // Zero frames in the first row show that the jump happens in SetFade itself and does not wait
    // for an update.
    Run(tube, f.frames);
    EXPECT_NEAR(tube->m_xAlphaT.m_value, f.value, 1e-4f);
  }
  tube->SetFade(0.0f, 0.0f);
  EXPECT_TRUE(Draw(tube).empty()) << "nothing drawn while hidden";
  // The tube must be shown again here, or the strip counts below would be 0 whatever the textures.
  tube->SetFade(1.0f, 0.0f);

  CFSetSplineTubeEffectTexture block;
  block.effect.nodeCrc = tube->crc, block.effect.nodePtr = tube;
  _TBTexture* tex[5];
  for (int i = 0; i < 5; ++i) tex[i] = textures[i]->texturePtr;
  // The block's numbers are not indices: 0 turns a layer off as -1, 1 to 4 become 0 to 3, and 7
  // stands for index 4, the wisp texture. An empty texture is treated differently by the layers:
  // with texture4 on both, layer 0 still draws its strip and layer 1 does not, so one strip is
  // left.
  const struct {
    unsigned char first, second;
    int index0, index1, strips;
    _TBTexture *texture0, *texture1;
  } rows[] = {
      {0, 3, -1, 2, 1, nullptr, tex[2]},   // layer 0 off, texture3 on layer 1
      {1, 0, 0, -1, 1, tex[0], nullptr},   // layer 0 alone with texture1
      {7, 2, 4, 1, 2, tex[4], tex[1]},     // the wisp texture on layer 0, texture2 on layer 1
      {4, 4, 3, 3, 1, nullptr, nullptr},   // texture4 is empty: layer 0 untextured, layer 1 skipped
      {2, 4, 1, 3, 1, tex[1], nullptr},
      {0, 0, -1, -1, 0, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << (int)r.first << ", " << (int)r.second);
    block.textureIndex1 = r.first, block.textureIndex2 = r.second;
    SetSplineTubeEffectTexture(&block);
    EXPECT_EQ(tube->m_anTextureIndex[0], r.index0);
    EXPECT_EQ(tube->m_anTextureIndex[1], r.index1);
    EXPECT_EQ(tube->LayerTexture(0), r.texture0);
    EXPECT_EQ(tube->LayerTexture(1), r.texture1);
    EXPECT_EQ(TubeStrips(Draw(tube), tube), r.strips);
  }
}

TEST_F(Tube, WispsStartOneAtATimeOppositeTheLastAndHideOnceTheCameraPassesThem) {
  CFxSplineTube* tube = Make([](CECSplineTubeEffect& t) { t.numWisps = 3; });
  ASSERT_NE(tube->m_axWisps, nullptr);
  CameraAt(0.0f, 0.0f);
  Run(tube, 2);
  int visible = 0;
  for (int i = 0; i < 3; ++i) visible += tube->m_axWisps[i].m_boVisible;
  // Three wisps are waiting, but the first update only clears the flag and the second starts a
  // single one.
  EXPECT_EQ(visible, 1) << "one a frame";
  const CFxSplineWisp& w = tube->m_axWisps[0];
  // The camera is at 0 and the window 20 x 250 long, so the far end is 5000. The wisp is as long
  // again, 100 x 50.
  EXPECT_FLOAT_EQ(w.m_fStartTotalDist, 5000.0f) << "at the far end";
  EXPECT_FLOAT_EQ(w.m_fEndTotalDist, 10000.0f) << "100 steps of 50";
  float angles[3];
  angles[0] = w.m_fPrevAng;
  Run(tube, 1);
  angles[1] = tube->m_axWisps[1].m_fPrevAng;
  EXPECT_EQ(tube->m_axWisps[1].m_boVisible, 1);
  const float turn = fabsf(angles[1] - angles[0]);
  // The new angle is half a turn from the last, give or take a quarter turn, so the difference
  // lies between a quarter and three quarters of a turn.
  EXPECT_GE(turn, 3.1415927f * 0.5f - 1e-4f) << "roughly opposite";
  EXPECT_LE(turn, 3.1415927f * 1.5f + 1e-4f);
  // The first wisp's steps are built only as the camera comes nearer: none until it is within reach.
  EXPECT_EQ(w.m_nSection, 0);
  Ride(tube, 10, 50.0f);
  // 10 frames of 50 take the camera 500 nearer, which is 10 steps. One step either way is allowed,
  // as the camera's distance comes from a search along the spline.
  EXPECT_NEAR(w.m_nSection, 10, 1) << "a step for every 50 travelled";
  const _TBPrimVertex* v = (const _TBPrimVertex*)w.m_pxVertexBuffer->verts;
  EXPECT_NEAR(sqrtf(v[0].x * v[0].x + v[0].y * v[0].y), 500.0f, 1.0f) << "on the tube's surface";
  // Drawn in the fog pass: the fog reaches 0.8 of the window and is put back afterwards.
  const std::vector<qftest::StreamPrim> drawn = Draw(tube);
  // For the 5000 long window the fog runs from 0.2 to 0.8 of its length, 1000 to 4000. The range
  // can still be read after drawing, while the fog switch and the actor alpha scale are back at 0
  // and 127.
  EXPECT_FLOAT_EQ(bRenderState.fogNear, 1000.0f);
  EXPECT_FLOAT_EQ(bRenderState.fogFar, 4000.0f);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_DISTANCEFOG, nullptr), 0u);
  EXPECT_EQ(bGlobalActorAlphaScale, 127);
  size_t grown = 0;
  // A wisp with a single step has only two vertices, too few for a strip, so it is visible without
  // being drawn.
  for (int i = 0; i < 3; ++i) grown += tube->m_axWisps[i].m_nSection > 1;
  EXPECT_EQ(drawn.size(), 2 + grown) << "two layers, then each wisp of two steps or more";
  // The two layers come first, so entry 2 is the first wisp, with two vertices a step.
  EXPECT_EQ(drawn[2].verts.size(), 2u * w.m_nSection);
  EXPECT_EQ(tube->m_nNumWispsVisible, 3);
  // Past its end the camera hides it.
  Ride(tube, 190, 50.0f);
  EXPECT_GT(tube->m_fCameraDist, 10000.0f);
  EXPECT_EQ(w.m_boVisible, 0);
}

TEST_F(Tube, TheSaveRecordIsElevenBigEndianItemsAndRestoresTheWindowExactly) {
  CFxSplineTube* tube = Make([](CECSplineTubeEffect& t) { t.numWisps = 2; });
  CameraAt(0.0f, 0.0f);
  Run(tube, 2);
  Ride(tube, 33, 50.0f);
  // With one frame run after this, the fade is caught part way: value, target and speed all
  // differ, so swapped items would show.
  tube->SetFade(0.25f, 4.0f);
  Run(tube, 1);
  tube->m_anTextureIndex[0] = 4, tube->m_anTextureIndex[1] = -1;
  // The buffer is larger than the record, so the length is taken from how far the cursor moved.
  std::vector<char> buffer(64, 0x55);
  char* cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  tube->UserFunction1(nullptr);
  g_ppSaveDataPos = nullptr;
  ASSERT_EQ(cursor - buffer.data(), 44);
  const unsigned char* u = (const unsigned char*)buffer.data();
  // The words are put together by hand, highest byte first, so the check does not lean on the
  // game's own reader or on the machine's byte order.
  auto word = [&](int i) { return (unsigned int)u[4 * i] << 24 | u[4 * i + 1] << 16 | u[4 * i + 2] << 8 | u[4 * i + 3]; };
  auto real = [&](int i) {
    const unsigned int w = word(i);
    float f;
    memcpy(&f, &w, 4);
    return f;
  };
  const CFxSplineTubeSection& first = tube->m_axSections[tube->m_nFirstSection];
  EXPECT_EQ(real(0), tube->m_fCameraOffset);
  EXPECT_EQ(real(1), tube->m_fCameraT);
  EXPECT_EQ(real(2), tube->m_fCameraDist);
  // Items 3 and 4 are the texture indices. The -1 of a layer that is off is stored as a two's
  // complement word, hence 0xFFFFFFFF.
  EXPECT_EQ(word(3), 4u);
  EXPECT_EQ(word(4), 0xFFFFFFFFu);
  EXPECT_EQ(real(5), tube->m_xAlphaT.m_value);
  EXPECT_EQ(real(6), 0.25f);
  EXPECT_EQ(real(7), tube->m_xAlphaT.m_speed);
  // Only the first section's two distances are saved. The other 19 follow from it at one section
  // length each, which is why the window can be rebuilt from so short a record.
  EXPECT_EQ(real(8), first.m_fSplineDist);
  EXPECT_EQ(real(9), first.m_fTotalDist);
  EXPECT_EQ(word(10), line->crc);

  CFxSplineTube* loaded = Make([](CECSplineTubeEffect& t) { t.numWisps = 2; });
  // A wisp is marked visible beforehand, so that finding it hidden afterwards proves the load did
  // it.
  loaded->m_axWisps[0].m_boVisible = 1;
  cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  loaded->UserFunction2(nullptr);
  g_ppSaveDataPos = nullptr;
  EXPECT_EQ(cursor - buffer.data(), 44);
  EXPECT_EQ(loaded->m_fCameraDist, tube->m_fCameraDist);
  EXPECT_EQ(loaded->m_fCameraT, tube->m_fCameraT);
  EXPECT_EQ(loaded->m_anTextureIndex[0], 4);
  EXPECT_EQ(loaded->m_anTextureIndex[1], -1);
  EXPECT_EQ(loaded->m_xAlphaT.m_value, tube->m_xAlphaT.m_value);
  EXPECT_EQ(loaded->m_xAlphaT.m_valueAim, tube->m_xAlphaT.m_valueAim);
  EXPECT_EQ(loaded->m_xAlphaT.m_speed, tube->m_xAlphaT.m_speed);
  // The slot number is not part of the record. After 1650 units the saved tube starts at slot 6,
  // but the loaded one is built from slot 0, so the slots are matched below by their order from
  // the first.
  EXPECT_EQ(loaded->m_nFirstSection, 0);
  EXPECT_EQ(loaded->m_axSections[0].m_fSplineDist, first.m_fSplineDist);
  EXPECT_EQ(loaded->m_axSections[0].m_fTotalDist, first.m_fTotalDist);
  EXPECT_EQ(loaded->m_pxSpline, line);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const CFxSplineTubeSection& was = tube->m_axSections[(tube->m_nFirstSection + i) % 20];
    EXPECT_EQ(loaded->m_axSections[i].m_fTotalDist, was.m_fTotalDist);
    EXPECT_NEAR(loaded->m_axSections[i].m_vCentre[2], was.m_vCentre[2], 1e-2f);
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CFxSplineWisp& w = loaded->m_axWisps[i];
    EXPECT_EQ(w.m_boVisible, 0) << "the wisps restart";
    // An end at the camera's own distance leaves nothing of the old wisp ahead, and the restart
    // distance is at or beyond the camera.
    EXPECT_EQ(w.m_fEndTotalDist, loaded->m_fCameraDist);
    EXPECT_GE(w.m_fRestartDist, loaded->m_fCameraDist);
  }
  EXPECT_EQ(loaded->m_boFirstUpdate, 1);
}

TEST_F(Tube, ASavedRecordNamingNoSplineOrTextureKeepsTheCurrentChoiceAndACutRecordIsRefused) {
  CFxSplineTube* tube = Make();
  tube->m_anTextureIndex[0] = 2, tube->m_anTextureIndex[1] = 3;
  // Accepted indices run from -1, a layer that is off, to 4, the wisp texture. The first row goes
  // one beyond each end and must keep 2 and 3; the second sits exactly on both ends and must be
  // taken.
  const struct {
    const char* what;
    int index0, index1;
    unsigned int crc;
    int keptIndex0, keptIndex1;
  } rows[] = {
      {"indices out of range", 5, -2, 0u, 2, 3},
      {"no texture and the wisp texture", -1, 4, 0xDEADBEEFu, -1, 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<char> buffer(44, 0);
    char* cursor = buffer.data();
    g_ppSaveDataPos = &cursor;
    // The items have to be written in the order of the save record: camera, two indices, fade,
    // first section, spline. In the loop of five, entry 3 is the first section's distance on its
    // spline, hence the 500 checked below.
    for (int i = 0; i < 3; ++i) UtilWriteFloat(g_ppSaveDataPos, 0.0f);
    UtilWriteInt(g_ppSaveDataPos, r.index0);
    UtilWriteInt(g_ppSaveDataPos, r.index1);
    for (int i = 0; i < 5; ++i) UtilWriteFloat(g_ppSaveDataPos, i == 3 ? 500.0f : 1.0f);
    UtilWriteUint32(g_ppSaveDataPos, r.crc);
    cursor = buffer.data();
    const std::string log = Log([&] { tube->UserFunction2(nullptr); });
    g_ppSaveDataPos = nullptr;
    EXPECT_EQ(tube->m_anTextureIndex[0], r.keptIndex0);
    EXPECT_EQ(tube->m_anTextureIndex[1], r.keptIndex1);
    EXPECT_EQ(tube->m_pxSpline, line) << "no such spline: the current one stays";
    EXPECT_NE(log.find("WARNING"), std::string::npos);
    EXPECT_FLOAT_EQ(tube->m_axSections[0].m_fSplineDist, 500.0f) << "rebuilt at the saved first section";
  }
  // A record cut short is not read at all.
  std::vector<char> cut(40, 0);
  char* cursor = cut.data();
  g_ppSaveDataPos = &cursor;
  // 40 bytes is one item short of 44. With the record's end known, the load has to notice before
  // reading anything, which the unmoved cursor shows.
  g_pSaveDataRecordEnd = cut.data() + cut.size();
  const std::string log = Log([&] { tube->UserFunction2(nullptr); });
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  EXPECT_EQ(cursor, cut.data());
  EXPECT_NE(log.find("cut short"), std::string::npos);
}

TEST_F(Tube, ATubeWithoutASplineOrSectionsStaysInertWithOneWarning) {
  CFxSplineTube* decoy = Make();  // a node of another kind to point at
  // Each row overrides one setting that Make has already filled in, so a single cause is tried at
  // a time.
  const struct {
    const char* what;
    std::function<void(CECSplineTubeEffect&)> tune;
  } rows[] = {
      {"no spline named", [](CECSplineTubeEffect& t) { t.spline.nodeCrc = 0x1234u, t.spline.nodePtr = nullptr; }},
      {"a node that is no spline", [&](CECSplineTubeEffect& t) { t.spline.nodeCrc = decoy->crc, t.spline.nodePtr = decoy; }},
      {"no sections", [](CECSplineTubeEffect& t) { t.numSectionsVisible = 0; }},
      {"sections of no length", [](CECSplineTubeEffect& t) { t.sectionLength = 0.0f; }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    CFxSplineTube* tube = nullptr;
    // The log spans the whole of Make and so every fixup pass, which is how a warning repeated in
    // each pass would be caught.
    const std::string log = Log([&] { tube = Make(r.tune); });
    EXPECT_TRUE(tube->IsInert());
    size_t warnings = 0;
    for (size_t at = log.find("inert"); at != std::string::npos; at = log.find("inert", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << log;
    CameraAt(0.0f, 0.0f);
    Run(tube, 3);
    EXPECT_TRUE(Draw(tube).empty());
    // Its record still reads and writes whole.
    std::vector<char> buffer(44, 0);
    char* cursor = buffer.data();
    g_ppSaveDataPos = &cursor;
    // An inert tube still has to write and read all 44 bytes, or whatever comes after it in a save
    // would be read from the wrong place.
    tube->UserFunction1(nullptr);
    cursor = buffer.data();
    tube->UserFunction2(nullptr);
    g_ppSaveDataPos = nullptr;
    EXPECT_EQ(cursor - buffer.data(), 44);
  }
}

TEST_F(Tube, BothActionsReachTheTubeThroughTheirBlocksAndTheirCopies) {
  CFxSplineTube* tube = Make();
  CFSetSplineTubeEffectAlpha alpha;
  alpha.effect.nodeCrc = tube->crc, alpha.effect.nodePtr = tube;
  alpha.alpha = 0.0f, alpha.fadeTime = 0.0f;
  CFSetSplineTubeEffectAlpha copy;
  copy.CopyParameters(&alpha);
  // Running the copy and not the block it came from shows that the target and both values were
  // copied.
  SetSplineTubeEffectAlpha(&copy);
  EXPECT_EQ(tube->m_xAlphaT.m_value, 0.0f);
  alpha.alpha = 1.0f, alpha.fadeTime = 2.0f;
  SetSplineTubeEffectAlpha(&alpha);
  EXPECT_EQ(tube->m_xAlphaT.m_valueAim, 1.0f);
  // From 0 to 1 over 2 seconds is a speed of 0.5 a second.
  EXPECT_FLOAT_EQ(tube->m_xAlphaT.m_speed, 0.5f);
  // A block naming another kind of node changes nothing.
  alpha.effect.nodePtr = line;
  SetSplineTubeEffectAlpha(&alpha);
  CFSetSplineTubeEffectTexture texture;
  texture.effect.nodePtr = line;
  // On a tube, a 0 here would turn layer 0 off and make its index -1. The index staying at 0 shows
  // that the block did nothing.
  texture.textureIndex1 = 0;
  SetSplineTubeEffectTexture(&texture);
  EXPECT_EQ(tube->m_anTextureIndex[0], 0);
}
