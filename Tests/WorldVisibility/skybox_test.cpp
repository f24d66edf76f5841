// The sky box: the faces kept and culled by the view direction and the box's turn, the box built from
// its record, the sun, glare and lens flares of the foreground pass read back from the command
// stream, and malformed records refused.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Textures/texfix.h"
#include "../WorldRuntime/condition_support.h"
#include "../WorldRuntime/world_support.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bMaths/matrix.h"
#include "frRuntime/CFWorldNodeSkyBox.h"
#include "qfdrawstream.h"
#include "qfgolden.h"
#include "visibility_support.h"
#include "worldScriptWriter.h"

using namespace vistest;
using qftest::Stream;
using qftest::StreamPrim;

namespace {

const float kPi = 3.14159265358979f;

class SkyBoxTest : public VisibilityTest {
 protected:
  void SetUp() override {
    VisibilityTest::SetUp();
    feSystem->xRes = 640, feSystem->yRes = 480;
    feSystem->halfXRes = 320.0f, feSystem->halfYRes = 240.0f;
    world->noofSharedVerts3D = 256;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 256);
    qftools::TextureDesc d;
    d.format = qftools::kTexRGBA8;
    d.frames.push_back(texfix::Pattern(16, 16));
    face_ = texfix::HeapTexture(d);
    ASSERT_NE(face_, nullptr);
  }
  void TearDown() override {
    world->sharedVerts3D.Destroy();
    bDeleteTexture(face_);
    VisibilityTest::TearDown();
  }
  /// A sky box read from its record, every face given the test texture.
  CFWorldNodeSkyBox* NewSky(const qftools::SkyBoxRecordDesc& d, bool binary = false) {
    const std::string name = "sky" + std::to_string(skies_++);
    CFWorldNodeSkyBox* sky = Add(new ("File", 0, 0x1001) CFWorldNodeSkyBox(), name.c_str(), main, nullptr, 0, 0, 0);
    Parse(sky, d, 0, binary);
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    for (_TBTexture*& t : sky->texturePtrs) t = face_;
    return sky;
  }
  void Parse(CFWorldNodeSkyBox* sky, const qftools::SkyBoxRecordDesc& d, int cut, bool binary) {
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    qftools::WriteSkyBoxRecord(s, d);
    script_ = worldtest::Form(worldtest::DropLastTokens(s, cut), binary);
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    sky->ParseNode(world);
    if (world->parseStatus == EFPARSESTATUS_PARSING) world->parseStatus = EFPARSESTATUS_SUCCESS;
  }
  /// The faces drawn by the background pass, by the first corner of each strip.
  static std::vector<int> FacesDrawn(const std::vector<StreamPrim>& prims) {
    static const float first[6][3] = {{-1, 1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {1, 1, -1}};
    static const float second[6][3] = {{1, 1, -1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, -1}};
    std::vector<int> faces;
    for (const StreamPrim& p : prims) {
      EXPECT_EQ(p.op, GX_TRIANGLESTRIP);
      EXPECT_EQ(p.verts.size(), 4u);
      if (p.verts.size() < 2) continue;
      for (int f = 0; f < 6; ++f)
        if (p.verts[0].x == first[f][0] * 1000 && p.verts[0].y == first[f][1] * 1000 &&
            p.verts[0].z == first[f][2] * 1000 && p.verts[1].x == second[f][0] * 1000 &&
            p.verts[1].y == second[f][1] * 1000 && p.verts[1].z == second[f][2] * 1000)
          faces.push_back(f);
    }
    return faces;
  }
  std::vector<StreamPrim> Background(CFWorldNodeSkyBox* sky) {
    Stream s;
    sky->Render_Background(nullptr);
    return s.Prims();
  }
  std::vector<StreamPrim> Foreground(CFWorldNodeSkyBox* sky) {
    Stream s;
    sky->Render_Foreground(nullptr);
    return s.Prims();
  }
  _TBTexture* face_ = nullptr;
  int skies_ = 0;
  std::vector<unsigned char> script_;
};

TEST_F(SkyBoxTest, FacesBehindTheCameraAreCulledAsTheBoxTurns) {
  qftools::SkyBoxRecordDesc d;
  d.rotationTime = 120.0f;
  CFWorldNodeSkyBox* sky = NewSky(d);
  // (Faces edge-on to the view are kept or culled by rounding once the box has turned: only the faces
  // ahead and behind are checked then.)
  EXPECT_EQ(FacesDrawn(Background(sky)), (std::vector<int>{0, 1, 2, 3, 4})) << "along +z the back face is behind";
  const struct Case {
    float seconds;
    int kept, culled;
  } cases[] = {
      {60.0f, 5, 4},    // half a turn in one minute: now the front face is behind
      {120.0f, 4, 5},   // a whole turn in two minutes
      {180.0f, 5, 4},
  };
  for (const Case& c : cases) {
    world->timeRunning60ths = c.seconds * 60.0f;
    const std::vector<int> faces = FacesDrawn(Background(sky));
    EXPECT_NE(std::find(faces.begin(), faces.end(), c.kept), faces.end()) << c.seconds;
    EXPECT_EQ(std::find(faces.begin(), faces.end(), c.culled), faces.end()) << c.seconds;
    EXPECT_NE(std::find(faces.begin(), faces.end(), 0), faces.end()) << c.seconds;
  }
  // A quarter turn after 30 s: the box's +z axis points along world +x.
  world->timeRunning60ths = 30.0f * 60.0f;
  const float at[3] = {5, 6, 7};
  TBMatrix m;
  sky->BoxMatrix(m, at);
  EXPECT_NEAR(m[2][0], 1.0f, 1e-5);
  EXPECT_NEAR(m[2][2], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(m[3][2], 7.0f);
  EXPECT_EQ(bdGetRenderState(5, nullptr), 0u) << "no depth writes";
  EXPECT_EQ(bdGetRenderState(8, nullptr), 0u) << "fog as the world has it: none";

  // Faces without a texture are not drawn; without any, nothing is.
  world->timeRunning60ths = 0.0f;
  for (int f = 1; f < 6; ++f) sky->texturePtrs[f] = nullptr;
  EXPECT_EQ(FacesDrawn(Background(sky)), (std::vector<int>{0}));
  sky->texturePtrs[0] = nullptr;
  EXPECT_TRUE(Background(sky).empty());
}

TEST_F(SkyBoxTest, TheRecordBuildsTheBox) {
  for (bool binary : {false, true}) {
    qftools::SkyBoxRecordDesc d;
    d.vMin = 0.25f, d.vMax = 0.75f;
    d.colour[0] = 100;
    d.glare = 1;
    d.textureCRCs[4] = 0xABCD1234u;
    d.lensFlareCRC = 0x77u;
    CFWorldNodeSkyBox* sky = NewSky(d, binary);
    EXPECT_EQ(sky->skyboxFlags.glare, 1u);
    EXPECT_EQ(sky->skyboxFlags.sun, 0u);
    EXPECT_EQ(sky->pollFlags.renderForeground, 1u);
    EXPECT_EQ(sky->pollFlags.renderBackground, 1u);
    EXPECT_EQ(sky->textureCRCs[4], 0xABCD1234u);
    EXPECT_EQ(sky->lensFlareCRC, 0x77u);
    EXPECT_EQ(sky->nameCRC, sky->crc);
    EXPECT_EQ(sky->noofLensFlares, 7);
    ASSERT_NE(sky->skyVB, nullptr);
    const _TBPrimVertex* v = (const _TBPrimVertex*)bdVertexBufferLock(sky->skyVB, 0);
    ASSERT_NE(v, nullptr);
    // The top face's corners and texture, a side face's v range, the colour.
    EXPECT_FLOAT_EQ(v[0].x, -SKYBOX_SCALE);
    EXPECT_FLOAT_EQ(v[3].z, SKYBOX_SCALE);
    EXPECT_FLOAT_EQ(v[3].u, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f);
    EXPECT_FLOAT_EQ(v[4].v, 1.0f) << "the bottom face starts at (0, 1)";
    EXPECT_FLOAT_EQ(v[16].v, 0.25f);
    EXPECT_FLOAT_EQ(v[18].v, 0.75f);
    EXPECT_EQ(v[18].rgba[0], 100);
    bdVertexBufferUnlock(sky->skyVB);
  }
  // Without sun, glare or flares the foreground pass is not asked for.
  CFWorldNodeSkyBox* plain = NewSky(qftools::SkyBoxRecordDesc());
  EXPECT_EQ(plain->pollFlags.renderForeground, 0u);
  EXPECT_TRUE(Foreground(plain).empty());
}

TEST_F(SkyBoxTest, TheFlareTableHasSevenEntries) {
  const float sizes[7] = {30, 60, 50, 40, 70, 90, 40};
  const float distances[7] = {1.5f, 1.2f, 0.5f, 0.4f, -0.7f, -1.0f, -1.3f};
  const int cells[7] = {0, 1, 2, 3, 0, 1, 2};
  for (int i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(fSkyboxLensFlares[i].size, sizes[i]) << i;
    EXPECT_FLOAT_EQ(fSkyboxLensFlares[i].distanceFromSun, distances[i]) << i;
    EXPECT_EQ(fSkyboxLensFlares[i].spriteIndex, cells[i]) << i;
    EXPECT_EQ(fSkyboxLensFlares[i].r, 127);
    EXPECT_EQ(fSkyboxLensFlares[i].g, 127);
    EXPECT_EQ(fSkyboxLensFlares[i].b, 127);
  }
  EXPECT_EQ(SKYBOX_SCALE, 1000.0f);
}

TEST_F(SkyBoxTest, ASunAtTheCentreGivesFullGlareAndStackedFlares) {
  qftools::SkyBoxRecordDesc d;
  d.sun = d.glare = d.lensFlare = 1;
  d.sunElevation = 0.0f;
  d.sunBearing = 180.0f;  // straight ahead along +z
  d.glareColour[3] = 100;
  CFWorldNodeSkyBox* sky = NewSky(d);
  std::vector<StreamPrim> prims = Foreground(sky);
  ASSERT_EQ(prims.size(), 3u);
  // The glare: the whole screen at the glare colour's full strength.
  ASSERT_EQ(prims[0].verts.size(), 4u);
  EXPECT_FLOAT_EQ(prims[0].verts[0].x, -320.0f);
  EXPECT_FLOAT_EQ(prims[0].verts[3].y, -240.0f);
  // (The sun lies within a float's rounding of the centre, so the truncated alpha may be one short.)
  EXPECT_NEAR(prims[0].verts[0].rgba[3], 100, 1);
  // The sun: 2 x sunSize around the centre.
  ASSERT_EQ(prims[1].verts.size(), 4u);
  EXPECT_NEAR(prims[1].verts[0].x, -25.0f, 1e-3);
  EXPECT_NEAR(prims[1].verts[3].y, 25.0f, 1e-3);
  EXPECT_EQ(prims[1].verts[0].rgba[3], 127);
  // The flares: seven quads all centred on the screen, alpha 127 / 2.
  EXPECT_EQ(prims[2].op, GX_QUADS);
  ASSERT_EQ(prims[2].verts.size(), 28u);
  for (int i = 0; i < 7; ++i) {
    const qftest::StreamVertex* q = &prims[2].verts[4 * i];
    EXPECT_NEAR(q[0].x + q[2].x, 0.0f, 1e-3) << i;
    EXPECT_NEAR(q[2].x - q[0].x, 2 * fSkyboxLensFlares[i].size, 1e-3) << i;
    EXPECT_EQ(q[0].rgba[3], 63) << i;
    // Its cell of the 2 x 2 sheet.
    const int cell = fSkyboxLensFlares[i].spriteIndex;
    EXPECT_FLOAT_EQ(q[0].u, 0.5f * (cell & 1)) << i;
    EXPECT_FLOAT_EQ(q[0].v, 0.5f * ((cell >> 1) & 1)) << i;
    EXPECT_FLOAT_EQ(q[2].u, 0.5f * (cell & 1) + 0.5f) << i;
  }
}

TEST_F(SkyBoxTest, FlaresMirrorTheSunAndTheGlareFadesToTheEdges) {
  qftools::SkyBoxRecordDesc d;
  d.sun = d.glare = d.lensFlare = 1;
  d.sunElevation = 0.0f;
  const float threshold = (640.0f + 480.0f) / 3.0f;
  bool sawGlare = false, sawNoGlare = false;
  for (float offset : {5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 35.0f, 40.0f, 50.0f, 60.0f}) {
    d.sunBearing = 180.0f + offset;  // to the right of straight ahead
    CFWorldNodeSkyBox* sky = NewSky(d);
    std::vector<StreamPrim> prims = Foreground(sky);
    if (prims.empty()) continue;  // beyond the screen's edge
    // The sun quad is the one at depth 1.
    const StreamPrim* sun = nullptr;
    const StreamPrim* flares = nullptr;
    const StreamPrim* glare = nullptr;
    for (const StreamPrim& p : prims) {
      if (p.op == GX_QUADS)
        flares = &p;
      else if (!p.verts.empty() && p.verts[0].z == 1.0f)
        sun = &p;
      else
        glare = &p;
    }
    ASSERT_NE(sun, nullptr) << offset;
    const float sx = (sun->verts[0].x + sun->verts[3].x) / 2, sy = (sun->verts[0].y + sun->verts[3].y) / 2;
    EXPECT_GT(sx, 0.0f) << offset;
    const float dist = sqrtf(sx * sx + sy * sy);
    if (dist >= threshold) {
      EXPECT_EQ(glare, nullptr) << "no glare at " << dist;
      sawNoGlare = true;
    } else {
      ASSERT_NE(glare, nullptr) << offset;
      EXPECT_NEAR(glare->verts[0].rgba[3], (int)((1.0f - 3.0f * dist / 1120.0f) * 127), 1) << offset;
      sawGlare = true;
    }
    const float f = 1.0f - 5.0f * (sx * sx + sy * sy) / (640.0f * 640.0f + 480.0f * 480.0f);
    if (f > 0.0f) {
      ASSERT_NE(flares, nullptr) << offset;
      // Flare 5 (distance -1) lies opposite the sun.
      const qftest::StreamVertex* q = &flares->verts[4 * 5];
      EXPECT_NEAR((q[0].x + q[2].x) / 2, -sx, 1e-2) << offset;
      EXPECT_NEAR((q[0].y + q[2].y) / 2, -sy, 1e-2) << offset;
    } else {
      EXPECT_EQ(flares, nullptr) << offset;
    }
  }
  EXPECT_TRUE(sawGlare);
  EXPECT_TRUE(sawNoGlare);
  // A sun behind the camera draws nothing.
  d.sunBearing = 0.0f;
  EXPECT_TRUE(Foreground(NewSky(d)).empty());
}

TEST_F(SkyBoxTest, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    qftools::SkyBoxRecordDesc d;
    int cut;
  };
  std::vector<Case> cases;
  qftools::SkyBoxRecordDesc d;
  cases.push_back({"cut in the texture names", d, 3});
  cases.push_back({"cut before the deploy location", d, 9});
  cases.push_back({"cut in the colour", d, 23});
  cases.push_back({"cut at the start", d, 27});
  d.colour[1] = 256;
  cases.push_back({"a colour byte out of range", d, 0});
  d = qftools::SkyBoxRecordDesc();
  d.glareColour[3] = -1;
  cases.push_back({"a glare colour byte out of range", d, 0});
  d = qftools::SkyBoxRecordDesc();
  d.deployLocation = 12;
  cases.push_back({"a deploy location out of range", d, 0});
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      CFWorldNodeSkyBox* sky = new ("File", 0, 0x1001) CFWorldNodeSkyBox();
      testing::internal::CaptureStdout();
      Parse(sky, c.d, c.cut, binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      EXPECT_EQ(sky->skyVB, nullptr) << c.name;
      delete sky;
    }
  // A name where a number belongs.
  qftools::WorldScript s;
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
  s.Str("sky").Float(1.0f);
  for (bool binary : {false, true}) {
    script_ = worldtest::Form(s, binary);
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    CFWorldNodeSkyBox* sky = new ("File", 0, 0x1001) CFWorldNodeSkyBox();
    testing::internal::CaptureStdout();
    sky->ParseNode(world);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << binary;
    delete sky;
  }
}

}  // namespace

namespace {

// A golden frame of the sky box turned an eighth of a turn (the front and right faces meeting ahead),
// with the sun a little right of and above the centre, its glare and its lens flares. Set
// QF_REGEN_GOLDEN=1 to write the image afresh (then look at it before keeping it).
TEST_F(SkyBoxTest, GoldenFrameOfATurnedBoxWithItsSun) {
  qftools::SkyBoxRecordDesc d;
  d.rotationTime = 8.0f;
  d.sun = d.glare = d.lensFlare = 1;
  d.sunBearing = 190.0f;
  d.sunElevation = 5.0f;
  d.sunSize = 20.0f;
  d.glareColour[0] = 127, d.glareColour[1] = 110, d.glareColour[2] = 60, d.glareColour[3] = 60;
  CFWorldNodeSkyBox* sky = NewSky(d);
  std::vector<_TBTexture*> made;
  for (int f = 0; f < 6; ++f) {
    qftools::TextureDesc t;
    t.format = qftools::kTexRGBA8;
    t.frames.push_back(texfix::Pattern(16, 16, (uint32_t)(f * 40)));
    made.push_back(texfix::HeapTexture(t));
    ASSERT_NE(made.back(), nullptr);
    sky->texturePtrs[f] = made.back();
  }
  qftools::TextureDesc sun;
  sun.format = qftools::kTexRGBA8;
  sun.frames.push_back(qftools::MakeImage(8, 8, 0xFFFFE0FFu));
  made.push_back(texfix::HeapTexture(sun));
  sky->sunTexture = made.back();
  qftools::TextureDesc sheet;
  sheet.format = qftools::kTexRGBA8;
  sheet.frames.push_back(texfix::Pattern(16, 16, 99));
  made.push_back(texfix::HeapTexture(sheet));
  sky->lensFlareTexture = made.back();

  world->timeRunning60ths = 60.0f;  // one second: an eighth of a turn
  bdFlip(16, 16, 24, 127, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  camera->SetClipPlanes(1.0f, 5000.0f);
  Look(0, 0, 0);
  sky->Render_Background(nullptr);
  sky->Render_Foreground(nullptr);
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("WorldVisibility", "sky_box", dir());
  for (_TBTexture*& t : sky->texturePtrs) t = nullptr;
  sky->sunTexture = sky->lensFlareTexture = nullptr;
  for (_TBTexture* t : made) bDeleteTexture(t);
}

}  // namespace
