// Tint volumes: the class colour converted once per class by blend type, the batch start's alpha
// clear until the first batch has ended, the full-screen tint's colour within its bytes, the camera
// inside a sphere, a non-uniform sphere's radius, and the level's sphere volumes sharing one pair of
// meshes.
#include <string.h>

#include "Effects/FxSphereTintVolume.h"
#include "Effects/GameDisplay.h"
#include "Game/CGlobalData.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bDisplay/primitive.h"
#include "bDisplay/view.h"
#include "effect_support.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFResourceHandler.h"
#include "qexp_SphereLightEffect.h"
#include "volumeMeshWriter.h"

namespace {

// Reads one pixel back from the frame buffer. The value is packed as alpha, red, green, blue from
// the top byte down, and the shifts by 24, 16 and 8 in the tests below depend on that order.
u32 Pixel(int x, int y) {
  u32 c;
  GXPeekARGB((u16)x, (u16)y, &c);
  return c;
}

// Alpha is compared along with the colour channels, because the conversion may replace it too: the
// additive case below turns an alpha of 58 into 127.
bool Same(const TFColour& a, const TFColour& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class TintVolumes : public effecttest::EffectTest {
 protected:
  // The base fixture goes first. The display is then initialised and published through
  // g_globalData, where code that is handed no display can find it.
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
    display.Init();
    g_globalData.m_pxGameDisplay = &display;
    // The guide radius is the sphere's radius at scale 1, so the figures in the sphere test follow
    // from it: scale 0.1 gives 50 and scale 3 gives 1500.
    CECSphereLightEffect::guideSphere = 500.0f;
  }
  // The global is cleared before the base tear-down because it points at a member of this fixture
  // and must not outlive it.
  void TearDown() override {
    g_globalData.m_pxGameDisplay = nullptr;
    EffectTest::TearDown();
  }
  // Adds a volume of type T to the world and makes it an instance of the given class. The volume
  // gets a reference of its own, so the test keeps the one it was created with and gives that back
  // through Release at its end.
  template <class T, class C>
  T* Volume(C* shared, const float* at) {
    T* v = Add(new ("File", 0, 0x1001) T(), "volume", at);
    // A volume may already hold a class at this point; its reference is dropped here, since the
    // assignment below would lose the pointer.
    if (v->entityClass) v->entityClass->Release();
    shared->AddRef();
    v->entityClass = shared;
    return v;
  }
  CGameDisplay display;
};

/// Opens the full-screen tint to the test.
class CFxTintVolumeUnderTest : public CFxTintVolume {
 public:
  using CFxTintVolume::DrawFullScreen;
};

// In the additive row the colour is scaled by its alpha, 255 x 58 / 255 = 58, and the alpha
// becomes 127. The two subtractive rows invert the colour as well: 255 - 255 = 0 stays 0, while
// 255 - 0 = 255 scales to 127. The blend row passes through unchanged.
TEST_F(TintVolumes, TheClassColourIsConvertedOnceByItsBlendType) {
  const struct {
    int blendType;
    TFColour in, out;
  } cases[] = {
      {EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE, {255, 255, 255, 58}, {58, 58, 58, 127}},
      {EPSETINT_VOLUME_BLEND_TYPE_SUBTRACTIVE, {255, 0, 255, 127}, {0, 127, 0, 127}},
      {EPSETINT_VOLUME_BLEND_TYPE_INVERTED_SUBTRACTIVE, {255, 0, 255, 127}, {0, 127, 0, 127}},
      {EPSETINT_VOLUME_BLEND_TYPE_BLEND, {200, 100, 50, 90}, {200, 100, 50, 90}},
  };
  const float at[3] = {0, 0, 500};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blendType);
    // A new class for each row, because the converted colour is written back into the class
    // itself.
    CECTintVolumeEffect* t = new ("File", 0, 0x1001) CECTintVolumeEffect();
    t->InitEntityClass();
    t->blendType = (EPSETintVolumeBlendType)c.blendType;
    t->colour = c.in;
    // Two volumes of one class: the second finds the colour converted.
    CFxTintVolume* first = Volume<CFxTintVolume>(t, at);
    CFxTintVolume* second = Volume<CFxTintVolume>(t, at);
    first->PostLoadFixup(world, 0);
    EXPECT_TRUE(Same(t->colour, c.out));
    // The second fix-up meets a colour that is already converted. Converting it again would show:
    // the additive 58 would shrink to about 28 (58 x 127 / 255), and the subtractive {0, 127, 0}
    // would be inverted back.
    second->PostLoadFixup(world, 0);
    EXPECT_TRUE(Same(t->colour, c.out)) << "converted once";
    // Read from the second volume on purpose: its priority has to be right even though the class
    // colour needed no conversion by then.
    EXPECT_EQ(second->foregroundPriority, 72);
    t->Release();
  }
}

// The alpha written by the batch start is told apart from the colour by reading both from one
// pixel. The sequence matters: start, end, start again, with the alpha put back to 0 in between.
TEST_F(TintVolumes, TheBatchStartClearsAlphaAloneUntilTheFirstBatchHasEnded) {
  // The counter is static and keeps its value from test to test, so it is set back to the state
  // before a first batch.
  CFxTintVolume::s_drawnBatch = 0;
  bdClear(200, 100, 40, 0, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  CFxTintVolume::RenderCallback_StartBatch(world, nullptr);
  // Six bits hold 127 as 127 >> 2 = 31, and widening repeats the top bits in the low ones: 31 x 4
  // + 1 = 125. Red goes the same way below: 200 >> 2 = 50, then 50 x 4 + 3 = 203.
  EXPECT_EQ(Pixel(10, 10) >> 24, 125u) << "alpha 127 in six bits";
  EXPECT_EQ(Pixel(10, 10) & 0xFF0000, (u32)((200 >> 2) * 4 + 3) << 16) << "colour kept";
  CFxTintVolume::RenderCallback_EndBatch(world, nullptr);
  // Alpha goes back to 0, so that a second clear by the next batch start would be visible as 125.
  bdClear(200, 100, 40, 0, 1.0f, 0, BDCLEARFLAG_COLOUR);
  CFxTintVolume::RenderCallback_StartBatch(world, nullptr);
  EXPECT_EQ(Pixel(10, 10) >> 24, 0u) << "no clear after the first batch";
  CFxTintVolume::RenderCallback_EndBatch(world, nullptr);
}

// Additive doubles the channels: 200 becomes 400 and has to stop at 255, while 10 becomes 20.
// Blend leaves 200 and 10 as they are. Blue is 0 in both rows, so a carry out of an overflowing
// channel into it would show.
TEST_F(TintVolumes, TheFullScreenTintDoublesTheColourWithinEachByte) {
  const struct {
    int blendType;
    TFColour colour;
    int r, g;
  } cases[] = {
      {EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE, {200, 10, 0, 127}, 255, 20},
      {EPSETINT_VOLUME_BLEND_TYPE_BLEND, {200, 10, 0, 127}, 200, 10},
  };
  CFxTintVolumeUnderTest v;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blendType);
    // A black background makes the pixel read back the tint's own contribution, with nothing added
    // from an earlier row.
    bdClear(0, 0, 0, 255, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);  // marked whole
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_INVERSEADDITIVE, 0);
    bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, 14, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_ALWAYS, 0);
    v.DrawFullScreen(c.colour, c.blendType);
    bdSetRenderState(EPSERENDERSTATE_FRAMEWRITE, 1, 0);
    const u32 p = Pixel(320, 256);
    // The tolerance covers the six-bit channels, which move in steps of about 4: 10 reads back as
    // 8 and 200 as 203.
    EXPECT_NEAR((int)((p >> 16) & 255), c.r, 6);
    EXPECT_NEAR((int)((p >> 8) & 255), c.g, 6);
    EXPECT_NEAR((int)(p & 255), 0, 4) << "nothing spilt into blue";
  }
}

// One sphere is moved through three positions: well around the camera, with its surface close to
// the near plane, and far ahead. The checks follow the inside flag and the scale that overrides
// the sphere's own when the back faces must be drawn larger.
TEST_F(TintVolumes, ACameraInsideASphereTintsTheScreenAndScalesTheBackFaces) {
  CECSphereLightEffect* t = new ("File", 0, 0x1001) CECSphereLightEffect();
  t->InitEntityClass();
  t->handleViewpointInside = 1;
  const float at[3] = {0, 2, 30};
  auto* sphere = Volume<CFxSphereTintVolume>(t, at);
  sphere->transform->scale[0] = sphere->transform->scale[1] = sphere->transform->scale[2] = 0.1f;  // radius 50
  sphere->PostLoadFixup(world, 0);
  EXPECT_FLOAT_EQ(sphere->m_radius, 50.0f);
  // Prep runs before the near clip position and radius are asked for below.
  display.Prep();
  sphere->CheckAndHandleViewpointInside();
  // The camera stands at y 2 on the z axis and the sphere's centre is 30 ahead of it, well within
  // the radius of 50.
  EXPECT_EQ(sphere->m_vpInside, 1u);
  const float* p = nullptr;
  float rn = 0.0f;
  display.GetNearClipPositionPtr(&p);
  display.GetNearClipRadius(&rn);
  // The near clip radius is padded by 0.012 of the sphere's radius, here 0.6, before it enters the
  // expected scale.
  const float rn2 = rn + 0.012f * 50.0f;
  EXPECT_EQ(sphere->m_overrideScale, 0.0f) << "the sphere already holds the near clip rectangle";
  // The near plane just inside the sphere's surface: drawn large enough to hold the near rectangle.
  sphere->transform->position[2] = p[2] + 50.5f;
  sphere->CheckAndHandleViewpointInside();
  EXPECT_EQ(sphere->m_vpInside, 1u);
  // The drawn sphere must reach from its centre to the near plane, 50.5 away, and past it by the
  // padded near radius. Dividing that length by the guide radius of 500 turns it into a scale, as
  // a sphere of scale s has radius 500 s.
  EXPECT_NEAR(sphere->m_overrideScale, (50.5f + rn2) / 500.0f, 1e-5f);
  sphere->transform->position[2] = 200.0f;
  // Cleared by hand, so the 0 expected below shows that the check does not set the flag for a
  // sphere whose surface begins about 150 ahead.
  sphere->m_vpInside = 0;
  sphere->CheckAndHandleViewpointInside();
  EXPECT_EQ(sphere->m_vpInside, 0u) << "outside";

  // A non-uniform sphere takes its greatest scale.
  const float scales[3] = {1.0f, 3.0f, 2.0f};
  for (int i = 0; i < 3; ++i) sphere->transform->scale[i] = scales[i];
  // The radius has to be worked out afresh after the scales were written directly. The greatest of
  // 1, 3 and 2 gives 500 x 3 = 1500; the first would give 500 and the average 1000.
  sphere->OnScaleChange(true);
  EXPECT_FALSE(sphere->m_uniformScale);
  EXPECT_FLOAT_EQ(sphere->boundingRadius, 1500.0f);
  EXPECT_FLOAT_EQ(sphere->m_radius, 1500.0f);
  t->Release();
}

// Follows the reference counts of the shared meshes: both volumes register, then let go one after
// the other.
TEST_F(TintVolumes, TheLevelsSphereVolumesShareOnePairOfMeshes) {
  // A resource handler of the test's own, deleted after both volumes have unregistered.
  feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
  CECSphereLightEffect* t = new ("File", 0, 0x1001) CECSphereLightEffect();
  t->InitEntityClass();
  const float at[3] = {0, 0, 500};
  auto* a = Volume<CFxSphereTintVolume>(t, at);
  auto* b = Volume<CFxSphereTintVolume>(t, at);
  a->RegisterResourceClients(world, 0x1234u, 0);
  b->RegisterResourceClients(world, 0x1234u, 0);
  ASSERT_NE(CFxSphereTintVolume::s_backMesh, nullptr);
  EXPECT_EQ(a->m_backMesh, b->m_backMesh);
  EXPECT_EQ(a->m_frontMesh, b->m_frontMesh);
  EXPECT_EQ(a->m_frontMesh, CFxSphereTintVolume::s_frontMesh);
  EXPECT_EQ(a->m_backMesh->nameCRC, 0x6782CE75u);
  EXPECT_EQ(a->m_frontMesh->refCount, 3) << "the level's and one for each volume";
  // Kept in a local, so that the count can still be read after the volume has given up its mesh.
  CFActorResource* front = a->m_frontMesh;
  a->UnregisterResourceClients();
  // The first volume to unregister also drops the level's shared reference: 3 - 2 = 1, which is
  // the second volume's. That volume's mesh therefore stays usable until it unregisters itself,
  // after which the local pointer must not be read.
  EXPECT_EQ(CFxSphereTintVolume::s_frontMesh, nullptr);
  EXPECT_EQ(front->refCount, 1);
  b->UnregisterResourceClients();
  EXPECT_EQ(b->m_frontMesh, nullptr);
  t->Release();
  delete feResourceHandler;
  feResourceHandler = nullptr;
}

/// An actor of the writer's, fixed up in a heap block of its own, behind an actor resource with its
/// instance, ready to draw.
class LoadedMesh {
 public:
  // The actor is fixed up in place, so its pointers lead into this block and the block has to live
  // as long as the actor. If the fix-up fails, the constructor returns early with a null resource,
  // which the test asserts against before drawing.
  LoadedMesh(const qftools::ActorDesc& desc, const char* name, unsigned int flags) {
    const std::vector<uint8_t> image = qftools::BuildActor(desc);
    block_ = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block_, image.data(), image.size());
    _TBActor* actor = bFixupActorImage(block_, (int)image.size(), bkPackageID(0), name);
    EXPECT_NE(actor, nullptr) << name;
    if (!actor) return;
    resource = new ("File", 0, 0x1001) CFActorResource(0u, name, 0, (int)flags);
    resource->actorPtrs[0] = actor;
    resource->actorInstance = baInitActorInstance(nullptr, actor, 0, 0);
    // Refreshed after the actor and its instance are stored, and read by the box test as
    // doSolidPass and doAlphaPass.
    resource->RefreshRenderPassFlags();
  }
  // The resource goes before the block, because the actor it refers to lies inside that block.
  ~LoadedMesh() {
    delete resource;
    if (block_) bkHeapFree(block_);
  }
  CFActorResource* resource = nullptr;

 private:
  void* block_ = nullptr;
};

// Draws a box half sunk into a plane and compares the frame before and after. The expected area is
// computed apart from the renderer, by sending a ray through each pixel to the plane, so the tint
// must appear just where the plane lies inside the box.
TEST_F(TintVolumes, ABoxVolumeOverAPlaneTintsOnlyThePixelsSeenThroughIt) {
  CFLightingContext empty("CFLightingContext");
  // Points at a local, so the pointer is cleared again before the test ends.
  g_globalData.m_pxEmptyLightingContext = &empty;
  const unsigned int prep = FACTORFLAG_PREPNODESONCE | FACTORFLAG_PREPALWAYS;
  LoadedMesh front(qftools::VolumeBoxActor(1.0f, false), "front", prep | FACTORFLAG_DOSOLIDPASS);
  LoadedMesh back(qftools::VolumeBoxActor(1.0f, true), "back", prep | FACTORFLAG_DOALPHAPASS);
  ASSERT_TRUE(front.resource && back.resource && front.resource->actorInstance && back.resource->actorInstance);
  EXPECT_TRUE(front.resource->actorFlags.doSolidPass) << "the front mesh is solid";
  EXPECT_TRUE(back.resource->actorFlags.doAlphaPass) << "the back mesh is drawn in the alpha pass";

  CECTintVolumeEffect* t = new ("File", 0, 0x1001) CECTintVolumeEffect();
  t->InitEntityClass();
  t->blendType = EPSETINT_VOLUME_BLEND_TYPE_ADDITIVE;
  t->colour = {255, 0, 0, 127};
  // A box 6 wide, half sunk into the plane y 0, 15 ahead of the camera (which stands at y 2).
  const float at[3] = {0, 0, 15};
  CFxTintVolume* box = Volume<CFxTintVolume>(t, at);
  box->transform->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  // The mesh reaches 1 from its centre, so a scale of 3 makes the box span -3 to 3 in x and y and
  // 12 to 18 in z.
  for (int i = 0; i < 3; ++i) box->transform->scale[i] = 3.0f;
  box->PostLoadFixup(world, 0);
  box->m_frontMesh = front.resource, box->m_backMesh = back.resource;
  front.resource->AddRef(), back.resource->AddRef();  // the volume lets one go when it goes
  // Set by hand, as the test draws the box directly without a visibility pass before it.
  box->visibilityResult = 1;

  // The plane, grey, and what it shows before and after the volume is drawn over it.
  bdClear(60, 90, 160, 255, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
  bdSetIdentityObjectMatrix();
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSTHAN, 0);
  // The plane has to leave its depth behind, since the volume's faces are compared with it to find
  // what lies inside the box.
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 1, 0);
  // With culling off, the order in which the strip's corners wind makes no difference.
  bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdSetTexture(0, nullptr);
  const float corners[4][3] = {{-40, 0, 3}, {40, 0, 3}, {-40, 0, 100}, {40, 0, 100}};
  _TBPrimVertex plane[4] = {};
  for (int i = 0; i < 4; ++i) {
    plane[i].x = corners[i][0], plane[i].y = corners[i][1], plane[i].z = corners[i][2];
    plane[i].rgba[0] = plane[i].rgba[1] = plane[i].rgba[2] = 100, plane[i].rgba[3] = 255;
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, plane, 4, BVERTTYPE_SINGLE);
  const int kRows = 512;
  std::vector<u32> before;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < 640; ++x) before.push_back(Pixel(x, y) & 0xFFFFFF);
  // Makes this the first batch again, so that its start clears the alpha to the known value.
  CFxTintVolume::s_drawnBatch = 0;
  CFxTintVolume::RenderCallback_StartBatch(world, nullptr);
  box->Render_Foreground(nullptr);
  CFxTintVolume::RenderCallback_EndBatch(world, nullptr);

  // Each pixel changed must show the plane inside the box's footprint (|x| and |z - 15| within 3),
  // found by casting its ray onto the plane; the footprint's pixels are all changed, redder.
  int tinted = 0, stray = 0, missed = 0, notRedder = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < 640; ++x) {
      const u32 was = before[(size_t)y * 640 + (size_t)x], now = Pixel(x, y) & 0xFFFFFF;
      float p[4] = {0, 0, 0, 1};
      // Half a pixel is added to aim at the pixel's centre. Screen y runs down and view y up,
      // hence the reversed subtraction.
      bdScreenToWorldPoint((float)x + 0.5f - bViewInfo.xCentre, bViewInfo.yCentre - ((float)y + 0.5f), p);
      const float dy = p[1] - 2.0f;
      bool inside = false, clearOfEdge = false;
      if (dy < 0.0f) {
        // The ray starts at (0, 2, 0) and falls by dy for each unit of k, so it meets y 0 at k =
        // -2 / dy. With dy = -0.2, k is 10, and the hit is ten times p's x and z.
        const float k = -2.0f / dy, fx = k * p[0], fz = k * p[2];
        inside = fabsf(fx) < 3.0f && fabsf(fz - 15.0f) < 3.0f;
        clearOfEdge = fabsf(fabsf(fx) - 3.0f) > 0.1f && fabsf(fabsf(fz - 15.0f) - 3.0f) > 0.1f;
      }
      // A ray level or rising never meets the plane. Such a pixel is not skipped: it goes on with
      // inside false, so a change to it counts as stray.
      if (!clearOfEdge && dy < 0.0f) continue;  // a pixel on the footprint's edge may go either way
      if (now != was) {
        ++tinted;
        stray += !inside;
        notRedder += (now >> 16) <= (was >> 16);
      } else {
        missed += inside;
      }
    }
  // Makes sure the footprint covers a fair part of the screen, so that the zero counts below mean
  // something.
  EXPECT_GT(tinted, 1000);
  EXPECT_EQ(stray, 0) << "nothing tinted outside the box's footprint: not the sky seen through the box";
  EXPECT_EQ(missed, 0) << "the whole footprint tinted";
  EXPECT_EQ(notRedder, 0);

  // The volume lets go of its meshes here and the references taken above are returned by hand; the
  // LoadedMesh objects then delete the resources.
  box->m_frontMesh = box->m_backMesh = nullptr;
  front.resource->Release(), back.resource->Release();
  g_globalData.m_pxEmptyLightingContext = nullptr;
  t->Release();
}

}  // namespace
