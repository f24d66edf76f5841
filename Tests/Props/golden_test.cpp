// The golden frame of three game objects in a small world: one outlined, one environment-mapped, one
// half faded, each with its blob shadow on the ground below, their actors and the environment map
// loaded from a package built by the writers and drawn through the world's passes. Set
// QF_REGEN_GOLDEN=1 to write the image afresh (then look at it before keeping it).
#include <math.h>
#include <string.h>

#include "../WorldVisibility/visibility_support.h"
#include "Game/GameSectorStandIns.h"
#include "Props/CFadePropMesh.h"
#include "Props/CPropGameObject.h"
#include "actorWriter.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFTextureResource.h"
#include "packageWriter.h"
#include "../WorldVisibility/actor_package_support.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "textureWriter.h"

using namespace vistest;

namespace {

/// A box of 4 x 4 x 4 units, each face its own quad facing out.
qftools::ActorDesc Box() {
  qftools::ActorDesc d;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -2;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 2;
  d.maxRadius = 3.5f;
  d.flags = 0x2000;  // its solid geometry may be drawn translucent
  qftools::ActorNodeDesc n;
  n.name = "box";
  n.type = BACTORNODETYPE_MESH;
  qftools::ActorMeshDesc& m = n.mesh;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      const uint16_t first = (uint16_t)m.vertices.size();
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int k = 0; k < 4; ++k) {
        qftools::ActorVertex vert;
        vert.pos[axis] = 2.0f * (float)side;
        vert.pos[u] = (k >> 1) ? 2.0f : -2.0f;
        vert.pos[v] = ((k & 1) ^ (side > 0)) ? 2.0f : -2.0f;
        vert.normal[0] = vert.normal[1] = vert.normal[2] = 0;
        vert.normal[axis] = (float)side;
        vert.uv[0] = (k >> 1) ? 1.0f : 0.0f;
        vert.uv[1] = (k & 1) ? 1.0f : 0.0f;
        m.vertices.push_back(vert);
      }
      AddStripQuad(m, first);
    }
  d.nodes.push_back(n);
  AddPoseSegment(d);
  return d;
}

/// A 16 x 16 environment map: warm at the top, cool at the bottom, with a bright band.
qftools::TextureDesc EnvMap() {
  qftools::TextureDesc t;
  qftools::RgbaImage image = qftools::MakeImage(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t r = (uint32_t)(255 - y * 12), g = (uint32_t)(y == 7 || y == 8 ? 255 : 90), b = (uint32_t)(60 + y * 12);
      image.Set(x, y, (r << 24) | (g << 16) | (b << 8) | 0xFF);
    }
  t.frames = {image};
  return t;
}

class PropGolden : public VisibilityTest {
 protected:
  void SetUp() override {
    VisibilityTest::SetUp();
    qftools::PackageFile box;
    box.name = "box";
    box.data = qftools::BuildActor(Box());
    box.tags = {qftools::Tag("ACTR")};
    qftools::PackageFile env;
    env.name = "envmap";
    env.data = qftools::BuildTexture(EnvMap());
    env.tags = {qftools::Tag("TEXR")};
    package_ = OpenMemoryPackage({box, env});
    ASSERT_NE(package_, nullptr);
    texture_ = new ("File", 0, 0x1001) CFTextureResource(0, "envmap");
    ASSERT_EQ(texture_->Load(package_), 1);
    decals_ = Add(new ("File", 0, 0x1001) CDecalSystemBase(), "shadows", main, nullptr, 0, 0, 0);
    _TDecalSystemNodeParams p = {64, 16, 2, 4, 8, 2};
    decals_->InitialiseFromStructure(&p);
    decals_->nodeFlags.isStatic = 0;
  }
  void TearDown() override {
    for (CPropGameObject* p : props_) p->actorResource->Unload();
    texture_->Unload();
    texture_->Release();
    CloseMemoryPackage(package_);
    VisibilityTest::TearDown();
    world = nullptr;
  }
  /// A game object with the box for its actor, its class as set by `set`, fixed up and with its
  /// shadow on the ground 3 units below.
  template <class F>
  CPropGameObject* Object(const char* name, float x, float z, F set) {
    CPropGameObject* object = Add(new ("File", 0, 0x1001) CPropGameObject(), name, main, nullptr, x, 0, z);
    CIECGameObject* info = new ("File", 0, 0x1001) CIECGameObject();
    info->shadow = EPSESHADOW_TYPE_SIMPLE_TEMPORARY;
    info->useOwnDecalSystem = 1;
    info->decalSystem.nodeCrc = bkStringLwrCRC("shadows", 0);  // resolved by the class's fix-up
    info->autoAdjustOutlineThickness = 0;
    set(info);
    object->entityClass = info;
    object->actorResource = new ("File", 0, 0x1001) CFActorResource(0, "box", 0, 0);
    EXPECT_EQ(object->actorResource->Load(package_), 1);
    object->actorResource->SetTransform(object->transform);
    object->CalculateBounds();
    object->BuildRenderPasses(world);
    object->PostLoadFixup(world, 0);
    object->PostLoadFixup(world, 1);
    object->SetPollingFlags(object->pollFlags.allFlags, 0xFFFFFFFFu);
    float ground[4] = {x, -3.0f, z, 1.0f}, up[4] = {0, 1, 0, 1};
    object->HeightCalculated(3.0f, 0.0f, ground, up);
    // This world has no simulation to probe: the shadow stays where it was put.
    object->m_uGameObjectFlags.boCalculateHeight = 0;
    props_.push_back(object);
    return object;
  }
  _TBPackageIndex* package_ = nullptr;
  CFTextureResource* texture_ = nullptr;
  CDecalSystemBase* decals_ = nullptr;
  std::vector<CPropGameObject*> props_;
};

}  // namespace

TEST_F(PropGolden, OutlinedEnvironmentMappedAndHalfFadedWithTheirShadows) {
  CPropGameObject* outlined = Object("Outlined", -8, 24, [](CECGameObject* c) { c->outlineThickness = 0.4f; });
  CPropGameObject* shiny = Object("Shiny", 0, 24, [&](CECGameObject* c) {
    c->envMapAlpha = 160;
    c->envMapStyle = EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT;
    c->envMapTexture.clientPtr = texture_;
  });
  CPropGameObject* ghost = Object("Ghost", 8, 24, [](CECGameObject* c) { c->actorAlpha = 0.5f; });
  EXPECT_EQ(outlined->m_boOutlineOn, 1);
  EXPECT_EQ(shiny->m_pxEnvMapTextureResource, texture_);
  EXPECT_FLOAT_EQ(ghost->actorResource->fActorAlpha, 0.5f);
  for (CPropGameObject* p : props_) EXPECT_NE(p->m_pxShadowDecal, nullptr);

  for (CFWorldNode* n : {(CFWorldNode*)outlined, (CFWorldNode*)shiny, (CFWorldNode*)ghost}) {
    n->Update();
    static_cast<CFWorldNodeProp*>(n)->actorResource->actorFlags.prepOnce = 1;
  }
  bdFlip(16, 16, 24, 127, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 1, 0);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  camera->SetClipPlanes(1.0f, 1000.0f);
  // The camera above, looking down on the three at 20 degrees.
  bmVanillaEulerToQuatXYZ(camera->transform->orientation, -0.35f, 0.0f, 0.0f);
  Look(0, 8, 0);
  world->TestVisibility();
  world->PrepForRender();
  world->RenderNodes();
  for (CPropGameObject* p : props_) EXPECT_NE(p->visibilityResult, 0);
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("Props", "three_props", dir());
}

namespace {

/// The box as an actor that notes the drawing state its solid pass meets.
class StateActor : public CFActorResource {
 public:
  StateActor() : CFActorResource(0, "box", 0, 0) {}
  void fRenderSolid() override {
    frameWrite = bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr);
    depthWrite = bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr);
    scrolling = bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP] > 0;  // the scroll holds the wrap
    envTurned = memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)) != 0;
    ++draws;
  }
  unsigned int frameWrite = 0, depthWrite = 0;
  int scrolling = 0, draws = 0;
  bool envTurned = false;
};

}  // namespace

TEST_F(PropGolden, TheMidgroundDrawRunsInsideThePropsStatesAndLeavesThemAsItFoundThem) {
  const struct Row {
    const char* what;
    char alphaOnly;
    float scroll;
    unsigned char envMapAlpha;
    unsigned int frameWrite, depthWrite;
    int scrolling;
    bool envTurned;
  } rows[] = {
      {"plain", 0, 0.0f, 0, 1, 1, 0, false},
      {"alpha channel only: colour writes alpha only, depth writes locked off", 1, 0.0f, 0, 16, 0, 0, false},
      {"a texture scroll while drawing", 0, 0.3f, 0, 1, 1, 1, false},
      {"a reflection turns the environment matrix", 0, 0.0f, 100, 1, 1, 0, true},
      {"a scroll leaves the environment matrix alone", 0, 0.3f, 100, 1, 1, 1, false},
  };
  baInitEnvTextureMatrix();
  bmVanillaEulerToQuatXYZ(camera->transform->orientation, -0.35f, 0.0f, 0.0f);  // a view that turns the reflection
  Look(0, 8, 0);
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    snprintf(name, sizeof name, "state%d", n++);
    CPropGameObject* prop = Add(new ("File", 0, 0x1001) CPropGameObject(), name, main, nullptr, 0, 0, 24);
    CIECGameObject* info = new ("File", 0, 0x1001) CIECGameObject();
    info->alphaChannelOnly = r.alphaOnly;
    info->envMapAlpha = r.envMapAlpha;
    info->envMapStyle = EPSEENV_MAP_STYLE_REFLECTION;
    info->envMapTexture.clientPtr = texture_;
    prop->entityClass = info;
    StateActor* actor = new ("File", 0, 0x1001) StateActor();
    prop->actorResource = actor;
    ASSERT_EQ(actor->Load(package_), 1);
    actor->SetTransform(prop->transform);
    prop->visibilityResult = 1;
    prop->m_fTextureUScroll = r.scroll;
    bdSetRenderState(BDRENDERSTATE_FRAMEWRITE, 1, 0);
    prop->Render_Midground(nullptr);
    EXPECT_EQ(actor->draws, 1);
    EXPECT_EQ(actor->frameWrite, r.frameWrite);
    EXPECT_EQ(actor->depthWrite, r.depthWrite);
    EXPECT_EQ(actor->scrolling, r.scrolling);
    EXPECT_EQ(actor->envTurned, r.envTurned);
    // Afterwards: colour and alpha written, nothing locked, no scroll, the neutral matrix.
    EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_FRAMEWRITE, nullptr), 1u);
    EXPECT_NE(bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0), EBRENDERSTATE_RETURN_FAILEDLOCKED);
    EXPECT_EQ(bRenderState.renderStateLock[BDRENDERSTATE_TEXTUREWRAP], 0);
    EXPECT_EQ(memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)), 0);
    actor->Unload();
  }
}
