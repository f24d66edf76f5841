// Picture overlays: the texture overlay's quad, wrap states and frames, the pie chart's triangles, the
// texture box's nine pieces, read back from the graphics processor's command stream, and their
// records (both forms, and malformed ones refused).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Textures/texfix.h"
#include "../WorldRuntime/condition_support.h"
#include "bDisplay/renderState.h"
#include "bMaths/mathsTypes.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldNodeTextureBoxOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_PieChartOverlay.h"
#include "overlay_support.h"
#include "qfdrawstream.h"
#include "sdk/gx.h"
#include "worldScriptWriter.h"

namespace overlaytest {
namespace {

using qftest::Stream;
using qftest::StreamPrim;
using qftest::StreamVertex;


// Fixture for drawing and parsing picture overlays. SetUp makes a four-frame texture and a
// resource client that hands it out; NewPicture builds an overlay with known size and colour;
// Drawn renders it and returns the primitives found in the command stream. Overlays that may hold
// a client are listed in pictures_, so that TearDown can make them let go before the client and
// the texture are destroyed.
class PictureTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // The count and the buffer describe the same pool and must be changed together.
    world->noofSharedVerts3D = 256;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 256);
    // Four frames of 100 ms each.
    qftools::TextureDesc d;
    d.format = qftools::kTexI8;
    // The frames differ in their upper three bytes while the low byte stays 0xFF: frame 0 is
    // 0x000000FF, frame 2 is 0x808080FF.
    for (int f = 0; f < 4; ++f) d.frames.push_back(qftools::MakeImage(8, 8, 0x40404040u * (uint32_t)f | 0xFF));
    d.frameDelays = {100, 100, 100, 100};
    animated_ = texfix::HeapTexture(d);
    ASSERT_NE(animated_, nullptr);
    client_ = new ("File", 0, 0x1001) CFTextureResource(0, bkStringLwrCRC("icon", 0));
    // The client is filled in by hand instead of being loaded, so its frame count has to match the
    // four frames made above.
    client_->texturePtr = animated_;
    client_->noofFrames = 4;
    // A static member keeps its value from one test to the next; clearing it means that a later
    // match with animated_ comes from this test's drawing.
    CFWorldNodeOverlaySet::lastTexture = FOVERLAY_NOTEXTURE;
  }
  void TearDown() override {
    // The order matters: the overlays give up their clients first, then the client forgets the
    // texture and is released, and the texture, which the fixture owns, is deleted last.
    for (CFWorldNode* n : pictures_) n->UnregisterResourceClients();
    client_->texturePtr = nullptr;
    client_->Release();
    bDeleteTexture(animated_);
    world->sharedVerts3D.Destroy();
    OverlayTest::TearDown();
  }
  // The pivot is the middle and the matrix is the identity, so stream positions equal local ones:
  // 40 x 20 gives corners at x = -20 and 20, y = -10 and 10. The four colour bytes all differ, so
  // a swapped channel would show.
  template <class T>
  T* NewPicture(float w, float h) {
    T* o = Add(new ("File", 0, 0x1001) T(), "picture");
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->SetSize(w, h);
    o->pivot[0] = o->pivot[1] = 0.5f;
    o->colour = {10, 20, 30, 40};
    o->dirtyColour = 1;
    memcpy(o->objectMatrix, bIdentityMatrix, sizeof o->objectMatrix);
    pictures_.push_back(o);
    return o;
  }
  // The Stream has to exist before Render, since it collects what is drawn during its life. The
  // primitives are returned by value and stay usable after it is gone.
  template <class T>
  static std::vector<StreamPrim> Drawn(T* o) {
    Stream s;
    o->Render();
    return s.Prims();
  }
  _TBTexture* animated_ = nullptr;
  CFTextureResource* client_ = nullptr;
  std::vector<CFWorldNode*> pictures_;
};

// The wrap bits expected are 1 and 2 for repeating across and down, 4 and 8 for clamping across
// and down. A maximum of exactly 1 still clamps; 0.5 by 3 gives 4 | 2, clamped across and repeated
// down.
TEST_F(PictureTest, ATextureOverlayDrawsOneStripAndWrapsOnlyPastOne) {
  const struct Case {
    float uMax, vMax;
    int blendMode;
    unsigned int wrap, blending;
  } cases[] = {
      {2.0f, 1.0f, 1, 1 | 8, 1},  // repeats across, clamped down
      {1.0f, 1.0f, 4, 4 | 8, 0},  // clamped, opaque
      {0.5f, 3.0f, 2, 4 | 2, 1},
  };
  for (const Case& c : cases) {
    CFWorldNodeTextureOverlay* o = NewPicture<CFWorldNodeTextureOverlay>(40.0f, 20.0f);
    o->SetUVs(0.0f, 0.0f, c.uMax, c.vMax);
    o->blendMode = c.blendMode;
    std::vector<StreamPrim> prims = Drawn(o);
    EXPECT_EQ(bdGetRenderState(2, nullptr), c.wrap) << c.uMax << " " << c.vMax;
    EXPECT_EQ(bdGetRenderState(6, nullptr), c.blending);
    EXPECT_EQ(bdGetRenderState(10, nullptr), (unsigned int)c.blendMode);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
    ASSERT_EQ(prims[0].verts.size(), 4u);
    // Strip order: top-left, bottom-left, top-right, bottom-right, with y pointing up and v
    // running down. Each row is x, y, u, v.
    const float want[4][4] = {{-20, 10, 0, 0}, {-20, -10, 0, c.vMax}, {20, 10, c.uMax, 0}, {20, -10, c.uMax, c.vMax}};
    for (int k = 0; k < 4; ++k) {
      const StreamVertex& v = prims[0].verts[k];
      EXPECT_FLOAT_EQ(v.x, want[k][0]) << k;
      EXPECT_FLOAT_EQ(v.y, want[k][1]) << k;
      EXPECT_FLOAT_EQ(v.u, want[k][2]) << k;
      EXPECT_FLOAT_EQ(v.v, want[k][3]) << k;
      EXPECT_EQ(v.rgba[0], 10);
      EXPECT_EQ(v.rgba[3], 40);
    }
  }
}

TEST_F(PictureTest, FramesAreFixedOrFollowTheTimeAddedToTheParents) {
  // This parent is a local, while the picture lives until TearDown; the pointer to it is therefore
  // cleared at the end of the test.
  CFWorldNodeOverlay parentOverlay;
  CFWorldNodeTextureOverlay* o = NewPicture<CFWorldNodeTextureOverlay>(10.0f, 10.0f);
  o->SetTexture(client_);
  o->parentOverlay = &parentOverlay;
  fePropertyInit(&parentOverlay.properties[EFOVERLAYPROPERTY_TIME], 0.1f, 0);
  // With the add flag the overlay's own 0.15 s is added to the parent's 0.1 s, giving 0.25 s. At
  // 100 ms a frame that is 2.5 frames, so frame 2, counted from 0.
  fePropertyInit(&o->properties[EFOVERLAYPROPERTY_TIME], 0.15f, FPROPERTY_COMPOSE | FPROPERTY_COMPOSEADD);
  // Frame 3 differs from the frame 2 that the time would select, so the two ways of choosing
  // cannot be confused. A value of -1 hands the choice back to the time.
  o->textureFixedFrame = 3;
  Drawn(o);
  EXPECT_EQ(animated_->curFrameNumber, 3) << "a fixed frame ignores the time";
  o->textureFixedFrame = -1;
  Drawn(o);
  EXPECT_FLOAT_EQ(o->textureTime, 0.25f);
  EXPECT_EQ(animated_->curFrameNumber, 2) << "0.25 s into frames of 100 ms";
  EXPECT_EQ(CFWorldNodeOverlaySet::lastTexture, animated_);
  // A texture set directly is drawn in place of the client's, framed the same way.
  o->SetTexture(animated_);
  o->textureFixedFrame = 1;
  Drawn(o);
  EXPECT_EQ(animated_->curFrameNumber, 1);
  o->parentOverlay = nullptr;
}

// A span is split at each multiple of 90 degrees: 100 to 350 becomes 100-180, 180-270 and 270-350.
// An end that falls on a boundary adds an empty triangle, as 0 to 90 shows, except at 360, where
// the chart is complete after four.
TEST_F(PictureTest, APieChartDrawsOneTriangleAQuadrantClockwiseFromTheTop) {
  // Half the diagonal of a unit square. Scaled by width and height, the arc points at 45 degrees
  // land on the rectangle's corners: 0.7071 * sin 45 = 0.5.
  const float r = 0.70710678f;
  const struct Case {
    const char* name;
    float minAngle, maxAngle;
    std::vector<std::pair<float, float>> spans;  // each triangle's start and end angle
  } cases[] = {
      {"a quarter and the zero-width triangle at its end", 0, 90, {{0, 90}, {90, 90}}},
      {"100 to 350", 100, 350, {{100, 180}, {180, 270}, {270, 350}}},
      {"the whole chart", 0, 360, {{0, 90}, {90, 180}, {180, 270}, {270, 360}}},
      {"a negative end: nothing", 0, -1, {}},
  };
  // All cases share one entity class. Each overlay given it takes a reference, and the Release
  // after the loop drops the test's own.
  CECPieChartOverlay* ec = new ("File", 0, 0x1001) CIECPieChartOverlay();
  for (const Case& c : cases) {
    CFWorldNodePieChartOverlay* o = NewPicture<CFWorldNodePieChartOverlay>(100.0f, 60.0f);
    o->pivot[0] = 0.0f, o->pivot[1] = 0.0f;  // top-left at the origin: the centre at (50, -30)
    o->SetTexture(client_);
    ec->minAngle = c.minAngle, ec->maxAngle = c.maxAngle;
    o->entityClass = ec;
    ec->AddRef();
    std::vector<StreamPrim> prims = Drawn(o);
    if (c.spans.empty()) {
      // Either no primitive at all or one without vertices counts as nothing drawn.
      for (const StreamPrim& p : prims) EXPECT_TRUE(p.verts.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(prims.size(), 1u) << c.name;
    EXPECT_EQ(prims[0].op, GX_TRIANGLES) << c.name;
    ASSERT_EQ(prims[0].verts.size(), 3 * c.spans.size()) << c.name;
    // The arc reaches outside the texture, so clamping is needed: at 0 degrees v is 0.5 + 0.7071 =
    // 1.2071.
    EXPECT_EQ(bdGetRenderState(2, nullptr), 12u) << "clamped both ways";
    for (size_t t = 0; t < c.spans.size(); ++t) {
      const StreamVertex* v = &prims[0].verts[3 * t];
      EXPECT_FLOAT_EQ(v[0].x, 50.0f) << c.name;
      EXPECT_FLOAT_EQ(v[0].y, -30.0f) << c.name;
      EXPECT_FLOAT_EQ(v[0].u, 0.5f) << c.name;
      const float ends[2] = {c.spans[t].first, c.spans[t].second};
      for (int e = 0; e < 2; ++e) {
        // Angle 0 points up and grows clockwise, hence sine for x and cosine for y. At 90 degrees
        // x is 50 + 70.71 = 120.71 and y stays at -30.
        const float a = ends[e] * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(v[1 + e].x, 50.0f + sinf(a) * r * 100.0f, 1e-3) << c.name << " " << t;
        EXPECT_NEAR(v[1 + e].y, -30.0f + cosf(a) * r * 60.0f, 1e-3) << c.name << " " << t;
        EXPECT_NEAR(v[1 + e].v, 0.5f + cosf(a) * r, 1e-5) << "up is v above the middle";
        EXPECT_EQ(v[1 + e].rgba[2], 30);
      }
    }
  }
  ec->Release();
}

// Nine quads of four vertices make the 36 expected. The pieces are numbered by threes, so the
// corners are 0, 2, 6 and 8 and the centre is 4, starting at vertex 16.
TEST_F(PictureTest, ATextureBoxKeepsItsCornersAndStretchesTheRest) {
  CFWorldNodeTextureBoxOverlay* o = NewPicture<CFWorldNodeTextureBoxOverlay>(100.0f, 40.0f);
  o->outlineThickness = 5.0f;
  o->outlineUV = 0.25f;
  // The member is assigned directly, without a setter, so the reference is taken by hand.
  o->textureResource = client_;
  client_->AddRef();
  std::vector<StreamPrim> prims = Drawn(o);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_QUADS);
  ASSERT_EQ(prims[0].verts.size(), 36u);
  // Piece 3i + j: its first vertex is its top-left, its third the bottom-right.
  const auto extent = [&](int piece, float* w, float* h) {
    const StreamVertex* v = &prims[0].verts[4 * piece];
    *w = v[2].x - v[0].x;
    *h = v[0].y - v[2].y;
  };
  float w, h;
  for (int corner : {0, 2, 6, 8}) {
    extent(corner, &w, &h);
    EXPECT_FLOAT_EQ(w, 5.0f) << corner;
    EXPECT_FLOAT_EQ(h, 5.0f) << corner;
  }
  extent(4, &w, &h);
  // The outline is taken off both sides: 100 - 2 * 5 = 90 and 40 - 2 * 5 = 30.
  EXPECT_FLOAT_EQ(w, 90.0f);
  EXPECT_FLOAT_EQ(h, 30.0f);
  const StreamVertex& first = prims[0].verts[0];
  EXPECT_FLOAT_EQ(first.x, -50.0f);
  EXPECT_FLOAT_EQ(first.y, 20.0f);
  const StreamVertex* centre = &prims[0].verts[16];
  EXPECT_FLOAT_EQ(centre[0].u, 0.25f);
  // The texture is inset likewise, from 0.25 to 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(centre[2].u, 0.75f);
  EXPECT_FLOAT_EQ(centre[2].v, 0.75f);
  // Drawing rebuilds the geometry and clears the flag; the SetSize below must lead to another
  // rebuild, or the old 90 x 30 centre would be drawn.
  EXPECT_EQ(o->dirty, 0);
  EXPECT_EQ(bdGetRenderState(2, nullptr), 12u);
  // A resize moves the geometry again; the corners stay 5 x 5.
  o->SetSize(20.0f, 12.0f);
  prims = Drawn(o);
  ASSERT_EQ(prims.size(), 1u);
  extent(8, &w, &h);
  EXPECT_FLOAT_EQ(w, 5.0f);
  extent(4, &w, &h);
  // 20 - 2 * 5 = 10 across and 12 - 2 * 5 = 2 down.
  EXPECT_FLOAT_EQ(w, 10.0f);
  EXPECT_FLOAT_EQ(h, 2.0f);
}

TEST_F(PictureTest, ACreatedOverlayJoinsTheSetGivenAndSharesItsTexture) {
  CFWorldNodeOverlaySet* set = NewSet();
  Fixup(set);
  CFWorldNodeTextureOverlay* o = NewPicture<CFWorldNodeTextureOverlay>(10.0f, 10.0f);
  client_->clientFlags.allowSharing = 1;
  // Read just before the call, so that the difference is due to InitialiseFromStructure alone.
  // Same pointer and one more reference mean the client was shared, not copied.
  const int refs = client_->refCount;
  _TTextureOverlayParams p = {set, client_, 0.0f, 0.0f};
  o->InitialiseFromStructure(&p);
  EXPECT_EQ(o->textureResource, client_);
  EXPECT_EQ(client_->refCount, refs + 1);
  EXPECT_EQ(o->parent, set);
  EXPECT_EQ(o->overlaySet, set);
}

// --- Records --------------------------------------------------------------------------------------

template <class Desc, class Writer>
void ParsePicture(CFMode_World* world, std::vector<unsigned char>& script, CFWorldNode* node, const Desc& d,
                  Writer write, int cut, bool binary) {
  // A record is the node part, the overlay part and then the part that write adds. The cut counts
  // tokens from the end of the whole, so small cuts fall in the picture's own part.
  qftools::WorldScript s;
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteOverlayRecord(s, qftools::OverlayRecordDesc());
  write(s, d);
  // The bytes go into the caller's buffer, not a local, and so remain valid after this function
  // returns.
  script = worldtest::Form(worldtest::DropLastTokens(s, cut), binary);
  world->fSetData(script.data(), (unsigned int)script.size());
  world->binaryFile = binary;
  // Set anew for every parse; otherwise a failure from the record before would still be there and
  // pass for this one's result.
  world->parseStatus = EFPARSESTATUS_PARSING;
  node->ParseNode(world);
}

TEST_F(PictureTest, RecordsGiveTextureColourAndRectangle) {
  for (bool binary : {false, true}) {
    CFWorldNodeTextureOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), "icon");
    // Listed before parsing, so TearDown unregisters its clients even if an ASSERT below ends the
    // test early.
    pictures_.push_back(o);
    qftools::TextureOverlayRecordDesc d;
    d.colour[0] = 127, d.colour[3] = 64;
    d.uMax = 2.0f, d.vMin = 0.25f;
    d.blendMode = 4;
    ParsePicture(world, script, o, d, qftools::WriteTextureOverlayRecord, 0, binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED) << binary;
    // The name and the deploy location are not set above; they come from the descriptor's
    // defaults.
    EXPECT_EQ(o->textureCRC, bkStringLwrCRC("icon", 0));
    EXPECT_EQ(o->textureDeployLocation, 1);
    EXPECT_EQ(o->blendMode, 4);
    EXPECT_FLOAT_EQ(o->uMax, 2.0f);
    EXPECT_FLOAT_EQ(o->vMin, 0.25f);
    EXPECT_FLOAT_EQ(o->properties[EFOVERLAYPROPERTY_R].value, 1.0f) << "bytes over 127";
    EXPECT_FLOAT_EQ(o->properties[EFOVERLAYPROPERTY_A].value, 64.0f / 127.0f);
    EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_A].flags, 2);

    CFWorldNodeTextureBoxOverlay* box = Add(new ("File", 0, 0x1001) CFWorldNodeTextureBoxOverlay(), "frame");
    pictures_.push_back(box);
    qftools::TextureBoxOverlayRecordDesc b;
    b.outlineThickness = 8.0f;
    b.outlineUV = 0.125f;
    ParsePicture(world, script, box, b, qftools::WriteTextureBoxOverlayRecord, 0, binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED) << binary;
    EXPECT_EQ(box->textureCRC, bkStringLwrCRC("frame", 0));
    EXPECT_FLOAT_EQ(box->outlineThickness, 8.0f);
    EXPECT_FLOAT_EQ(box->outlineUV, 0.125f);
    // The divisor differs from the texture overlay's: a byte of 64 is 64/127 there but 0.5 here.
    EXPECT_FLOAT_EQ(box->properties[EFOVERLAYPROPERTY_G].value, 1.0f) << "bytes over 128";
  }
}

TEST_F(PictureTest, MalformedRecordsAreRefused) {
  struct TextureCase {
    const char* name;
    qftools::TextureOverlayRecordDesc d;
    int cut;
  };
  // The cuts follow from the record's tail: name, deploy location, four colour bytes, blend mode
  // and four rectangle values, 11 tokens in all. Cutting 5 removes the rectangle and the blend
  // mode, 7 also two colour bytes, and 11 the name itself.
  std::vector<TextureCase> textures;
  qftools::TextureOverlayRecordDesc t;
  textures.push_back({"cut in the rectangle", t, 2});
  textures.push_back({"cut before the blend mode", t, 5});
  textures.push_back({"cut in the colour", t, 7});
  textures.push_back({"cut after the name", t, 10});
  textures.push_back({"no texture name", t, 11});
  t.colour[2] = 256;
  textures.push_back({"a colour byte out of range", t, 0});
  // Back to the defaults, so that the next case fails for its deploy location and not for the
  // colour left over.
  t = qftools::TextureOverlayRecordDesc();
  t.textureDeployLocation = -1;
  textures.push_back({"a deploy location out of range", t, 0});

  struct BoxCase {
    const char* name;
    qftools::TextureBoxOverlayRecordDesc d;
    int cut;
  };
  std::vector<BoxCase> boxes;
  qftools::TextureBoxOverlayRecordDesc b;
  // The box's tail ends with the thickness and the corner fraction, after the four colour bytes,
  // so a cut of 5 leaves one colour byte.
  boxes.push_back({"cut before the corner fraction", b, 1});
  boxes.push_back({"cut before the thickness", b, 2});
  boxes.push_back({"cut in the colour", b, 5});
  b.colour[0] = -3;
  boxes.push_back({"a colour byte out of range", b, 0});
  b = qftools::TextureBoxOverlayRecordDesc();
  b.textureDeployLocation = 40;
  boxes.push_back({"a deploy location out of range", b, 0});
  for (bool binary : {false, true}) {
    for (const TextureCase& c : textures) {
      // Not passed to Add or listed in pictures_, because it is deleted in this loop; that also
      // runs the destructor on a node whose parse stopped part way.
      CFWorldNodeTextureOverlay* o = new ("File", 0, 0x1001) CFWorldNodeTextureOverlay();
      // Keeps the parser's output out of the test log. Only one capture can be active at a time,
      // so each must be ended before the next begins.
      testing::internal::CaptureStdout();
      ParsePicture(world, script, o, c.d, qftools::WriteTextureOverlayRecord, c.cut, binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete o;
    }
    for (const BoxCase& c : boxes) {
      CFWorldNodeTextureBoxOverlay* o = new ("File", 0, 0x1001) CFWorldNodeTextureBoxOverlay();
      testing::internal::CaptureStdout();
      ParsePicture(world, script, o, c.d, qftools::WriteTextureBoxOverlayRecord, c.cut, binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete o;
    }
  }
}

}  // namespace
}  // namespace overlaytest
